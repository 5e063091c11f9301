// Sources read through mappings: a source cut short or removed while it is read gives the
// tool's read error (no crash, no merged file left behind); the merged file owner-only.

#include "merge/UnitMerge.h"

#include <gtest/gtest.h>

#include "ScratchFolder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace nb::merge;

namespace {

const TCSVFlags kMergeTool = coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate;
const char* const kReadError = "読み込み中にファイルが短くなったか、削除されました。";

// Upper-limit results: `results` basic lines each with one office line, framed.
std::string jougenFile(int results, int firstRecipient) {
    std::string s = "1,1,0," + std::to_string(results * 2) + ",\"J41\",0,1310000001,0,\"1\",202405,\r\n";
    int n = 2;
    for (int i = 0; i < results; ++i) {
        char rcp[16];
        std::snprintf(rcp, sizeof rcp, "%010d", firstRecipient + i);
        s += "2," + std::to_string(n++) + ",\"J411\",01,202404,1,131016,1310000001,\"" + rcp +
             "\",\"\",\"\",9300,1,10000,1000,1000\r\n";
        s += "2," + std::to_string(n++) + ",\"J411\",02,202404,131016,1310000001,\"" + rcp +
             "\",1,1310000001,10000,1000,1000\r\n";
    }
    s += "3," + std::to_string(n) + "\r\n";
    return s;
}

class MergeSources : public ::testing::Test, protected ScratchFolderTest {
protected:
    void SetUp() override { makeScratchFolder(); }
    void TearDown() override { removeScratchFolder(); }
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A line of the upper-limit identifier without its kind cell stops the merge with the
// cell-count message naming the file and the line, whether its first cells are cut straight
// from the line or the line is split into a row first (a cell with quotes inside it), also
// right after a line of a result. A line with an empty kind cell is a cut line too, not a line
// of another kind to pass over: it stops the merge the same way.
TEST_F(MergeSources, UpperLimitLineWithoutAKindStopsTheMerge) {
    const std::string plain = jougenFile(3, 1);
    const std::string marker = "2,4,";
    const std::size_t third = plain.find(marker); // the third data line, after a basic and an office line
    ASSERT_NE(third, std::string::npos);
    auto withLine = [&](const std::string& line) {
        // The line goes in before the third data line; the lines after it are numbered on.
        std::string s = "1,1,0,7,\"J41\",0,1310000001,0,\"1\",202405,\r\n";
        std::size_t at = plain.find("\r\n") + 2;
        int n = 2;
        std::size_t lineStart = at;
        while (lineStart < plain.size()) {
            const std::size_t end = plain.find("\r\n", lineStart);
            std::string l = plain.substr(lineStart, end - lineStart);
            lineStart = end + 2;
            if (l.rfind("3,", 0) == 0) break;
            if (n == 4) s += "2,4," + line + "\r\n", ++n;
            const std::size_t payload = l.find(',', 2) + 1;
            s += "2," + std::to_string(n++) + "," + l.substr(payload) + "\r\n";
        }
        s += "3," + std::to_string(n) + "\r\n";
        return s;
    };
    auto merged = [&](const std::string& name, const std::string& content) {
        TCsvFile csv;
        csv.SetCSVFlags(kMergeTool);
        TMergeSources src;
        src.files = {write(name, content)};
        return MergedFileText(RunMerge(TMergeKind::Jougen, src, csv));
    };
    try {
        merged("copied.csv", withLine("\"J411\","));
        ADD_FAILURE() << "an empty kind: the merge went through";
    } catch (const EMergeError& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル「" + (dir_ / "copied.csv").string() +
                                             "」の 4 行目: 項目数が正しくありません（4 項目、この種類の行は 8 項目）。")
            << "an empty kind";
    }
    // The number cell has quotes inside it: the line is split into a row first.
    const std::string cut = withLine("\"J411\"");
    std::string quoted = cut;
    const std::string line = "2,4,\"J411\"\r\n";
    quoted.replace(quoted.find(line), line.size(), "2,\"4\"\"\",\"J411\"\r\n");
    for (const auto& [name, content] : {std::pair<std::string, std::string>{"cut.csv", cut}, {"row.csv", quoted}}) {
        SCOPED_TRACE(name);
        try {
            merged(name, content);
            ADD_FAILURE() << "the merge went through";
        } catch (const EMergeError& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル「" + (dir_ / name).string() +
                                                 "」の 4 行目: 項目数が正しくありません（3 項目、この種類の行は 8 項目）。");
        }
    }
}

// Every merge stops at a data line cut before its kind can be told (its identifier or its
// kind missing, empty or blank), with the cell-count message naming the file and the line,
// whether the line is cut straight or split into a row first; a whole line of another
// identifier is still passed over and a whole line of its identifier of another kind ignored.
TEST_F(MergeSources, CutDataLinesStopEveryMerge) {
    struct Source { TMergeKind kind; const char* golden; const char* id; int cells; };
    const Source sources[] = {
        {TMergeKind::Seikyu, "seikyu_duplicates_summed", "\"J121\"", 7},
        {TMergeKind::Jisseki, "jisseki_from_201910", "\"J611\"", 9},
        {TMergeKind::Jougen, "jougen_sorted_and_joined", "\"J411\"", 8},
    };
    for (const Source& src : sources) {
        SCOPED_TRACE(src.golden);
        std::ifstream in(std::string(NB_MERGE_GOLDEN_DIR) + "/" + src.golden + "/1.csv", std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(file.empty());
        // The last data line is replaced; its record number stays.
        const std::size_t end = file.rfind("\r\n3,");
        const std::size_t start = file.rfind("\r\n", end - 1) + 2;
        const std::string last = file.substr(start, end - start);
        ASSERT_EQ(last.rfind("2,", 0), 0u) << last;
        const int line = static_cast<int>(std::count(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(start), '\n')) + 1;
        const std::string number = last.substr(2, last.find(',', 2) - 2);
        auto with = [&](const std::string& replacement) { return file.substr(0, start) + replacement + file.substr(end); };
        auto merge = [&](const std::string& name, const std::string& content) {
            TCsvFile csv;
            csv.SetCSVFlags(kMergeTool);
            TMergeSources s;
            s.files = {write(name, content)};
            return MergedFileText(RunMerge(src.kind, s, csv));
        };
        const std::string id = src.id;
        const struct { const char* what; std::string line; int cells; } cuts[] = {
            {"cut after the record number", "2," + number + ",", 3},
            {"cut inside the record number", "2," + number, 2},
            {"empty identifier and kind", "2," + number + ",,", 4},
            {"empty kind", "2," + number + "," + id + ",", 4},
            {"blank kind", "2," + number + "," + id + ",\"  \"", 4},
            {"no kind cell", "2," + number + "," + id, 3},
        };
        for (const auto& c : cuts) {
            for (const bool asRow : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (asRow ? ", split into a row" : ""));
                std::string cutLine = c.line;
                // A record number with quotes inside it: the line is split into a row first.
                if (asRow) cutLine.replace(2, number.size(), "\"" + number + "\"\"\"");
                const std::string name = asRow ? "row.csv" : "cut.csv";
                try {
                    merge(name, with(cutLine));
                    ADD_FAILURE() << "the merge went through";
                } catch (const EMergeError& e) {
                    EXPECT_EQ(std::string(e.what()), "ファイル「" + (dir_ / name).string() + "」の " + std::to_string(line) +
                                                         " 行目: 項目数が正しくありません（" + std::to_string(c.cells) +
                                                         " 項目、この種類の行は " + std::to_string(src.cells) + " 項目）。");
                }
            }
        }
        // Whole lines: of another identifier passed over, of another kind ignored.
        std::string other = last;
        other.replace(other.find(id), id.size(), "\"J999\"");
        std::string otherKind = last;
        otherKind.replace(otherKind.find(id) + id.size() + 1, 2, "99");
        const std::string withoutIt = merge("other.csv", with(other));
        EXPECT_EQ(merge("kind.csv", with(otherKind)), withoutIt);
        EXPECT_LT(withoutIt.size(), merge("whole.csv", file).size());
    }
}

TEST_F(MergeSources, ReaderSurvivesAFileCutUnderItsMapping) {
    const std::string path = write("a.csv", jougenFile(200, 1)); // several pages
    TCsvFile csv;
    csv.SetCSVFlags(kMergeTool);
    csv.OpenMapped(path);
    const int rows = csv.RowCount();
    ASSERT_GT(rows, 400);
    ASSERT_FALSE(csv.Content()->Damaged());
    fs::resize_file(path, 0);
    // Every page is now past the end of the file: reading them must not bring the process down.
    std::size_t nonZero = 0;
    for (int r = 0; r < rows; ++r)
        for (char c : csv.Line(r)) nonZero += c != 0;
    EXPECT_EQ(nonZero, 0u);
    EXPECT_TRUE(csv.Content()->Damaged());
    EXPECT_NE(csv.Content()->DamagedMessage().find(kReadError), std::string::npos);
}

// Files mapped at the same time from several threads (the sources are read side by side):
// a fault in one file's mapping marks that file damaged and never another one.
TEST_F(MergeSources, FilesMappedAtOnceKeepTheirOwnFaults) {
    constexpr int kThreads = 8;
    std::vector<std::string> paths;
    for (int t = 0; t < kThreads; ++t) paths.push_back(write(std::to_string(t) + ".csv", jougenFile(40, 1 + t * 100)));
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::shared_ptr<const TFileContent>> contents(kThreads);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {}
                contents[t] = TFileContent::Read(paths[t], true);
            });
        for (auto& th : threads) th.join();
        // Every other file is cut to nothing and read through: its pages fault.
        for (int t = 0; t < kThreads; t += 2) {
            fs::resize_file(paths[t], 0);
            unsigned sum = 0;
            for (char c : contents[t]->Bytes()) sum += static_cast<unsigned char>(c);
            EXPECT_EQ(sum, 0u);
        }
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(contents[t]->Damaged(), t % 2 == 0) << paths[t];
        contents.clear(); // the slots are free again before the files are written anew
        for (int t = 0; t < kThreads; t += 2) write(std::to_string(t) + ".csv", jougenFile(40, 1 + t * 100));
    }
}

// The merge done, the source is cut or removed before the merged file is written.
TEST_F(MergeSources, SourceChangedBeforeTheWriteLeavesNoFile) {
    struct Case { const char* name; void (*change)(const std::string& path); };
    const Case cases[] = {
        {"cut to nothing", [](const std::string& p) { fs::resize_file(p, 0); }},
        {"cut inside a line", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2 + 3); }},
        {"removed", [](const std::string& p) { fs::remove(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        TMergeSources src;
        src.files = {write("1.csv", jougenFile(150, 1)), write("2.csv", jougenFile(150, 1000))};
        TCsvFile csv;
        csv.SetCSVFlags(kMergeTool);
        TMergeResult result = RunMerge(TMergeKind::Jougen, src, csv);
        csv.Close();
        EXPECT_EQ(result.lines.Count(), 600);
        c.change(src.files[1]);
        const std::string out = (dir_ / "merged.CSV").string();
        try {
            WriteMergedFile(out, result);
            ADD_FAILURE() << "the write went through";
        } catch (const EMergeError& e) {
            EXPECT_NE(std::string(e.what()).find("2.csv"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(kReadError), std::string::npos) << e.what();
        }
        std::vector<std::string> left = folderNames();
        EXPECT_EQ(std::count(left.begin(), left.end(), "merged.CSV"), 0);
        for (const auto& n : left) EXPECT_EQ(n.find(".merged.CSV."), std::string::npos) << n;
    }
}

// The merged file holds recipients' data: it is owner-only whatever the umask, and the
// temporary that a killed merge left for the same file is gone after the next merge into it
// (one of another file stays).
TEST_F(MergeSources, MergedFileIsOwnerOnlyAndAKilledMergesTemporaryGoes) {
    const mode_t before = ::umask(0);
    TMergeSources src;
    src.files = {write("1.csv", jougenFile(2, 1)), write("2.csv", jougenFile(2, 1000))};
    write(".merged.CSV.0123abcd.tmp", "left by a killed merge");
    write(".other.CSV.0123abcd.tmp", "another file's");
    TCsvFile csv;
    csv.SetCSVFlags(kMergeTool);
    TMergeResult result = RunMerge(TMergeKind::Jougen, src, csv);
    csv.Close();
    const std::string out = (dir_ / "merged.CSV").string();
    WriteMergedFile(out, result);
    ::umask(before);
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{".other.CSV.0123abcd.tmp", "1.csv", "2.csv", "merged.CSV"}));
}

// The sources are read at the same time; the refusal shown is the first in the list's order
// whichever read ends first: a long file refused at its end before a short broken one, and a
// refusal met while merging the first file before any refusal of the files after it.
TEST_F(MergeSources, FirstRefusalInListOrderIsShown) {
    std::string longBad = jougenFile(20000, 1);
    longBad.replace(longBad.rfind("3,"), std::string::npos, "3,7\r\n");
    const std::string shortBad = "1,1,0,1,\"J41\",0,1310000001,0,\"1\",202405,\r\n2,2,\"J411\"\r\n";
    // A file whose only line is an office line without its result before it.
    const std::string orphan = "1,1,0,1,\"J41\",0,1310000001,0,\"1\",202405,\r\n"
                               "2,2,\"J411\",02,202404,131016,1310000001,\"0000000001\",1,1310000001,10000,1000,1000\r\n"
                               "3,3\r\n";
    struct Case { const char* name; std::vector<std::string> files; const char* named; const char* message; };
    const std::string good = jougenFile(10, 500);
    const Case cases[] = {
        {"long file refused before a short one", {good, longBad, shortBad}, "2.csv", "エンドレコードのレコード番号"},
        {"merge refusal in the first file", {orphan, longBad, shortBad}, "1.csv", "基本情報の行"},
        {"missing file after a broken one", {good, shortBad, "<missing>"}, "2.csv", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMergeSources src;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const std::string name = std::to_string(i + 1) + ".csv";
            src.files.push_back(c.files[i] == "<missing>" ? (dir_ / name).string() : write(name, c.files[i]));
        }
        for (int round = 0; round < 3; ++round) {
            TCsvFile csv;
            csv.SetCSVFlags(kMergeTool);
            try {
                RunMerge(TMergeKind::Jougen, src, csv);
                ADD_FAILURE() << "the merge went through";
            } catch (const EMergeError& e) {
                const std::string m = e.what();
                EXPECT_NE(m.find("ファイル「" + (dir_ / c.named).string() + "」"), std::string::npos) << m;
                EXPECT_NE(m.find(c.message), std::string::npos) << m;
            }
        }
        for (const auto& f : src.files) fs::remove(f);
    }
}

} // namespace

namespace {

// A claim file of one statement for recipient 0000000001 with a cap of 9300 yen and one
// totals line whose decided co-payment (cell 22) is `decided`; `code` tells two files apart.
std::string claimFile(int decided, int code) {
    const std::string d = std::to_string(decided), c = std::to_string(code);
    std::string s = "1,1,0,3,\"J11\",0,1312345678,0,\"1\",202405,\r\n";
    s += "2,2,\"J121\",01,202404,131016,1312345678,\"0000000001\",,\"YAMADA TARO\",\"\",03,1,9300,,\"21\",,,,,"
         "200,2240,2016," + d + ",0,0," + d + ",," + "2016,0,0,0,0,0,0,0,0\r\n";
    s += "2,3,\"J121\",03,202404,131016,1312345678,\"0000000001\"," + c + ",100,2,200,\"\"\r\n";
    s += "2,4,\"J121\",04,202404,131016,1312345678,\"0000000001\",11,0,2,200,1120,90,2240,2016," + d + "," + d +
         ",0,0,0,," + d + ",2016,0,0,0,0,0,0,0,0,0,0,0\r\n";
    s += "3,5\r\n";
    return s;
}

std::string mergeError(const TMergeSources& src) {
    TCsvFile csv;
    csv.SetCSVFlags(kMergeTool);
    try {
        RunMerge(TMergeKind::Seikyu, src, csv);
    } catch (const EMergeError& e) {
        return e.what();
    }
    return {};
}

} // namespace

// A file merged with itself, or with a copy of the same bytes, would claim everything twice:
// both are refused, naming both files, whether listed in the window or handed to the merge.
TEST_F(MergeSources, SameFileOrIdenticalCopyIsRefused) {
    const std::string a = write("a.csv", claimFile(1000, 111211));
    const std::string copy = write("copy.csv", claimFile(1000, 111211));
    const std::string other = write("b.csv", claimFile(1000, 111111));
    fs::create_symlink(a, dir_ / "link.csv");
    const std::string link = (dir_ / "link.csv").string();
    struct Case { std::vector<std::string> files; std::string expected; const char* why; };
    const std::vector<Case> cases = {
        {{a, a}, "ファイル「" + a + "」は、すでに選択されているファイル「" + a + "」と同じファイルです。", "one path twice"},
        {{a, link}, "ファイル「" + link + "」は、すでに選択されているファイル「" + a + "」と同じファイルです。", "a link to it"},
        {{a, other, copy}, "ファイル「" + copy + "」は、ファイル「" + a + "」と内容がまったく同じです。", "a byte copy"},
        {{a, other}, "", "two different files merge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TMergeSources src;
        src.files = c.files;
        const std::string error = mergeError(src);
        if (c.expected.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        }
        if (c.files.size() == 2) {
            TCsvFile csv;
            csv.SetCSVFlags(kMergeTool);
            const TSourceCheckResult listed =
                CheckSourceFile(TMergeKind::Seikyu, "請求", {c.files[0]}, c.files[1], csv);
            EXPECT_EQ(listed.accepted, c.expected.empty()) << listed.message;
            if (!c.expected.empty()) {
                EXPECT_NE(listed.message.find(c.expected), std::string::npos) << listed.message;
            }
        }
    }
    TCsvFile csv;
    csv.SetCSVFlags(kMergeTool);
    const TSourceCheckResult third = CheckSourceFile(TMergeKind::Seikyu, "請求", {a, other}, copy, csv);
    EXPECT_FALSE(third.accepted);
    EXPECT_NE(third.message.find("内容がまったく同じです"), std::string::npos) << third.message;
}

// Copies of one statement are added up; when their decided co-payments then exceed the cap
// the statement carries, the clerk is warned, naming the recipient; below the cap, nothing.
TEST_F(MergeSources, MergedCoPaymentOverTheCapIsWarned) {
    struct Case { int first, second; bool warned; };
    for (const Case& c : {Case{6000, 4000, true}, Case{5000, 4300, false}, Case{9300, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.second));
        TMergeSources src;
        src.files = {write("a.csv", claimFile(c.first, 111211)), write("b.csv", claimFile(c.second, 111111))};
        std::vector<std::string> warnings;
        src.warning = [&](const std::string& m) { warnings.push_back(m); };
        TCsvFile csv;
        csv.SetCSVFlags(kMergeTool);
        RunMerge(TMergeKind::Seikyu, src, csv);
        if (!c.warned) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("受給者番号「0000000001」（YAMADA TARO）"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("決定利用者負担額 10000 円が利用者負担上限月額 9300 円を超えています"), std::string::npos)
            << warnings[0];
    }
}

// A merge run on fewer processors than the machine has (an office PC's two, or one) starts
// its threads by those it may use, and merges the same file as on all of them.
TEST_F(MergeSources, MergeOnOneProcessorKeepsToItAndGivesTheSameFile) {
    std::vector<std::string> files;
    for (int f = 0; f < 3; ++f) files.push_back(write("j" + std::to_string(f) + ".csv", jougenFile(3000, 1 + f * 3000)));
    auto merged = [&](const std::string& name) {
        TCsvFile csv;
        csv.SetCSVFlags(kMergeTool);
        TMergeSources src;
        src.files = files;
        src.rowsPerPart = 500; // several parts a source, so the reading threads share them
        TMergeResult r = RunMerge(TMergeKind::Jougen, src, csv);
        csv.Close();
        const std::string out = (dir_ / name).string();
        WriteMergedFile(out, r, 256);
        return readFile(out);
    };
    const std::string onAll = merged("all.CSV");
    cpu_set_t all, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned cores = UsableCores();
    const std::string onOne = merged("one.CSV");
    ::sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(cores, 1u);
    EXPECT_EQ(onOne, onAll);
    EXPECT_EQ(onAll.substr(0, 12), "1,1,0,18000,");
}

namespace {

// Service provision record lines made from the first basic and detail line of a golden's
// merged file (lines as the merge writes them): the municipality and recipient given, a detail
// line marked by its day (cell 10).
struct TRecordLines {
    std::vector<std::string> basic, detail;
    TRecordLines() {
        std::ifstream in(fs::path(NB_MERGE_GOLDEN_DIR) / "jisseki_from_201910" / "expected.CSV", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            std::vector<std::string> cells(1);
            for (char c : text.substr(at, end - at)) {
                if (c == ',') cells.emplace_back();
                else cells.back().push_back(c);
            }
            if (cells.size() > 3 && cells[2] == "\"J611\"" && cells[3] == "01" && basic.empty()) basic = cells;
            if (cells.size() > 3 && cells[2] == "\"J611\"" && cells[3] == "02" && detail.empty()) detail = cells;
            at = end + 2;
        }
    }
    static std::string payload(std::vector<std::string> cells, const char* muni, const char* recipient) {
        cells[5] = muni;
        cells[7] = std::string("\"") + recipient + "\"";
        std::string s;
        for (std::size_t i = 2; i < cells.size(); ++i) s += (i > 2 ? "," : "") + cells[i];
        return s;
    }
    std::string Basic(const char* muni, const char* recipient) const { return payload(basic, muni, recipient); }
    std::string Detail(const char* muni, const char* recipient, int day) const {
        std::vector<std::string> cells = detail;
        cells[10] = std::to_string(day);
        return payload(cells, muni, recipient);
    }
};

// A framed record file of the payloads.
std::string recordFile(const std::vector<std::string>& payloads) {
    std::string s = "1,1,0," + std::to_string(payloads.size()) + ",\"J61\",0,1312345678,0,\"1\",201911,\r\n";
    int n = 1;
    for (const std::string& p : payloads) s += "2," + std::to_string(++n) + "," + p + "\r\n";
    return s + "3," + std::to_string(n + 1) + "\r\n";
}

} // namespace

// Every basic line of a record file begins a record of its own, even of a key met before in
// the file (two kinds of one recipient at one office carry the same cells 4 to 8), and a
// recipient's records under two municipalities are two records; a detail line goes under the
// last basic line of its key before it in its file. In a later file the n-th record of a key
// is the n-th of that key read before (its basic line dropped, its lines after the earlier
// record's), a record past those is a new one, and a detail line before any basic line of its
// key in its file goes under the first record of its key. However the files are read in
// parts, the merged file is the same.
TEST_F(MergeSources, RecordsOfOneKeyStayApartInAFileAndRepeatByTheirPlaceAcrossFiles) {
    const TRecordLines l;
    ASSERT_FALSE(l.basic.empty());
    ASSERT_FALSE(l.detail.empty());
    const char *a = "0000000041", *b = "0000000042";
    const std::string first = recordFile({l.Basic("131016", a), l.Detail("131016", a, 1), l.Basic("131016", a),
                                          l.Detail("131016", a, 2), l.Basic("132012", a), l.Detail("132012", a, 3),
                                          l.Basic("131016", b), l.Detail("131016", b, 4)});
    const std::string second = recordFile({l.Detail("132012", a, 5), l.Basic("131016", a), l.Detail("131016", a, 6),
                                           l.Basic("131016", a), l.Detail("131016", a, 7), l.Basic("131016", a),
                                           l.Detail("131016", a, 8), l.Detail("131016", b, 9)});
    const std::string merged =
        recordFile({l.Basic("131016", a), l.Detail("131016", a, 1), l.Detail("131016", a, 6), l.Basic("131016", a),
                    l.Detail("131016", a, 2), l.Detail("131016", a, 7), l.Basic("132012", a), l.Detail("132012", a, 3),
                    l.Detail("132012", a, 5), l.Basic("131016", b), l.Detail("131016", b, 4), l.Detail("131016", b, 9),
                    l.Basic("131016", a), l.Detail("131016", a, 8)});
    for (const int rows : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE("rows per part " + std::to_string(rows));
        for (const bool both : {false, true}) {
            TMergeSources src;
            src.files.push_back(write("1.csv", first));
            if (both) src.files.push_back(write("2.csv", second));
            src.rowsPerPart = rows;
            TCsvFile csv;
            csv.SetCSVFlags(kMergeTool);
            const std::string got = MergedFileText(RunMerge(TMergeKind::Jisseki, src, csv));
            EXPECT_TRUE(got == (both ? merged : first)) << (both ? "both files" : "the first alone") << "\n" << got;
        }
    }
}

namespace {

// The record lines of a basic line with cell 9 `mark` (two records of one key told apart).
std::string markedBasic(const TRecordLines& l, const char* recipient, const char* mark) {
    std::vector<std::string> cells = l.basic;
    cells[9] = mark;
    return TRecordLines::payload(cells, "131016", recipient);
}

// The data lines of a file (their payloads), its control and end records left out.
std::vector<std::string> payloadsOf(const std::string& file) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t end = file.find("\r\n", at);
        const std::string line = file.substr(at, end - at);
        if (line.rfind("2,", 0) == 0) out.push_back(line.substr(line.find(',', 2) + 1));
        at = end + 2;
    }
    return out;
}

// A framed file of the payloads under the control record's identifier `control` ("J11", ...).
std::string framedFile(const char* control, const std::vector<std::string>& payloads) {
    std::string s = "1,1,0," + std::to_string(payloads.size()) + ",\"" + control + "\",0,1312345678,0,\"1\",202405,\r\n";
    int n = 1;
    for (const std::string& p : payloads) s += "2," + std::to_string(++n) + "," + p + "\r\n";
    return s + "3," + std::to_string(n + 1) + "\r\n";
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

} // namespace

// A basic line of a later file joins the record of its key that is the same as it, wherever
// that record stands among those of its key; only a basic line the same as none takes the
// first record its file has not joined yet, and the clerk is told which line joined which
// record. However the files are read in parts, the merged file is the same.
TEST_F(MergeSources, RepeatedRecordJoinsItsOwnCopyWhateverItsPlace) {
    const TRecordLines l;
    ASSERT_FALSE(l.basic.empty());
    const char* a = "0000000041";
    const std::string recA = markedBasic(l, a, "12"), recB = markedBasic(l, a, "34"), changedB = markedBasic(l, a, "56");
    const std::string first = recordFile({recA, l.Detail("131016", a, 1), recB, l.Detail("131016", a, 2)});
    const std::string merged =
        recordFile({recA, l.Detail("131016", a, 1), l.Detail("131016", a, 4), recB, l.Detail("131016", a, 2),
                    l.Detail("131016", a, 3)});
    struct Case {
        const char* what;
        std::string second;
        bool told;
    };
    const Case cases[] = {
        {"the records in the other order", recordFile({recB, l.Detail("131016", a, 3), recA, l.Detail("131016", a, 4)}), false},
        {"a changed record before one the same as before",
         recordFile({changedB, l.Detail("131016", a, 3), recA, l.Detail("131016", a, 4)}), true},
    };
    for (const Case& c : cases) {
        for (const int rows : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", rows per part " + std::to_string(rows));
            TMergeSources src;
            src.files = {write("1.csv", first), write("2.csv", c.second)};
            src.rowsPerPart = rows;
            std::vector<std::string> warnings;
            src.warning = [&](const std::string& m) { warnings.push_back(m); };
            TCsvFile csv;
            csv.SetCSVFlags(kMergeTool);
            const std::string got = MergedFileText(RunMerge(TMergeKind::Jisseki, src, csv));
            EXPECT_TRUE(got == merged) << got;
            const std::vector<std::string> told = {
                "ファイル「" + src.files[1] + "」の 2 行目の実績記録票の基本情報が、同じ記録票（ファイル「" + src.files[0] +
                "」の 4 行目）と違います。この行の明細は、その記録票に結合しました。"};
            EXPECT_EQ(warnings, c.told ? told : std::vector<std::string>());
        }
    }
}

// The claim data form's file of a month written in two runs, the second with one recipient
// more: a statement, a record's visit line or a result's office line read again as it is from
// the other run's file would be claimed twice, and the merge stops with no file written,
// naming the recipient and both files. A statement written again with a visit added, or with
// another unit price on its totals line, is summed, each copy's totals line kept as read, and
// the clerk is told of the service both copies claim.
TEST_F(MergeSources, AMonthWrittenInTwoRunsIsNotClaimedTwice) {
    const std::vector<std::string> statement = payloadsOf(claimFile(224, 111211));
    auto of = [&](const char* recipient, const std::string& from = "", const std::string& to = "") {
        std::vector<std::string> lines;
        for (const std::string& p : statement)
            lines.push_back(replaced(from.empty() ? p : replaced(p, from, to), "0000000001", recipient));
        return lines;
    };
    auto joinedLines = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The statement with a grant line (its grant claim is made from it).
    auto withGrant = [&](std::vector<std::string> lines) {
        lines.push_back(replaced("\"J121\",06,202404,131016,1312345678,\"0000000001\",01,0,15000", "0000000001",
                                 replaced(lines.front(), "\"J121\",01,202404,131016,1312345678,", "").substr(1, 10)));
        return lines;
    };
    const TRecordLines l;
    ASSERT_FALSE(l.basic.empty());
    const std::string twice = "同じ請求を二重に合算することになるため、合算できません。";
    struct Case {
        const char* what;
        TMergeKind kind;
        std::string first, second;
        int line;              // of the second file, where the merge stops (0: it merges)
        std::string refusal;   // after the file and line
        const char* code;      // the service the merge tells of
        std::string kept;      // a line the merged file holds as read
    };
    const std::string visitAdded = ",100,3,200,", unitPrice = ",1100,90,";
    const std::vector<Case> cases = {
        {"a statement", TMergeKind::Seikyu, framedFile("J11", of("0000000001")),
         framedFile("J11", joinedLines(of("0000000002"), of("0000000001"))), 5,
         "受給者証番号「0000000001」の明細書は、ファイル「{1}」の明細書と内容がまったく同じです。" + twice, nullptr, ""},
        // Written again with its numbers in another form (a sign, leading zeros): the merged
        // file would hold the same lines twice.
        {"a statement written again with its numbers in another form", TMergeKind::Seikyu,
         framedFile("J11", of("0000000001")),
         framedFile("J11", joinedLines(of("0000000002"), of("0000000001", ",100,2,200,", ",+100,02,0200,"))), 5,
         "受給者証番号「0000000001」の明細書は、ファイル「{1}」の明細書と内容がまったく同じです。" + twice, nullptr, ""},
        {"a statement written again with a visit added", TMergeKind::Seikyu, framedFile("J11", of("0000000001")),
         framedFile("J11", joinedLines(of("0000000002"), of("0000000001", ",100,2,200,", visitAdded))), 0, "", "111211",
         "2,12," + of("0000000001", ",100,2,200,", visitAdded)[1]},
        {"a statement whose totals line has another unit price", TMergeKind::Seikyu, framedFile("J11", of("0000000001")),
         framedFile("J11", joinedLines(of("0000000002"), of("0000000001", ",1120,90,", unitPrice))), 0, "", "111211",
         "2,14," + of("0000000001", ",1120,90,", unitPrice)[2]},
        // A grant line read again as it is under a copy of its statement would claim the grant
        // twice, whatever else the copy changed; a copy the same line for line is refused as
        // the statement it is.
        {"a statement written again with a visit added, its grant line the same", TMergeKind::Seikyu,
         framedFile("J11", withGrant(of("0000000001"))),
         framedFile("J11", joinedLines(of("0000000002"), withGrant(of("0000000001", ",100,2,200,", visitAdded)))), 8,
         "受給者証番号「0000000001」の明細書の特別給付の行は、ファイル「{1}」の同じ明細書の特別給付の行と内容がまったく同じです。" +
             twice,
         nullptr, ""},
        {"a statement with its grant line", TMergeKind::Seikyu, framedFile("J11", withGrant(of("0000000001"))),
         framedFile("J11", joinedLines(of("0000000002"), withGrant(of("0000000001")))), 5,
         "受給者証番号「0000000001」の明細書は、ファイル「{1}」の明細書と内容がまったく同じです。" + twice, nullptr, ""},
        {"a record's visit line", TMergeKind::Jisseki,
         recordFile({l.Basic("131016", "0000000041"), l.Detail("131016", "0000000041", 1)}),
         recordFile({l.Basic("131016", "0000000042"), l.Detail("131016", "0000000042", 2), l.Basic("131016", "0000000041"),
                     l.Detail("131016", "0000000041", 1)}),
         5, "受給者証番号「0000000041」の実績記録票の明細は、ファイル「{1}」の同じ記録票の明細と内容がまったく同じです。" + twice,
         nullptr, ""},
        {"a result's office line", TMergeKind::Jougen, jougenFile(1, 1), jougenFile(2, 0), 5,
         "受給者証番号「0000000001」の上限額管理結果票の事業所の行は、ファイル「{1}」の同じ結果票の事業所の行と内容がまったく同じです。" +
             twice,
         nullptr, ""},
    };
    for (const Case& c : cases) {
        for (const int rows : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", rows per part " + std::to_string(rows));
            TMergeSources src;
            src.files = {write("first.csv", c.first), write("second.csv", c.second)};
            src.rowsPerPart = rows;
            std::vector<std::string> warnings;
            src.warning = [&](const std::string& m) { warnings.push_back(m); };
            const fs::path out = dir_ / "merged.CSV";
            std::string refusal;
            TCsvFile csv;
            csv.SetCSVFlags(kMergeTool);
            try {
                WriteMergedFile(out.string(), RunMerge(c.kind, src, csv));
            } catch (const EMergeError& e) {
                refusal = e.what();
            }
            if (c.line) {
                EXPECT_EQ(refusal, "ファイル「" + src.files[1] + "」の " + std::to_string(c.line) + " 行目: " +
                                       replaced(c.refusal, "{1}", src.files[0]));
                EXPECT_FALSE(fs::exists(out)) << "a merged file was written";
                continue;
            }
            ASSERT_EQ(refusal, "");
            EXPECT_EQ(warnings, std::vector<std::string>{"受給者証番号「0000000001」のサービスコード「" + std::string(c.code) +
                                                         "」の明細が、ファイル「" + src.files[0] + "」とファイル「" +
                                                         src.files[1] +
                                                         "」の両方にあります。同じサービスを二重に請求していないか確かめてください。"});
            const std::string merged = readFile(out);
            // The copies' totals lines both stand under the one statement, each as read.
            EXPECT_NE(merged.find(c.kept.substr(c.kept.find(',', 2))), std::string::npos) << merged;
            EXPECT_NE(merged.find(statement[2]), std::string::npos) << merged;
            fs::remove(out);
        }
    }
}

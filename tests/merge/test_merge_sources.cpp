// Sources read through mappings: a source cut short or removed while it is read gives the
// tool's read error (no crash, no merged file left behind).

#include "merge/UnitMerge.h"

#include <gtest/gtest.h>

#include "ScratchFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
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

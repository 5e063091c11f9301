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

} // namespace

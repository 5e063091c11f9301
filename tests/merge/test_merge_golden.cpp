// Golden cases: each folder under golden/ holds source files 1.csv, 2.csv, ... (merged in
// that order), a file "kind" (seikyu, jisseki or jougen) and either the exact bytes of the
// merged file (expected.CSV) or a part of the message the merge must stop with
// (expected-error.txt, UTF-8). warnings.txt, when present, lists the warnings shown, one a
// line.

#include "merge/UnitMerge.h"
#include "MergeAgain.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace nb::merge;

namespace {

std::string trimEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(NB_MERGE_GOLDEN_DIR)))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Shows the first differing line of two files.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        bool ga = static_cast<bool>(std::getline(x, la)), gb = static_cast<bool>(std::getline(y, lb));
        if (!ga && !gb) return "same lines, different bytes";
        if (la != lb || ga != gb)
            return "line " + std::to_string(n) + "\n  got:      " + (ga ? la : "<none>") + "\n  expected: " + (gb ? lb : "<none>");
    }
}

class MergeGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(MergeGolden, MatchesExpectedBytes) {
    const fs::path dir = fs::path(NB_MERGE_GOLDEN_DIR) / GetParam();
    std::string kindText = trimEnd(readFile(dir / "kind"));
    TMergeKind kind = kindText == "jisseki" ? TMergeKind::Jisseki
                    : kindText == "jougen"  ? TMergeKind::Jougen
                                            : TMergeKind::Seikyu;
    TMergeSources src;
    for (int i = 1; fs::exists(dir / (std::to_string(i) + ".csv")); ++i)
        src.files.push_back((dir / (std::to_string(i) + ".csv")).string());
    ASSERT_FALSE(src.files.empty());
    if (readFile(src.files[0]).find("\"L11\"") != std::string::npos) {
        src.claimId = "L111";
        src.statementId = "L121";
    }
    std::vector<std::string> warnings;
    src.warning = [&](const std::string& m) { warnings.push_back(m); };

    TCsvFile csv;
    csv.SetCSVFlags(coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate);

    // The sources are read in parts of rows prepared apart and joined: parts of every size
    // down to a row each give the same file, refusal and warnings.
    const std::vector<int> partSizes = {0, 1, 2, 3, 5};
    if (fs::exists(dir / "expected-error.txt")) {
        std::string expected = trimEnd(readFile(dir / "expected-error.txt"));
        for (int rows : partSizes) {
            SCOPED_TRACE("rows per part " + std::to_string(rows));
            src.rowsPerPart = rows;
            try {
                RunMerge(kind, src, csv);
                ADD_FAILURE() << "merge succeeded, expected: " << expected;
            } catch (const EMergeError& e) {
                EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
            }
        }
        return;
    }
    TMergeResult result = RunMerge(kind, src, csv);
    std::string got = MergedFileText(result);
    std::string expected = readFile(dir / "expected.CSV");
    const std::vector<std::string> shown = warnings;
    for (int rows : partSizes) {
        SCOPED_TRACE("rows per part " + std::to_string(rows));
        src.rowsPerPart = rows;
        warnings.clear();
        const std::string inParts = MergedFileText(RunMerge(kind, src, csv));
        EXPECT_TRUE(inParts == expected) << firstDifference(inParts, expected);
        EXPECT_EQ(warnings, shown);
    }
    warnings = shown;
    EXPECT_TRUE(got == expected) << firstDifference(got, expected);

    // The file written, its lines formatted ahead in chunks of every size down to a line
    // each, holds the same bytes.
    const fs::path out = fs::temp_directory_path() / ("nb-merge-golden-" + GetParam() + "-" + std::to_string(::getpid()));
    fs::create_directories(out);
    for (int chunk : {0, 1, 2, 5}) {
        SCOPED_TRACE("lines per chunk " + std::to_string(chunk));
        WriteMergedFile((out / "merged.CSV").string(), result, chunk);
        std::string written = readFile(out / "merged.CSV");
        EXPECT_TRUE(written == expected) << firstDifference(written, expected);
    }
    fs::remove_all(out);

    std::vector<std::string> expectedWarnings;
    if (fs::exists(dir / "warnings.txt")) {
        std::istringstream in(readFile(dir / "warnings.txt"));
        for (std::string l; std::getline(in, l);)
            if (!trimEnd(l).empty()) expectedWarnings.push_back(trimEnd(l));
    }
    ASSERT_EQ(warnings.size(), expectedWarnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i)
        EXPECT_NE(warnings[i].find(expectedWarnings[i]), std::string::npos) << warnings[i];
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeGolden, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) { return info.param; });

// Every golden case that merges gives a file the merge takes back as a source and merges
// again into the same bytes.
class MergedGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(MergedGolden, MergesAgainAsItself) {
    const fs::path dir = fs::path(NB_MERGE_GOLDEN_DIR) / GetParam();
    const std::string kindText = trimEnd(readFile(dir / "kind"));
    const TMergeKind kind = kindText == "jisseki" ? TMergeKind::Jisseki
                          : kindText == "jougen"  ? TMergeKind::Jougen
                                                  : TMergeKind::Seikyu;
    const std::string expected = readFile(dir / "expected.CSV");
    const fs::path again = fs::temp_directory_path() / ("nb-merge-again-" + GetParam() + "-" + std::to_string(::getpid()) + ".csv");
    const std::string got = MergedAgain(kind, expected, again);
    EXPECT_TRUE(got == expected) << firstDifference(got, expected);
}

std::vector<std::string> mergingCaseNames() {
    std::vector<std::string> names;
    for (const std::string& n : caseNames())
        if (fs::exists(fs::path(NB_MERGE_GOLDEN_DIR) / n / "expected.CSV")) names.push_back(n);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedGolden, ::testing::ValuesIn(mergingCaseNames()),
                         [](const auto& info) { return info.param; });

} // namespace

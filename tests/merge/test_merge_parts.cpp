// The sources of a merge are read in parts of consecutive rows, prepared apart on the reading
// threads and joined in order. Whatever the size of the parts, the merge must give what it
// gives when every source is read in one go: the same bytes, the same refusal, the same
// warnings. Files are made at random (fixed seeds) from the golden cases' lines, with runs of
// rows of one key that a part's edge cuts through, keys and months that differ only past the
// width they are cut to, management results that change the totals lines after them, cells
// missing and rows too short to be keyed.

#include "merge/UnitMerge.h"
#include "MergeAgain.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using namespace nb::merge;

namespace {

std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell.push_back(c);
        }
    }
    cells.push_back(cell);
    return cells;
}

std::string joinCells(const std::vector<std::string>& cells) {
    std::string s;
    for (std::size_t i = 0; i < cells.size(); ++i) s += (i ? "," : "") + cells[i];
    return s;
}

// The data lines (record type and number cut off, as cells) and the control record of every
// golden source of one kind.
struct TPool {
    std::vector<std::vector<std::vector<std::string>>> sources; // each source's data rows
    std::vector<std::vector<std::string>> merging;              // those of the cases that merge
    std::vector<std::string> control;
};

TPool poolOf(const std::string& kind) {
    TPool pool;
    for (const auto& e : fs::directory_iterator(fs::path(NB_MERGE_GOLDEN_DIR))) {
        if (readFile(e.path() / "kind").rfind(kind, 0) != 0) continue;
        const bool merges = !fs::exists(e.path() / "expected-error.txt");
        for (int i = 1; fs::exists(e.path() / (std::to_string(i) + ".csv")); ++i) {
            std::istringstream in(readFile(e.path() / (std::to_string(i) + ".csv")));
            pool.sources.emplace_back();
            auto& all = pool.merging;
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::vector<std::string> cells = splitCells(line);
                if (cells[0] == "1" && pool.control.empty() && (kind != "seikyu" || cells[4] == "\"J11\""))
                    pool.control = cells;
                if (cells[0] != "2" || cells.size() <= 2) continue;
                pool.sources.back().emplace_back(cells.begin() + 2, cells.end());
                if (merges) all.emplace_back(cells.begin() + 2, cells.end());
            }
        }
    }
    return pool;
}

// A source of up to `maxRows` data lines: runs of consecutive lines of the golden source
// `palette` (past the last: of every case that merges), changed at random; cells go missing
// only in a `dirty` source.
std::string makeSource(const TPool& pool, std::size_t palette, bool dirty, const std::string& kind, std::mt19937& rng,
                       int maxRows) {
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    const auto& rows = palette < pool.sources.size() ? pool.sources[palette] : pool.merging;
    std::vector<std::string> lines;
    const int wanted = static_cast<int>(rng() % static_cast<unsigned>(maxRows + 1));
    // A run begins at a basic line where it can; its key cells are changed alike on all of
    // its lines, to one of a few values, so that keys come back in other runs and files.
    std::size_t at = 0;
    int variant = 0;
    auto newRun = [&] {
        at = rng() % rows.size();
        for (int tries = 0; tries < 4 && rows[at].size() > 1 && rows[at][1] != "01"; ++tries) at = rng() % rows.size();
        variant = static_cast<int>(rng() % 3);
    };
    newRun();
    while (static_cast<int>(lines.size()) < wanted) {
        if (chance(25)) newRun();
        std::vector<std::string> cells = rows[at++ % rows.size()];
        const char* recipient = variant == 1 ? "\"0000000001\"" : "\"0000000002\"";
        // Cells counted from the exchange identifier.
        if (kind == "seikyu" && cells.size() > 5) {
            if (variant != 0) cells[3] = variant == 1 ? "131016" : "1310160"; // municipality, cut to 6
            if (variant != 0 && chance(50)) cells[5] = recipient;
            if (cells[1] == "01" && cells.size() > 15 && chance(40)) cells[15] = chance(50) ? "1" : ""; // result
        }
        if (kind == "jisseki" && cells.size() > 6) {
            if (variant == 2) cells[2] += "0"; // the month's text past the 6 bytes of the key
            if (variant == 1) cells[5] = recipient;
        }
        if (kind == "jougen" && cells.size() > 6 && variant != 0) cells[cells[1] == "01" ? 6 : 5] = recipient;
        if (dirty && chance(4) && cells.size() > 3) cells.pop_back();                 // a cell missing
        if (dirty && chance(2)) cells.resize(std::min<std::size_t>(cells.size(), 4)); // too short to key
        const int copies = 1 + static_cast<int>(rng() % 4);
        for (int c = 0; c < copies && static_cast<int>(lines.size()) < wanted; ++c) lines.push_back(joinCells(cells));
    }
    std::vector<std::string> control = pool.control;
    control[3] = std::to_string(lines.size());
    std::string text = joinCells(control) + "\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i) text += "2," + std::to_string(i + 2) + "," + lines[i] + "\r\n";
    text += "3," + std::to_string(lines.size() + 2) + "\r\n";
    return text;
}

// What a merge ends with: the merged file's bytes or the refusal, and the warnings shown.
struct TOutcome {
    std::string text;
    std::vector<std::string> warnings;
    bool operator==(const TOutcome& o) const { return text == o.text && warnings == o.warnings; }
};

TOutcome merge(TMergeKind kind, TMergeSources src, int rowsPerPart) {
    TOutcome out;
    src.rowsPerPart = rowsPerPart;
    src.warning = [&](const std::string& m) { out.warnings.push_back(m); };
    TCsvFile csv;
    csv.SetCSVFlags(coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate);
    try {
        out.text = MergedFileText(RunMerge(kind, src, csv));
    } catch (const EMergeError& e) {
        out.text = std::string("refused: ") + e.what();
    }
    return out;
}

class MergeParts : public ::testing::TestWithParam<const char*>, protected ScratchFolderTest {
protected:
    void SetUp() override { makeScratchFolder(); }
    void TearDown() override { removeScratchFolder(); }
};

TEST_P(MergeParts, AnyPartSizeGivesWhatOnePartGives) {
    const std::string kindName = GetParam();
    const TMergeKind kind = kindName == "jisseki" ? TMergeKind::Jisseki
                          : kindName == "jougen"  ? TMergeKind::Jougen
                                                  : TMergeKind::Seikyu;
    const TPool pool = poolOf(kindName);
    ASSERT_FALSE(pool.sources.empty());
    ASSERT_FALSE(pool.control.empty());
    std::mt19937 rng(20261215);
    int merged = 0, refused = 0;
    for (int round = 0; round < 150; ++round) {
        TMergeSources src;
        const int files = 1 + static_cast<int>(rng() % 3);
        // The lines of one golden source, or (claims, where the cases' lines go together) those
        // of every case that merges.
        std::size_t palette = pool.sources.size();
        if (kindName != "seikyu" || rng() % 2 == 0) {
            do palette = rng() % pool.sources.size();
            while (pool.sources[palette].empty());
        }
        const bool dirty = rng() % 2 == 0;
        for (int f = 0; f < files; ++f)
            src.files.push_back(write(std::to_string(round) + "-" + std::to_string(f) + ".csv",
                                      makeSource(pool, palette, dirty, kindName, rng, 30)));
        const TOutcome whole = merge(kind, src, 1 << 30);
        (whole.text.rfind("refused: ", 0) == 0 ? refused : merged)++;
        for (int rows : {1, 2, 3, 7}) {
            const TOutcome parts = merge(kind, src, rows);
            ASSERT_TRUE(parts == whole) << "round " << round << ", rows per part " << rows << "\nwhole: " << whole.text
                                        << "\nparts: " << parts.text;
        }
    }
    // The rounds reach both ends: merged files and refusals.
    EXPECT_GT(merged, 10);
    EXPECT_GT(refused, 10);
}

// Every file the rounds above merge (the same sources, made from the same seed) is one the
// merge takes back as a source and merges again into the same bytes.
TEST_P(MergeParts, EveryMergedFileMergesAgainAsItself) {
    const std::string kindName = GetParam();
    const TMergeKind kind = kindName == "jisseki" ? TMergeKind::Jisseki
                          : kindName == "jougen"  ? TMergeKind::Jougen
                                                  : TMergeKind::Seikyu;
    const TPool pool = poolOf(kindName);
    ASSERT_FALSE(pool.sources.empty());
    ASSERT_FALSE(pool.control.empty());
    std::mt19937 rng(20261215);
    int merged = 0;
    for (int round = 0; round < 150; ++round) {
        TMergeSources src;
        const int files = 1 + static_cast<int>(rng() % 3);
        std::size_t palette = pool.sources.size();
        if (kindName != "seikyu" || rng() % 2 == 0) {
            do palette = rng() % pool.sources.size();
            while (pool.sources[palette].empty());
        }
        const bool dirty = rng() % 2 == 0;
        for (int f = 0; f < files; ++f)
            src.files.push_back(write(std::to_string(round) + "-" + std::to_string(f) + ".csv",
                                      makeSource(pool, palette, dirty, kindName, rng, 30)));
        const TOutcome whole = merge(kind, src, 1 << 30);
        if (whole.text.rfind("refused: ", 0) == 0) continue;
        ++merged;
        const std::string again = MergedAgain(kind, whole.text, dir_ / "again.csv");
        ASSERT_TRUE(again == whole.text) << "round " << round << "\nmerged: " << whole.text << "\nagain: " << again;
    }
    EXPECT_GT(merged, 10);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MergeParts, ::testing::Values("seikyu", "jisseki", "jougen"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace

#pragma once
// A merged file taken back as the one source of a merge of its kind, as the clerk may list it:
// every file a merge writes is one it takes and merges again into the same bytes.
#include "merge/UnitMerge.h"

#include <filesystem>
#include <fstream>
#include <string>

// The file `merged` (the bytes a merge of `kind` wrote), written to `path` and merged alone:
// the bytes that merge writes, or "refused: " and the refusal.
inline std::string MergedAgain(nb::merge::TMergeKind kind, const std::string& merged, const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary) << merged;
    nb::merge::TMergeSources src;
    src.files.push_back(path.string());
    if (merged.find("\"L11\"") != std::string::npos) {
        src.claimId = "L111";
        src.statementId = "L121";
    }
    nb::merge::TCsvFile csv;
    csv.SetCSVFlags(nb::merge::coDelimi | nb::merge::coDelStr | nb::merge::coAutoLoad | nb::merge::coStrData |
                    nb::merge::co24Time | nb::merge::coYYYYDate);
    std::string text;
    try {
        text = nb::merge::MergedFileText(nb::merge::RunMerge(kind, src, csv));
    } catch (const nb::merge::EMergeError& e) {
        text = std::string("refused: ") + e.what();
    }
    std::filesystem::remove(path);
    return text;
}

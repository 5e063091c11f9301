#pragma once
// Whether a text is among a list's entries (the source list holds full paths, which are
// compared exactly: two names that differ in letter case are two files here).

#include <algorithm>
#include <string>
#include <vector>

namespace nb::merge {

inline bool IsListed(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace nb::merge

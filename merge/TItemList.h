#pragma once
// The list shape every item list of the merges shares: it owns its items, Add creates one
// (with its own child lists) and returns its index, Items gives nothing for a negative index
// and throws for one past the end.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nb::merge {

template <class TItem>
class TItemList {
public:
    int Add() {
        items_.push_back(std::make_unique<TItem>());
        return static_cast<int>(items_.size()) - 1;
    }
    int Count() const { return static_cast<int>(items_.size()); }
    TItem* Items(int index) const {
        if (index < 0) return nullptr;
        if (index >= Count())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        return items_[static_cast<std::size_t>(index)].get();
    }
    // The last item added.
    TItem& Last() const { return *items_.back(); }

protected:
    template <class Less>
    void sortBy(Less less) {
        std::stable_sort(items_.begin(), items_.end(),
                         [&](const std::unique_ptr<TItem>& a, const std::unique_ptr<TItem>& b) { return less(*a, *b); });
    }

private:
    std::vector<std::unique_ptr<TItem>> items_;
};

// Text comparison ignoring letter case (the keys compared are digit strings).
inline int CompareTextNoCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace nb::merge

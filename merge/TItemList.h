#pragma once
// The list shape every item list of the merges shares: it owns its items, Add creates one
// (with its own child lists) and returns its index, Items gives nothing for a negative index
// and throws for one past the end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nb::merge {

// Text comparison ignoring letter case (the keys compared are digit strings).
inline int CompareTextNoCase(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The first eight bytes of a text, upper-cased, as a number that orders like the text
// compared by CompareTextNoCase. For texts of at most eight bytes, ordering by this number
// and then by length is that comparison.
inline uint64_t TextPrefixKey(std::string_view s) {
    uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        v = (v << 8) | c;
    }
    return v;
}

// The record of an item that is usually kept only as the line it is written as: made when it
// is first filled, from the memory resource in force when the item was made (a merge's
// arena), so that the many items kept as lines cost no record each. Read before it is
// filled, it is an empty record.
template <class TRec>
class TLazyRecord {
public:
    TLazyRecord() : resource_(std::pmr::get_default_resource()) {}
    TLazyRecord(const TLazyRecord&) = delete;
    TLazyRecord& operator=(const TLazyRecord&) = delete;
    ~TLazyRecord() {
        if (rec_) std::pmr::polymorphic_allocator<TRec>(resource_).delete_object(rec_);
    }
    operator TRec&() {
        if (!rec_) rec_ = std::pmr::polymorphic_allocator<TRec>(resource_).template new_object<TRec>();
        return *rec_;
    }
    operator const TRec&() const {
        static const TRec empty;
        return rec_ ? *rec_ : empty;
    }

private:
    std::pmr::memory_resource* resource_;
    TRec* rec_ = nullptr;
};

// Items are allocated from the memory resource in force when the list was created.
template <class TItem>
class TItemList {
public:
    TItemList() = default;
    TItemList(const TItemList&) = delete;
    TItemList& operator=(const TItemList&) = delete;
    ~TItemList() {
        // Items in a merge's arena hold nothing but memory of that arena, which is released
        // at once when the merge ends: visiting every item only to run destructors that free
        // nothing would cost a memory access per item.
        if (dynamic_cast<std::pmr::monotonic_buffer_resource*>(alloc_.resource())) return;
        for (TItem* p : items_) alloc_.delete_object(p);
    }
    int Add() {
        items_.push_back(nullptr);
        items_.back() = alloc_.template new_object<TItem>();
        return static_cast<int>(items_.size()) - 1;
    }
    int Count() const { return static_cast<int>(items_.size()); }
    TItem* Items(int index) const {
        if (index < 0) return nullptr;
        if (index >= Count())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        return items_[static_cast<std::size_t>(index)];
    }
    // The last item added.
    TItem& Last() const { return *items_.back(); }

protected:
    template <class Less>
    void sortBy(Less less) {
        std::stable_sort(items_.begin(), items_.end(), [&](const TItem* a, const TItem* b) { return less(*a, *b); });
    }
    // Sorts by one or two text keys (compared ignoring letter case), the first ascending or
    // descending, the second ascending. The keys are taken out once so that the sort does not
    // chase every item for every comparison.
    template <class Key1, class Key2>
    void sortByText(Key1 key1, bool descending1, Key2 key2) {
        struct Entry { uint64_t p1, p2; std::string_view k1, k2; TItem* item; };
        std::vector<Entry> e;
        e.reserve(items_.size());
        for (TItem* it : items_) {
            std::string_view a = key1(*it), b = key2(*it);
            e.push_back({prefixKey(a), prefixKey(b), a, b, it});
        }
        std::stable_sort(e.begin(), e.end(), [descending1](const Entry& x, const Entry& y) {
            if (x.p1 != y.p1) return descending1 ? x.p1 > y.p1 : x.p1 < y.p1;
            if (int c = CompareTextNoCase(x.k1, y.k1)) return descending1 ? c > 0 : c < 0;
            if (x.p2 != y.p2) return x.p2 < y.p2;
            return CompareTextNoCase(x.k2, y.k2) < 0;
        });
        for (std::size_t i = 0; i < e.size(); ++i) items_[i] = e[i].item;
    }
    static uint64_t prefixKey(std::string_view s) { return TextPrefixKey(s); }

private:
    std::pmr::polymorphic_allocator<TItem> alloc_;
    std::pmr::vector<TItem*> items_;
};

} // namespace nb::merge

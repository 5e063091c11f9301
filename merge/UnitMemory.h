#pragma once
// Fresh memory made ready in one go. Here a page of fresh memory taken at its first write (a
// fault each) costs many times what pages asked for together cost (one call fills the page
// table), so a large list about to be filled has its pages made ready before it is filled.
// Nothing happens where the system cannot do it.

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace nb::merge {

// Makes the whole pages inside [p, p + bytes) ready for writing (only for a large range).
inline void PrepareMemory(void* p, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    constexpr std::size_t kWorthIt = std::size_t(64) << 10;
    if (p == nullptr || bytes < kWorthIt) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

// Room for `n` elements in `v`, the room past its present elements made ready.
template <class V>
void ReserveReady(V& v, std::size_t n) {
    v.reserve(n);
    if (n > v.size()) PrepareMemory(v.data() + v.size(), (n - v.size()) * sizeof(*v.data()));
}

// `v` holds `n` elements, the memory for them made ready before they are made.
template <class V>
void ResizeReady(V& v, std::size_t n) {
    ReserveReady(v, n);
    v.resize(n);
}

} // namespace nb::merge

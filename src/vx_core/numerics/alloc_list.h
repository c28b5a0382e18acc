#pragma once

// A per-call pool of zero-filled work arrays: a numeric routine allocates all
// it needs, checks the failure flag once, and releases everything at once on
// every path.

#include <cstddef>
#include <memory>

namespace vx::numerics {

// One record per array. The head record carries kind `validListKind` and
// uses its count as the failure flag; the records of the arrays follow it.
struct AllocList {
    // The only array kinds: count doubles, or count elements of a given size.
    static constexpr int doubleArray = 0;
    static constexpr int sizedArray = 1;
    static constexpr int validListKind = 410;

    void* address = nullptr;
    int kind = 0;
    std::size_t count = 0;
    AllocList* next = nullptr;

    // A new empty list, or null when memory is short.
    static AllocList* create() noexcept;
    // A zero-filled array of count elements (elementSize is read for
    // sizedArray only), or null. A failure sets the list's flag; the record of
    // the failed array is still linked when it could be made. Does nothing
    // and gives null on a head that does not mark a valid list.
    static void* allocate(AllocList* head, int kind, std::size_t count, std::size_t elementSize) noexcept;
    // True while no allocation of the list has failed.
    static bool ok(const AllocList* head) noexcept;
    // Frees every array, every record and the head; ignores an invalid head.
    static void release(AllocList* head) noexcept;
};

struct AllocListRelease {
    void operator()(AllocList* head) const noexcept { AllocList::release(head); }
};

// Owns a list so that every return path releases it.
using ScopedAllocList = std::unique_ptr<AllocList, AllocListRelease>;

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }

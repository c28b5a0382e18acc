#include "numerics/alloc_list.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace vx::numerics {

namespace {

bool isValid(const AllocList* head)
{
    return head && head->kind == AllocList::validListKind;
}

void markFailed(AllocList* head)
{
    head->count = 1;
}

} // namespace

AllocList* AllocList::create() noexcept
{
    auto* head = new (std::nothrow) AllocList;
    if (head) head->kind = validListKind;
    return head;
}

void* AllocList::allocate(AllocList* head, int kind, std::size_t count, std::size_t elementSize) noexcept
{
    if (!isValid(head)) return nullptr;
    auto* record = new (std::nothrow) AllocList;
    if (!record) {
        markFailed(head);
        return nullptr;
    }
    record->kind = kind;
    record->count = count;
    // New records go right after the head; the order does not matter for release.
    record->next = head->next;
    head->next = record;

    std::size_t size = 0;
    if (kind == doubleArray)
        size = sizeof(double);
    else if (kind == sizedArray)
        size = elementSize;
    if (size == 0 || count > std::numeric_limits<std::size_t>::max() / size) {
        markFailed(head);
        return nullptr;
    }
    // At least one element, so that a successful empty request is told apart
    // from a failure.
    record->address = std::calloc(count == 0 ? 1 : count, size);
    if (!record->address) markFailed(head);
    return record->address;
}

bool AllocList::ok(const AllocList* head) noexcept
{
    return isValid(head) && head->count == 0;
}

void AllocList::release(AllocList* head) noexcept
{
    if (!isValid(head)) return;
    AllocList* record = head->next;
    while (record) {
        AllocList* next = record->next;
        std::free(record->address);
        delete record;
        record = next;
    }
    delete head;
}

} // namespace vx::numerics

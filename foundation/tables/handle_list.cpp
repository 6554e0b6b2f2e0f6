#include "foundation/tables/handle_list.h"

#include "foundation/tables/block_access.h"

using tables::BlockAccess;

namespace {

// Handles are unique, so a chain longer than the handle table can hold is a loop.
constexpr std::uint32_t kLongestChain = kHandleCount;

Handle nextOf(Handle block) {
  const BlockAccess access(block);
  return access && access.bytes().size() >= kHandleListLink ? tables::wordAt(access.bytes(), 0) : kNoHandle;
}

bool setNext(Handle block, Handle next) {
  const BlockAccess access(block);
  if (!access || access.bytes().size() < kHandleListLink) return false;
  tables::putWord(access.bytes(), 0, next);
  return true;
}

Handle newBlock(std::uint32_t size, Handle next) {
  if (size < kHandleListLink) return kNoHandle;
  const Handle block = globalAlloc(0, size);
  if (block == kNoHandle) return kNoHandle;
  const BlockAccess access(block);
  if (!access) {
    globalFree(block);
    return kNoHandle;
  }
  tables::putWord(access.bytes(), 0, next);
  return block;
}

}  // namespace

Handle pushHandleList(Handle* list, std::uint32_t size) {
  const Handle block = newBlock(size, *list);
  if (block != kNoHandle) *list = block;
  return block;
}

Handle popHandleList(Handle* list) {
  const Handle first = *list;
  if (first != kNoHandle) *list = nextOf(first);
  return first;
}

Handle appendHandleList(Handle* list, std::uint32_t size) {
  const Handle block = newBlock(size, kNoHandle);
  if (block == kNoHandle) return kNoHandle;
  if (*list == kNoHandle) {
    *list = block;
    return block;
  }
  Handle last = *list;
  for (std::uint32_t steps = 0; steps < kLongestChain; ++steps) {
    const Handle next = nextOf(last);
    if (next == kNoHandle) break;
    last = next;
  }
  if (setNext(last, block)) return block;
  globalFree(block);
  return kNoHandle;
}

Handle walkHandleList(Handle first, HandleListCallback callback) {
  Handle block = first;
  for (std::uint32_t steps = 0; block != kNoHandle && steps < kLongestChain; ++steps) {
    const Handle next = nextOf(block);
    if (callback(block) != 0) return block;
    block = next;
  }
  return kNoHandle;
}

Handle nthHandleList(Handle first, std::uint16_t n) {
  if (n == 0) return kNoHandle;
  Handle block = first;
  for (std::uint16_t i = 1; i < n && block != kNoHandle; ++i) block = nextOf(block);
  return block;
}

void freeHandleList(Handle* list) {
  Handle block = *list;
  for (std::uint32_t steps = 0; block != kNoHandle && steps < kLongestChain; ++steps) {
    const Handle next = nextOf(block);
    globalUnlockFree(block);
    block = next;
  }
  *list = kNoHandle;
}

// The bytes of a handle's block for the length of one container operation. The block is locked unless
// the caller holds it locked already, in which case the caller's lock is left in place: locks are not
// counted, so unlocking here would end it.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/memory/memory_manager.h"

namespace tables {

class BlockAccess {
 public:
  explicit BlockAccess(Handle handle);
  ~BlockAccess() { release(); }
  BlockAccess(const BlockAccess&) = delete;
  BlockAccess& operator=(const BlockAccess&) = delete;

  explicit operator bool() const { return bytes_ != nullptr; }
  std::span<std::uint8_t> bytes() const { return {bytes_, size_}; }
  bool callerLocked() const { return callerLocked_; }
  // Gives the block up before the operation ends (before it is grown, for instance).
  void release();

 private:
  Handle handle_;
  bool callerLocked_;
  std::uint8_t* bytes_ = nullptr;
  std::uint32_t size_ = 0;
};

inline std::uint16_t wordAt(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
inline void putWord(std::span<std::uint8_t> b, std::size_t at, std::uint16_t value) {
  b[at] = value & 0xFF;
  b[at + 1] = value >> 8;
}

}  // namespace tables

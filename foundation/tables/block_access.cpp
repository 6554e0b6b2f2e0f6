#include "foundation/tables/block_access.h"

namespace tables {

BlockAccess::BlockAccess(Handle handle)
    : handle_(handle), callerLocked_((globalFlags(handle) & kMemLocked) != 0) {
  if (handle == kNoHandle) return;
  bytes_ = static_cast<std::uint8_t*>(callerLocked_ ? GlobalAddr(handle) : globalLock(handle));
  if (bytes_ != nullptr) size_ = globalSize(handle);
}

void BlockAccess::release() {
  if (bytes_ != nullptr && !callerLocked_) globalUnlock(handle_);
  bytes_ = nullptr;
  size_ = 0;
}

}  // namespace tables

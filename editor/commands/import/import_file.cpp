#include "editor/commands/import/import_file.h"

#include <cstring>

#include "platform/dos/files.h"

bool ImportFile::open(std::string_view dosPath) {
  close();
  int handle = -1;
  if (dos::openFile(dosPath, dos::OpenMode::Read, handle) != dos::kNoError) return false;
  std::uint32_t end = 0, start = 0;
  if (dos::seekFile(handle, 0, dos::SeekOrigin::End, end) != dos::kNoError ||
      dos::seekFile(handle, 0, dos::SeekOrigin::Start, start) != dos::kNoError) {
    dos::closeFile(handle);
    return false;
  }
  handle_ = handle;
  size_ = end;
  bufferStart_ = 0;
  next_ = filled_ = 0;
  failed_ = false;
  return true;
}

void ImportFile::close() {
  if (handle_ < 0) return;
  dos::closeFile(handle_);
  handle_ = -1;
}

int ImportFile::refillAndRead() {
  if (handle_ < 0 || failed_) return -1;
  bufferStart_ += static_cast<std::uint32_t>(filled_);
  next_ = filled_ = 0;
  std::size_t count = 0;
  if (dos::readFile(handle_, buffer_, count) != dos::kNoError) {
    failed_ = true;
    return -1;
  }
  if (count == 0) return -1;
  filled_ = count;
  return buffer_[next_++];
}

std::size_t ImportFile::read(std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (next_ == filled_ && refillAndRead() >= 0) --next_;
    if (next_ == filled_) break;
    const std::size_t n = std::min(bytes.size() - done, filled_ - next_);
    std::memcpy(bytes.data() + done, buffer_ + next_, n);
    next_ += n;
    done += n;
  }
  return done;
}

std::int32_t ImportFile::readU16() {
  const int low = readByte();
  const int high = readByte();
  return high < 0 ? -1 : low | high << 8;
}

std::int32_t ImportFile::readU16BigEndian() {
  const int high = readByte();
  const int low = readByte();
  return low < 0 ? -1 : high << 8 | low;
}

std::int64_t ImportFile::readU32() {
  const std::int32_t low = readU16();
  const std::int32_t high = readU16();
  return high < 0 || low < 0 ? -1 : static_cast<std::int64_t>(low) | static_cast<std::int64_t>(high) << 16;
}

bool ImportFile::seek(std::uint32_t offset) {
  if (handle_ < 0 || offset > size_) return false;
  if (offset >= bufferStart_ && offset <= bufferStart_ + filled_) {
    next_ = offset - bufferStart_;
    return true;
  }
  std::uint32_t position = 0;
  if (dos::seekFile(handle_, static_cast<std::int32_t>(offset), dos::SeekOrigin::Start, position) != dos::kNoError) {
    failed_ = true;
    return false;
  }
  bufferStart_ = offset;
  next_ = filled_ = 0;
  return true;
}

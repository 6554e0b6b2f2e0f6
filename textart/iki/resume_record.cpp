#include "textart/iki/resume_record.h"

#include <cstring>
#include <vector>

#include "platform/dos/stream.h"

bool resumeRecordSound(const std::uint8_t* record, long length) {
  if (record == nullptr || length != kResumeRecordSize) return false;
  if (std::memcmp(record, "KARDO", 6) != 0) return false;
  for (long offset : {6L, 86L, kResumePathOffset})
    if (std::memchr(record + offset, 0, kResumePathSize) == nullptr) return false;
  return true;
}

int patchResumeRecord(const char* recordPath, const char* imagePath, std::uint16_t result) {
  if (recordPath == nullptr || imagePath == nullptr) return 1;
  const std::size_t pathLength = std::strlen(imagePath);
  if (pathLength >= kResumePathSize) return 1;
  std::FILE* file = dos::openStream(recordPath, "rb+");
  if (file == nullptr) return 1;
  std::vector<std::uint8_t> record;
  long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  if (length != kResumeRecordSize || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return 1;
  }
  record.resize(static_cast<std::size_t>(length));
  if (std::fread(record.data(), 1, record.size(), file) != record.size() ||
      !resumeRecordSound(record.data(), length) || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return 1;
  }
  record[kResumeResultOffset] = static_cast<std::uint8_t>(result);
  record[kResumeResultOffset + 1] = static_cast<std::uint8_t>(result >> 8);
  std::memcpy(record.data() + kResumePathOffset, imagePath, pathLength + 1);
  bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
  written = std::fclose(file) == 0 && written;
  return written ? 0 : 1;
}

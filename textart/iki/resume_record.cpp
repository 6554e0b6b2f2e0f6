#include "textart/iki/resume_record.h"

#include <cstring>
#include <vector>

#include "platform/dos/stream.h"

int patchResumeRecord(const char* recordPath, const char* imagePath, std::uint16_t result) {
  if (recordPath == nullptr || imagePath == nullptr) return 1;
  const std::size_t pathLength = std::strlen(imagePath);
  if (pathLength >= kResumePathSize) return 1;
  std::FILE* file = dos::openStream(recordPath, "rb+");
  if (file == nullptr) return 1;
  std::vector<std::uint8_t> record;
  long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  if (length < kResumePathOffset + kResumePathSize || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return 1;
  }
  record.resize(static_cast<std::size_t>(length));
  if (std::fread(record.data(), 1, record.size(), file) != record.size() || std::fseek(file, 0, SEEK_SET) != 0) {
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

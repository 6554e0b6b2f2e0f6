#include "print/fax/fax_board.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/debug/debug.h"
#include "platform/dos/files.h"
#include "platform/dos/user_files.h"
#include "print/resources/prt_resources.h"
#include "print/status/status_box.h"

namespace {

// Task control record fields.
constexpr std::size_t kTransferType = 1;
constexpr std::size_t kFileCount = 8;
constexpr std::size_t kFirstFileOffset = 10;
constexpr std::size_t kNumber = 12;
constexpr std::size_t kNumberSize = 47;
constexpr std::size_t kNumberAgain = 239;
constexpr std::size_t kNumberAgainSize = 32;
constexpr std::size_t kText = 271;
constexpr std::size_t kTextSize = 32;
constexpr std::size_t kCoverFile = 303;
constexpr std::size_t kCoverFileSize = kFaxTaskRecordSize - kCoverFile;
// File transfer record fields.
constexpr std::size_t kFilePath = 15;
constexpr std::size_t kFilePathSize = 80;

std::string_view zeroTerminated(std::span<const std::uint8_t> bytes) {
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  return {text, strnlen(text, bytes.size())};
}

// Copies `text` into a field of `size` bytes, leaving room for the terminating zero.
void putField(std::uint8_t* field, std::size_t size, std::string_view text) {
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), length);
}

void putWord(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::vector<std::uint8_t> buildFaxTask(std::span<const std::uint8_t, fax::kExternalDataSize> externalData,
                                       const char* path, const char* number, std::uint32_t start) {
  std::vector<std::uint8_t> task(kFaxTaskFileSize, 0);
  std::uint8_t* record = task.data();
  record[kTransferType] = start == kFaxDcxSignature ? 0 : 2;
  putWord(record + kFileCount, 1);
  putWord(record + kFirstFileOffset, kFaxTaskRecordSize);
  const std::string_view faxNumber = number == nullptr ? std::string_view{} : std::string_view{number};
  putField(record + kNumber, kNumberSize, faxNumber);
  putField(record + kNumberAgain, kNumberAgainSize, faxNumber);
  putField(record + kText, kTextSize, zeroTerminated(externalData.subspan(fax::kEdbText, fax::kEdbTextSize)));
  const std::string_view cover = zeroTerminated(externalData.subspan(fax::kEdbFileName, fax::kEdbFileNameSize));
  if (!cover.empty()) {
    const std::string folder(zeroTerminated(externalData.subspan(fax::kEdbFolder, fax::kEdbFolderSize)));
    putField(record + kCoverFile, kCoverFileSize, folder + std::string(cover));
  }
  putField(record + kFaxTaskRecordSize + kFilePath, kFilePathSize, path == nullptr ? "" : path);
  return task;
}

int getFaxFolder(char* buffer) {
  std::array<std::uint8_t, fax::kExternalDataSize> block{};
  if (fax::casGetExternalData(block) != 0) return kFaxNoSoftware;
  std::string folder(zeroTerminated(std::span(block).subspan(fax::kEdbFolder, fax::kEdbFolderSize)));
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  putField(reinterpret_cast<std::uint8_t*>(buffer), 80, folder);
  buffer[std::min<std::size_t>(folder.size(), 79)] = 0;
  return 0;
}

int submitFaxFile(const char* path, const char* number) {
  std::array<std::uint8_t, fax::kExternalDataSize> block{};
  if (fax::casGetExternalData(block) != 0) return kFaxNoSoftware;

  int file = -1;
  if (dos::openFile(path, dos::OpenMode::Read, file) != dos::kNoError) return kFaxUnreadableFile;
  std::array<std::uint8_t, 4> start{};
  std::size_t count = 0;
  const dos::DosError read = dos::readFile(file, start, count);
  dos::closeFile(file);
  if (read != dos::kNoError) return kFaxUnreadableFile;
  const std::uint32_t signature = static_cast<std::uint32_t>(start[0]) | start[1] << 8 | start[2] << 16 |
                                  static_cast<std::uint32_t>(start[3]) << 24;
  const std::vector<std::uint8_t> task = buildFaxTask(block, path, number, signature);

  const std::string folder(zeroTerminated(std::span(block).subspan(fax::kEdbFolder, fax::kEdbFolderSize)));
  int handle = -1;
  std::string taskPath;
  if (dos::createUniqueFile(folder, "", handle, taskPath) != dos::kNoError) return kFaxNoTaskFile;
  std::size_t written = 0;
  const dos::DosError error = dos::writeFile(handle, task, written);
  const dos::DosError closed = dos::closeFile(handle);
  if (error != dos::kNoError || closed != dos::kNoError || written != task.size()) {
    dos::deleteFile(taskPath);
    return kFaxNoTaskFile;
  }
  dos::publishUniqueFile(taskPath);  // the fax software may run as another user
  const int submitted = fax::casSubmitTask(taskPath.c_str());
  debugPrintf("submitFaxFile: task \"%s\" for \"%s\", rc = %d", taskPath.c_str(), path, submitted);
  return submitted;
}

void showFaxError(int code) { prtShowErrorMessage(code == kFaxNoSoftware ? prtres::kNoFaxSoftware.id : prtres::kFaxFailed.id); }

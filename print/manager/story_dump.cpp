// Output port 7: the text of every story of the open document into a plain text file, one story after
// the other. 13 ends a line (written CR LF), a discretionary hyphen is left out, other bytes stay as
// they are (PC character set).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "foundation/tables/id_table.h"
#include "platform/dos/files.h"
#include "platform/dos/user_files.h"
#include "print/manager/print_manager.h"

namespace {

constexpr std::size_t kChunk = 4096;

class TextOut {
 public:
  explicit TextOut(int file) : file_(file) {}
  bool put(std::uint8_t c) {
    if (c == '\n') {
      buffer_.push_back('\r');
    }
    buffer_.push_back(c);
    return buffer_.size() < kChunk || flush();
  }
  bool put(const std::string& text) {
    for (char c : text)
      if (!put(static_cast<std::uint8_t>(c))) return false;
    return true;
  }
  bool flush() {
    std::size_t written = 0;
    const bool ok = dos::writeFile(file_, buffer_, written) == dos::kNoError && written == buffer_.size();
    buffer_.clear();
    return ok;
  }

 private:
  int file_;
  std::vector<std::uint8_t> buffer_;
};

bool writeStory(TextOut& out, Handle story, int number) {
  const auto* head = static_cast<const std::uint8_t*>(globalLock(story));
  if (head == nullptr) return true;
  const Handle text = doc::u16At(head, kStoryText);
  if (text == 0) {
    globalUnlock(story);
    return true;
  }
  const std::uint32_t length = doc::u32At(head, kStoryLength);
  const char* namePtr = reinterpret_cast<const char*>(head + kStoryName);
  const std::string name(namePtr, strnlen(namePtr, kStoryNameSize));
  std::string heading = "\nStory #" + std::to_string(number);
  if (!name.empty()) heading += " -- \"" + name + "\"";
  heading += "\n";
  bool ok = out.put(heading);
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(text));
  if (bytes == nullptr) ok = false;
  const std::uint32_t size = bytes != nullptr ? std::min(length, globalSize(text)) : 0;
  for (std::uint32_t i = 0; ok && i < size; ++i) {
    const std::uint8_t c = bytes[i];
    if (c == kCharDiscretionary) continue;
    ok = out.put(c == kCharCR ? static_cast<std::uint8_t>('\n') : c);
  }
  if (bytes != nullptr) globalUnlock(text);
  globalUnlock(story);
  return ok;
}

}  // namespace

int dumpStories(const char* fileName) {
  // Written whole: a failed dump leaves an earlier file of that name as it was.
  dos::UserFile file;
  if (fileName == nullptr || dos::createUserFile(fileName, file, dos::kUserFileDevice) != dos::kNoError) return 1;
  TextOut out(file.handle);
  const Handle table = documentState().storyTable;
  bool ok = true;
  int number = 1;
  for (Handle story = table != 0 ? firstIdEntry(table) : 0; ok && story != 0; story = nextIdEntry(table), ++number)
    ok = writeStory(out, story, number);
  ok = out.flush() && ok;
  if (!ok) {
    dos::abandonUserFile(file);
    return 1;
  }
  return dos::finishUserFile(file) == dos::kNoError ? 0 : 1;
}

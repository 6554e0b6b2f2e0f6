// EPS: the title and the bounding box of the document structuring comments; the PostScript itself is
// not read. A binary EPS header gives the offset of the PostScript part.
#include <cstring>
#include <string>

#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/commands/import/import_file.h"
#include "editor/commands/import/object_readers.h"
#include "editor/commands/import/picture_object.h"

namespace {

constexpr std::size_t kLineLength = 256;
constexpr std::size_t kTitleLength = 19;
constexpr std::uint8_t kBinaryHeader[] = {0xC5, 0xD0, 0xD3, 0xC6};

// The next line: leading control and high bytes skipped, up to a CR or LF, cut at 256 characters (the
// rest of a longer line is passed over). False at the end of the file, also for a line it interrupts.
bool readLine(ImportFile& file, std::string& line) {
  line.clear();
  int c = file.readByte();
  while (c >= 0 && (c < 0x20 || c >= 0x80)) c = file.readByte();
  for (; c >= 0 && c != '\r' && c != '\n'; c = file.readByte())
    if (line.size() < kLineLength) line.push_back(static_cast<char>(c));
  return c >= 0;
}

// A number as atoi reads it, held within the range of the object's words (a larger one never fits).
long readNumber(const char*& at) {
  while (*at == ' ' || *at == '\t') ++at;
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  long value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) value = std::min(value * 10 + (*at - '0'), 1000000L);
  while (*at && *at != ' ' && *at != '\t') ++at;
  return negative ? -value : value;
}

bool fitsWord(long value) { return value >= -32768 && value <= 32767; }

}  // namespace

Handle loadEPS(std::string_view path) {
  ImportFile file;
  if (!file.open(path)) return kNoHandle;
  std::uint8_t start[4] = {};
  file.readExact(start);
  std::uint32_t offset = 0;
  if (std::memcmp(start, kBinaryHeader, 4) == 0) {
    const std::int64_t at = file.readU32();
    if (at < 0 || at >= file.size()) return kNoHandle;
    offset = static_cast<std::uint32_t>(at);
  }
  if (!file.seek(offset)) return kNoHandle;

  std::string title, line;
  bool haveTitle = false, haveBox = false;
  long box[4] = {};
  while ((!haveTitle || !haveBox) && readLine(file, line)) {
    if (const std::size_t at = line.find("%%Title:"); at != std::string::npos) {
      std::size_t text = at + 8;
      while (text < line.size() && (line[text] == ' ' || line[text] == '\t')) ++text;
      title = line.substr(text, kTitleLength);
      haveTitle = true;
    } else if (const std::size_t at = line.find("%%BoundingBox:"); at != std::string::npos) {
      if (line.find("(atend)") != std::string::npos) continue;
      const char* numbers = line.c_str() + at + 14;
      for (long& value : box) value = readNumber(numbers);
      haveBox = true;
    }
  }
  file.close();
  if (!haveBox) return kNoHandle;
  const long width = (box[2] - box[0] + 1) * 20 / 18, height = (box[3] - box[1] + 1) * 20 / 18;
  // A box of no size, or one the object's words cannot hold, gives no picture.
  for (long value : box)
    if (!fitsWord(value)) return kNoHandle;
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return kNoHandle;

  const std::string_view name = !title.empty() ? std::string_view(title) : fileNamePart(path);
  std::uint8_t* record = nullptr;
  const Handle object = newPictureObject(kPictureKindEps, path, name, &record);
  if (object == kNoHandle) return kNoHandle;
  doc::putU16(record, kObjBox + 4, static_cast<std::uint16_t>(width));
  doc::putU16(record, kObjBox + 6, static_cast<std::uint16_t>(height));
  doc::putU16(record, kObjPictureWords + 4, static_cast<std::uint16_t>(width));
  doc::putU16(record, kObjPictureWords + 6, static_cast<std::uint16_t>(height));
  for (int i = 0; i < 4; ++i) doc::putU16(record, kObjPictureWords + 8 + 2 * i, static_cast<std::uint16_t>(box[i]));
  globalUnlock(object);
  return object;
}

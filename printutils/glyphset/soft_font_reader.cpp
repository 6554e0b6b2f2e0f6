// Soft-font files: the header test, the derived name, the folder scan and the width table.
#include "printutils/glyphset/soft_font_reader.h"

#include <cctype>
#include <utility>

#include "platform/dos/files.h"
#include "platform/dos/find.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kMaxCommandIndex = 10;  // the header's "W" lies at index 10 or less

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Index of the header command's "W" (searching up to the first NUL), or -1 when it lies beyond index 10.
int headerEnd(std::span<const std::uint8_t> head) {
  for (std::size_t i = 0; i < head.size() && head[i] != 0; ++i) {
    if (head[i] == 'W') return i <= kMaxCommandIndex ? static_cast<int>(i) : -1;
  }
  return -1;
}

int descriptorByte(std::span<const std::uint8_t> head, int w, int offset) {
  const std::size_t at = static_cast<std::size_t>(w) + 1 + static_cast<std::size_t>(offset);
  return at < head.size() ? head[at] : -1;
}

int heightOf(std::span<const std::uint8_t> descriptor) {
  return descriptor[kDescHeight] << 8 | descriptor[kDescHeight + 1];
}

// Reads a file byte by byte through a buffer.
class ByteReader {
 public:
  explicit ByteReader(int handle) : handle_(handle) {}
  // The next byte, -1 at the end of the file or on a read error.
  int next() {
    if (at_ == count_) {
      count_ = 0;
      at_ = 0;
      if (dos::readFile(handle_, buffer_, count_) != dos::kNoError || count_ == 0) return -1;
    }
    return buffer_[at_++];
  }
  // Reads `length` bytes into `out`; false when the file ends first.
  bool read(std::span<std::uint8_t> out) {
    for (std::uint8_t& byte : out) {
      const int value = next();
      if (value < 0) return false;
      byte = static_cast<std::uint8_t>(value);
    }
    return true;
  }

 private:
  int handle_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t count_ = 0;
  std::size_t at_ = 0;
};

// Reads up to `terminator`, taking each decimal digit met as n x 10 + digit; stops growing past `limit`
// (the caller's test of > limit still fails). -1 when the file ends first.
int readNumberUpTo(ByteReader& in, char terminator, int limit) {
  int n = 0;
  for (;;) {
    const int c = in.next();
    if (c < 0) return -1;
    if (c == terminator) return n;
    if (c >= '0' && c <= '9' && n <= limit) n = n * 10 + (c - '0');
  }
}

struct OpenFile {
  int handle = -1;
  ~OpenFile() {
    if (handle >= 0) dos::closeFile(handle);
  }
};

}  // namespace

bool isSkippedFileName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return true;
  const std::string_view extension = name.substr(dot + 1);
  return equalsIgnoringCase(extension, "COM") || equalsIgnoringCase(extension, "EXE") ||
         equalsIgnoringCase(extension, "BAT");
}

bool isPortraitPclFont(std::span<const std::uint8_t> head) {
  if (head.size() < 3 || head[0] != kEsc || head[1] != ')' || head[2] != 's') return false;
  const int w = headerEnd(head);
  return w >= 0 && descriptorByte(head, w, kDescOrientation) == 0;
}

int pclPointSize(int quarterDots) { return (quarterDots * 72 + 600) / 1200; }

void trimToFirstWord(std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, start);
  text.erase(std::min(text.find(' '), text.size()));
}

std::string makePclFontName(std::span<const std::uint8_t> head) {
  const int w = headerEnd(head);
  if (w < 0 || descriptorByte(head, w, kDescName + kDescNameLength - 1) < 0) return {};
  const std::span<const std::uint8_t> descriptor = head.subspan(static_cast<std::size_t>(w) + 1);
  std::string field;
  for (int i = 0; i < kDescNameLength; ++i) {
    const std::uint8_t c = descriptor[kDescName + i];
    if (!(c >= 0x20 && c <= 0x7E) && c != 0 && c != '\r' && c != '\n') return {};
    field += static_cast<char>(c == 0 || c == '\r' || c == '\n' ? ' ' : c);
  }
  // The field's text ends at a NUL, CR or LF, as a blank does.
  trimToFirstWord(field);
  std::string name = field;
  const auto weight = static_cast<std::int8_t>(descriptor[kDescStrokeWeight]);
  if (weight >= 3) name += "_Bold";
  else if (weight <= -3) name += "_Light";
  if (descriptor[kDescStyle] == 1) name += "_Italic";
  name += "_" + std::to_string(pclPointSize(heightOf(descriptor)));
  if (name.size() > kMaxPclFontName) name.resize(kMaxPclFontName);
  return name;
}

bool readCharacterWidths(std::string_view dosPath, PclFontMetrics& metrics) {
  OpenFile file;
  if (dos::openFile(dosPath, dos::OpenMode::Read, file.handle) != dos::kNoError) {
    file.handle = -1;
    return false;
  }
  ByteReader in(file.handle);
  const int size = readNumberUpTo(in, 'W', kMaxDescriptorBytes);
  if (size < kMinDescriptorBytes || size > kMaxDescriptorBytes) return false;
  std::vector<std::uint8_t> descriptor(static_cast<std::size_t>(size));
  if (!in.read(descriptor)) return false;
  metrics = {};
  metrics.typeface = descriptor[kDescTypeface];
  metrics.pointSize = pclPointSize(heightOf(descriptor));

  std::vector<std::uint8_t> block(kMaxCharacterBlockBytes);
  while (in.next() == kEsc) {
    const int code = readNumberUpTo(in, 'E', 0xFFFF);
    if (code <= 0) break;
    const int length = readNumberUpTo(in, 'W', kMaxCharacterBlockBytes);
    if (length < 0) break;
    if (length > kMaxCharacterBlockBytes) return false;
    if (!in.read(std::span(block).first(static_cast<std::size_t>(length)))) break;
    // A block too short to hold the character descriptor carries no width.
    if (code > 255 || length < 16) continue;
    const auto deltaX = static_cast<std::int16_t>(block[kCharDeltaX] << 8 | block[kCharDeltaX + 1]);
    metrics.table.widths[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(deltaX < 0 ? 0 : deltaX >> 2);
  }
  WidthTable& table = metrics.table;
  if (table.widths[' '] == 0) table.widths[' '] = static_cast<std::uint16_t>(metrics.pointSize + 1);
  table.first = 0;
  while (table.widths[static_cast<std::size_t>(table.first)] == 0) ++table.first;
  table.last = 255;
  while (table.widths[static_cast<std::size_t>(table.last)] == 0) --table.last;
  return true;
}

bool isBatchSafePath(std::string_view path) {
  // %: a batch variable; & and ^: command separator and escape of the newer command shells; blanks and
  // the redirections never occur in DOS names but would split or redirect the command.
  return path.find_first_of("%&^ <>|\"") == std::string_view::npos;
}

std::vector<PclFontEntry> findPclFonts(std::string_view folder) {
  std::vector<PclFontEntry> entries;
  dos::FindData found;
  const std::string pattern = std::string(folder) + "*.*";
  for (dos::DosError rc = dos::findFirst(pattern, 0, found); rc == dos::kNoError; rc = dos::findNext(found)) {
    if (entries.size() >= kMaxSoftFontEntries) break;
    const std::string& name = found.entry.name;
    if ((found.entry.attribute & dos::kAttrDirectory) != 0 || isSkippedFileName(name)) continue;
    const std::string path = std::string(folder) + name;
    if (!isBatchSafePath(path)) continue;
    OpenFile file;
    if (dos::openFile(path, dos::OpenMode::Read, file.handle) != dos::kNoError) {
      file.handle = -1;
      continue;
    }
    std::array<std::uint8_t, kSoftFontHeadBytes> head{};
    std::size_t count = 0;
    if (dos::readFile(file.handle, head, count) != dos::kNoError) continue;
    const std::span<const std::uint8_t> bytes(head.data(), count);
    if (!isPortraitPclFont(bytes)) continue;
    std::string fontName = makePclFontName(bytes);
    entries.push_back({name, fontName.empty() ? name : std::move(fontName)});
  }
  return entries;
}

void sortPclFontEntries(std::vector<PclFontEntry>& entries) {
  auto greater = [](const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const int ca = std::tolower(static_cast<unsigned char>(a[i]));
      const int cb = std::tolower(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca > cb;
    }
    return a.size() > b.size();
  };
  for (std::size_t i = 1; i < entries.size(); ++i) {
    for (std::size_t j = i; j > 0 && greater(entries[j - 1].fontName, entries[j].fontName); --j) {
      std::swap(entries[j - 1], entries[j]);
    }
  }
}

/*
 * Reads a file byte by byte, either to count it as plain text or to look for a marker string; both
 * scans open and close the file themselves and give 0 when it cannot be opened.
 */
#include "editor/commands/import_command/text_detection.h"

#include "editor/commands/import/file_type.h"
#include "editor/commands/import/import_file.h"

std::uint32_t countPlainTextBytes(std::string_view path) {
  ImportFile file;
  if (!file.open(path)) return 0;
  std::uint32_t count = 0;
  for (int c = file.readByte(); c >= 0 && c != 26; c = file.readByte()) {
    if ((c < 32 || c > 128) && c != 9 && c != 10 && c != 13) {
      count = 0;
      break;
    }
    ++count;
  }
  file.close();
  return count;
}

int scanForWordStar2000(std::string_view path) {
  constexpr std::string_view kMarker = "WS200";
  ImportFile file;
  if (!file.open(path)) return 0;
  std::size_t matched = 0;
  // The size test runs before the body, so kMarker is never indexed past its end.
  for (int c = file.readByte(); c >= 0 && matched < kMarker.size(); c = file.readByte())
    matched = c == static_cast<unsigned char>(kMarker[matched]) ? matched + 1 : 0;
  file.close();
  return matched == kMarker.size() ? kImportWordStar2000 : 0;
}

#include "editor/commands/import/file_type.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <cstring>

#include "editor/commands/import/import_file.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/resources/resource_file.h"
#include "platform/bios/bios.h"

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  std::size_t i = 0;
  for (std::uint8_t b : prefix)
    if (bytes[i++] != b) return false;
  return true;
}

bool startsWithText(std::span<const std::uint8_t> bytes, const char* text, bool ignoreCase) {
  const std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n; ++i) {
    const int a = bytes[i], b = static_cast<unsigned char>(text[i]);
    if (ignoreCase ? std::tolower(a) != std::tolower(b) : a != b) return false;
  }
  return true;
}

// The MM warning: 27 when the user declines.
int askMotorolaTiff() {
  Handle handle = kNoHandle;
  const char* text = getResourceString(kMotorolaTiffWarning.id, &handle);
  bios::beep();
  const int answer = showWarningBox(text != nullptr ? text : "");
  if (handle != kNoHandle) globalUnlockFree(handle);
  return answer;
}

}  // namespace

int classifyFileBytes(std::string_view path, std::span<const std::uint8_t, 32> head,
                      std::span<const std::uint8_t, 10> middle) {
  if (path.size() <= 3) return kImportPlainText;
  const std::string_view ext = path.substr(path.size() - 3);
  const auto is = [&](const char* e) { return strncasecmp(ext.data(), e, 3) == 0; };
  const bool signature = head[2] == 'K';

  if (startsWith(head, {0xFF, 'W', 'P', 'C'})) return kImportWordPerfect;
  if (startsWith(head, {0x31, 0xBE, 0x00, 0x00, 0x00, 0xAB})) return kImportWordForDos;
  if (startsWith(head, {0x01, 0xFE})) return kImportWordProcessor129;
  if (startsWith(head, {0x00, 0x05, 0xE1, 0x03, 0x00}) || startsWith(head, {0x00, 0x0B, 0xE1, 0x04, 0x00}) ||
      startsWith(head, {0x80, 0x00, 0x00, 0x09, 0x20, 0x00, 0x4F, 0x7B, 0x4A, 0x5D}))
    return kImportEbcdic;
  if (startsWithText(middle, "IBM", false) || startsWithText(middle, "TYPE", false) ||
      startsWith(head, {0x42, 0x00}) || startsWith(head, {0x3C, 0x00}))
    return kImportWordProcessor138;
  if (is("NAM") || is("PNM")) return kImportClipArt;
  if (is("IMG")) return kImportGemImg;
  if ((is("PCC") || is("PCH") || is("PCX")) && head[0] == 0x0A) return kImportPcx;
  if (startsWith(head, {0x0A, 0x02, 0x01})) return kImportPcx;
  if (is("ART")) return head[0] == 0xFF || head[1] == 0xFF ? kImportPlainText : kImportArt;
  if (is("MAC")) return kImportMacPaint;
  if (is("IKD") && signature) return kImportDocument;
  if (is("IKT") && signature) return kImportTemplate;
  if (startsWithText(head, "II", false) || startsWithText(head, "MM", false)) return kImportTiff;
  if (startsWithText(head, "GIF", false)) return kImportGif;
  if (startsWithText(head, "%!PS-Adobe", true) || startsWith(head, {0xC5, 0xD0, 0xD3, 0xC6})) return kImportEps;
  if (startsWithText(head, "RuvQ", true) || startsWithText(head, "ZebK", true)) return kImportPrivateRaster;
  return kImportPlainText;
}

int detectFileType(const char* path) {
  std::array<std::uint8_t, 32> head{};
  std::array<std::uint8_t, 10> middle{};
  ImportFile file;
  if (file.open(path)) {
    file.read(head);
    if (file.seek(641)) file.read(middle);
    file.close();
  }
  const int type = classifyFileBytes(path, head, middle);
  if (type == kImportTiff && head[0] == 'M' && head[1] == 'M' && askMotorolaTiff() == 27) return kImportCancelled;
  return type;
}

#include "editor/toolbox/icon_file.h"

#include <cstring>
#include <vector>

#include "document/model/document.h"
#include "editor/objects/page_objects_view.h"
#include "editor/state/editor_state.h"
#include "platform/dos/files.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kNamedIcons[] = {
    icon::kAlign,       icon::kText,         icon::kMatchSize,     icon::kRunAround,     icon::kLinkFrames,
    icon::kUnlinkFrame, icon::kPointer,      icon::kLine,          icon::kRectangle,     icon::kEllipse,
    icon::kRoundedRectangle, icon::kLineStyle, icon::kFillPattern, icon::kTextArt,       icon::kTextFrame,
    icon::kAlignLeft,   icon::kAlignRight,   icon::kAlignCentre,   icon::kAlignFull,     icon::kAlignTop,
    icon::kAlignBottom, icon::kAlignMiddle,  icon::kRotateFirst,   icon::kRotateFirst + 1, icon::kRotateFirst + 2,
    icon::kRotateFirst + 3, icon::kFlipAsImported, icon::kFlipMirror, icon::kFlipTopBottom, icon::kSplitTopBottom,
    icon::kSplitSideBySide, icon::kSpacing, icon::kOverflow};

// The whole of a program-folder file; empty when it cannot be read.
std::vector<std::uint8_t> readProgramFile(const char* name) {
  char path[kPathSize];
  makeProgramFilePath(path, name);
  std::vector<std::uint8_t> bytes;
  int handle = -1;
  if (path[0] == 0 || dos::openFile(path, dos::OpenMode::Read, handle) != dos::kNoError) return bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    std::size_t count = 0;
    if (dos::readFile(handle, chunk, count) != dos::kNoError || count == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + count);
    if (bytes.size() > 65536) break;  // larger than any icon or pattern file
  }
  dos::closeFile(handle);
  return bytes;
}

Handle toHandle(const std::uint8_t* data, std::size_t size) {
  const Handle h = globalAlloc(0, static_cast<std::uint32_t>(size));
  if (h == 0) return 0;
  auto* p = static_cast<std::uint8_t*>(globalLock(h));
  if (!p) {
    globalFree(h);
    return 0;
  }
  std::memcpy(p, data, size);
  globalUnlock(h);
  return h;
}

}  // namespace

const int* namedIcons(int* count) {
  *count = static_cast<int>(std::size(kNamedIcons));
  return kNamedIcons;
}

Handle loadIcons(int* colourMode) {
  const VideoState* video = videoGetState();
  std::vector<std::uint8_t> file;
  int iconBytes = kMonoIconBytes;
  *colourMode = 0;
  if (video && video->colorClass > 2) {
    file = readProgramFile("IK.ICC");
    if (!file.empty()) {
      iconBytes = kColourIconBytes;
      *colourMode = 3;
    }
  }
  if (file.empty()) file = readProgramFile("IK.ICO");
  if (file.size() < 2) return 0;
  const std::size_t count = file[0] | file[1] << 8;
  const std::size_t size = count * static_cast<std::size_t>(iconBytes);
  if (count == 0 || size >= 32768 || file.size() < 2 + size) return 0;
  // The handle holds the count word too, so a drawing never reads past the icons it has.
  return toHandle(file.data(), 2 + size);
}

Handle loadPatterns() {
  const std::vector<std::uint8_t> file = readProgramFile("IK.PAT");
  if (file.size() != kPatternFileSize) return 0;
  return toHandle(file.data(), file.size());
}

void drawIconImage(int x, int y, Handle icons, int n, std::uint16_t mode) {
  if (icons == 0 || n < 1) return;
  const auto* file = static_cast<const std::uint8_t*>(globalLock(icons));
  if (!file) return;
  const int count = file[0] | file[1] << 8;
  const bool colour = editorState().iconColourMode == 3;
  const int bytes = colour ? kColourIconBytes : kMonoIconBytes;
  if (n <= count) {
    std::uint8_t image[4 + kColourIconBytes] = {kIconSide, 0, kIconSide, 0};
    std::memcpy(image + 4, file + 2 + static_cast<std::size_t>(n - 1) * bytes, static_cast<std::size_t>(bytes));
    if (colour) {
      videoPutImage(x, y, image, mode);
    } else {
      putMonoImage(x, y, image, mode);
    }
  }
  globalUnlock(icons);
}

void drawIcon(int x, int y, int n) { drawIconImage(x, y, editorState().icons, n, 1); }
void xorIcon(int x, int y, int n) { drawIconImage(x, y, editorState().icons, n, 3); }

#include "foundation/icons/icon_file.h"

#include <cstring>
#include <vector>

#include "foundation/paths/program_paths.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"

namespace {

Handle toHandle(std::span<const std::uint8_t> bytes) {
  const Handle h = globalAlloc(0, static_cast<std::uint32_t>(bytes.size()));
  void* p = h ? globalLock(h) : nullptr;
  if (p == nullptr) programServices().fatalOutOfMemory();
  std::memcpy(p, bytes.data(), bytes.size());
  globalUnlock(h);
  return h;
}

}  // namespace

int checkedIconCount(std::span<const std::uint8_t> file, int iconBytes) {
  if (file.size() < 2) return 0;
  const std::size_t count = file[0] | file[1] << 8;
  const std::size_t size = count * static_cast<std::size_t>(iconBytes);
  if (size >= kIconBlockLimit || file.size() < 2 + size) return 0;
  return static_cast<int>(count);
}

IconFile readIconFile(const char* monoName, const char* colourName, const char** chosen) {
  const VideoState* video = videoGetState();
  IconFile icons;
  std::vector<std::uint8_t> file;
  const char* name = monoName;
  if (video && video->colorClass > 2) {
    file = readProgramFile(colourName, 2 + kIconBlockLimit);
    icons.colour = !file.empty();
    if (icons.colour) name = colourName;
  }
  if (!icons.colour) file = readProgramFile(monoName, 2 + kIconBlockLimit);
  if (chosen) *chosen = name;
  const int bytes = icons.colour ? kColourIconBytes : kMonoIconBytes;
  const int count = checkedIconCount(file, bytes);
  if (count > 0) icons.block = toHandle(std::span(file).first(2 + static_cast<std::size_t>(count) * bytes));
  return icons;
}

Handle readPatternFile(const char* name) {
  const std::vector<std::uint8_t> file = readProgramFile(name, kPatternFileSize + 1);
  return file.size() == kPatternFileSize ? toHandle(file) : kNoHandle;
}

void putIcon(int x, int y, const IconFile& icons, int n, std::uint16_t mode, MonoImagePut putMono) {
  if (icons.block == kNoHandle || n < 1) return;
  const auto* file = static_cast<const std::uint8_t*>(globalLock(icons.block));
  if (file == nullptr) return;
  const int count = file[0] | file[1] << 8;
  const int bytes = icons.colour ? kColourIconBytes : kMonoIconBytes;
  std::uint8_t image[4 + kColourIconBytes] = {kIconSide, 0, kIconSide, 0};
  if (n <= count) std::memcpy(image + 4, file + 2 + static_cast<std::size_t>(n - 1) * bytes, static_cast<std::size_t>(bytes));
  globalUnlock(icons.block);
  if (n > count) return;
  if (icons.colour) {
    videoPutImage(x, y, image, mode);
  } else {
    putMono(x, y, image, mode);
  }
}

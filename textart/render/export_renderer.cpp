#include "textart/render/export_renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/fonts/font_layer.h"
#include "foundation/debug/debug.h"
#include "foundation/input/cursors.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"
#include "textart/iki/iki_file.h"
#include "textart/math/view_geometry.h"
#include "textart/model/object_list.h"
#include "textart/render/effect_renderer.h"

namespace {

constexpr int kPreviewMargin = 5;

std::int16_t exportXRes = 300;
std::int16_t exportYRes = 300;
ExportBoxes boxes;
Handle previewBitmap = kNoHandle;
bool foundNothing = false;

struct Band {
  Handle buffer = kNoHandle;
  std::uint8_t* bits = nullptr;
  int rowsPerBand = 0;
  int firstRow = 0;
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
};
Band band;
DrawTarget bandTarget{};

void releasePreview() {
  if (previewBitmap != kNoHandle) globalFree(previewBitmap);
  previewBitmap = kNoHandle;
}

void releaseBand() {
  if (band.buffer != kNoHandle) {
    globalUnlock(band.buffer);
    globalFree(band.buffer);
  }
  band = Band{};
}

int u16At(const std::uint8_t* p) { return p[0] | p[1] << 8; }

// What a pass changes of the view, and puts back.
struct ViewKeeper {
  ViewKeeper() : view(viewState()), toolMode(getToolMode()) { videoGetClip(clip); }
  ~ViewKeeper() {
    ViewState& v = viewState();
    const std::int16_t resX = v.resolutionX, resY = v.resolutionY;
    v = view;
    v.resolutionX = resX;
    v.resolutionY = resY;
    v.renderMode = 0;
    setToolMode(toolMode);
    setToolCursor(toolMode);
    DrawTarget screen{};
    videoSetTarget(&screen);
    videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  }
  ViewKeeper(const ViewKeeper&) = delete;
  ViewKeeper& operator=(const ViewKeeper&) = delete;

  ViewState view;
  int toolMode;
  std::int16_t clip[4] = {};
};

void drawAllObjects() { redrawObjectsInClip(kNoHandle); }

int fullPrintNotify(int rows) {
  band.rowsPerBand = rows;
  band.firstRow = 0;
  band.bytesPerRow = (band.width - 1 + 8) / 8;
  const std::int32_t size = std::int32_t{band.bytesPerRow} * rows;
  band.buffer = globalAlloc(0, static_cast<std::uint32_t>(size));
  if (band.buffer == kNoHandle) {
    debugPrintf("fullPrintNotify: couldn't allocate %ld bytes", static_cast<long>(size));
    return -1;
  }
  band.bits = static_cast<std::uint8_t*>(globalLock(band.buffer));
  if (band.bits == nullptr) {
    debugPrintf("fullPrintNotify: couldn't lock image");
    globalFree(band.buffer);
    band.buffer = kNoHandle;
    return -1;
  }
  bandTarget = {1, band.bits, static_cast<std::uint16_t>(band.width), static_cast<std::uint16_t>(rows),
                static_cast<std::uint16_t>(band.bytesPerRow)};
  videoSetTarget(&bandTarget);
  return 0;
}

int fullSend(std::FILE* file) {
  const int rows = std::max(band.rowsPerBand, 0);
  std::memset(band.bits, 0xFF, static_cast<std::size_t>(band.bytesPerRow) * band.rowsPerBand);
  bandTarget.height = static_cast<std::uint16_t>(std::max(rows, 1));
  videoSetTarget(&bandTarget);
  videoSetClip(0, 0, band.width - 1, std::max(rows, 1) - 1);
  if (rows > 0) drawAllObjects();
  if (const int result = ikiWriteStripRows(file, band.bits, band.bytesPerRow, rows); result != 0) return result;
  band.firstRow += band.rowsPerBand;
  band.rowsPerBand = std::min(band.rowsPerBand, band.height - band.firstRow);
  viewState().originY = lfViewToTwipsY(boxes.dots.top + band.firstRow);
  return 0;
}

int subSend(std::FILE* file) {
  int result = 1;
  if (const auto* bitmap = static_cast<const std::uint8_t*>(previewBitmap ? globalLock(previewBitmap) : nullptr)) {
    const int bytesPerRow = (u16At(bitmap) + 7) / 8;
    const int width = boxes.preview.right - boxes.preview.left + 1;
    const int height = boxes.preview.bottom - boxes.preview.top + 1;
    std::vector<std::uint8_t> rows;
    const int cut = boxes.clip.right - boxes.clip.left + 1;
    for (int r = boxes.clip.top; r <= boxes.clip.bottom; ++r) {
      const std::uint8_t* row = bitmap + 4 + static_cast<std::size_t>(r) * bytesPerRow + boxes.clip.left;
      rows.insert(rows.end(), row, row + cut);
    }
    globalUnlock(previewBitmap);
    result = ikiWritePreviewBlock(file, width, height, rows.data());
  }
  releasePreview();
  return result;
}

}  // namespace

const ExportBoxes& exportBoxes() { return boxes; }

std::int16_t getExportXRes() { return exportXRes; }
std::int16_t getExportYRes() { return exportYRes; }
void setExportXRes(int value) { exportXRes = static_cast<std::int16_t>(value); }
void setExportYRes(int value) { exportYRes = static_cast<std::int16_t>(value); }

int firstNonBlankByte(const std::uint8_t* row, int length) {
  for (int i = 0; i < length; ++i)
    if (row[i] != 0xFF) return i;
  return length;
}

int lastNonBlankByte(const std::uint8_t* row, int length) {
  for (int i = length - 1; i >= 0; --i)
    if (row[i] != 0xFF) return i;
  return -1;
}

int clipSubimage(Handle bitmap, BoxRect& box) {
  const auto* bits = static_cast<const std::uint8_t*>(globalLock(bitmap));
  if (bits == nullptr) return 1;
  const int width = u16At(bits), height = u16At(bits + 2);
  const int b = (width + 7) / 8;
  int left = b - 1, right = 0, top = 0, bottom = height - 1;
  bool ink = false;
  for (int i = 0; i < height; ++i) {
    const std::uint8_t* row = bits + 4 + static_cast<std::size_t>(i) * b;
    const int e = lastNonBlankByte(row, b);
    if (e == -1) continue;
    if (!ink) top = i;
    ink = true;
    bottom = i;
    left = std::min(left, firstNonBlankByte(row, b));
    right = std::max(right, e);
  }
  globalUnlock(bitmap);
  if (!ink) {
    debugPrintf("_clipSubimage: EXCEPTION - Image is blank!");
    return 1;
  }
  box = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(std::max(top - kPreviewMargin, 0)),
         static_cast<std::int16_t>(right), static_cast<std::int16_t>(std::min(bottom + kPreviewMargin, height - 1))};
  return 0;
}

// Rows whose bytes fit `maxBytes`; the 4-byte header comes on top, so that a page as high as the layout
// editor computes from the same limit keeps its last row.
Handle renderPreview(std::int32_t maxBytes) {
  const int w = lfGetPageWidth();
  const int b = (w + 7) / 8;
  if (b <= 0) return kNoHandle;
  const int rows = static_cast<int>(maxBytes / b);
  const std::uint32_t size = static_cast<std::uint32_t>(b) * rows + 4;
  const Handle bitmap = globalAlloc(0, size);
  auto* bits = static_cast<std::uint8_t*>(bitmap ? globalLock(bitmap) : nullptr);
  if (bits == nullptr) {
    if (bitmap) globalFree(bitmap);
    programServices().reportInsufficientMemory();
    return kNoHandle;
  }
  std::memset(bits, 0xFF, size);
  bits[0] = static_cast<std::uint8_t>(w);
  bits[1] = static_cast<std::uint8_t>(w >> 8);
  bits[2] = static_cast<std::uint8_t>(rows);
  bits[3] = static_cast<std::uint8_t>(rows >> 8);
  {
    ViewKeeper keep;
    DrawTarget target{1, bits + 4, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(rows),
                      static_cast<std::uint16_t>(b)};
    videoSetTarget(&target);
    videoSetClip(0, 0, w - 1, rows - 1);
    ViewState& v = viewState();
    v.originX = v.originY = 0;
    v.viewLeft = v.viewTop = 0;
    v.renderMode = 1;
    drawAllObjects();
  }
  globalUnlock(bitmap);
  return bitmap;
}

int prepareExportBox() {
  releasePreview();
  previewBitmap = renderPreview(kPreviewBytes);
  if (previewBitmap == kNoHandle) return 1;
  if (clipSubimage(previewBitmap, boxes.clip) != 0) {
    releasePreview();
    return 2;
  }
  const VideoState* video = videoGetState();
  const int screenX = video && video->resolutionX > 0 ? video->resolutionX : 80;
  const int screenY = video && video->resolutionY > 0 ? video->resolutionY : 80;
  const BoxRect& c = boxes.clip;
  boxes.preview = {static_cast<std::int16_t>(c.left * 8), c.top, static_cast<std::int16_t>(c.right * 8 + 7), c.bottom};
  auto toDots = [](int v, int res, int screen) { return static_cast<std::int16_t>(std::int32_t{v} * res / screen); };
  const BoxRect& p = boxes.preview;
  boxes.dots = {toDots(p.left, exportXRes, screenX), toDots(p.top, exportYRes, screenY),
                toDots(p.right, exportXRes, screenX), toDots(p.bottom, exportYRes, screenY)};
  auto toTwips = [](int v, int res) { return static_cast<std::int16_t>(std::int32_t{v} * 1440 / res); };
  const BoxRect& d = boxes.dots;
  boxes.twips = {toTwips(d.left, exportXRes), toTwips(d.top, exportYRes), toTwips(d.right, exportXRes),
                 toTwips(d.bottom, exportYRes)};
  return 0;
}

bool exportFoundNothing() { return foundNothing; }

int exportImage(const char* path) {
  foundNothing = countEffectObjects() == 0;
  if (foundNothing || exportXRes <= 0 || exportYRes <= 0) return 1;
  if (const int prepared = prepareExportBox(); prepared != 0) {
    foundNothing = prepared == 2;
    return 1;
  }
  int result = 0;
  {
    ViewKeeper keep;
    VideoState* video = videoGetState();
    const std::uint16_t screenResX = video ? video->resolutionX : 0;
    const std::uint16_t screenResY = video ? video->resolutionY : 0;
    const FontResolution fontRes = fontResolution();
    ViewState& v = viewState();
    v.renderMode = 2;
    v.viewTop = v.viewLeft = 0;
    v.originX = boxes.twips.left;
    v.originY = boxes.twips.top;
    v.resolutionX = exportXRes;
    v.resolutionY = exportYRes;
    if (video) {
      video->resolutionX = static_cast<std::uint16_t>(exportXRes);
      video->resolutionY = static_cast<std::uint16_t>(exportYRes);
    }
    fontSetResolution(exportXRes, exportYRes);
    band.width = boxes.dots.right - boxes.dots.left + 1;
    band.height = boxes.dots.bottom - boxes.dots.top + 1;
    result = ikiWrite(path, band.width, band.height, exportXRes, exportYRes, fullPrintNotify, fullSend, objSend,
                      subSend);
    fontSetResolution(fontRes.x, fontRes.y);
    if (video) {
      video->resolutionX = screenResX;
      video->resolutionY = screenResY;
    }
  }
  if (result == -1) programServices().reportInsufficientMemory();
  releaseBand();
  releasePreview();
  return result;
}

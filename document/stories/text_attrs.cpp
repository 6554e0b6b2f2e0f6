#include "document/stories/text_attrs.h"

#include <cstring>

#include "document/composition/frame_records.h"
#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "foundation/tables/block_access.h"

using doc::putU16;
using doc::u16At;
using doc::u32At;

namespace {

int gCurrentStyle = 0;

bool isStyleMarker(const std::uint8_t* run) { return u16At(run, kRunWord1) == kRunStyleMarker; }

void copyCharRun(std::uint8_t* attrs, const std::uint8_t* run) {
  std::memcpy(attrs + kAttrFlags, run + kRunWord0, 6);  // flags, font, size in the same order
}

// Runs a walk over the open document's style table.
struct StyleTableLock {
  tables::BlockAccess access{documentState().styleTable};
  std::span<const std::uint8_t> bytes() const {
    return access ? styleTableBytes(access.bytes().data(), static_cast<std::uint32_t>(access.bytes().size()))
                  : std::span<const std::uint8_t>{};
  }
};

}  // namespace

std::span<const std::uint8_t> styleTableBytes(const std::uint8_t* table, std::uint32_t size) {
  if (!table || size < kStyleTableHead) return {};
  return {table, size};
}

const std::uint8_t* styleRecord(std::span<const std::uint8_t> styles, int index) {
  if (index < 0 || styles.size() < kStyleTableHead) return nullptr;
  const std::size_t count = (styles.size() - kStyleTableHead) / kStyleRecordSize;
  if (static_cast<std::size_t>(index) >= count) return nullptr;
  return styles.data() + kStyleTableHead + kStyleRecordSize * index;
}

void initTextAttrs(std::uint8_t* attrs) {
  std::memset(attrs, 0, kTextAttrsSize);
  int font = 0, size = 0;
  std::uint16_t flags = 0;
  getDefaultFont(font, size, flags);
  putU16(attrs, kAttrFlags, flags);
  putU16(attrs, kAttrFont, static_cast<std::uint16_t>(font));
  putU16(attrs, kAttrSize, static_cast<std::uint16_t>(size));
  for (int n = 0; n < kTabStops; ++n) {
    putU16(attrs, kAttrTabPositions + 2 * n, static_cast<std::uint16_t>(720 * (n + 1)));
    attrs[kAttrTabTypes + n] = 'L';
  }
  putU16(attrs, kAttrKernThreshold, 12);
  attrs[kAttrAlignment] = 'L';
  putU16(attrs, kAttrLeftMargin, 72);
  putU16(attrs, kAttrRightMargin, 72);
  putU16(attrs, kAttrParaSettings + 2, 0xFFFF);
  putU16(attrs, kAttrHyphenSettings, 6);
  putU16(attrs, kAttrHyphenSettings + 2, 3);
  putU16(attrs, kAttrHyphenSettings + 4, 3);
}

void copyIfSet(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  if (src[0] != kStyleFieldUnset) std::memcpy(dst, src, n);
}

void applyStyle(std::uint8_t* attrs, const std::uint8_t* style) {
  static constexpr struct {
    std::size_t at, size;
  } kFields[] = {{kAttrFlags, 2},       {kAttrFont, 2},         {kAttrSize, 2},
                 {kAttrTabPositions, 48}, {kAttrAlignment, 1},  {kAttrCharSpacing, 2},
                 {kAttrLineSpacing, 2}, {kAttrParaSpacing, 2},  {kAttrLeftMargin, 2},
                 {kAttrRightMargin, 2}, {kAttrFirstIndent, 2},  {kAttrWork119, 4}};
  for (const auto& field : kFields) copyIfSet(attrs + field.at, style + field.at, field.size);
}

namespace {

// A style start records the style and applies it; returns 1 for a style end. Markers outside the
// table do nothing.
int applyRunWith(std::uint8_t* attrs, const std::uint8_t* run, std::span<const std::uint8_t> styles,
                 int& currentStyle) {
  if (!isStyleMarker(run)) {
    copyCharRun(attrs, run);
    return 0;
  }
  const int index = u16At(run, kRunWord2);
  const std::uint8_t* style = styleRecord(styles, index);
  if (!style) return 0;
  if (u16At(run, kRunWord0) == 0) return 1;
  currentStyle = index + 1;
  applyStyle(attrs, style);
  return 0;
}

void loadFrameAttrsWith(std::uint8_t* attrs, const std::uint8_t* frame, std::span<const std::uint8_t> styles) {
  std::memcpy(attrs, frame + kFrameAttrs, kTextAttrsSize);
  std::memset(attrs + kTextAttrsSize, 0, kWorkingAttrsSize - kTextAttrsSize);
  const int paragraphStyle = frame[kFrameParagraphStyle];
  if (const std::uint8_t* style = paragraphStyle ? styleRecord(styles, paragraphStyle - 1) : nullptr)
    applyStyle(attrs, style);
}

}  // namespace

int applyRun(std::uint8_t* attrs, const std::uint8_t* run) {
  StyleTableLock table;
  return applyRunWith(attrs, run, table.bytes(), gCurrentStyle);
}

void loadFrameAttrs(std::uint8_t* attrs, const std::uint8_t* frame) {
  StyleTableLock table;
  loadFrameAttrsWith(attrs, frame, table.bytes());
}

RunCursor::RunCursor(const std::uint8_t* story, const std::uint8_t* frame, std::span<const std::uint8_t> styles)
    : story_(story), styles_(styles), runCount_(u16At(story, kStoryRunCount)) {
  loadFrameAttrsWith(state_.attrs, frame, styles);
  state_.style = 0;
  before_ = state_;
}

void RunCursor::apply(const std::uint8_t* run) {
  if (!isStyleMarker(run)) {
    copyCharRun(state_.attrs, run);
    return;
  }
  const std::uint16_t index = u16At(run, kRunWord2);
  const std::uint8_t* style = styleRecord(styles_, index);
  if (!style) return;
  StyleStart* start = nullptr;
  for (StyleStart& s : starts_)
    if (s.index == index) start = &s;
  if (u16At(run, kRunWord0) != 0) {
    if (!start) start = &starts_.emplace_back(StyleStart{index, {}});
    start->before = before_;
    state_.style = index + 1;
    applyStyle(state_.attrs, style);
    return;
  }
  if (start) state_ = start->before;
}

std::uint32_t RunCursor::advanceTo(std::uint32_t offset) {
  for (; next_ < runCount_; ++next_) {
    const std::uint8_t* run = story_ + storyRunOffset(next_);
    const std::uint32_t start = u32At(run, kRunStart);
    if (start > offset) return start;
    if (!anyStart_ || start != lastStart_) {
      before_ = state_;
      lastStart_ = start;
      anyStart_ = true;
    }
    apply(run);
  }
  return UINT32_MAX;
}

std::uint32_t getAttrsAtOffset(const std::uint8_t* story, const std::uint8_t* frame, std::uint8_t* attrs,
                               std::int32_t offset) {
  StyleTableLock table;
  RunCursor cursor(story, frame, table.bytes());
  if (offset < 0) {
    std::memcpy(attrs, cursor.attrs(), kWorkingAttrsSize);
    gCurrentStyle = 0;
    return 0;
  }
  const std::uint32_t next = cursor.advanceTo(static_cast<std::uint32_t>(offset));
  std::memcpy(attrs, cursor.attrs(), kWorkingAttrsSize);
  gCurrentStyle = cursor.currentStyle();
  return next == UINT32_MAX ? kNoNextRun : next;
}

void clearCurrentStyle() { gCurrentStyle = 0; }
int getCurrentStyle() { return gCurrentStyle; }

// The font of the style run in force at a story offset, with its 256 character widths: what the frame
// text drawing and the cursor's walk along a composed line both step through, run by run.
#pragma once

#include <cstdint>

#include "document/fonts/font_layer.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"

struct RunFont {
  std::uint8_t attrs[kWorkingAttrsSize] = {};
  FontMetrics metrics{};
  std::uint16_t widths[256] = {};
  std::uint32_t nextRun = 0;
  std::uint32_t runStart = 0;

  int attr(std::size_t at) const { return doc::i16At(attrs, at); }

  // Selects the run's font at `offset` of the story shown in `frame`.
  void load(const std::uint8_t* story, const std::uint8_t* frame, std::uint32_t offset) {
    nextRun = getAttrsAtOffset(story, frame, attrs, static_cast<std::int32_t>(offset));
    runStart = offset;
    fontSelect(attr(kAttrFont), attr(kAttrSize), doc::u16At(attrs, kAttrFlags), &metrics);
    fontGetWidths(widths);
  }
};

// Text attributes in effect at any offset of a story: the frame's defaults, then the frame's paragraph
// style, then the story's style runs up to the offset. A named style's end restores the attributes in
// effect just before that style's start (the nearest earlier start of the same style).
//
// Attribute blocks handed to these functions are the 123-byte working copies (kWorkingAttrsSize).
// Style markers whose index lies outside the style table are ignored, as is a style end with no start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/stories/story_records.h"

inline constexpr std::uint32_t kNoNextRun = 999999;  // getAttrsAtOffset: no run starts after the offset

void initTextAttrs(std::uint8_t* attrs);  // the 93 stored bytes
// Copies the frame's attributes, clears the working fields, applies its paragraph style.
void loadFrameAttrs(std::uint8_t* attrs, const std::uint8_t* frame);
// Applies one run; 1 when it is a style end (which applyRun itself does not undo), else 0.
int applyRun(std::uint8_t* attrs, const std::uint8_t* run);
void applyStyle(std::uint8_t* attrs, const std::uint8_t* styleRecord);
void copyIfSet(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
// Fills attrs for `offset` of the locked story record, in the locked frame record. Returns the start of
// the first run after the offset, or kNoNextRun. A negative offset gives the frame's attributes and 0.
std::uint32_t getAttrsAtOffset(const std::uint8_t* story, const std::uint8_t* frame, std::uint8_t* attrs,
                               std::int32_t offset);
void clearCurrentStyle();
// The number (index + 1) of the named style in effect at the offset of the last getAttrsAtOffset; 0 none.
int getCurrentStyle();

// A forward walk over a story's runs that gives the attributes at increasing offsets in time linear in
// the runs passed, with the same results as getAttrsAtOffset at every offset.
class RunCursor {
 public:
  // story and frame are locked records; styles the style table's bytes (empty when there is none). All
  // three must stay in place while the cursor is used.
  RunCursor(const std::uint8_t* story, const std::uint8_t* frame, std::span<const std::uint8_t> styles);

  // Moves to `offset`, which must not be below the last one; returns the start of the next run after
  // it, or UINT32_MAX when there is none.
  std::uint32_t advanceTo(std::uint32_t offset);
  const std::uint8_t* attrs() const { return state_.attrs; }
  int currentStyle() const { return state_.style; }

 private:
  struct State {
    std::uint8_t attrs[kWorkingAttrsSize];
    std::uint16_t style;
  };
  struct StyleStart {
    std::uint16_t index;
    State before;  // the state just before the offset of the style's latest start
  };

  void apply(const std::uint8_t* run);

  const std::uint8_t* story_;
  std::span<const std::uint8_t> styles_;
  int runCount_;
  int next_ = 0;
  bool anyStart_ = false;
  std::uint32_t lastStart_ = 0;
  State state_;
  State before_;
  std::vector<StyleStart> starts_;
};

// The style table's bytes of the open document (empty when it has none), for the length of a lock.
std::span<const std::uint8_t> styleTableBytes(const std::uint8_t* table, std::uint32_t size);
// The record of style `index` (0-based) in a style table, or null when the index is out of range.
const std::uint8_t* styleRecord(std::span<const std::uint8_t> styles, int index);

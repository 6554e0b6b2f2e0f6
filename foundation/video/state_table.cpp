// Binding operations that work on the driver's state table and the binding's own state only.
#include <cstring>

#include "foundation/video/binding_state.h"

VideoBinding binding;

void videoAttach() {
  videoCacheTable();
  videoResetClip();
}

void videoResetClip() {
  VideoState* state = binding.state;
  if (!state) return;
  videoSetClip(0, 0, state->screenWidth, state->screenHeight);
}

void videoSetClip(int x1, int y1, int x2, int y2) {
  VideoState* state = binding.state;
  if (!state) return;
  state->clipX1 = static_cast<std::int16_t>(x1);
  state->clipY1 = static_cast<std::int16_t>(y1);
  state->clipX2 = static_cast<std::int16_t>(x2);
  state->clipY2 = static_cast<std::int16_t>(y2);
}

void videoGetClip(std::int16_t* buffer) {
  VideoState* state = binding.state;
  if (!state) return;
  buffer[0] = state->clipX1;
  buffer[1] = state->clipY1;
  buffer[2] = state->clipX2;
  buffer[3] = state->clipY2;
}

void videoSetColor(std::uint16_t color) {
  binding.color = color == kMonoScreenColor ? 7 : color;
  if (binding.state) binding.state->color = binding.color;
}

std::uint16_t videoGetColor() { return binding.color; }

void videoSetWriteMode(std::uint16_t mode) { binding.writeMode = mode; }
std::uint16_t videoGetWriteMode() { return binding.writeMode; }

void videoSetLineStyle(std::uint16_t style) {
  binding.lineStyle = style;
  VideoState* state = binding.state;
  if (!state) return;
  state->lineStyleLength = 16;
  state->lineStyle = &binding.lineStyle;
}

std::uint16_t videoGetLineStyle() { return binding.lineStyle; }

void videoSetFillPattern(const std::uint8_t* pattern) {
  VideoState* state = binding.state;
  if (!pattern) {
    if (state) state->pattern = nullptr;
    return;
  }
  std::memcpy(binding.pattern, pattern, sizeof binding.pattern);
  if (!state) return;
  state->patternWidth = 8;
  state->patternHeight = 8;
  state->pattern = binding.pattern;
}

std::uint8_t* videoGetPatternBuffer() { return binding.pattern; }

void videoSetTextCell(int row, int column) {
  VideoState* state = binding.state;
  if (!state) return;
  state->textRow = static_cast<std::uint16_t>(row);
  state->textColumn = static_cast<std::uint16_t>(column);
}

void videoSetTextMode(std::uint16_t mode) { binding.textMode = mode; }

void videoSetViewScale(int kind) {
  VideoState* state = binding.state;
  if (!state) return;
  // Halving is an arithmetic shift of the signed word.
  auto half = [](std::uint16_t value) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(value) >> 1); };
  auto twice = [](std::uint16_t value) { return static_cast<std::uint16_t>(value * 2); };
  if (kind == 0) {
    state->resolutionX = binding.resolutionX;
    state->resolutionY = binding.resolutionY;
    state->dotSizeX = binding.dotSizeX;
    state->dotSizeY = binding.dotSizeY;
  } else if (kind == 1) {
    state->resolutionX = twice(binding.resolutionX);
    state->resolutionY = twice(binding.resolutionY);
    state->dotSizeX = half(binding.dotSizeX);
    state->dotSizeY = half(binding.dotSizeY);
  } else {
    state->resolutionX = half(binding.resolutionX);
    state->resolutionY = half(binding.resolutionY);
    state->dotSizeX = twice(binding.dotSizeX);
    state->dotSizeY = twice(binding.dotSizeY);
  }
}

#include "document/composition/kerning.h"

#include <array>

#include "document/composition/composition.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "foundation/resources/resource_file.h"
#include "foundation/tables/block_access.h"

namespace {

constexpr int kFirstKerned = 33, kLastKerned = 127;
constexpr int kRange = kLastKerned - kFirstKerned + 1;

// Percentages by pair, expanded from the table for a constant-time look-up.
std::array<std::array<std::int8_t, kRange>, kRange> gPercent{};

}  // namespace

int setKerningTable(std::span<const std::uint8_t> table) {
  gPercent = {};
  if (table.size() != kKerningTableSize) return 0;
  for (int n = 0; n < kKerningPairs; ++n) {
    const std::uint16_t pair = doc::u16At(table.data(), 2 + 2 * n);
    const int first = pair & 0xFF, second = pair >> 8;
    if (first < kFirstKerned || first > kLastKerned || second < kFirstKerned || second > kLastKerned) continue;
    std::int8_t& slot = gPercent[first - kFirstKerned][second - kFirstKerned];
    if (slot == 0) slot = static_cast<std::int8_t>(table[2 + 2 * kKerningPairs + n]);
  }
  return 1;
}

int loadKerningTable() {
  const Handle resource = loadResource(kKerningResource.id);
  if (!resource) return 0;
  int taken = 0;
  {
    tables::BlockAccess bytes(resource);
    if (bytes) taken = setKerningTable(bytes.bytes().first(std::min<std::size_t>(bytes.bytes().size(), kKerningTableSize)));
  }
  globalUnlockFree(resource);
  return taken;
}

int kernPair(int fontId, int size, int first, int second, int emWidth) {
  if (first < kFirstKerned || first > kLastKerned) return 0;
  if (fontId >= 256) {
    // The scaler gives the change of advance (negative for a pair set tighter).
    if (const int value = compositionFont().kernPair(first, second, size)) return -value;
  }
  if (second < kFirstKerned || second > kLastKerned) return 0;
  return gPercent[first - kFirstKerned][second - kFirstKerned] * emWidth / 100;
}

int findTabStop(int frameWidth, const std::uint8_t* attrs, int x, int mode) {
  if (mode == 9) {
    for (int n = 0; n < kTabStops; ++n) {
      const int stop = doc::i16At(attrs, kAttrTabPositions + 2 * n);
      if (stop > x) return stop < frameWidth ? stop : x;
    }
    return x;
  }
  int last = x;
  bool found = false;
  for (int n = 0; n < kTabStops; ++n) {
    const int stop = doc::i16At(attrs, kAttrTabPositions + 2 * n);
    if (stop < x) {
      last = stop;
      found = true;
    }
  }
  return found ? last : x;
}

int alignDecimalTab(std::span<const std::uint8_t> text, std::uint32_t tab, int tabX, int rightLimit, int frameWidth,
                    const std::uint8_t* attrs, const std::function<int(std::uint8_t)>& charWidth) {
  int measured = tabX;
  bool afterDigit = false;
  for (std::size_t i = std::size_t{tab} + 1;; ++i) {
    if (i >= text.size()) return tabX;
    const std::uint8_t c = text[i];
    if (c == '.') break;
    if ((c == ' ' || c == kCharTab || c == kCharCR) && afterDigit) break;
    if (c == kCharTab || c == kCharCR) return findTabStop(frameWidth, attrs, measured, 9);
    if (c >= 32) measured += charWidth(c);
    if (measured > rightLimit) return tabX;
    afterDigit = c >= '0' && c <= '9';
  }
  const int stop = findTabStop(frameWidth, attrs, measured, 9);
  return stop > measured && stop < rightLimit ? tabX + stop - measured : tabX;
}

int tabTypeAt(int frameWidth, const std::uint8_t* attrs, int x) {
  for (int n = 0; n < kTabStops; ++n) {
    const int stop = doc::i16At(attrs, kAttrTabPositions + 2 * n);
    if (stop > x) return stop < frameWidth ? attrs[kAttrTabTypes + n] : 0;
  }
  return 0;
}

int extractWord(const std::uint8_t* text, std::uint32_t length, char* out, std::uint32_t from) {
  std::uint32_t at = from;
  while (at < length && !isWordChar(text[at])) ++at;
  int n = 0;
  while (at < length && n < 40 && isWordChar(text[at])) out[n++] = static_cast<char>(text[at++]);
  out[n] = 0;
  return static_cast<int>(at - n - from);
}

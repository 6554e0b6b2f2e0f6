// A cache of rendered glyph records, bounded by the bytes of the records it holds. When it is full, the
// oldest record goes first unless it was used since it was stored or last passed over: then it is passed
// over once (it becomes the newest) and the next oldest is tried. A hit only marks its record used.
//
// In front of its map stand a few tables of the last fonts used, one pointer per character: a page draws
// long runs of one font, and those find their glyphs without hashing the key. A table entry points at an
// entry of the cache and is cleared when that entry leaves it, so the tables change nothing but speed. A
// caller that keeps a FrontHint for its selection finds the table without comparing keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace scaler {

// Everything that shapes a glyph image: the selection as given (the font id also fixes the face and any
// made-up style) and the character.
struct GlyphKey {
  std::uint32_t fontId = 0;
  std::uint16_t pointSize = 0;
  std::uint16_t setSize = 0;
  std::int32_t shearX = 0;
  std::int32_t shearY = 0;
  std::int32_t rotateX = 0;
  std::int32_t rotateY = 0;
  std::uint32_t xres = 0;
  std::uint32_t yres = 0;
  std::uint16_t xbold = 0;
  std::uint16_t ybold = 0;
  std::uint16_t character = 0;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const;
};

class GlyphCache {
 public:
  // Which front table held one font when it was last looked up: good while that table keeps the font.
  struct FrontHint {
    std::size_t table = 0;
    std::uint32_t serial = 0;
  };

  // Empties the cache and sets its bound.
  void reset(std::size_t capacityBytes);
  // The record for `key`, marked used; nullptr when absent. `hint` is kept for the key's font.
  const std::vector<std::uint8_t>* find(const GlyphKey& key, FrontHint& hint);
  // Stores a record, dropping the oldest ones not used since (as above) until it fits; nullptr (nothing
  // stored) when the record alone is larger than the bound.
  const std::vector<std::uint8_t>* insert(const GlyphKey& key, std::vector<std::uint8_t> record);

  std::size_t entries() const { return index_.size(); }
  std::size_t bytes() const { return bytes_; }
  std::size_t hits() const { return hits_; }
  std::size_t misses() const { return misses_; }

 private:
  struct Entry {
    GlyphKey key;
    std::vector<std::uint8_t> record;
    bool used = false;  // found since it was stored or last passed over
  };
  using Position = std::list<Entry>::iterator;
  // The entries of one font (a key with character 0) by character; the list's end for none.
  struct FrontTable {
    GlyphKey font;
    bool used = false;
    std::uint32_t serial = 0;  // new each time the table takes a font
    std::array<Position, 256> entries{};
  };
  static constexpr std::size_t kFrontTables = 4;
  FrontTable& frontTableFor(const GlyphKey& key);
  FrontTable& frontTableFor(const GlyphKey& key, FrontHint& hint);
  void forgetInFront(const GlyphKey& key);

  const std::vector<std::uint8_t>* hit(Position entry);

  std::array<FrontTable, kFrontTables> front_{};
  std::size_t lastFront_ = 0;   // the table used last, tried first
  std::size_t nextFront_ = 0;   // the table a new font takes
  std::uint32_t serials_ = 0;
  std::list<Entry> order_;  // newest first
  std::unordered_map<GlyphKey, std::list<Entry>::iterator, GlyphKeyHash> index_;
  std::size_t capacity_ = 0;
  std::size_t bytes_ = 0;
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
};

}  // namespace scaler

#include "platform/scaler/glyph_cache.h"

namespace scaler {
namespace {

inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

std::size_t GlyphKeyHash::operator()(const GlyphKey& k) const {
  std::uint64_t h = k.fontId;
  h = mix(h, std::uint64_t{k.pointSize} << 16 | k.setSize);
  h = mix(h, std::uint64_t(std::uint32_t(k.shearX)) << 32 | std::uint32_t(k.shearY));
  h = mix(h, std::uint64_t(std::uint32_t(k.rotateX)) << 32 | std::uint32_t(k.rotateY));
  h = mix(h, std::uint64_t{k.xres} << 32 | k.yres);
  h = mix(h, std::uint64_t{k.xbold} << 32 | std::uint64_t{k.ybold} << 16 | k.character);
  return static_cast<std::size_t>(h);
}

GlyphCache::FrontTable& GlyphCache::frontTableFor(const GlyphKey& key) {
  GlyphKey font = key;
  font.character = 0;
  if (front_[lastFront_].used && front_[lastFront_].font == font) return front_[lastFront_];
  for (std::size_t i = 0; i < kFrontTables; ++i) {
    if (front_[i].used && front_[i].font == font) return front_[lastFront_ = i];
  }
  FrontTable& table = front_[lastFront_ = nextFront_];
  nextFront_ = (nextFront_ + 1) % kFrontTables;
  table.font = font;
  table.used = true;
  table.serial = ++serials_;
  table.entries.fill(order_.end());
  return table;
}

GlyphCache::FrontTable& GlyphCache::frontTableFor(const GlyphKey& key, FrontHint& hint) {
  if (FrontTable& known = front_[hint.table]; known.used && known.serial == hint.serial) return known;
  FrontTable& table = frontTableFor(key);
  hint = {static_cast<std::size_t>(&table - front_.data()), table.serial};
  return table;
}

void GlyphCache::forgetInFront(const GlyphKey& key) {
  if (key.character >= 256) return;
  GlyphKey font = key;
  font.character = 0;
  for (FrontTable& table : front_)
    if (table.used && table.font == font) table.entries[key.character] = order_.end();
}

void GlyphCache::reset(std::size_t capacityBytes) {
  for (FrontTable& table : front_) table.used = false;
  index_.clear();
  order_.clear();
  capacity_ = capacityBytes;
  bytes_ = hits_ = misses_ = 0;
}

const std::vector<std::uint8_t>* GlyphCache::hit(Position entry) {
  ++hits_;
  entry->used = true;
  return &entry->record;
}

const std::vector<std::uint8_t>* GlyphCache::find(const GlyphKey& key, FrontHint& hint) {
  FrontTable* table = key.character < 256 ? &frontTableFor(key, hint) : nullptr;
  if (table && table->entries[key.character] != order_.end()) return hit(table->entries[key.character]);
  const auto it = index_.find(key);
  if (it == index_.end()) {
    ++misses_;
    return nullptr;
  }
  if (table) table->entries[key.character] = it->second;
  return hit(it->second);
}

const std::vector<std::uint8_t>* GlyphCache::insert(const GlyphKey& key, std::vector<std::uint8_t> record) {
  if (record.size() > capacity_) return nullptr;
  if (const auto old = index_.find(key); old != index_.end()) {
    forgetInFront(key);
    bytes_ -= old->second->record.size();
    order_.erase(old->second);
    index_.erase(old);
  }
  while (bytes_ + record.size() > capacity_) {
    if (order_.back().used) {
      order_.back().used = false;
      order_.splice(order_.begin(), order_, std::prev(order_.end()));
      continue;
    }
    forgetInFront(order_.back().key);
    bytes_ -= order_.back().record.size();
    index_.erase(order_.back().key);
    order_.pop_back();
  }
  bytes_ += record.size();
  order_.push_front({key, std::move(record)});
  index_.emplace(key, order_.begin());
  if (key.character < 256) frontTableFor(key).entries[key.character] = order_.begin();
  return &order_.front().record;
}

}  // namespace scaler

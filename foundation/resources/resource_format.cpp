#include "foundation/resources/resource_format.h"

#include <algorithm>

namespace {

std::uint16_t u16At(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t u32At(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{u16At(b, at)} | std::uint32_t{u16At(b, at + 2)} << 16;
}
void putU16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void putU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  putU16(b, at, v & 0xFFFF);
  putU16(b, at + 2, v >> 16);
}

}  // namespace

ResourceIndexEntry readResourceIndexEntry(std::span<const std::uint8_t, kResourceIndexEntrySize> bytes) {
  return {u16At(bytes, 0), u32At(bytes, 2), u16At(bytes, 6), u16At(bytes, 8)};
}

void writeResourceIndexEntry(std::span<std::uint8_t, kResourceIndexEntrySize> bytes, const ResourceIndexEntry& entry) {
  putU16(bytes, 0, entry.id);
  putU32(bytes, 2, entry.filePos);
  putU16(bytes, 6, entry.length);
  putU16(bytes, 8, entry.elementCount);
}

std::optional<std::vector<ResourceIndexEntry>> readResourceIndex(std::span<const std::uint8_t> file) {
  if (file.size() < 2) return std::nullopt;
  const std::size_t count = u16At(file, 0);
  if (file.size() < 2 + count * kResourceIndexEntrySize) return std::nullopt;
  std::vector<ResourceIndexEntry> index;
  index.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    index.push_back(readResourceIndexEntry(file.subspan(2 + i * kResourceIndexEntrySize).first<kResourceIndexEntrySize>()));
  }
  return index;
}

const ResourceIndexEntry* findResource(std::span<const ResourceIndexEntry> index, std::uint16_t id) {
  const auto it = std::find_if(index.begin(), index.end(), [id](const ResourceIndexEntry& e) { return e.id == id; });
  return it == index.end() ? nullptr : &*it;
}

std::optional<std::span<const std::uint8_t>> resourceBody(std::span<const std::uint8_t> file,
                                                          const ResourceIndexEntry& entry) {
  if (entry.filePos > file.size() || file.size() - entry.filePos < entry.length) return std::nullopt;
  return file.subspan(entry.filePos, entry.length);
}

std::vector<std::uint8_t> buildResourceFile(std::span<const ResourceBody> bodies) {
  std::size_t size = 2 + bodies.size() * kResourceIndexEntrySize;
  for (const ResourceBody& body : bodies) size += body.bytes.size();
  std::vector<std::uint8_t> file(size);
  putU16(file, 0, static_cast<std::uint16_t>(bodies.size()));
  std::size_t at = 2 + bodies.size() * kResourceIndexEntrySize;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const ResourceBody& body = bodies[i];
    const ResourceIndexEntry entry{body.id, static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(body.bytes.size()),
                                   body.elementCount};
    writeResourceIndexEntry(std::span(file).subspan(2 + i * kResourceIndexEntrySize).first<kResourceIndexEntrySize>(), entry);
    std::copy(body.bytes.begin(), body.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    at += body.bytes.size();
  }
  return file;
}

std::vector<std::uint8_t> stringResourceBody(std::span<const std::uint8_t> text) {
  std::vector<std::uint8_t> body(kResourceStringHeadSize + text.size() + 1, 0);
  std::copy(text.begin(), text.end(), body.begin() + kResourceStringHeadSize);
  return body;
}

std::optional<std::span<const std::uint8_t>> stringResourceText(std::span<const std::uint8_t> body) {
  if (body.size() < kResourceStringHeadSize + 1) return std::nullopt;
  const auto text = body.subspan(kResourceStringHeadSize);
  const auto nul = std::find(text.begin(), text.end(), 0);
  if (nul == text.end()) return std::nullopt;
  return text.first(static_cast<std::size_t>(nul - text.begin()));
}

// The resource file: numbered bodies behind an index, little-endian.
//
//   offset 0          number of resources N (16-bit)
//   offset 2          N index entries of 10 bytes: id (16), file position of the body (32, from the start
//                     of the file), body length (16), element count (16; the items of a dialog body)
//   offset 2 + 10 N   the bodies, at the positions the index gives
//
// The file does not mark the kind of a body; the caller knows it:
//   string  a 2-byte head (0 in the files we make), then the text, NUL-terminated
//   dialog  packed dialog items (dialog_template.h); the element count is their number
//   raw     any bytes
// Two entries may carry the same id; the first in file order is the one that counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::size_t kResourceIndexEntrySize = 10;
inline constexpr std::size_t kResourceStringHeadSize = 2;

struct ResourceIndexEntry {
  std::uint16_t id = 0;
  std::uint32_t filePos = 0;
  std::uint16_t length = 0;
  std::uint16_t elementCount = 0;
};

// One entry from its 10 stored bytes, and back.
ResourceIndexEntry readResourceIndexEntry(std::span<const std::uint8_t, kResourceIndexEntrySize> bytes);
void writeResourceIndexEntry(std::span<std::uint8_t, kResourceIndexEntrySize> bytes, const ResourceIndexEntry& entry);

// The index of a whole file image; nullopt when the file is shorter than its index.
std::optional<std::vector<ResourceIndexEntry>> readResourceIndex(std::span<const std::uint8_t> file);

// The first entry with `id`, or null.
const ResourceIndexEntry* findResource(std::span<const ResourceIndexEntry> index, std::uint16_t id);

// The body an entry names within a file image; nullopt when it runs past the end of the file.
std::optional<std::span<const std::uint8_t>> resourceBody(std::span<const std::uint8_t> file,
                                                          const ResourceIndexEntry& entry);

// One resource to be written.
struct ResourceBody {
  std::uint16_t id = 0;
  std::uint16_t elementCount = 0;
  std::vector<std::uint8_t> bytes;  // at most 65535
};

// A file image holding `bodies` in the order given (ids may repeat), bodies right after the index.
std::vector<std::uint8_t> buildResourceFile(std::span<const ResourceBody> bodies);

// The body of a string resource: the 2-byte head (0), the text and its NUL.
std::vector<std::uint8_t> stringResourceBody(std::span<const std::uint8_t> text);

// The text of a string body (without head and NUL); nullopt when the body is not a string: shorter than
// head and NUL, or without a NUL after the head.
std::optional<std::span<const std::uint8_t>> stringResourceText(std::span<const std::uint8_t> body);

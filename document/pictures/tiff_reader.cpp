/*
 * Reads black-and-white TIFF files row by row into the bitmap scaler, or lifts the ready-made
 * preview block out of a text-art file. LoadTIF fills an object record from the first directory,
 * then either takes the preview or closes the file and lets tiffScreenRead open it again; there
 * scaleBitmap gets its rows through tiffRowCallback and tiffReadRows. The open file, the tag
 * summary and the strip decoder are single shared variables, so only one picture can be in
 * progress, and rows can be read only while its file is open. Every multi-byte number is decoded
 * in the byte order that openFile records.
 */
#include "document/pictures/tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "foundation/services/program_services.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/scaler.h"
#include "foundation/debug/debug.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/files.h"

namespace {

// The dots of the bitmap kept with a picture along one side: its size in view units, but never fewer than
// the display shows at the actual size, so that a picture placed while the view is condensed is not kept
// coarser than the page shows it (the screen copies of every scale are made from this bitmap).
int keptDots(int viewUnits, int twips, bool x) {
  // With a dot of 15 twips, a picture 1440 twips wide needs 96 dots at the actual size: a box of
  // 50 view units is kept with 96 dots, one of 120 with 120. Without a video state or a dot size
  // the view units stand alone, which also avoids a division by zero.
  const VideoState* video = videoGetState();
  const int dot = video == nullptr ? 0 : x ? video->nominalDotSizeX : video->nominalDotSizeY;
  return dot > 0 ? std::max(viewUnits, twips / dot) : viewUnits;
}

// Limits pixel sides and twips alike, so that both fit the signed 16-bit fields of the object
// record.
constexpr int kMaxSide = 0x7FFF;
// Bounds the walk along a chain in which every offset is different and the loop check never fires.
constexpr int kMaxDirectories = 64;
// Keeps the buffer for one directory small: 4096 entries of 12 bytes are 49152 bytes.
constexpr std::uint32_t kMaxEntries = 4096;
constexpr int kDefaultDpi = 300;

// Field types.
constexpr std::uint16_t kTypeByte = 1;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeRational = 5;

// Bytes per element. Unknown types count as 1, so callers must check the type first, as
// readNumbers does.
std::uint32_t typeSize(std::uint16_t type) {
  switch (type) {
    case kTypeShort: return 2;
    case kTypeLong: return 4;
    case kTypeRational: return 8;
    default: return 1;
  }
}

// One 12-byte directory entry. The value field stays in file byte order, because only the type and
// count tell whether it holds the number itself or the offset of data elsewhere in the file.
struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint8_t value[4] = {};
};

// The open file: one at a time.
struct OpenFile {
  // -1 means that no file is open; closeFile and tiffReadRows test for it.
  int handle = -1;
  // The bound that readAt checks every read against; it must be set before the first read.
  std::uint32_t size = 0;
  bool bigEndian = false;
  std::uint32_t firstDirectory = 0;
};
OpenFile file;
// The tag summary of the file opened by tiffOpen. LoadTIF and getIKISubimage call openFile
// directly and read their tags without it.
TiffContext current;

// Valid only once openFile has set the byte order. The bytes 01 00 give 256 in an "MM" file and 1
// in an "II" file.
std::uint16_t get16(const std::uint8_t* at) {
  return file.bigEndian ? static_cast<std::uint16_t>(at[0] << 8 | at[1]) : static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
std::uint32_t get32(const std::uint8_t* at) {
  return file.bigEndian ? std::uint32_t{get16(at)} << 16 | get16(at + 2) : get16(at) | std::uint32_t{get16(at + 2)} << 16;
}
std::uint32_t offsetOf(const Entry& e) { return get32(e.value); }

// Fills the whole of `out` or fails; a short read counts as a failure. The sum is formed in 64
// bits, so an offset near 4 GB cannot wrap round and pass the size check.
bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset + out.size() > file.size) return false;
  std::uint32_t at = 0;
  if (dos::seekFile(file.handle, static_cast<std::int32_t>(offset), dos::SeekOrigin::Start, at) != dos::kNoError)
    return false;
  std::size_t count = 0;
  return dos::readFile(file.handle, out, count) == dos::kNoError && count == out.size();
}

// Does nothing harmful when no file is open. It also resets the byte order and size, so entries
// still in memory must be decoded before the call.
void closeFile() {
  if (file.handle >= 0) dos::closeFile(file.handle);
  file = {};
}

// Opens the file and reads its header; false (and nothing open) when it is not a TIFF we read.
bool openFile(std::string_view path) {
  // There is one slot for the open file, so a file left open by an earlier caller is closed first.
  closeFile();
  int handle = -1;
  if (dos::openFile(path, dos::OpenMode::Read, handle) != dos::kNoError) return false;
  file.handle = handle;
  std::uint32_t end = 0;
  // A failed seek leaves the size at 0, and the header read below then fails its bounds check and
  // rejects the file.
  if (dos::seekFile(handle, 0, dos::SeekOrigin::End, end) != dos::kNoError) end = 0;
  file.size = end;
  std::uint8_t header[8];
  // The two order letters must be equal, "II" or "MM"; a mixed pair such as "IM" is refused.
  if (!readAt(0, header) || header[0] != header[1] || (header[0] != 'I' && header[0] != 'M')) {
    closeFile();
    return false;
  }
  // Must come before the get16 and get32 calls below, which depend on it.
  file.bigEndian = header[0] == 'M';
  // Standard TIFF has 42 here; any number up to 50 is let through.
  if (get16(header + 2) > 50) {
    closeFile();
    return false;
  }
  file.firstDirectory = get32(header + 4);
  return true;
}

// The entries of the directory at `offset`, and the offset of the next one.
bool readDirectory(std::uint32_t offset, std::vector<Entry>& entries, std::uint32_t& next) {
  std::uint8_t countBytes[2];
  if (!readAt(offset, countBytes)) return false;
  // A directory is a 2-byte count, the 12-byte entries and the 4-byte offset of the next
  // directory. With 10 entries at offset 8, the entries start at 10 and the next offset lies at
  // 130.
  const std::uint32_t count = get16(countBytes);
  // An empty directory is refused, which lets directoryKind look at entries[0] without a test.
  if (count == 0 || count > kMaxEntries) return false;
  std::vector<std::uint8_t> bytes(count * 12 + 4);
  if (!readAt(std::uint64_t{offset} + 2, std::span(bytes).first(count * 12))) return false;
  std::uint8_t nextBytes[4] = {};
  // Read apart from the entries so that a file ending right after them still yields its directory;
  // the chain then simply stops with 0.
  next = readAt(std::uint64_t{offset} + 2 + count * 12, nextBytes) ? get32(nextBytes) : 0;
  entries.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = &bytes[i * 12];
    entries[i].tag = get16(e);
    entries[i].type = get16(e + 2);
    entries[i].count = get32(e + 4);
    std::memcpy(entries[i].value, e + 8, 4);
  }
  return true;
}

// The value of a one-number entry: a SHORT lies in the first two bytes of the field.
std::uint32_t firstValue(const Entry& e) {
  // The type has to be respected in an "MM" file: a SHORT 5 is stored as 00 05 00 00, which read
  // as a LONG would give 327680.
  if (e.type == kTypeShort) return get16(e.value);
  if (e.type == kTypeByte) return e.value[0];
  return get32(e.value);
}

// Looks at the first entry only, since TIFF keeps entries in ascending tag order and these tags
// are the lowest. Tag 255 already holds the kind as a number; tag 254 is a set of flags whose bit
// 0 marks a reduced image, so 1 becomes kind 2 and 0 becomes kind 1. A directory with neither tag
// counts as a full image.
int directoryKind(const std::vector<Entry>& entries) {
  if (entries[0].tag == 255) return static_cast<int>(firstValue(entries[0]));
  if (entries[0].tag == 254) return (firstValue(entries[0]) & 1) ? kTiffReducedImage : kTiffFullImage;
  return kTiffFullImage;
}

// The first directory of `kind` along the chain; false when there is none. A chain that loops or
// leaves the file ends the search.
bool findDirectory(int kind, std::vector<Entry>& entries) {
  std::uint32_t offset = file.firstDirectory;
  std::vector<std::uint32_t> seen;
  for (int n = 0; n < kMaxDirectories && offset != 0; ++n) {
    // An offset met before means that the chain loops.
    if (std::find(seen.begin(), seen.end(), offset) != seen.end()) return false;
    seen.push_back(offset);
    std::uint32_t next = 0;
    // One unreadable directory ends the search, as its link to the next cannot be relied on. After
    // a false return `entries` may hold a directory of another kind.
    if (!readDirectory(offset, entries, next)) return false;
    if (directoryKind(entries) == kind) return true;
    offset = next;
  }
  return false;
}

// The first of duplicate tags wins. The pointer leads into `entries` and is valid only while that
// vector is unchanged.
const Entry* findTag(const std::vector<Entry>& entries, std::uint16_t tag) {
  for (const Entry& e : entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

std::uint32_t tagValue(const std::vector<Entry>& entries, std::uint16_t tag, std::uint32_t fallback) {
  const Entry* e = findTag(entries, tag);
  return e ? firstValue(*e) : fallback;
}

// The numbers of a BYTE, SHORT or LONG array entry, at most `limit` of them; false when they cannot be
// read.
bool readNumbers(const Entry& e, std::uint32_t limit, std::vector<std::uint32_t>& out) {
  if (e.type != kTypeByte && e.type != kTypeShort && e.type != kTypeLong) return false;
  // The limit comes from the caller's own needs, so a huge count in the file cannot cause a huge
  // allocation.
  const std::uint32_t count = std::min(e.count, limit);
  const std::uint32_t size = typeSize(e.type);
  std::vector<std::uint8_t> bytes(std::uint64_t{count} * size);
  // The full count of the entry, not the limited one, decides where the data lies: two SHORTs fill
  // the 4-byte field, three take 6 bytes and lie at an offset even if only one is wanted.
  if (std::uint64_t{e.count} * size <= 4)
    std::memcpy(bytes.data(), e.value, bytes.size());
  else if (!readAt(offsetOf(e), bytes))
    return false;
  out.resize(count);
  for (std::uint32_t i = 0; i < count; ++i)
    out[i] = size == 1 ? bytes[i] : size == 2 ? get16(&bytes[i * 2]) : get32(&bytes[i * 4]);
  return true;
}

// A RATIONAL entry; false when it cannot be read.
bool readRational(const Entry& e, std::uint32_t& numerator, std::uint32_t& denominator) {
  std::uint8_t bytes[8];
  // Eight bytes never fit the value field, so it is always an offset. A zero denominator is passed
  // on for the caller to handle.
  if (e.type != kTypeRational || !readAt(offsetOf(e), bytes)) return false;
  numerator = get32(bytes);
  denominator = get32(bytes + 4);
  return true;
}

// Returns 0, or -1 when there is no such directory or its size is unusable. Tags that are absent
// take the TIFF defaults: one bit, one sample, no compression.
int loadTags(int kind, TiffImageRecord& record) {
  std::vector<Entry> entries;
  if (!findDirectory(kind, entries)) return -1;
  const std::uint32_t width = tagValue(entries, 256, 0);
  const std::uint32_t height = tagValue(entries, 257, 0);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return -1;
  record.width = static_cast<std::int32_t>(width);
  record.height = static_cast<std::int32_t>(height);
  record.photometric = static_cast<std::uint16_t>(tagValue(entries, 262, 1));
  const std::uint32_t bits = tagValue(entries, 258, 1);
  const std::uint32_t samples = tagValue(entries, 277, 1);
  // Tested before the photometric value, so a picture of one 1-bit sample is bilevel whatever its
  // photometric tag says.
  if (bits == 1 && samples == 1)
    record.imageClass = kImageBilevel;
  else if (record.photometric == 3)
    record.imageClass = kImagePalette;
  else if (record.photometric == 2)
    record.imageClass = kImageRgb;
  else
    record.imageClass = kImageGrey;
  // The context has one compression field and it describes the full image; the reduced image must
  // not overwrite it.
  if (kind == kTiffFullImage) current.compression = static_cast<std::uint16_t>(tagValue(entries, 259, 1));
  return 0;
}

// ---- Modified Huffman decoding: the code tables as binary trees.

struct CodeTree {
  struct Node {
    // Indexes into `nodes`, with -1 for no branch. Pointers would dangle when the vector grows.
    std::int16_t child[2] = {-1, -1};
    std::int16_t run = -1;  // a leaf: the run, or kEndOfLine
  };
  static constexpr std::int16_t kEndOfLine = -2;
  // Node 0 is the root and must exist before the first add.
  std::vector<Node> nodes{Node{}};

  void add(const char* bits, std::int16_t run) {
    // Follows the bits from the root and creates the nodes that are missing. In an empty tree "10"
    // makes node 1 under the root's side 1 and node 2 under node 1's side 0, and puts the run on
    // node 2.
    int at = 0;
    for (const char* b = bits; *b; ++b) {
      const int side = *b - '0';
      if (nodes[at].child[side] < 0) {
        // The index is stored before push_back, when size() is exactly the place the new node will
        // take.
        nodes[at].child[side] = static_cast<std::int16_t>(nodes.size());
        nodes.push_back(Node{});
      }
      at = nodes[at].child[side];
    }
    nodes[at].run = run;
  }

  explicit CodeTree(std::span<const HuffmanCode> codes) {
    for (const HuffmanCode& c : codes) add(c.bits, static_cast<std::int16_t>(c.run));
    // Both colours share the long make-up codes and the end-of-line code, so each tree gets them
    // as well.
    for (const HuffmanCode& c : extendedMakeUpCodes()) add(c.bits, static_cast<std::int16_t>(c.run));
    add("000000000001", kEndOfLine);
  }
};

// Built on the first call and kept for the rest of the run.
const CodeTree& whiteTree() {
  static const CodeTree tree(whiteRunCodes());
  return tree;
}
const CodeTree& blackTree() {
  static const CodeTree tree(blackRunCodes());
  return tree;
}

struct BitReader {
  std::span<const std::uint8_t> data;
  std::size_t bit = 0;  // position in bits
  bool atEnd() const { return bit >= data.size() * 8; }
  // Takes bits from the high end of each byte: position 10 is byte 1, shifted right by 5. It does
  // not test for the end, so atEnd must be asked first.
  int next() {
    const int value = (data[bit >> 3] >> (7 - (bit & 7))) & 1;
    ++bit;
    return value;
  }
};

enum class Code { Run, EndOfRow, Invalid };

// One code from the tree: its run, or the end of the row (an end-of-line code or the end of the data).
Code readCode(BitReader& in, const CodeTree& tree, int& run) {
  // Walks down one branch per bit until a leaf. A missing branch means that no code starts with
  // these bits.
  int at = 0;
  while (true) {
    if (in.atEnd()) return Code::EndOfRow;
    at = tree.nodes[at].child[in.next()];
    if (at < 0) return Code::Invalid;
    const int leaf = tree.nodes[at].run;
    if (leaf == CodeTree::kEndOfLine) return Code::EndOfRow;
    // A run of 0 is a real code, needed when a row starts with black, so the test includes zero.
    if (leaf >= 0) {
      run = leaf;
      return Code::Run;
    }
  }
}

// Decodes one row starting at byte `pos` (rows start on byte boundaries); black runs are 1 bits.
bool decodeHuffmanRow(std::span<const std::uint8_t> data, std::size_t& pos, std::span<std::uint8_t> row, int width) {
  std::fill(row.begin(), row.end(), 0);
  BitReader in{data, pos * 8};
  // Each row starts with a white run, possibly of length 0, and the colours then alternate.
  bool blackRun = false;
  int x = 0;
  bool ok = true;
  while (x < width) {
    int total = 0, run = 0;
    Code code;
    do {
      code = readCode(in, blackRun ? blackTree() : whiteTree(), run);
      // Codes of 64 and more are make-up codes and are added up until a code below 64 closes the
      // run: 100 pixels come as 64 and then 36. The cap keeps a long series of make-up codes from
      // overflowing the total.
      if (code == Code::Run) total = std::min(total + run, 1 << 20);
    } while (code == Code::Run && run >= 64);
    if (code == Code::Invalid) ok = false;
    // An end of row in the middle of a run drops that run. The rest of the row stays 0, that is
    // white, and only an invalid code makes the row fail.
    if (code != Code::Run) break;
    // A run that goes past the right edge is cut there, which keeps the writes inside the row.
    const int end = std::min(width, x + total);
    if (blackRun)
      for (int i = x; i < end; ++i) row[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
    x = end;
    blackRun = !blackRun;
  }
  // Moves on to the next byte boundary, where the following row starts: after 19 bits the position
  // is byte 3.
  pos = (in.bit + 7) / 8;
  return ok;
}

// One PackBits row; false when the data ends before the row is full.
bool decodePackBitsRow(std::span<const std::uint8_t> data, std::size_t& pos, std::span<std::uint8_t> row) {
  std::size_t filled = 0;
  while (filled < row.size()) {
    if (pos >= data.size()) return false;
    const std::uint8_t n = data[pos++];
    // Below 128, n + 1 literal bytes follow; above 128, the next byte is repeated 257 - n times,
    // so FE AA gives three bytes AA. The value 128 does nothing and is skipped.
    if (n < 128) {
      const std::size_t count = std::min<std::size_t>(n + 1u, data.size() - pos);
      // Bytes beyond the row's end are dropped, but `pos` still moves over all of them, so the
      // next control byte is found in the right place.
      const std::size_t kept = std::min(count, row.size() - filled);
      std::memcpy(&row[filled], &data[pos], kept);
      filled += kept;
      pos += count;
      // The data ended inside the literal run; the row counts only if it was full by then.
      if (count < n + 1u) return filled == row.size();
    } else if (n > 128) {
      if (pos >= data.size()) return false;
      const std::size_t kept = std::min<std::size_t>(257u - n, row.size() - filled);
      std::memset(&row[filled], data[pos++], kept);
      filled += kept;
    }
  }
  return true;
}

// ---- The strip reader.

// The data of a FillOrder 2 file in the usual order: the bits of each byte reversed, before decoding.
void reverseBitsOfBytes(std::span<std::uint8_t> bytes) {
  for (std::uint8_t& b : bytes) b = reverseBits(b);
}

struct StripReader {
  // Set last by setUpReader, so a set-up that failed is not mistaken for a usable one.
  bool ready = false;
  int kind = 0;
  int width = 0;
  int height = 0;
  int rowsPerStrip = 0;
  int stripCount = 0;
  std::uint32_t bytesPerRow = 0;
  std::uint16_t compression = kTiffNoCompression;
  bool lowBitFirst = false;  // FillOrder 2: the bits of every stored byte run from the low bit
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
  // The compressed strip being decoded, and where decoding stands in it.
  int strip = -1;
  std::vector<std::uint8_t> data;
  std::size_t position = 0;
  int nextRow = 0;  // the next row of the strip to decode
  std::vector<std::uint8_t> row;
};
StripReader reader;

// Prepares the strip layout of one directory kind, dropping whatever was set up before. Needs an
// open file; on false the reader stays not ready.
bool setUpReader(int kind) {
  reader = StripReader{};
  std::vector<Entry> entries;
  if (!findDirectory(kind, entries)) return false;
  const std::uint32_t width = tagValue(entries, 256, 0);
  const std::uint32_t height = tagValue(entries, 257, 0);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
  const std::uint64_t bits = std::uint64_t{tagValue(entries, 258, 1)} * tagValue(entries, 277, 1);
  // With sides up to 32767 this limits a row to 262136 bytes, so bytesPerRow cannot overflow.
  if (bits == 0 || bits > 64) return false;
  reader.kind = kind;
  reader.width = static_cast<int>(width);
  reader.height = static_cast<int>(height);
  // Rows are padded to whole bytes: 1700 one-bit pixels take 213 bytes.
  reader.bytesPerRow = static_cast<std::uint32_t>((width * bits + 7) / 8);
  reader.compression = static_cast<std::uint16_t>(tagValue(entries, 259, 1));
  // Rows of another compression (CCITT Group 3 2-D, Group 4, LZW...) decoded as these would be noise.
  if (!tiffCompressionSupported(reader.compression)) return false;
  // Fax programs write FillOrder 2; reading it as 1 would garble every row.
  reader.lowBitFirst = tagValue(entries, 266, 1) == 2;
  // An absent tag means one strip for the whole picture. So does the TIFF value 0xFFFFFFFF, which
  // becomes -1 in the cast and falls under the test for rows <= 0.
  const auto rows = static_cast<std::int32_t>(tagValue(entries, 278, height));
  reader.rowsPerStrip = rows <= 0 || rows > reader.height ? reader.height : rows;
  // Rounds up, as the last strip may be short: 100 rows at 32 per strip make 4 strips.
  reader.stripCount = (reader.height + reader.rowsPerStrip - 1) / reader.rowsPerStrip;
  const Entry* offsets = findTag(entries, 273);
  // Each strip needs its own offset, because later code indexes by strip without a check; surplus
  // offsets are ignored.
  if (offsets == nullptr || offsets->count < static_cast<std::uint32_t>(reader.stripCount)) return false;
  if (!readNumbers(*offsets, reader.stripCount, reader.offsets)) return false;
  const Entry* counts = findTag(entries, 279);
  if (counts != nullptr) {
    if (counts->count < static_cast<std::uint32_t>(reader.stripCount)) return false;
    if (!readNumbers(*counts, reader.stripCount, reader.counts)) return false;
  } else {
    // Without byte counts each strip runs to the next one, the last to the end of the file.
    reader.counts.resize(reader.stripCount);
    for (int s = 0; s < reader.stripCount; ++s) {
      const std::uint32_t end = s + 1 < reader.stripCount ? reader.offsets[s + 1] : file.size;
      // Works only for strips stored in ascending order; otherwise the length would wrap round to
      // a huge number.
      if (end < reader.offsets[s]) return false;
      reader.counts[s] = end - reader.offsets[s];
    }
  }
  // Only decoding needs a row buffer; uncompressed rows are read straight into the caller's
  // memory.
  if (reader.compression != kTiffNoCompression) reader.row.resize(reader.bytesPerRow);
  reader.ready = true;
  return true;
}

// Compressed rows vary in length, so a row can be reached only by decoding those before it in the
// strip. Reading downwards costs one decode per row; asking again for a row already passed starts
// the strip over. With nextRow at 6, row 6 is decoded directly, while row 3 reloads the strip and
// decodes four rows.
bool readCompressedRow(int strip, int rowInStrip, std::uint8_t* out) {
  if (reader.strip != strip || reader.nextRow > rowInStrip) {
    const std::uint32_t offset = reader.offsets[strip];
    if (offset > file.size) return false;
    // A byte count that runs past the end of the file is trimmed to what is there, so the rows
    // before the cut can still be decoded.
    reader.data.resize(std::min(reader.counts[strip], file.size - offset));
    if (!readAt(offset, reader.data)) return false;
    // The decoders take the high bit first, so the whole strip is turned round once, before any
    // decoding.
    if (reader.lowBitFirst) reverseBitsOfBytes(reader.data);
    reader.strip = strip;
    reader.position = 0;
    reader.nextRow = 0;
  }
  while (reader.nextRow <= rowInStrip) {
    const bool ok = reader.compression == kTiffPackBits
                        ? decodePackBitsRow(reader.data, reader.position, reader.row)
                        : decodeHuffmanRow(reader.data, reader.position, reader.row, reader.width);
    ++reader.nextRow;
    if (!ok) {
      // The position after a bad row means nothing, so the strip is forgotten and the next request
      // loads it again.
      reader.strip = -1;
      return false;
    }
  }
  std::memcpy(out, reader.row.data(), reader.bytesPerRow);
  return true;
}

bool readOneRow(int row, std::uint8_t* out) {
  // With 32 rows per strip, row 70 is row 6 of strip 2.
  const int strip = row / reader.rowsPerStrip;
  const int rowInStrip = row % reader.rowsPerStrip;
  if (reader.compression != kTiffNoCompression) return readCompressedRow(strip, rowInStrip, out);
  const std::uint64_t start = static_cast<std::uint64_t>(rowInStrip) * reader.bytesPerRow;
  // The strip's own byte count is the limit, so a short strip fails here instead of giving bytes
  // that belong to something else.
  if (start + reader.bytesPerRow > reader.counts[strip]) return false;
  if (!readAt(reader.offsets[strip] + start, {out, reader.bytesPerRow})) return false;
  if (reader.lowBitFirst) reverseBitsOfBytes({out, reader.bytesPerRow});
  return true;
}

// Shared by tiffRowCallback and tiffScreenRead, because the callback gets only a row and a buffer.
// tiffScreenRead resets both variables before each picture.
bool rowReadFailed = false;
int rowsSinceStep = 0;

// A block of `length` bytes from the file in a new handle; 0 when it cannot be had or read.
Handle readBlock(std::uint32_t offset, std::uint32_t length) {
  // The length comes from the file, so it is limited before any memory is asked for. On success
  // the handle is returned unlocked and belongs to the caller.
  if (length == 0 || length > kBitmapMaxBlock) return kNoHandle;
  const Handle handle = globalAlloc(0, length);
  if (handle == kNoHandle) return kNoHandle;
  auto* bytes = static_cast<std::uint8_t*>(globalLock(handle));
  const bool read = bytes != nullptr && readAt(offset, {bytes, length});
  // The block is rounded up to an even length; its padding byte is saved with it.
  if (read) std::memset(bytes + length, 0, globalSize(handle) - length);
  globalUnlock(handle);
  if (read) return handle;
  globalFree(handle);
  return kNoHandle;
}

}  // namespace

bool tiffCompressionSupported(std::uint16_t compression) {
  return compression == kTiffNoCompression || compression == kTiffModifiedHuffman || compression == kTiffPackBits;
}

int tiffRowFailureMessage(const TiffContext& context) {
  // If the compression is one that can be decoded, damage is the remaining reason.
  return tiffCompressionSupported(context.compression) ? kMessageReadFailed.id : kMessageCompressionNotSupported.id;
}

int tiffOpen(std::string_view path, TiffContext* context) {
  // Cleared before opening, so a failed open leaves no tags or strip layout of the previous
  // picture behind.
  current = TiffContext{};
  reader = StripReader{};
  if (!openFile(path)) return -1;
  current.path = std::string(path);
  // The reduced image is optional, so its result is ignored and its record keeps the defaults.
  // Only the full image decides whether the open succeeds.
  loadTags(kTiffReducedImage, current.reduced);
  if (loadTags(kTiffFullImage, current.full) != 0) {
    closeFile();
    return -1;
  }
  // On success the file stays open for tiffReadRows until tiffClose. On failure the caller's
  // context is left untouched.
  if (context != nullptr) *context = current;
  return 0;
}

int tiffReadRows(int kind, int firstRow, int rowCount, std::span<std::uint8_t> buffer) {
  if (file.handle < 0) return 0;
  // The layout is set up at the first read and again whenever the asked kind changes.
  if ((!reader.ready || reader.kind != kind) && !setUpReader(kind)) return 0;
  // The bound is whole strips, not the picture's height: 100 rows at 32 per strip allow row
  // numbers up to 127.
  if (firstRow < 0 || rowCount <= 0 || firstRow + rowCount > reader.stripCount * reader.rowsPerStrip) return 0;
  // The buffer must hold every row asked for; rows lie bytesPerRow apart with no further padding.
  if (std::uint64_t{reader.bytesPerRow} * rowCount > buffer.size()) return 0;
  for (int i = 0; i < rowCount; ++i)
    if (!readOneRow(firstRow + i, buffer.data() + std::size_t{reader.bytesPerRow} * i)) return 0;
  return rowCount;
}

std::uint16_t tiffRowCallback(int row, std::uint8_t* buffer) {
  // The row goes behind the bitmap header, and the width in that header sets how many bytes may be
  // written.
  const int rowBytes = bitmapRowBytes(bitmapWidth(buffer));
  std::uint8_t* bits = buffer + kBitmapHeaderSize;
  // Signals progress on every tenth row.
  if (++rowsSinceStep >= 10) {
    rowsSinceStep = 0;
    showBusyStep();
  }
  if (tiffReadRows(kTiffFullImage, row, 1, {bits, static_cast<std::size_t>(rowBytes)}) != 1) {
    // A cut-short last row is shown as far as it goes.
    if (row == current.full.height - 1) return 0;
    rowReadFailed = true;
    return 1;
  }
  // Photometric 0 means that 0 is white in the file, so the bits are inverted to give 1 for white.
  // Other values already have that sense.
  if (current.full.photometric == 0)
    for (int b = 0; b < rowBytes; ++b) bits[b] = static_cast<std::uint8_t>(~bits[b]);
  return 0;
}

void tiffClose() {
  reader = StripReader{};
  closeFile();
  current = TiffContext{};
}

int tiffScreenRead(std::string_view path, int targetWidth, int targetHeight, Handle* bitmap, int screenX,
                   int screenY, std::uint16_t flags) {
  // An allocation that fails while the picture is read writes the handle table to the debug output.
  struct HandleDumpOnFailure {
    // Installed as the object is built and put back by its destructor, so every return below
    // restores the previous handler.
    FailureHandler previous = globalSetFailureHandler([](std::uint32_t) { globalDumpHandles(); });
    ~HandleDumpOnFailure() { globalSetFailureHandler(previous); }
  } const dumpOnFailure;
  *bitmap = kNoHandle;
  const ProgramServices& services = programServices();
  // A string_view need not end in a zero, which the message and debug calls need.
  const std::string name(path);
  if (tiffOpen(path, nullptr) != 0) {
    debugBeep();
    debugPrintf("tiffScreenRead: EXCEPTION - Failed on loading tags");
    services.showErrorMessage(kMessageReadFailed.id, name.c_str());
    return 1;
  }
  if (current.full.imageClass != kImageBilevel || !tiffCompressionSupported(current.compression)) {
    // Chosen before tiffClose, which clears the `current` that the choice depends on.
    const int message =
        current.full.imageClass != kImageBilevel ? kMessageTypeNotSupported.id : kMessageCompressionNotSupported.id;
    tiffClose();
    services.showErrorMessage(message, name.c_str());
    debugPrintf("tiffScreenRead: EXCEPTION - TIFF type not supported!");
    return 1;
  }
  rowReadFailed = false;
  rowsSinceStep = 0;
  const Handle scaled = scaleBitmap(current.full.width, current.full.height, targetWidth, targetHeight, screenX,
                                    screenY, 0, flags | kScaleWholeTarget, 0, 0x7FFF, tiffRowCallback);
  // The callback reads from the open file, so the close has to wait until scaleBitmap has
  // returned. The failure flag is separate from `current` and survives it.
  tiffClose();
  // Tested before the missing bitmap, so that a damaged file is reported as such and not as a lack
  // of memory.
  if (rowReadFailed) {
    services.showErrorMessage(kMessageReadFailed.id, name.c_str());
    debugPrintf("tiffScreenRead: EXCEPTION - read_image failed");
    return 1;
  }
  if (scaled == kNoHandle) {
    services.showErrorMessage(kMessageNoBitmap.id, name.c_str());
    return 1;
  }
  *bitmap = scaled;
  return 0;
}

Handle getIKISubimage(std::string_view path) {
  const std::string name(path);
  if (!openFile(path)) {
    debugPrintf("getIKISubimage: EXCEPTION - unable to open \"%s\"", name.c_str());
    return kNoHandle;
  }
  std::vector<Entry> entries;
  std::uint32_t next = 0;
  // Looks at the first directory only and does not follow the chain.
  const bool read = readDirectory(file.firstDirectory, entries, next);
  const Entry* preview = read ? findTag(entries, kTagIkiPreview) : nullptr;
  if (preview == nullptr) {
    closeFile();
    debugPrintf("getIKISubimage: EXCEPTION - file \"%s\" is not an IKI", name.c_str());
    return kNoHandle;
  }
  // The count is the block's length and the value its offset, taken from the entry itself.
  const Handle block = readBlock(offsetOf(*preview), preview->count);
  // Comes after readBlock and offsetOf, which need the file's handle, size and byte order.
  // `preview` points into `entries` and is not affected.
  closeFile();
  if (block == kNoHandle) {
    debugPrintf("getIKISubimage: EXCEPTION - unable to allocate %ld bytes", static_cast<long>(entries.size() * 12));
    return kNoHandle;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(block));
  // The block is still raw file content, so its form is checked before the caller gets it as a
  // bitmap. Ownership of the handle then passes to the caller.
  const bool valid = bytes != nullptr && bitmapBlockValid({bytes, globalSize(block)});
  globalUnlock(block);
  if (valid) return block;
  globalFree(block);
  debugPrintf("getIKISubimage: EXCEPTION - file \"%s\" is not an IKI", name.c_str());
  return kNoHandle;
}

Handle LoadTIF(std::string_view path) {
  const ProgramServices& services = programServices();
  const std::string name(path);
  if (!openFile(path)) {
    services.showErrorMessage(kMessageReadFailed.id, name.c_str());
    return kNoHandle;
  }
  std::vector<Entry> entries;
  std::uint32_t next = 0;
  if (!readDirectory(file.firstDirectory, entries, next)) {
    closeFile();
    services.showErrorMessage(kMessageReadFailed.id, name.c_str());
    return kNoHandle;
  }
  const Handle object = globalAlloc(0, objectRecordSize(static_cast<std::uint8_t>(ObjectType::PictureFile)));
  auto* record = object != kNoHandle ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (record == nullptr) {
    if (object != kNoHandle) globalFree(object);
    closeFile();
    services.showErrorMessage(kMessageNoBitmap.id, name.c_str());
    return kNoHandle;
  }
  // Fields not set below stay 0, among them the left and top edges of the box.
  std::memset(record, 0, globalSize(object));
  record[kObjType] = static_cast<std::uint8_t>(ObjectType::PictureFile);

  std::uint32_t pixelWidth = 0, pixelHeight = 0, compression = kTiffNoCompression, xDpi = 0;
  bool named = false, resolution = false, previewSeen = false, textArt = false;
  std::uint32_t previewOffset = 0, previewLength = 0;
  int twipsWide = 0, twipsHigh = 0;
  // One picture axis from its resolution: the edge and the unscaled size in view units.
  auto applyResolution = [&](std::uint32_t pixels, std::uint64_t numerator, std::uint64_t denominator, bool x) {
    // Size in twips is pixels / dpi * 1440, multiplied first to keep precision: 600 pixels at
    // 300/1 give 2880 twips, two inches. The numerator must not be 0; a zero denominator gives
    // size 0. The result is limited to 32767 so that it fits the record.
    const std::uint64_t twips = std::min<std::uint64_t>(pixels * denominator * 1440 / numerator, kMaxSide);
    (x ? twipsWide : twipsHigh) = static_cast<int>(twips);
    const int view = x ? twipsToViewX(static_cast<int>(twips)) : twipsToViewY(static_cast<int>(twips));
    doc::putU16(record, x ? kObjBox + 4 : kObjBox + 6, static_cast<std::uint16_t>(view));
    doc::putU16(record, kObjPictureWords + (x ? 4 : 6), static_cast<std::uint16_t>(view));
  };
  // One pass that relies on ascending tags: the resolution entries 282 and 283 use the pixel sizes
  // that 256 and 257 have set before them.
  for (const Entry& e : entries) {
    switch (e.tag) {
      case 256: pixelWidth = std::min<std::uint32_t>(firstValue(e), kMaxSide); break;
      case 257: pixelHeight = std::min<std::uint32_t>(firstValue(e), kMaxSide); break;
      case 259: compression = firstValue(e); break;
      case 270: {
        // The name: the description when it is shorter than 20 characters, else its first 19.
        char text[20] = {};
        const std::uint32_t length = std::min<std::uint32_t>(e.count, 19);
        // Up to 4 characters lie in the entry itself, longer texts at an offset. If the text
        // cannot be read, `named` stays false and the file name is used instead.
        if (e.count <= 4)
          std::memcpy(text, e.value, length);
        else if (!readAt(offsetOf(e), {reinterpret_cast<std::uint8_t*>(text), length}))
          break;
        doc::putText(record, kObjName, kObjNameSize, std::string_view(text, strnlen(text, length)));
        named = text[0] != '\0';
        break;
      }
      case 282:
      case 283: {
        std::uint32_t numerator = 0, denominator = 0;
        // An unusable resolution is skipped, which also keeps a zero divisor out of
        // applyResolution.
        if (!readRational(e, numerator, denominator) || numerator == 0) break;
        const bool x = e.tag == 282;
        applyResolution(x ? pixelWidth : pixelHeight, numerator, denominator, x);
        if (x) xDpi = denominator ? numerator / denominator : 0;
        resolution = true;
        break;
      }
      case kTagIkiPreview:
        previewOffset = offsetOf(e);
        previewLength = e.count;
        previewSeen = true;
        break;
      // Both private tags are needed, the preview first; tag 33715 alone leaves the file an
      // ordinary TIFF.
      case kTagIkiObjects: textArt = previewSeen; break;
      default: break;
    }
  }
  doc::putU16(record, kObjPictureWords + 12, static_cast<std::uint16_t>(pixelWidth));
  doc::putU16(record, kObjPictureWords + 14, static_cast<std::uint16_t>(pixelHeight));
  if (!textArt && compression != kTiffNoCompression) {
    // Twice the size of the unpacked bitmap. Text art is left out, as its preview block is taken
    // as it stands.
    const std::uint32_t size = 2 * static_cast<std::uint32_t>(bitmapRowBytes(pixelWidth)) * pixelHeight;
    debugPrintf("LoadTIF: image compressed.  Asserting %ld bytes", static_cast<long>(size));
    globalMakeRoom(kMemCon, size);
  }
  // Applies when neither axis had a usable resolution: 900 pixels then count as 300 dpi and give
  // 4320 twips.
  if (!resolution) {
    applyResolution(pixelWidth, kDefaultDpi, 1, true);
    applyResolution(pixelHeight, kDefaultDpi, 1, false);
  }
  const std::string dosPath(path);
  doc::putText(record, kObjPicturePath, kPathSize, dosPath);
  if (!named) {
    // Takes what follows the last backslash or colon, so C:\ART\LOGO.TIF is named LOGO.TIF.
    const std::size_t cut = dosPath.find_last_of("\\:");
    doc::putText(record, kObjName, kObjNameSize, cut == std::string::npos ? dosPath : dosPath.substr(cut + 1));
  }

  Handle data = kNoHandle;
  if (textArt) {
    doc::putU16(record, kObjPictureKind, kPictureKindTextArt);
    data = readBlock(previewOffset, previewLength);
    closeFile();
    if (data != kNoHandle) {
      const auto* bytes = static_cast<const std::uint8_t*>(globalLock(data));
      // Only a valid bitmap block may be attached to the object; anything else is freed and
      // handled like a failed read.
      const bool valid = bytes != nullptr && bitmapBlockValid({bytes, globalSize(data)});
      globalUnlock(data);
      if (!valid) {
        globalFree(data);
        data = kNoHandle;
      }
    }
    if (data == kNoHandle) services.showErrorMessage(kMessageReadFailed.id, name.c_str());
  } else {
    // tiffScreenRead opens the file again by its path, so this use of the single file slot ends
    // here.
    closeFile();
    doc::putU16(record, kObjPictureKind, kPictureKindTiff);
    // The box edges are inclusive, hence the + 1: edges 0 and 200 span 201 view units.
    const int width = keptDots(doc::i16At(record, kObjBox + 4) - doc::i16At(record, kObjBox) + 1, twipsWide, true);
    const int height = keptDots(doc::i16At(record, kObjBox + 6) - doc::i16At(record, kObjBox + 2) + 1, twipsHigh, false);
    // From 1 to 200 dpi the flags are 0; above that, or when the X resolution is unknown,
    // kScaleSample is set.
    const std::uint16_t flags = xDpi != 0 && xDpi <= 200 ? 0 : kScaleSample;
    // tiffScreenRead has shown its own message on failure, so none is added here.
    if (tiffScreenRead(path, width, height, &data, -1, -1, flags) != 0) data = kNoHandle;
  }
  // Without picture data no object is returned: the record is unlocked and freed.
  if (data == kNoHandle) {
    globalUnlock(object);
    globalFree(object);
    return kNoHandle;
  }
  // The record now refers to the data handle, so the caller gets both through the one object
  // handle.
  doc::putU16(record, kObjData, data);
  doc::putU32(record, kObjDataLength, globalSize(data));
  globalUnlock(object);
  return object;
}

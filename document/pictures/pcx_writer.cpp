#include "document/pictures/pcx_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/user_files.h"

namespace {

enum class Open : std::uint8_t { None, Pcx, Dcx };

struct WriterState {
  Open open = Open::None;
  int handle = -1;
  std::uint16_t pageCount = 0;
  std::uint32_t position = 0;
  std::uint32_t pageStart = 0;
  bool pageRefused = false;         // the page was begun with the table full
  std::uint16_t rowError = 0;       // first failed row write since the last report
  std::string folder;
  std::string path;                 // the DCX file, or the final name of the PCX file
  std::string temporaryPath;        // the PCX file while it is written
  std::array<std::uint8_t, kDcxHeaderSize> dcxHeader{};
  std::array<std::uint8_t, kPcxHeaderSize> pcxHeader{};
  // Encoded rows not yet written: the first pendingSize bytes of `pending`, whose size is only its room.
  std::vector<std::uint8_t> pending;
  std::size_t pendingSize = 0;
  // The row written last and its encoding (a page repeats rows): in `pending` from lastAt on while
  // it is there, else in lastEncoded.
  std::vector<std::uint8_t> lastRow;
  std::size_t lastAt = 0;
  std::size_t lastSize = 0;
  bool lastPending = false;
  std::vector<std::uint8_t> lastEncoded;
};

constexpr std::size_t kPendingRows = 262144;  // bytes of encoded rows gathered before one write

WriterState state;

void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}

std::uint16_t get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// The template with the values of a DCX page: 1728 dots, 216 bytes per line.
void resetPcxTemplate() {
  auto& h = state.pcxHeader;
  h.fill(0);
  h[0] = 0x0A;
  h[1] = 2;  // version
  h[2] = 1;  // run-length encoding
  h[3] = 1;  // bits per pixel
  put16(&h[8], kDcxPageDots - 1);
  put16(&h[12], 640);
  put16(&h[14], 200);
  // The header palette: colour 0 black, colour 1 white, as readers that honour it expect of 1-bit images.
  std::fill_n(&h[16 + 3], 3, std::uint8_t{0xFF});
  h[65] = 1;  // planes
  put16(&h[66], kDcxPageRowBytes);
}

struct TemplateAtStart {
  TemplateAtStart() { resetPcxTemplate(); }
} templateAtStart;

// Writes bytes at the current position, which advances by what was written. A short write is the DOS
// form of a full disk.
std::uint16_t writeBytes(std::span<const std::uint8_t> bytes) {
  std::size_t count = 0;
  const dos::DosError error = dos::writeFile(state.handle, bytes, count);
  state.position += static_cast<std::uint32_t>(count);
  if (error != dos::kNoError) return error;
  return count == bytes.size() ? std::uint16_t{0} : std::uint16_t{dos::kHandleDiskFull};
}

std::uint16_t seekTo(std::uint32_t position) {
  std::uint32_t at = 0;
  return dos::seekFile(state.handle, static_cast<std::int32_t>(position), dos::SeekOrigin::Start, at);
}

// Empties the rows gathered so far, keeping the last row's encoding.
void clearPending() {
  if (state.lastPending) {
    const auto last = state.pending.begin() + static_cast<std::ptrdiff_t>(state.lastAt);
    state.lastEncoded.assign(last, last + static_cast<std::ptrdiff_t>(state.lastSize));
    state.lastPending = false;
  }
  state.pendingSize = 0;
}

// Writes the rows gathered so far; a failure is kept as the row error.
void flushRows() {
  if (state.pendingSize == 0) return;
  const std::uint16_t error = writeBytes({state.pending.data(), state.pendingSize});
  clearPending();
  if (error != 0 && state.rowError == 0) state.rowError = error;
}

// Takes the row error kept since the last report.
std::uint16_t takeRowError() {
  const std::uint16_t error = state.rowError;
  state.rowError = 0;
  clearPending();
  return error;
}

void closeHandle() {
  if (state.handle >= 0) dos::closeFile(state.handle);
  state.handle = -1;
  state.open = Open::None;
}

}  // namespace

namespace {

// The pairs of one run of `total` equal bytes: pieces of at most 63, and a C0h byte always alone (its
// pair could not be told from a count).
std::uint8_t* appendRun(std::uint8_t* pair, std::uint8_t value, std::size_t total) {
  if (value == 0xC0) {
    for (; total > 0; --total) {
      *pair++ = 0xC1;
      *pair++ = value;
    }
    return pair;
  }
  for (; total > 63; total -= 63) {
    *pair++ = 0xFF;
    *pair++ = value;
  }
  *pair++ = static_cast<std::uint8_t>(0xC0 | total);
  *pair++ = value;
  return pair;
}

// The bytes an encoding of a row of `size` bytes may write: every pair stands for at least one byte,
// and the last shuffle writes 16 bytes whole.
constexpr std::size_t encodedRowRoom(std::size_t size) { return 2 * size + 16; }

// The pairs of the runs that end in one word of a row, by the word's run ends (bit i: the run ends at
// byte i): byte 2i + 1 of the pairs takes word byte pick[2i + 1], and byte 2i is the count of run i, its
// distance from the end before it (the first run's count still lacks the bytes it had before the word).
struct alignas(16) WordPairs {
  std::array<std::uint8_t, 16> pick{};
  std::array<std::uint8_t, 16> counts{};
  std::uint8_t pairs = 0;
  // Where the next run starts, from the word's first byte: after its last end, or (no end) far enough
  // back that it never moves a run's start.
  std::int8_t next = -64;
};

constexpr std::array<WordPairs, 256> kWordPairs = [] {
  std::array<WordPairs, 256> table{};
  for (unsigned ends = 1; ends < 256; ++ends) {
    WordPairs& w = table[ends];
    int previous = -1;
    for (int i = 0; i < 8; ++i) {
      if ((ends >> i & 1) == 0) continue;
      w.pick[2 * w.pairs + 1] = static_cast<std::uint8_t>(i);
      w.counts[2 * w.pairs] = static_cast<std::uint8_t>(0xC0 + i - previous);
      ++w.pairs;
      previous = i;
    }
    w.next = static_cast<std::int8_t>(previous + 1);
  }
  return table;
}();

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

inline Bytes16 load16(const std::uint8_t* at) {
  Bytes16 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Bit i: the high bit of lane i (a comparison makes every lane 0 or FFh).
inline unsigned laneBits(Bytes16 lanes) {
#if defined(__SSE2__)
  return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<char __attribute__((vector_size(16)))>(lanes)));
#else
  unsigned bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(lanes[i] >> 7) << i;
  return bits;
#endif
}

// Appends the pairs of the runs that end in the 8 bytes at `lanes` (bit i of `ends`: a run ends at byte
// i), none longer than 63, when the run before them began `before` bytes earlier (counted modulo 256: a
// run that ended inside the bytes makes it negative), and moves `runStart` past the last of them. The
// 16 bytes from `pair` may be overwritten. Returns the end of the pairs.
inline std::uint8_t* appendWordPairs(std::uint8_t* pair, Bytes16 lanes, unsigned ends, std::ptrdiff_t at,
                                     std::ptrdiff_t& runStart) {
  constexpr Bytes16 kValueLanes = {0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF};
  const WordPairs& w = kWordPairs[ends];
  const Bytes16 before = {static_cast<std::uint8_t>(at - runStart)};
  const Bytes16 made = (__builtin_shuffle(lanes, load16(w.pick.data())) & kValueLanes) + load16(w.counts.data()) + before;
  std::memcpy(pair, &made, sizeof made);
  runStart = std::max(runStart, at + w.next);
  return pair + 2 * w.pairs;
}

// Writes the run-length form of one row from `out` on (encodedRowRoom bytes may be written) and returns
// its end. A run ends at every byte that differs from the next one: the row is compared with itself one
// byte on, 16 bytes at a time, and each lane that differs ends a run. Each half's pairs then come from one shuffle of its bytes and a table of counts, unless a run
// of C0h bytes longer than one byte ends there (each of its bytes is a pair of its own). A first run
// longer than 47 bytes goes on its own first (it may need more than one pair). Text rows mix bytes where
// no run ends with the others at random; one path for both keeps the branches predictable.
#if defined(__x86_64__)
[[gnu::target_clones("ssse3", "default")]]
#endif
std::uint8_t* encodeRow(std::span<const std::uint8_t> row, std::uint8_t* out) {
  std::uint8_t* pair = out;
  const std::uint8_t* bytes = row.data();
  constexpr Bytes16 kC0 = {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0};
  constexpr Bytes16 kHighHalf = {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15};
  std::ptrdiff_t runStart = 0;
  std::ptrdiff_t at = 0;
  const auto length = static_cast<std::ptrdiff_t>(row.size());
  for (; at + 17 <= length; at += 16) {
    const Bytes16 lanes = load16(bytes + at);
    unsigned ends = laneBits(reinterpret_cast<Bytes16>(lanes != load16(bytes + at + 1)));
    // A C0h byte that ends no run, or one that ends a run begun before these bytes, is in a longer run.
    const unsigned c0 = laneBits(reinterpret_cast<Bytes16>(lanes == kC0));
    if ((c0 & ~ends) == 0 && ((c0 & 1) == 0 || runStart == at)) {
      if (at - runStart > 47) {
        if (ends == 0) continue;
        const std::ptrdiff_t last = at + std::countr_zero(ends);
        pair = appendRun(pair, bytes[last], static_cast<std::size_t>(last + 1 - runStart));
        runStart = last + 1;
        ends &= ends - 1;
      }
      pair = appendWordPairs(pair, lanes, ends & 0xFF, at, runStart);
      pair = appendWordPairs(pair, __builtin_shuffle(lanes, kHighHalf), ends >> 8, at + 8, runStart);
      continue;
    }
    for (; ends != 0; ends &= ends - 1) {
      const std::ptrdiff_t last = at + std::countr_zero(ends);
      pair = appendRun(pair, bytes[last], static_cast<std::size_t>(last + 1 - runStart));
      runStart = last + 1;
    }
  }
  for (; at + 1 < length; ++at) {
    if (bytes[at] == bytes[at + 1]) continue;
    pair = appendRun(pair, bytes[at], static_cast<std::size_t>(at + 1 - runStart));
    runStart = at + 1;
  }
  if (length > 0) pair = appendRun(pair, bytes[length - 1], static_cast<std::size_t>(length - runStart));
  return pair;
}

}  // namespace

void pcxEncodeRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
  out.resize(encodedRowRoom(row.size()));
  out.resize(static_cast<std::size_t>(encodeRow(row, out.data()) - out.data()));
}

std::uint16_t pcxCreate(std::string_view name, int width, int height) {
  const std::size_t cut = name.find_last_of("\\/:");
  const std::string_view folder = cut == std::string_view::npos ? std::string_view{} : name.substr(0, cut + 1);
  std::string temporary;
  int handle = -1;
  const dos::DosError error = dos::createUniqueFile(folder, "$$$", handle, temporary);
  if (error != dos::kNoError) {
    resetPcxTemplate();
    return error;
  }
  auto& h = state.pcxHeader;
  put16(&h[4], 0);
  put16(&h[6], 0);
  put16(&h[8], static_cast<std::uint32_t>(width - 1));
  put16(&h[10], static_cast<std::uint32_t>(height - 1));
  put16(&h[66], static_cast<std::uint32_t>((width + 7) / 8));
  state.handle = handle;
  state.open = Open::Pcx;
  state.position = 0;
  state.rowError = 0;
  clearPending();
  state.path = std::string(name);
  state.temporaryPath = temporary;
  const std::uint16_t written = writeBytes(state.pcxHeader);
  if (written != 0) {
    closeHandle();
    dos::deleteFile(state.temporaryPath);
    resetPcxTemplate();
    return written;
  }
  return 0;
}

void pcxWriteRow(const std::uint8_t* row, int byteCount) {
  if (state.open == Open::None || state.pageRefused) return;
  const std::size_t count = static_cast<std::size_t>(byteCount);
  std::vector<std::uint8_t>& pending = state.pending;
  const std::size_t end = state.pendingSize;
  // Rows are written once they reach kPendingRows bytes, so one more always fits in this room.
  if (pending.size() < kPendingRows + encodedRowRoom(count)) pending.resize(kPendingRows + encodedRowRoom(count));
  if (state.lastRow.size() != count || std::memcmp(state.lastRow.data(), row, count) != 0) {
    state.lastRow.assign(row, row + count);
    state.lastSize = static_cast<std::size_t>(encodeRow({row, count}, pending.data() + end) - (pending.data() + end));
  } else if (state.lastPending) {
    std::memcpy(pending.data() + end, pending.data() + state.lastAt, state.lastSize);
  } else {
    std::copy(state.lastEncoded.begin(), state.lastEncoded.end(), pending.begin() + static_cast<std::ptrdiff_t>(end));
  }
  state.pendingSize = end + state.lastSize;
  state.lastAt = end;
  state.lastPending = true;
  if (state.pendingSize >= kPendingRows) flushRows();
  if (state.open == Open::Dcx) put16(&state.pcxHeader[10], get16(&state.pcxHeader[10]) + 1u);
}

std::uint16_t pcxClose() {
  if (state.open != Open::Pcx) {
    resetPcxTemplate();
    return 0;
  }
  flushRows();
  std::uint16_t error = takeRowError();
  const dos::DosError closed = dos::closeFile(state.handle);
  if (error == 0) error = closed;
  state.handle = -1;
  state.open = Open::None;
  resetPcxTemplate();
  if (error != 0) {
    dos::deleteFile(state.temporaryPath);
    return error;
  }
  // The finished file takes the place of an earlier one of the same name in one step, only now.
  if (const dos::DosError e = dos::installUserFile(state.temporaryPath, state.path); e != dos::kNoError) {
    dos::deleteFile(state.temporaryPath);
    return e;
  }
  return 0;
}

void dcxSetFolder(std::string_view folder) {
  state.folder = std::string(folder);
  state.open = Open::None;
  state.pageCount = 0;
}

std::uint16_t dcxCreate() {
  state.position = 0;
  state.pageCount = 0;
  state.pageRefused = false;
  state.rowError = 0;
  clearPending();
  state.dcxHeader.fill(0);
  put32(&state.dcxHeader[0], kDcxMagic);
  int handle = -1;
  std::string path;
  const dos::DosError error = dos::createUniqueFile(state.folder, "CTP", handle, path);
  if (error != dos::kNoError) return error;
  state.handle = handle;
  state.path = path;
  const std::uint16_t written = writeBytes(state.dcxHeader);
  if (written != 0) {
    closeHandle();
    return written;
  }
  state.open = Open::Dcx;
  return 0;
}

void dcxBeginPage() {
  if (state.open != Open::Dcx) return;
  flushRows();
  state.pageRefused = state.pageCount >= kDcxMaxPages;
  if (state.pageRefused) return;
  state.pageStart = state.position;
  put16(&state.pcxHeader[10], 0xFFFF);  // the row counter: rows - 1
  const std::uint16_t error = writeBytes(state.pcxHeader);
  if (error != 0 && state.rowError == 0) state.rowError = error;
}

std::uint16_t dcxEndPage() {
  if (state.open != Open::Dcx) return dos::kInvalidHandle;
  if (state.pageRefused) {
    state.pageRefused = false;
    return kDcxPageTableFull;
  }
  flushRows();
  if (const std::uint16_t error = takeRowError(); error != 0) return error;
  const std::uint32_t end = state.position;
  // The page's slot is filled only here, so the table never names a page that is not whole.
  std::uint8_t* slot = &state.dcxHeader[4 + 4 * state.pageCount];
  put32(slot, state.pageStart);
  std::uint16_t error = seekTo(state.pageStart);
  if (error == 0) error = writeBytes(state.pcxHeader);
  if (error == 0) error = seekTo(0);
  if (error == 0) error = writeBytes(state.dcxHeader);
  if (error == 0) error = seekTo(end);
  state.position = end;
  if (error != 0) {
    put32(slot, 0);
    return error;
  }
  ++state.pageCount;
  return 0;
}

const char* dcxFinish() {
  if (state.open != Open::Dcx) return state.path.c_str();
  flushRows();
  std::uint16_t error = takeRowError();
  if (error == 0) error = seekTo(0);
  if (error == 0) error = writeBytes(state.dcxHeader);
  const dos::DosError closed = dos::closeFile(state.handle);
  state.handle = -1;
  state.open = Open::None;
  state.pageRefused = false;
  if (error != 0 || closed != dos::kNoError) return nullptr;
  return state.path.c_str();
}

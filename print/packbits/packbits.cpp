#include "print/packbits/packbits.h"

namespace {

constexpr int kMaxRun = 128;

enum class RunKind : std::uint8_t { None, Repeat, Literal };

// The open run of one encoding call. A repeat run keeps only its value, in bytes[0].
struct PackBitsRun {
  RunKind kind = RunKind::None;
  int length = 0;
  std::uint8_t bytes[kMaxRun];
};

// Hands one byte to the sink and counts it when accepted.
std::uint16_t emit(PackBitsSink sink, std::uint16_t value, std::uint16_t& outLength) {
  const std::uint16_t code = sink(value);
  if (code == 0) ++outLength;
  return code;
}

// Writes the open run, if any, and closes it.
std::uint16_t flushPackBitsRun(PackBitsRun& run, PackBitsSink sink, std::uint16_t& outLength) {
  const RunKind kind = run.kind;
  run.kind = RunKind::None;
  if (kind == RunKind::None) return 0;
  if (kind == RunKind::Repeat) {
    const auto count = static_cast<std::int8_t>(1 - run.length);
    if (std::uint16_t code = emit(sink, static_cast<std::uint16_t>(static_cast<std::int16_t>(count)), outLength))
      return code;
    return emit(sink, run.bytes[0], outLength);
  }
  if (std::uint16_t code = emit(sink, static_cast<std::uint16_t>(run.length - 1), outLength)) return code;
  for (int i = 0; i < run.length; ++i)
    if (std::uint16_t code = emit(sink, run.bytes[i], outLength)) return code;
  return 0;
}

}  // namespace

std::uint16_t discardByte(std::uint16_t) { return 0; }

std::uint16_t packBitsRow(const std::uint8_t* row, std::int16_t length, std::uint16_t& outLength,
                          PackBitsSink sink) {
  outLength = 0;
  if (!sink) sink = discardByte;
  PackBitsRun run;
  for (int i = 0; i < length; ++i) {
    const std::uint8_t current = row[i];
    // The last byte has no successor; it counts as different from the current byte.
    const bool nextEqual = i + 1 < length && row[i + 1] == current;
    const bool closes = (run.kind == RunKind::Repeat && current != run.bytes[0]) ||
                        (run.kind == RunKind::Literal && nextEqual) || run.length == kMaxRun;
    if (closes && run.kind != RunKind::None)
      if (std::uint16_t code = flushPackBitsRun(run, sink, outLength)) return code;
    if (run.kind == RunKind::None) {
      run.length = 0;
      run.kind = nextEqual ? RunKind::Repeat : RunKind::Literal;
      if (nextEqual) run.bytes[0] = current;
    }
    if (run.kind == RunKind::Literal) run.bytes[run.length] = current;
    ++run.length;
  }
  return flushPackBitsRun(run, sink, outLength);
}

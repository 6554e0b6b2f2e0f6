#include "print/backends/pcl/pcl_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

PclWriter gWriter = nullptr;
std::string gCapture;

// Appends the decimal digits of `value` at `out`; returns the end.
char* putDecimal(char* out, char* end, long value) {
  return std::to_chars(out, end, value).ptr;
}

}  // namespace

void setPclWriter(PclWriter writer) { gWriter = writer; }
PclWriter pclWriter() { return gWriter; }

int writePclBytes(const std::uint8_t* data, std::size_t size) {
  if (gWriter == nullptr) return 1;
  if (size == 0) return 0;
  return gWriter(data, size);
}

int writePclText(std::string_view text) {
  return writePclBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

int writePclByte(std::uint8_t value) { return writePclBytes(&value, 1); }

int writePclCommand(std::string_view prefix, long value, char terminator) {
  char buffer[64];
  char* end = buffer + sizeof buffer;
  char* p = buffer;
  *p++ = '\033';
  p = prefix.copy(p, std::min<std::size_t>(prefix.size(), 16)) + p;
  p = putDecimal(p, end, value);
  *p++ = terminator;
  return writePclBytes(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(p - buffer));
}

int writePclCommand2(std::string_view prefix, long first, char firstParameter, long second, char terminator) {
  char buffer[80];
  char* end = buffer + sizeof buffer;
  char* p = buffer;
  *p++ = '\033';
  p = prefix.copy(p, std::min<std::size_t>(prefix.size(), 16)) + p;
  p = putDecimal(p, end, first);
  *p++ = firstParameter;
  p = putDecimal(p, end, second);
  *p++ = terminator;
  return writePclBytes(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(p - buffer));
}

std::string pclDecimal(long value) {
  char buffer[24];
  return std::string(buffer, putDecimal(buffer, buffer + sizeof buffer, value));
}

std::string pclFixed6(double value) {
  if (!std::isfinite(value)) value = 0.0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

std::string& pclCaptureBuffer() { return gCapture; }

int capturePclBytes(const std::uint8_t* data, std::size_t size) {
  gCapture.append(reinterpret_cast<const char*>(data), size);
  return 0;
}

#include "print/backends/postscript/ps_format.h"

#include <array>
#include <cstdio>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Two digits per byte value, looked up rather than formatted: picture data is the bulk of a page.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (int b = 0; b < 256; ++b) pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 15]};
  return pairs;
}();

PsClock gClock = nullptr;

}  // namespace

void appendPsStringBody(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (psStringEscapes(c)) out += '\\';
    out += c;
  }
}

void appendPsPattern(std::string& out, const std::uint8_t* pattern) {
  out += '<';
  for (int row = 0; row < 8; ++row) {
    const auto& pair = kHexPairs[static_cast<std::uint8_t>(~pattern[row])];
    out.append(pair.data(), 2);
  }
  out += '>';
}

void appendHexData(std::string& out, std::span<const std::uint8_t> data, int& column) {
  out.reserve(out.size() + data.size() * 2 + data.size() / kHexBytesPerLine * 2 + 2);
  for (const std::uint8_t b : data) {
    out.append(kHexPairs[b].data(), 2);
    if (++column == kHexBytesPerLine) {
      out += "\r\n";
      column = 0;
    }
  }
}

std::string dateText(std::time_t when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  localtime_r(&when, &t);
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return text;
}

void setPsClock(PsClock clock) { gClock = clock; }

std::time_t psNow() { return gClock ? gClock() : std::time(nullptr); }

#include "platform/textscreen/key_decoder.h"

#include <optional>
#include <string_view>

#include "platform/bios/keys.h"
#include "platform/charset/cp437.h"

namespace textscreen {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kLongestSequence = 16;

using Word = std::optional<std::uint16_t>;

std::uint8_t scanOf(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }

Word plainKey(std::uint8_t byte) {
  switch (byte) {
    case 0x0D: return 0x1C0D;
    case 0x0A: return bios::keyFromScan(0x1C, bios::kCtrl);
    case 0x7F:
    case 0x08: return 0x0E08;
    case 0x09: return 0x0F09;
    case kEsc: return 0x011B;
    default: break;
  }
  if (byte >= 0x20 && byte < 0x7F) {
    std::optional<bios::KeyStroke> key = bios::keyFromChar(byte);
    return key ? Word(key->word) : std::nullopt;
  }
  if (byte >= 0x01 && byte <= 0x1F) {  // Ctrl with a letter or with one of \ ] ^ _
    const auto base = static_cast<std::uint8_t>(byte <= 0x1A ? 'a' + byte - 1 : byte | 0x40);
    std::optional<bios::KeyStroke> key = bios::keyFromChar(base);
    return key ? bios::keyFromScan(scanOf(key->word), bios::kCtrl) : std::nullopt;
  }
  return std::nullopt;
}

Word altKey(std::uint8_t byte) {
  Word plain = plainKey(byte);
  if (!plain || scanOf(*plain) == 0) return std::nullopt;
  return bios::keyFromScan(scanOf(*plain), bios::kAlt);
}

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
std::uint8_t shiftOf(int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  std::uint8_t shift = 0;
  if (bits & 1) shift |= bios::kLeftShift;
  if (bits & 2) shift |= bios::kAlt;
  if (bits & 4) shift |= bios::kCtrl;
  return shift;
}

// Scan codes of the keys named by a final letter (CSI and SS3 alike).
std::uint8_t letterScan(char final) {
  switch (final) {
    case 'A': return 0x48;
    case 'B': return 0x50;
    case 'C': return 0x4D;
    case 'D': return 0x4B;
    case 'H': return 0x47;
    case 'F': return 0x4F;
    case 'P': return 0x3B;
    case 'Q': return 0x3C;
    case 'R': return 0x3D;
    case 'S': return 0x3E;
    case 'M': return 0x1C;  // keypad Enter
    case 'Z': return 0x0F;  // back tab
    default: return 0;
  }
}

// Scan codes of the keys named by "ESC [ n ~".
std::uint8_t tildeScan(int number) {
  switch (number) {
    case 1: case 7: return 0x47;
    case 2: return 0x52;
    case 3: return 0x53;
    case 4: case 8: return 0x4F;
    case 5: return 0x49;
    case 6: return 0x51;
    case 11: case 12: case 13: case 14: case 15: return static_cast<std::uint8_t>(0x3B + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<std::uint8_t>(0x40 + number - 17);
    default: return 0;
  }
}

// "n;m" parameters; a missing one is 1.
void parameters(std::string_view text, int& first, int& second) {
  first = 1;
  second = 1;
  int* target = &first;
  bool digits = false;
  int value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
      if (value > 1000) value = 1000;
    } else if (c == ';') {
      if (digits) *target = value;
      if (target == &second) return;
      target = &second;
      value = 0;
      digits = false;
    } else {
      return;  // private or intermediate bytes: not a key
    }
  }
  if (digits) *target = value;
}

// `held` is ESC, '[' or 'O', parameters and the final byte.
Word sequenceKey(std::string_view held) {
  const char final = held.back();
  int first = 1, modifier = 1;
  parameters(held.substr(2, held.size() - 3), first, modifier);
  std::uint8_t scan = 0;
  if (held[1] == '[' && final == '~') {
    scan = tildeScan(first);
  } else {
    scan = letterScan(final);
    if (held[1] == 'O' && held.size() > 3) modifier = first;  // "ESC O 5 P": the modifier alone
  }
  if (scan == 0) return std::nullopt;
  std::uint8_t shift = shiftOf(modifier);
  if (final == 'Z') shift |= bios::kLeftShift;  // back tab is Shift+Tab
  return bios::keyFromScan(scan, shift);
}

int utf8Length(std::uint8_t lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC2) return 2;
  return 0;
}

Word characterKey(std::string_view utf8) {
  std::string cp437;
  if (!charset::utf8ToCp437(utf8, cp437) || cp437.size() != 1) return std::nullopt;
  std::optional<bios::KeyStroke> key = bios::keyFromChar(static_cast<std::uint8_t>(cp437[0]));
  return key ? Word(key->word) : std::nullopt;
}

void put(Word word, std::vector<std::uint16_t>& keys) {
  if (word) keys.push_back(*word);
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte, std::vector<std::uint16_t>& keys) {
  if (held_.empty()) {
    if (byte == kEsc || utf8Length(byte) > 0) held_.push_back(static_cast<char>(byte));
    else put(plainKey(byte), keys);
    return;
  }
  const auto lead = static_cast<std::uint8_t>(held_[0]);
  if (lead != kEsc) {  // a UTF-8 character
    if ((byte & 0xC0) != 0x80) {  // broken: drop what was held, start again with this byte
      held_.clear();
      feed(byte, keys);
      return;
    }
    held_.push_back(static_cast<char>(byte));
    if (held_.size() == static_cast<std::size_t>(utf8Length(lead))) {
      put(characterKey(held_), keys);
      held_.clear();
    }
    return;
  }
  if (held_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      held_.push_back(static_cast<char>(byte));
      return;
    }
    held_.clear();
    if (byte == kEsc) {  // ESC ESC: an Esc, and perhaps a sequence beginning
      put(0x011B, keys);
      held_.push_back(static_cast<char>(byte));
      return;
    }
    put(altKey(byte), keys);
    return;
  }
  held_.push_back(static_cast<char>(byte));
  if (held_ == "\x1b[[") return;  // the Linux console's F1..F5: ESC [ [ A..E
  if (held_.size() == 4 && held_.compare(0, 3, "\x1b[[") == 0) {
    if (byte >= 'A' && byte <= 'E') put(bios::keyFromScan(static_cast<std::uint8_t>(0x3B + byte - 'A'), 0), keys);
    held_.clear();
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {  // the final byte
    put(sequenceKey(held_), keys);
    held_.clear();
    return;
  }
  if (byte < 0x20 || byte > 0x7E || held_.size() > kLongestSequence) held_.clear();  // not a sequence
}

void KeyDecoder::expire(std::vector<std::uint16_t>& keys) {
  if (held_.size() == 1 && static_cast<std::uint8_t>(held_[0]) == kEsc) put(0x011B, keys);
  else if (held_.size() == 2 && static_cast<std::uint8_t>(held_[0]) == kEsc) put(altKey(static_cast<std::uint8_t>(held_[1])), keys);
  held_.clear();
}

}  // namespace textscreen

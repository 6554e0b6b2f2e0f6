#include "foundation/resources/format_text.h"

#include <algorithm>
#include <cstddef>

std::string fillFormat(std::string_view text, std::string_view expected, std::initializer_list<std::string_view> values) {
  std::string out;
  std::size_t next = 0;  // the next expected letter and value
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      out += text[at];
      continue;
    }
    if (at + 1 < text.size() && text[at + 1] == '%') {
      out += '%';
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    bool left = false, zeros = false;
    for (; end < text.size() && (text[end] == '-' || text[end] == '0'); ++end) (text[end] == '-' ? left : zeros) = true;
    int width = 0;
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) width = std::min(width * 10 + (text[end] - '0'), kFormatMaxWidth);
    const char letter = end < text.size() ? text[end] : '\0';
    const char wanted = next < expected.size() && next < values.size() ? expected[next] : '\0';
    if (wanted == '\0' || (letter != 's' && letter != 'd') || (wanted != '*' && letter != wanted)) {
      out += '%';  // shown as it stands: the rest of it is copied as plain text
      continue;
    }
    const std::string_view value = values.begin()[next++];
    const std::size_t pad = static_cast<std::size_t>(width) > value.size() ? width - value.size() : 0;
    if (left) {
      out += value;
      out.append(pad, ' ');
    } else if (zeros && letter == 'd') {
      const bool sign = !value.empty() && value[0] == '-';
      if (sign) out += '-';
      out.append(pad, '0');
      out += value.substr(sign ? 1 : 0);
    } else {
      out.append(pad, ' ');
      out += value;
    }
    at = end;
  }
  return out;
}

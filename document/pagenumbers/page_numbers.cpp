#include "document/pagenumbers/page_numbers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/fonts/font_layer.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "foundation/tables/block_access.h"

namespace {

constexpr std::size_t kObjectType = 0;
constexpr std::uint8_t kHeaderFooterType = 17;
constexpr std::size_t kAffixSize = 20;

ClockFunction gClock = nullptr;
int gPageNumberWidth = 0;

// Appends to a bounded buffer; what does not fit is dropped.
struct Writer {
  char* out;
  std::size_t size;
  std::size_t used = 0;
  Writer(char* buffer, std::size_t bufferSize) : out(buffer), size(bufferSize) { out[0] = 0; }
  void put(char c) {
    if (used + 1 < size) {
      out[used++] = c;
      out[used] = 0;
    }
  }
  void put(const char* text) {
    while (*text) put(*text++);
  }
};

void romanDigit(Writer& w, int digit, char one, char five, char ten) {
  static const char* const kGroups[] = {"", "a", "aa", "aaa", "ab", "b", "ba", "baa", "baaa", "ac"};
  for (const char* g = kGroups[digit]; *g; ++g) w.put(*g == 'a' ? one : *g == 'b' ? five : ten);
}

const char* const kOnes[] = {"",        "one",     "two",       "three",    "four",     "five",    "six",
                             "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
                             "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Below 1000, with the forms of the words style.
void wordsBelowThousand(Writer& w, int n) {
  if (n >= 100) {
    w.put(kOnes[n / 100]);
    n %= 100;
    w.put(n ? " hundred " : " hundred");
  }
  if (n >= 20) {
    w.put(kTens[n / 10]);
    n %= 10;
    if (n) w.put('-');
  }
  if (n) w.put(kOnes[n]);
}

std::time_t now() { return gClock ? gClock() : std::time(nullptr); }

// The header's page-number fields, copied while the header is locked.
struct PageNumberSettings {
  int style = 1;
  char prefix[kAffixSize + 1] = {};
  char suffix[kAffixSize + 1] = {};
  int font = 0, size = 12;
  std::uint16_t flags = 0;
};

PageNumberSettings readSettings() {
  PageNumberSettings s;
  tables::BlockAccess header(getDocHeader());
  if (!header || header.bytes().size() < kDocHeaderSize) return s;
  std::uint8_t* h = header.bytes().data();
  // A stored size below 6 points, a negative one included, is replaced by 12 in the header.
  doc::putU16(h, kHdrPageNumberSize, static_cast<std::uint16_t>(pageNumberPointSize(h)));
  s.style = doc::i16At(h, kHdrPageNumberStyle);
  std::memcpy(s.prefix, h + kHdrPageNumberPrefix, kAffixSize);
  std::memcpy(s.suffix, h + kHdrPageNumberSuffix, kAffixSize);
  s.font = doc::i16At(h, kHdrPageNumberFont);
  s.size = doc::i16At(h, kHdrPageNumberSize);
  s.flags = doc::u16At(h, kHdrPageNumberFlags);
  return s;
}

int textWidth(const char* text) {
  int width = 0;
  for (const char* c = text; *c; ++c) width += fontCharWidth(static_cast<std::uint8_t>(*c));
  return width;
}

void setBox(std::int16_t* box, int width, const FontMetrics& metrics) {
  box[0] = 0;
  box[1] = 0;
  box[2] = static_cast<std::int16_t>(width);
  box[3] = metrics.lineHeight;
}

}  // namespace

void formatRoman(char* buffer, bool upper, int n) {
  Writer w(buffer, kNumberTextSize);
  if (n < -4999 || n > 4999) {
    w.put("********");
    return;
  }
  if (n == 0) {
    w.put('0');
    return;
  }
  if (n < 0) {
    w.put('-');
    n = -n;
  }
  const char* letters = upper ? "MDCLXVI" : "mdclxvi";
  for (int k = 0; k < n / 1000; ++k) w.put(letters[0]);
  romanDigit(w, n / 100 % 10, letters[2], letters[1], letters[0]);
  romanDigit(w, n / 10 % 10, letters[4], letters[3], letters[2]);
  romanDigit(w, n % 10, letters[6], letters[5], letters[4]);
}

void formatLetters(char* buffer, bool upper, int n) {
  Writer w(buffer, kNumberTextSize);
  if (n == 0) {
    w.put('0');
    return;
  }
  long value = n;
  if (value < 0) {
    w.put('-');
    value = -value;
  }
  char digits[8];
  int count = 0;
  while (value > 0) {
    --value;
    digits[count++] = static_cast<char>((upper ? 'A' : 'a') + value % 26);
    value /= 26;
  }
  while (count) w.put(digits[--count]);
}

void formatWords(char* buffer, bool capital, int n) {
  Writer w(buffer, kNumberTextSize);
  long value = n;
  if (value == 0) {
    w.put("zero");
  } else {
    if (value < 0) {
      w.put("minus ");
      value = -value;
    }
    if (value >= 1000) {
      int thousands = static_cast<int>(value / 1000);
      value %= 1000;
      if (thousands >= 20) {
        w.put(thousands < 30 ? "twenty" : "thirty");
        thousands %= 10;
        w.put(thousands ? '-' : ' ');
      }
      if (thousands) {
        wordsBelowThousand(w, thousands);
        w.put(' ');
      }
      w.put(value ? "thousand, " : "thousand");
    }
    wordsBelowThousand(w, static_cast<int>(value));
  }
  if (capital) buffer[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(buffer[0])));
}

void formatPageNumber(char* buffer, int style, int n) {
  buffer[0] = 0;
  switch (style) {
    case 1: std::snprintf(buffer, kNumberTextSize, "%d", n); break;
    case 2: formatRoman(buffer, true, n); break;
    case 3: formatRoman(buffer, false, n); break;
    case 4: formatLetters(buffer, true, n); break;
    case 5: formatLetters(buffer, false, n); break;
    case 6: formatWords(buffer, true, n); break;
    default: break;
  }
}

const char* pageNumberText(int n) {
  static char text[kPageNumberTextSize];
  const PageNumberSettings s = readSettings();
  char number[kNumberTextSize];
  formatPageNumber(number, s.style, n);
  Writer w(text, sizeof text);
  w.put(s.prefix);
  w.put(' ');
  w.put(number);
  w.put(' ');
  w.put(s.suffix);
  return text;
}

const char* measurePageNumber(std::int16_t* box, int n) {
  const PageNumberSettings s = readSettings();
  FontMetrics metrics{};
  fontSelect(s.font, s.size, s.flags, &metrics);
  const char* text = pageNumberText(n);
  gPageNumberWidth = textWidth(text);
  setBox(box, gPageNumberWidth, metrics);
  return text;
}

int getPageNumberWidth() { return gPageNumberWidth; }

std::uint8_t* getHeaderFooterText(Handle object) {
  static std::uint8_t copy[kHdrEntrySize];
  std::size_t entry = 0;
  {
    tables::BlockAccess bytes(object);
    if (!bytes || bytes.bytes().size() < kHeaderObjectSize) return nullptr;
    const std::uint8_t* o = bytes.bytes().data();
    if (o[kObjectType] != kHeaderFooterType || o[kHeaderObjectPosition] > 2) return nullptr;
    entry = kHdrHeaderFooter + kHdrEntrySize * ((o[kHeaderObjectIsHeader] ? 0 : 3) + o[kHeaderObjectPosition]);
  }
  const Handle header = getDocHeader();
  if (globalFlags(header) & kMemLocked) {
    if (auto* h = static_cast<std::uint8_t*>(GlobalAddr(header))) return h + entry;
  }
  tables::BlockAccess bytes(header);
  if (!bytes || bytes.bytes().size() < kDocHeaderSize) return nullptr;
  std::memcpy(copy, bytes.bytes().data() + entry, kHdrEntrySize);
  return copy;
}

void expandField(char* out, char field) {
  out[0] = 0;
  const DocumentState& state = documentState();
  const int page = state.currentPage + state.firstPageNumber - 1;
  char date[32];
  const std::time_t t = now();
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &local);  // the 24-character date text
  switch (field) {
    case '#':
    case 'P': {
      char number[kNumberTextSize];
      formatPageNumber(number, readSettings().style, page);
      std::snprintf(out, 32, "%.31s", number);
      break;
    }
    case 'D': std::snprintf(out, 32, "%.7s%.4s", date + 4, date + 20); break;
    case 'T': std::snprintf(out, 32, "%.5s", date + 11); break;
    case 'N': std::snprintf(out, 32, "%d", state.pageCount); break;
    default: break;
  }
}

const char* expandHeaderText(const char* text) {
  static char out[kHeaderTextSize];
  Writer w(out, sizeof out);
  for (const char* c = text; *c; ++c) {
    if (*c != '#' && *c != '&') {
      w.put(*c);
      continue;
    }
    char field = '#';
    if (*c == '&') {
      if (!c[1]) break;
      field = static_cast<char>(std::toupper(static_cast<unsigned char>(*++c)));
    }
    char expansion[32];
    expandField(expansion, field);
    w.put(expansion);
  }
  return out;
}

void giveEntryDefaultFont(std::uint8_t* entry) {
  if (doc::u16At(entry, kEntryPointSize) != 0) return;
  int font = 0, size = 0;
  std::uint16_t flags = 0;
  getDefaultFont(font, size, flags);
  doc::putU16(entry, kEntryFont, static_cast<std::uint16_t>(font));
  doc::putU16(entry, kEntryPointSize, static_cast<std::uint16_t>(size));
  doc::putU16(entry, kEntryFlags, flags);
}

const char* measureHeaderFooter(std::int16_t* box, Handle object) {
  static const char kEmpty[] = "";
  // With the header held locked the entry is the header's own, so a default font written into it stays.
  tables::BlockAccess header(getDocHeader());
  std::uint8_t* entry = getHeaderFooterText(object);
  if (!entry) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return kEmpty;
  }
  giveEntryDefaultFont(entry);
  FontMetrics metrics{};
  fontSelect(doc::i16At(entry, kEntryFont), doc::i16At(entry, kEntryPointSize), doc::u16At(entry, kEntryFlags),
             &metrics);
  char text[kEntryTextSize + 1];
  std::memcpy(text, entry + kEntryText, kEntryTextSize);
  text[kEntryTextSize] = 0;
  const char* expanded = expandHeaderText(text);
  setBox(box, textWidth(expanded), metrics);
  return expanded;
}

void setFieldClock(ClockFunction clock) { gClock = clock; }

// The filters of plain text, WordPerfect 5 and 4.2, WordStar and WordStar 2000, the EBCDIC text and the
// marked text of type 138.
#include "editor/commands/import/text_filters.h"

#include <algorithm>
#include <array>
#include <vector>

#include "editor/commands/import/story_builder.h"
#include "foundation/services/program_services.h"

namespace {

constexpr std::uint8_t kCR = 13, kTab = 9, kBlank = ' ';
constexpr std::uint32_t kStepBytes = 8192;

bool openInput(FilterInput& in, std::string_view path) {
  operationStatus = kStatusNone;
  return in.file.open(path);
}

// The end of a filter that read to its end: a read error fails with status 4.
int finishRead(FilterInput& in, StoryBuilder& story, Handle handle, std::string_view path, std::uint32_t capacity,
               bool uncountedReturn = false) {
  if (in.file.failed()) return failImport(kStatusImportUnreadable);
  in.file.close();
  return story.finish(handle, path, capacity, uncountedReturn);
}

// Skips `count` bytes; false when the file ends first.
bool skip(FilterInput& in, std::uint32_t count) {
  for (; count > 0; --count)
    if (in.next() < 0) return false;
  return true;
}

}  // namespace

int importPlainText(std::string_view path, Handle handle) {
  FilterInput in{{}, 4096};
  if (!openInput(in, path)) return failImport(kStatusImportUnreadable);
  StoryBuilder story;
  int previous = 0;
  for (int c = in.next(); c >= 0 && c != 26; c = in.next()) {
    if (c == kTab) {
      if (previous == kCR || previous == '\n') story.put(kCR);
      story.put(kTab);
    } else if (c > 126) {
      continue;
    } else if (c == kCR || (c == '\n' && previous != kCR)) {
      // A line feed without its carriage return ends a line as the pair does.
      if (previous == '\n') {
        story.put(kCR);
        story.put(kCR);
      }
    } else if (c >= 32) {
      // The lines of a paragraph are joined by one blank.
      if (previous == '\n' && c != kBlank && (story.text.empty() || story.text.back() != kCR)) story.put(kBlank);
      story.put(static_cast<std::uint8_t>(c));
    }
    previous = c;
  }
  return finishRead(in, story, handle, path, in.file.size() + 128, true);
}

int importWordPerfect5(std::string_view path, Handle handle) {
  FilterInput in{{}, kStepBytes};
  if (!openInput(in, path)) return failImport(kStatusImportUnreadable);
  std::uint8_t prefix[4];
  if (!in.file.readExact(prefix)) return failImport(kStatusImportUnreadable);
  if (prefix[0] != 0xFF || prefix[1] != 'W' || prefix[2] != 'P' || prefix[3] != 'C') return 1;
  const std::int64_t start = in.file.readU32();
  if (start < 0 || start >= in.file.size() || !in.file.seek(static_cast<std::uint32_t>(start)))
    return failImport(kStatusImportUnreadable);
  const std::uint32_t length = in.file.size() - static_cast<std::uint32_t>(start);
  StoryBuilder story;
  for (int c = in.next(); c >= 0; c = in.next()) {
    if (c >= 0x20 && c <= 0x7E) {
      story.put(static_cast<std::uint8_t>(c));
    } else if (c == 0x0A || c == 0x8C || c == 0x90 || c == 0x91 || (c >= 0x93 && c <= 0x95)) {
      story.put(kCR);
    } else if (c == 0x0B || c == 0x0C || c == 0x0D || c == 0xA0) {
      story.put(kBlank);
    } else if (c >= 0xA9 && c <= 0xAE) {
      story.put('-');
    } else if (c == 0xC3 || c == 0xC4) {
      const int attribute = in.next();
      if (attribute < 0 || in.next() < 0) break;
      static constexpr std::pair<int, std::uint16_t> kAttributes[] = {
          {5, kStyleFlagSuperscript}, {6, kStyleFlagSubscript}, {8, kStyleFlagItalic},
          {12, kStyleFlagBold},       {14, kStyleFlagUnderline}, {15, kStyleFlagSmallCaps}};
      for (const auto& [number, flag] : kAttributes)
        if (attribute == number)
          story.setFlags(static_cast<std::uint16_t>(c == 0xC3 ? story.flags | flag : story.flags & ~flag));
    } else if (c == 0xC1) {
      // The tab function (tab, indent, centre, flush right): its place in the text is kept as a tab.
      story.put(kTab);
      if (!skip(in, 9 - 1)) break;
    } else if (c >= 0xC0 && c <= 0xC7) {
      static constexpr int kLengths[] = {4, 9, 11, 0, 0, 5, 6, 7};
      if (!skip(in, static_cast<std::uint32_t>(kLengths[c - 0xC0] - 1))) break;
    } else if (c >= 0xC8 && c <= 0xCF) {
      while (in.next() >= 0) {}
      return failImport(kStatusImportUnreadable);
    } else if (c >= 0xD0) {
      if (in.next() < 0) break;
      const std::int32_t n = in.file.readU16();
      if (n < 0 || !skip(in, static_cast<std::uint32_t>(n))) break;
    }
  }
  return finishRead(in, story, handle, path, length + 512);
}

int importWordPerfect42(std::string_view path, Handle handle) {
  // Byte count of each function C0..F3, code included; 0: it ends at the next byte equal to its code.
  static constexpr std::uint8_t kLengths[] = {
      6, 4, 3, 5, 5, 6, 4, 6, 8, 42, 3, 6, 4, 3, 4, 3,   // C0..CF
      6, 0, 0, 4, 4, 4, 6, 0, 4, 4, 4, 4, 0, 24, 4, 0,   // D0..DF
      4, 3, 0, 150, 6, 23, 11, 3, 3, 0, 0, 32, 4, 0, 44, 18,  // E0..EF
      6, 106, 0, 100};                                   // F0..F3
  FilterInput in{{}, kStepBytes};
  if (!openInput(in, path)) return failImport(kStatusImportUnreadable);
  StoryBuilder story;
  for (int c = in.next(); c >= 0; c = in.next()) {
    if (c >= 0x20 && c <= 0x7E) {
      story.put(static_cast<std::uint8_t>(c));
    } else if (c == 0x0A || c == 0x8C) {
      story.put(kCR);
    } else if (c == 0x0B || c == 0x0C || c == 0x0D || c == 0xA0) {
      story.put(kBlank);
    } else if (c >= 0xA9 && c <= 0xAE) {
      story.put('-');
    } else if (c == 0x94 || c == 0x95) {
      story.setFlags(static_cast<std::uint16_t>(c == 0x94 ? story.flags | kStyleFlagUnderline
                                                          : story.flags & ~kStyleFlagUnderline));
    } else if (c == 0x9D || c == 0x9C) {
      story.setFlags(static_cast<std::uint16_t>(c == 0x9D ? story.flags | kStyleFlagBold
                                                          : story.flags & ~kStyleFlagBold));
    } else if (c >= 0xC0 && c <= 0xF3) {
      const int length = kLengths[c - 0xC0];
      if (length == 0) {
        int b = in.next();
        while (b >= 0 && b != c) b = in.next();
        if (b < 0) break;
      } else if (!skip(in, static_cast<std::uint32_t>(length - 1))) {
        break;
      }
    }
  }
  return finishRead(in, story, handle, path, in.file.size() + 512);
}

int importWordStar(std::string_view path, Handle handle) {
  FilterInput in{{}, kStepBytes};
  if (!openInput(in, path)) return failImport(kStatusImportUnreadable);
  StoryBuilder story;
  for (int c = in.next(); c >= 0 && c != 0x1A; c = in.next()) {
    if (c == 0x1D) {
      const std::int32_t n = in.file.readU16();
      if (n < 0 || !skip(in, static_cast<std::uint32_t>(n))) break;
      continue;
    }
    if (c == 0x8D) continue;  // the soft line end
    // WordStar sets the high bit on the last character of a word, a control code that ends bold or
    // underline there included (0x82, 0x93): codes are matched with the high bit cleared.
    switch (const int b = c & 0x7F) {
      case 0x02:
      case 0x04: story.toggle(kStyleFlagBold); break;
      case 0x13: story.toggle(kStyleFlagUnderline); break;
      case 0x14: story.toggle(kStyleFlagSuperscript); break;
      case 0x16: story.toggle(kStyleFlagSubscript); break;
      case 0x19: story.toggle(kStyleFlagItalic); break;
      default:
        if (b == kTab || b == kCR || b >= 0x20)
          story.put(static_cast<std::uint8_t>(b));
        else if (b == 0x0F)
          story.put(kBlank);
    }
  }
  return finishRead(in, story, handle, path, in.file.size() + 512);
}

int importWordStar2000(std::string_view path, Handle handle) {
  static constexpr std::uint8_t kHiddenCodes[] = {0x46, 0x70, 0x71, 0x45, 0x43, 0x1A, 0x44, 0x42,
                                                  0x40, 0x41, 0x6B, 0x6C, 0x6D, 0x6E, 0x72};
  FilterInput in{{}, kStepBytes};
  if (!openInput(in, path)) return failImport(kStatusImportUnreadable);
  StoryBuilder story;
  int hidden = 0;  // the code of the open hidden section
  for (int c = in.next(); c >= 0; c = in.next()) {
    if (c == 0x7F) {
      const int code = in.next();
      if (code < 0 || code == 0x01) break;
      if (code != 0x7F) {
        int b = in.next();
        while (b >= 0 && b != 0x7F) b = in.next();
      }
      switch (code) {
        case 0x04: story.toggle(kStyleFlagItalic); break;
        case 0x05:
        case 0x07: story.toggle(kStyleFlagBold); break;
        case 0x06: story.toggle(kStyleFlagUnderline); break;
        case 0x08: story.toggle(kStyleFlagSubscript); break;
        case 0x09: story.toggle(kStyleFlagSuperscript); break;
        default:
          if (hidden == code)
            hidden = 0;
          else if (hidden == 0 && std::find(std::begin(kHiddenCodes), std::end(kHiddenCodes), code) != std::end(kHiddenCodes))
            hidden = code;
      }
      continue;
    }
    if (hidden != 0) continue;
    if (c == kTab || (c >= 0x20 && c <= 0x7F))
      story.put(static_cast<std::uint8_t>(c));
    else if (c == 0x0A)
      story.put(kCR);
    else if (c == 0x0F || c == 0x8D || c == 0xA0)
      story.put(kBlank);
  }
  return finishRead(in, story, handle, path, in.file.size() + 512);
}

namespace {

// EBCDIC bytes 40h..FFh to characters; 0 drops the byte. Below 40h only 06 and 0C give a character.
constexpr std::uint8_t kEbcdic[12][16] = {
    {0x20, 0x20, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x21},
    {0x00, 0x5F, 0x00, 0x00, 0x00, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5D, 0x00, 0x00, 0x29, 0x00, 0x5E},
    {0x2D, 0x2F, 0x5F, 0x00, 0x5F, 0x5F, 0x5F, 0x00, 0x00, 0x00, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x5E},
    {0x00, 0x5F, 0x5F, 0x5F, 0x5F, 0x00, 0x5F, 0x5F, 0x5F, 0x60, 0x00, 0x00, 0x00, 0x27, 0x22, 0x00},
    {0x4F, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x00, 0x00, 0x5F, 0x5F, 0x5F, 0x00},
    {0x00, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x00, 0x5F, 0x5F, 0x5F, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5F, 0x00, 0x5F, 0x00, 0x27, 0x5F},
    {0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x2D, 0x00, 0x00, 0x00, 0x00, 0x5F},
    {0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x5F, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x5C, 0x20, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
};

std::uint8_t fromEbcdic(int b) {
  if (b < 0x40) return b == 0x06 || b == 0x0C ? kCR : 0;
  return kEbcdic[(b >> 4) - 4][b & 15];
}

// Finds the next E8 07 00; a byte that breaks the match starts the search again without being tried as
// its first byte. The position of the E8, or -1.
std::int64_t findUnit(FilterInput& in) {
  static constexpr int kIntroducer[] = {0xE8, 0x07, 0x00};
  int matched = 0;
  for (int c = in.next(); c >= 0; c = in.next()) {
    matched = c == kIntroducer[matched] ? matched + 1 : 0;
    if (matched == 3) return static_cast<std::int64_t>(in.file.position()) - 3;
  }
  return -1;
}

}  // namespace

int importEbcdicText(std::string_view path, Handle handle) {
  FilterInput in{{}, 1024};
  if (!openInput(in, path)) return failImport(kStatusImportUnreadable);
  StoryBuilder story;
  for (std::int64_t at = findUnit(in); at >= 0; at = findUnit(in)) {
    // The unit's length word stands before the introducer; a unit without one ends the text.
    const auto body = static_cast<std::uint32_t>(at + 3);
    if (at < 2 || !in.file.seek(static_cast<std::uint32_t>(at - 2))) break;
    const std::int32_t word = in.file.readU16BigEndian();
    if (word < 0 || static_cast<std::int16_t>(word) <= 0 || !in.file.seek(body)) break;
    for (int c = in.next(); c >= 0; c = in.next()) {
      if (c == 0x2B) {
        if (in.next() < 0) break;
        const int count = in.next();
        if (count < 0 || (count > 1 && !skip(in, static_cast<std::uint32_t>(count - 1)))) break;
        continue;
      }
      story.put(fromEbcdic(c));
      if (c == 0x0C) break;
    }
  }
  return finishRead(in, story, handle, path, in.file.size() + 128, true);
}

int importMarkedText(std::string_view path, Handle handle) {
  constexpr std::uint32_t kTextStart = 1024;
  FilterInput in{{}, kStepBytes};
  if (!openInput(in, path)) return failImport(kStatusImportUnreadable);
  StoryBuilder story;
  story.flags = 0;
  story.runs.assign(1, {0, story.font, story.size, 0});
  const std::uint32_t capacity = in.file.size() > kTextStart ? in.file.size() - 896 : 128;
  bool attributeOpen = false;
  if (in.file.seek(kTextStart)) {
    for (int b = in.next(); b >= 0; b = in.next()) {
      if (b <= 1) b = kCR;
      else if (b >= 0x0F && b <= 0x1F) b = kBlank;
      if (b == 0x0E) break;
      if (b >= 0x80) {
        const int a = in.next();
        if (a < 0) break;
        b = b < 0xFA && !(a >= 0xC0 && a <= 0xCF) ? b & 0x7F : b & 0x3F;
        story.setFlags(static_cast<std::uint16_t>(((a & 2) ? kStyleFlagBold : 0) | ((a & 1) ? kStyleFlagUnderline : 0)));
        attributeOpen = true;
      } else if (attributeOpen) {
        story.setFlags(0);
        attributeOpen = false;
      }
      if (b > 0x0C) {
        story.put(static_cast<std::uint8_t>(b));
      } else if (b == 0x07) {
        const int k = in.next();
        if (k < 0 || (k > 2 && !skip(in, static_cast<std::uint32_t>(k - 2)))) break;
      }
    }
  }
  return finishRead(in, story, handle, path, capacity, true);
}

TextFilter textFilterFor(int importType) {
  switch (importType) {
    case 0: return importPlainText;
    case 129: return importSignedText;
    case 130: return importWordPerfect5;
    case 131: return importWordDos;
    case 134: return importWordPerfect42;
    case 135: return importWordStar;
    case 136: return importWordStar2000;
    case 137: return importEbcdicText;
    case 138: return importMarkedText;
    default: return nullptr;
  }
}

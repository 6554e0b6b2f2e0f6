#include "tools/helpcomp/help_compiler.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/help/help_format.h"
#include "tools/textsource/source_text.h"

namespace helpcomp {
namespace {

using textsource::Line;
using textsource::SourceError;
using namespace helpfile;

constexpr int kPictureLinePixels = 14;

std::string upperName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

const std::string& quotedArgument(const Line& line, std::string_view what) {
  if (line.tokens.size() < 2 || !line.tokens[1].quoted) {
    throw SourceError(line.number, std::string(what) + " needs a quoted text");
  }
  return line.tokens[1].value;
}

void checkLineText(const std::string& text, int lineNumber) {
  if (static_cast<int>(text.size()) > kLineColumns) {
    throw SourceError(lineNumber, "a help line holds at most " + std::to_string(kLineColumns) + " characters");
  }
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kLineEnd || byte == kHighlightMark || byte == kPictureMark) {
      throw SourceError(lineNumber, "a help line cannot hold the bytes 1, 2 or 13");
    }
  }
}

std::vector<std::uint8_t> pictureBitmap(const Picture& picture) {
  const int height = static_cast<int>(picture.rows.size());
  std::vector<std::uint8_t> bitmap(pictureBytes(picture.width, height), 0xFF);
  putU16(bitmap.data(), static_cast<std::uint16_t>(picture.width));
  putU16(bitmap.data() + 2, static_cast<std::uint16_t>(height));
  const int rowBytes = (picture.width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
        bitmap[4 + static_cast<std::size_t>(y * rowBytes + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
      }
    }
  }
  return bitmap;
}

}  // namespace

std::vector<HelpTopic> parseHelpSource(std::string_view source) {
  std::vector<HelpTopic> topics;
  Picture* picture = nullptr;
  for (const Line& line : textsource::tokenize(source)) {
    const std::string& word = line.tokens[0].value;
    if (line.tokens[0].quoted || !line.tokens[0].key.empty()) throw SourceError(line.number, "a statement begins with a word");
    if (word != "row") picture = nullptr;
    if (word == "topic") {
      HelpTopic topic;
      topic.name = quotedArgument(line, "topic");
      if (topic.name.empty() || topic.name.size() > 60) throw SourceError(line.number, "a topic name has 1 to 60 characters");
      for (std::size_t i = 2; i < line.tokens.size(); ++i) {
        if (line.tokens[i].key != "number") throw SourceError(line.number, "unknown topic setting");
        topic.number = static_cast<int>(textsource::numberOf(line.tokens[i], line.number, 0, 9999, "number"));
      }
      topics.push_back(std::move(topic));
      continue;
    }
    if (topics.empty()) throw SourceError(line.number, "text before the first topic");
    HelpTopic& topic = topics.back();
    if (word == "text" || word == "head") {
      HelpLine help;
      help.kind = word == "text" ? HelpLine::Text : HelpLine::Head;
      help.text = quotedArgument(line, word);
      checkLineText(help.text, line.number);
      topic.lines.push_back(std::move(help));
    } else if (word == "picture") {
      HelpLine help;
      help.kind = HelpLine::Image;
      topic.lines.push_back(std::move(help));
      picture = &topic.lines.back().picture;
    } else if (word == "row") {
      if (!picture) throw SourceError(line.number, "a row outside a picture");
      const std::string& row = quotedArgument(line, "row");
      if (row.empty() || row.find_first_not_of(".#") != std::string::npos) {
        throw SourceError(line.number, "a picture row is made of '.' and '#'");
      }
      if (picture->rows.empty()) picture->width = static_cast<int>(row.size());
      if (static_cast<int>(row.size()) != picture->width) throw SourceError(line.number, "picture rows differ in length");
      if (picture->width > kLineColumns * 8) throw SourceError(line.number, "a picture is at most 480 pixels wide");
      picture->rows.push_back(row);
    } else {
      throw SourceError(line.number, "unknown statement \"" + word + "\"");
    }
  }
  for (const HelpTopic& topic : topics) {
    for (const HelpLine& line : topic.lines) {
      if (line.kind == HelpLine::Image && line.picture.rows.empty()) {
        throw SourceError(0, "a picture of topic \"" + topic.name + "\" has no rows");
      }
    }
  }
  return topics;
}

std::vector<std::uint8_t> encodeTopicText(const HelpTopic& topic) {
  std::vector<std::uint8_t> text;
  for (const HelpLine& line : topic.lines) {
    if (line.kind == HelpLine::Image) {
      const std::vector<std::uint8_t> bitmap = pictureBitmap(line.picture);
      text.push_back(kPictureMark);
      text.push_back(static_cast<std::uint8_t>(bitmap.size()));
      text.push_back(static_cast<std::uint8_t>(bitmap.size() >> 8));
      text.insert(text.end(), bitmap.begin(), bitmap.end());
      const int covered = (static_cast<int>(line.picture.rows.size()) + kPictureLinePixels - 1) / kPictureLinePixels;
      for (int i = 0; i < covered; ++i) text.push_back(kLineEnd);
      continue;
    }
    if (line.kind == HelpLine::Head) text.push_back(kHighlightMark);
    text.insert(text.end(), line.text.begin(), line.text.end());
    text.push_back(kLineEnd);
  }
  return text;
}

std::vector<std::uint8_t> buildHelpFile(std::vector<HelpTopic> topics, std::uint16_t version) {
  std::stable_sort(topics.begin(), topics.end(),
                   [](const HelpTopic& a, const HelpTopic& b) { return upperName(a.name) < upperName(b.name); });
  for (std::size_t i = 0; i < topics.size(); ++i) {
    if (i > 0 && upperName(topics[i].name) == upperName(topics[i - 1].name)) {
      throw SourceError(0, "two topics are named \"" + topics[i].name + "\"");
    }
    if (topics[i].number >= 0 && topics[i].number != static_cast<int>(i)) {
      throw SourceError(0, "topic \"" + topics[i].name + "\" is number " + std::to_string(i) + ", not " +
                               std::to_string(topics[i].number));
    }
  }
  std::vector<std::uint8_t> file(kHeaderSize, 0);
  std::vector<TopicEntry> entries;
  for (const HelpTopic& topic : topics) {
    TopicEntry entry;
    entry.name = topic.name;
    const std::vector<std::uint8_t> text = encodeTopicText(topic);
    if (!topic.noText) {
      entry.textPosition = static_cast<std::uint32_t>(file.size());
      entry.textLength = static_cast<std::uint32_t>(text.size());
      file.insert(file.end(), text.begin(), text.end());
    }
    entries.push_back(std::move(entry));
  }
  Header header;
  header.version = version;
  header.indexPosition = static_cast<std::uint32_t>(file.size());
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) appendEntry(*entry, file);
  header.indexSize = static_cast<std::uint32_t>(file.size()) - header.indexPosition;
  writeHeader(header, std::span<std::uint8_t, kHeaderSize>(file.data(), kHeaderSize));
  return file;
}

std::string dumpHelpFile(std::span<const std::uint8_t> file) {
  Header header;
  if (readHeader(file, header) != HeaderCheck::Ok) throw SourceError(0, "not a help file of version 0..2");
  if (header.indexPosition > file.size() || file.size() - header.indexPosition < header.indexSize) {
    throw SourceError(0, "the index runs past the end of the file");
  }
  const auto index = file.subspan(header.indexPosition, header.indexSize);
  std::vector<TopicEntry> entries;
  for (std::uint32_t offset = 0; header.indexSize > kIndexTail && offset < header.indexSize - kIndexTail;) {
    TopicEntry entry;
    if (!readEntry(index, offset, entry, offset)) throw SourceError(0, "an index entry runs past the index");
    if (entry.textPosition != 0 &&
        (entry.textPosition > file.size() || file.size() - entry.textPosition < entry.textLength)) {
      throw SourceError(0, "the text of \"" + entry.name + "\" runs past the end of the file");
    }
    entries.push_back(std::move(entry));
  }
  std::string out = "# help file, version " + std::to_string(header.version) + "\n";
  int number = 0;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry, ++number) {
    out += "\ntopic " + textsource::quote(entry->name) + " number=" + std::to_string(number) + "\n";
    const std::uint8_t* text = file.data() + entry->textPosition;
    std::string line;
    bool head = false;
    for (std::uint32_t i = 0; entry->textPosition != 0 && i < entry->textLength;) {
      const std::uint8_t c = text[i];
      if (c == kPictureMark) {
        if (entry->textLength - i < 3) throw SourceError(0, "a picture runs past its text");
        const std::uint32_t n = u16At(text + i + 1);
        if (entry->textLength - i - 3 < n || n < 4) throw SourceError(0, "a picture runs past its text");
        const int width = static_cast<std::int16_t>(u16At(text + i + 3));
        const int height = static_cast<std::int16_t>(u16At(text + i + 5));
        if (pictureBytes(width, height) == 0 || pictureBytes(width, height) > n) {
          throw SourceError(0, "a picture's bytes do not cover its size");
        }
        out += "picture\n";
        const int rowBytes = (width + 7) / 8;
        for (int y = 0; y < height; ++y) {
          std::string row;
          for (int x = 0; x < width; ++x) row += (text[i + 7 + y * rowBytes + x / 8] & (0x80 >> (x % 8))) ? '.' : '#';
          out += "row \"" + row + "\"\n";
        }
        i += 3 + n;
        // The blank lines that make room for the picture belong to it.
        const int covered = (height + kPictureLinePixels - 1) / kPictureLinePixels;
        for (int k = 0; k < covered && i < entry->textLength && text[i] == kLineEnd; ++k) ++i;
        continue;
      }
      ++i;
      if (c == kHighlightMark) {
        head = true;
        continue;
      }
      if (c != kLineEnd) {
        line += static_cast<char>(c);
        continue;
      }
      out += std::string(head ? "head " : "text ") + textsource::quote(line) + "\n";
      line.clear();
      head = false;
    }
    if (!line.empty()) out += std::string(head ? "head " : "text ") + textsource::quote(line) + "\n";
  }
  return out;
}

}  // namespace helpcomp

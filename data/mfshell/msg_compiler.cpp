#include "data/mfshell/msg_compiler.h"

#include <algorithm>
#include <map>

#include "cgmconv/frontend/message_file.h"
#include "tools/textsource/source_text.h"

namespace msgcomp {

namespace {

using textsource::SourceError;

struct Message {
  int width = -1;
  std::vector<std::string> lines;
};

void putU16(std::vector<std::uint8_t>& out, std::size_t value, int line, const char* what) {
  if (value > 0xFFFF) throw SourceError(line, std::string(what) + " exceeds 65535 bytes");
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::vector<std::uint8_t> compileMessages(std::string_view source) {
  std::map<int, Message> messages;
  Message* open = nullptr;
  int openLine = 0;
  for (const textsource::Line& line : textsource::tokenize(source)) {
    const auto& t = line.tokens;
    if (open) {
      if (t.size() == 1 && !t[0].quoted && t[0].value == "}") {
        open = nullptr;
        continue;
      }
      if (t.size() != 1 || !t[0].quoted) throw SourceError(line.number, "a line of a message is one quoted text");
      if (open->lines.size() == 255) throw SourceError(line.number, "a message holds at most 255 lines");
      open->lines.push_back(t[0].value);
      continue;
    }
    if (t.size() < 3 || t[0].value != "message" || t.back().value != "{")
      throw SourceError(line.number, "expected: message NUMBER [width=N] {");
    const int number = static_cast<int>(textsource::numberOf(t[1], line.number, 0, kMessageTableLimit - 1, "message number"));
    if (messages.contains(number)) throw SourceError(line.number, "message " + std::to_string(number) + " given twice");
    Message& m = messages[number];
    for (std::size_t i = 2; i + 1 < t.size(); ++i) {
      if (t[i].key != "width") throw SourceError(line.number, "unknown setting " + t[i].key + t[i].value);
      m.width = static_cast<int>(textsource::numberOf({"", t[i].value, false}, line.number, 0, 255, "width"));
    }
    open = &m;
    openLine = line.number;
  }
  if (open) throw SourceError(openLine, "message not closed with }");
  if (messages.size() > 127) throw SourceError(0, "at most 127 messages");

  std::vector<std::uint8_t> msgData, text, offsets, table;
  std::size_t lineIndex = 0;
  for (const auto& [number, m] : messages) {
    if (table.size() <= static_cast<std::size_t>(number)) table.resize(number + 1, 0xFF);
    table[number] = static_cast<std::uint8_t>(msgData.size() / 4);
    std::size_t longest = 0;
    for (const std::string& l : m.lines) longest = std::max(longest, l.size());
    const std::size_t width = m.width >= 0 ? static_cast<std::size_t>(m.width) : longest + 1;
    if (width > 255) throw SourceError(0, "message " + std::to_string(number) + " is wider than 255");
    msgData.push_back(static_cast<std::uint8_t>(m.lines.size()));
    msgData.push_back(static_cast<std::uint8_t>(width));
    putU16(msgData, lineIndex, 0, "the line index");
    for (const std::string& l : m.lines) {
      putU16(offsets, text.size(), 0, "the text block");
      text.insert(text.end(), l.begin(), l.end());
      text.push_back(0);
      ++lineIndex;
    }
  }
  std::vector<std::uint8_t> file;
  putU16(file, msgData.size(), 0, "msg_data");
  putU16(file, text.size(), 0, "the text block");
  putU16(file, offsets.size(), 0, "offsetBuffer");
  putU16(file, table.size(), 0, "the message table");
  for (const auto* block : {&msgData, &text, &offsets, &table}) file.insert(file.end(), block->begin(), block->end());
  return file;
}

std::string dumpMessages(std::span<const std::uint8_t> file) {
  ConverterMessageFile messages;
  const std::string fault = parseMessageFile(file, messages);
  if (!fault.empty()) throw SourceError(0, fault);
  std::string out;
  for (int n = 0; n < static_cast<int>(messages.table.size()); ++n) {
    if (static_cast<std::int8_t>(messages.table[n]) < 0) continue;
    out += "message " + std::to_string(n) + " width=" + std::to_string(messageWidth(messages, n)) + " {\n";
    for (int i = 0; i < messageLineCount(messages, n); ++i)
      out += "  " + textsource::quote(messageLine(messages, n, i)) + "\n";
    out += "}\n";
  }
  return out;
}

}  // namespace msgcomp

#include "cgmconv/frontend/message_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cgmconv/frontend/frontend_state.h"
#include "platform/bios/bios.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/host/machine.h"
#include "platform/textscreen/textscreen.h"

namespace {

constexpr const char* kMessageFileName = "mfconv.msg";
constexpr int kMessageEntryBytes = 4;

std::uint16_t u16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The msg_data entry of message `number`, or -1.
int entryOf(const ConverterMessageFile& messages, int number) {
  if (number < 0 || number >= static_cast<int>(messages.table.size())) return -1;
  return static_cast<std::int8_t>(messages.table[number]);
}

// The whole inner check of a file's blocks; "" when it holds.
std::string checkBlocks(const ConverterMessageFile& m) {
  const char* damaged = "Error reading \".msg\" (damaged contents).";
  if (m.msgData.size() % kMessageEntryBytes != 0 || m.offsetBuffer.size() % 2 != 0) return damaged;
  const std::size_t entries = m.msgData.size() / kMessageEntryBytes;
  const std::size_t lines = m.offsetBuffer.size() / 2;
  for (std::size_t n = 0; n < m.table.size(); ++n) {
    const int entry = static_cast<std::int8_t>(m.table[n]);
    if (entry >= static_cast<int>(entries)) return damaged;
  }
  for (std::size_t e = 0; e < entries; ++e) {
    const std::size_t count = m.msgData[e * kMessageEntryBytes];
    const std::size_t first = u16At(m.msgData, e * kMessageEntryBytes + 2);
    if (first + count > lines) return damaged;
  }
  for (std::size_t line = 0; line < lines; ++line) {
    const std::size_t offset = u16At(m.offsetBuffer, line * 2);
    if (offset >= m.text.size() || !std::memchr(&m.text[offset], 0, m.text.size() - offset)) return damaged;
  }
  return {};
}

const ConverterMessageFile& loaded() { return gFrontEnd.messages; }

// The BIOS tick count; on a terminal without a machine, the same 18.2 per second from the clock.
std::uint32_t ticksNow() {
  if (host::machine()) return bios::readTicks();
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms * 182 / 10000);
}

// The left column of a window `innerWidth` + 2 wide centred in 80 columns.
int centredColumn(int innerWidth) { return innerWidth >= 78 ? 0 : (78 - innerWidth) / 2; }

}  // namespace

std::string parseMessageFile(std::span<const std::uint8_t> file, ConverterMessageFile& messages) {
  messages = {};
  if (file.size() < 8) return "Error reading .msg file (length variables).";
  const std::size_t sizes[4] = {u16At(file, 0), u16At(file, 2), u16At(file, 4), u16At(file, 6)};
  const char* faults[4] = {"Error reading \".msg\" (msg_data structures).", "Error reading \".msg\" (text buffer).",
                           "Error reading \".msg\" (offsetBuffer).", "Error reading \".msg\" (msg table)."};
  std::vector<std::uint8_t>* blocks[4] = {&messages.msgData, &messages.text, &messages.offsetBuffer,
                                          &messages.table};
  std::size_t at = 8;
  for (int b = 0; b < 4; ++b) {
    if (file.size() - at < sizes[b]) {
      messages = {};
      return faults[b];
    }
    blocks[b]->assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                      file.begin() + static_cast<std::ptrdiff_t>(at + sizes[b]));
    at += sizes[b];
  }
  if (messages.table.size() > kMessageTableLimit) messages.table.resize(kMessageTableLimit);
  std::string fault = checkBlocks(messages);
  if (!fault.empty()) messages = {};
  return fault;
}

int messageLineCount(const ConverterMessageFile& messages, int number) {
  const int entry = entryOf(messages, number);
  return entry < 0 ? 0 : messages.msgData[entry * kMessageEntryBytes];
}

int messageWidth(const ConverterMessageFile& messages, int number) {
  const int entry = entryOf(messages, number);
  return entry < 0 ? 0 : messages.msgData[entry * kMessageEntryBytes + 1];
}

const char* messageLine(const ConverterMessageFile& messages, int number, int line) {
  const int entry = entryOf(messages, number);
  if (entry < 0 || line < 0 || line >= messages.msgData[entry * kMessageEntryBytes]) return "";
  const std::size_t index = u16At(messages.msgData, entry * kMessageEntryBytes + 2) + line;
  return reinterpret_cast<const char*>(&messages.text[u16At(messages.offsetBuffer, index * 2)]);
}

int messageLineCount(int number) { return messageLineCount(loaded(), number); }
int messageWidth(int number) { return messageWidth(loaded(), number); }
const char* messageLine(int number, int line) { return messageLine(loaded(), number, line); }

void messageFileError(const char* text) {
  std::printf("\n\t%s\n", text);
  std::fflush(stdout);
  textscreen::closeScreen();
  std::exit(1);
}

void loadMessageFile(const std::string& folder) {
  const std::string path = folder + kMessageFileName;
  dos::FindData found;
  if (dos::findFirst(path, 0, found) != dos::kNoError) messageFileError("Could not find the \".msg\" file.");
  int handle = -1;
  if (dos::openFile(path, dos::OpenMode::Read, handle) != dos::kNoError)
    messageFileError("Could not open the \".msg\" file.");
  std::vector<std::uint8_t> file;
  std::uint8_t block[4096];
  for (;;) {
    std::size_t count = 0;
    if (dos::readFile(handle, block, count) != dos::kNoError) {
      dos::closeFile(handle);
      messageFileError("Error reading .msg file (length variables).");
    }
    if (count == 0) break;
    file.insert(file.end(), block, block + count);
  }
  dos::closeFile(handle);
  const std::string fault = parseMessageFile(file, gFrontEnd.messages);
  if (!fault.empty()) messageFileError(fault.c_str());
  gFrontEnd.messagesLoaded = true;
}

void releaseMessageFile() {
  gFrontEnd.messages = {};
  gFrontEnd.messagesLoaded = false;
}

void loadMessageDefaults() {
  FrontEndState& s = gFrontEnd;
  auto copyItem = [](char* slot, const char* text) {
    std::memset(slot, 0, kMenuItemBytes);
    std::strncpy(slot, text, kMenuItemBytes - 1);
  };
  copyItem(s.menuItems[0][0], messageLine(msg::kMenuTexts, 0));
  copyItem(s.menuItems[0][1], messageLine(msg::kMenuTexts, 1));
  copyItem(s.menuItems[1][0], messageLine(msg::kSettingTexts, 12));
  copyItem(s.menuItems[1][1], messageLine(msg::kSettingTexts, 13));
  copyItem(s.menuItems[2][0], messageLine(msg::kSettingTexts, 14));
  copyItem(s.menuItems[2][1], messageLine(msg::kSettingTexts, 15));
  s.unitsFlag = messageLine(msg::kDataValues, 0)[0] == 'i' ? 1 : 0;
  s.decimalComma = messageLine(msg::kDataValues, 5)[0] == 'c' ? 1 : 0;
  s.maxImageWidth = std::atof(messageLine(msg::kDataValues, 1 + s.unitsFlag));
  s.maxImageLength = std::atof(messageLine(msg::kDataValues, 3 + s.unitsFlag));
}

void showMessage(int number, int row, const char* extra, int show) {
  if (number < 0 || number >= kPopUpSlots) return;
  FrontEndState& s = gFrontEnd;
  const int lines = messageLineCount(number);
  const int width = messageWidth(number);
  const int x = centredColumn(width);
  if (!show) {
    setTextWindow(0, 0, 79, 24);
    restoreTextRect(x, row, s.messageWindows[number].get());
    s.messageWindows[number].reset();
    return;
  }
  if (lines == 0) return;
  const bool joined = extra && *extra;
  const int height = joined ? lines + 1 : lines + 2;
  setTextWindow(0, 0, 79, 24);
  s.messageWindows[number] = openTextWindow(x, row, width + 2, height, kFrameSingle, s.colours.message, true);
  if (joined) {
    std::string first = std::string(messageLine(number, 0)) + extra + messageLine(number, 1);
    if (first.size() > 79) first.resize(79);
    putTextString(first.c_str(), 2, 1, s.colours.message);
    for (int i = 2; i < lines; ++i) putTextString(messageLine(number, i), 2, i, s.colours.message);
  } else {
    for (int i = 0; i < lines; ++i) putTextString(messageLine(number, i), 2, i + 1, s.colours.message);
  }
  setTextWindow(0, 0, 79, 24);
}

std::uint16_t showMessageAndWait(int number, const char* extra) {
  showMessage(number, 6, extra, 1);
  drainKeys();
  const std::uint16_t key = readTextKey();
  showMessage(number, 6, extra, 0);
  drainKeys();
  return key;
}

void showStatusBox(const char* first, const char* second, int show) {
  const int width = static_cast<int>(std::max(std::strlen(first), std::strlen(second))) + 4;
  const int x = width >= 80 ? 0 : (80 - width) / 2;
  FrontEndState& s = gFrontEnd;
  setTextWindow(0, 0, 79, 24);
  if (!show) {
    restoreTextRect(x, 9, s.statusBox.get());
    s.statusBox.reset();
    return;
  }
  s.statusBox = openTextWindow(x, 9, width, 6, kFrameSingle, s.colours.message, true);
  putTextString(first, 1, 2, s.colours.message);
  putTextString(second, 1, 3, s.colours.message);
  setTextWindow(0, 0, 79, 24);
}

void drainKeys() {
  while (textscreen::keyWaiting()) textscreen::waitKey();
}

void waitTicksOrKey(int n) {
  hideTextCursor();
  textscreen::flush();
  const std::uint32_t start = ticksNow();
  while (static_cast<std::int32_t>(ticksNow() - start) < 16 * n) {
    if (textscreen::keyWaiting()) break;
    if (!host::machine()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  drainKeys();
}

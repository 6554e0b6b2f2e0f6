// Keys for the text screen: the machine's BIOS keyboard, the terminal's decoded input, or Esc; and the
// two break vectors.
#include <atomic>
#include <deque>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/textscreen/key_decoder.h"
#include "platform/textscreen/terminal.h"
#include "platform/textscreen/textscreen.h"

namespace textscreen {
namespace {

constexpr std::uint16_t kEscKey = 0x011B;
constexpr std::uint16_t kCtrlCKey = 0x2E03;
constexpr std::uint16_t kCtrlBreakKey = 0x0000;  // what the BIOS stores for Ctrl-Break
constexpr int kEscapePauseMs = 40;                // a lone ESC: no further byte within this time

std::atomic<BreakHandler> ctrlCVector{nullptr};
std::atomic<BreakHandler> ctrlBreakVector{nullptr};
static_assert(std::atomic<BreakHandler>::is_always_lock_free);

struct TerminalKeys {
  KeyDecoder decoder;
  std::deque<std::uint16_t> keys;
  bool ended = false;  // the input is gone: every read gives Esc
};

TerminalKeys& terminalKeys() {
  static TerminalKeys t;
  return t;
}

// Reads and decodes input, waiting up to `timeoutMs` for the first byte (-1: no limit).
void takeInput(int timeoutMs) {
  TerminalKeys& t = terminalKeys();
  std::uint8_t bytes[64];
  const int pause = t.decoder.pending() ? kEscapePauseMs : timeoutMs;
  const int n = readTerminal(bytes, sizeof bytes, pause);
  std::vector<std::uint16_t> decoded;
  if (n < 0) {
    t.ended = true;
    t.decoder.expire(decoded);
  } else if (n == 0 && t.decoder.pending()) {
    t.decoder.expire(decoded);
  }
  for (int i = 0; i < n; ++i) t.decoder.feed(bytes[i], decoded);
  t.keys.insert(t.keys.end(), decoded.begin(), decoded.end());
}

// Under the host: a break key at the head of the buffer goes to its vector, when hooked.
bool takeBreakKey(std::uint16_t key) {
  const BreakHandler handler = key == kCtrlCKey ? ctrlCVector.load() : key == kCtrlBreakKey ? ctrlBreakVector.load() : nullptr;
  if (!handler) return false;
  handler();
  return true;
}

bool terminalKeyWaiting(std::uint16_t* key) {
  TerminalKeys& t = terminalKeys();
  flush();
  if (display() != Display::Terminal) return false;
  if (t.keys.empty() && !t.ended) {
    takeInput(0);
    if (t.keys.empty() && t.decoder.pending()) takeInput(kEscapePauseMs);
  }
  if (t.keys.empty()) return false;
  if (key) *key = t.keys.front();
  return true;
}

std::uint16_t terminalWaitKey() {
  TerminalKeys& t = terminalKeys();
  for (;;) {
    flush();
    if (display() != Display::Terminal) return kEscKey;
    if (!t.keys.empty()) {
      const std::uint16_t key = t.keys.front();
      t.keys.pop_front();
      return key;
    }
    if (t.ended) return kEscKey;
    takeInput(-1);
  }
}

}  // namespace

bool keyWaiting(std::uint16_t* key) {
  switch (display()) {
    case Display::Machine:
      for (;;) {
        std::uint16_t head = 0;
        if (!bios::keyWaiting(&head)) return false;
        if (!takeBreakKey(head)) {
          if (key) *key = head;
          return true;
        }
        bios::waitKey();
      }
    case Display::Terminal:
      return terminalKeyWaiting(key);
    case Display::Memory:
      return false;
  }
  return false;
}

std::uint16_t waitKey() {
  switch (display()) {
    case Display::Machine:
      for (;;) {
        const std::uint16_t key = bios::waitKey();
        if (!takeBreakKey(key)) return key;
      }
    case Display::Terminal:
      return terminalWaitKey();
    case Display::Memory:
      return kEscKey;
  }
  return kEscKey;
}

std::uint8_t dosReadKey() {
  static int pendingScan = -1;  // scan code of an extended key whose 0 was handed out
  if (pendingScan >= 0) {
    const auto scan = static_cast<std::uint8_t>(pendingScan);
    pendingScan = -1;
    return scan;
  }
  const std::uint16_t key = waitKey();
  const auto ascii = static_cast<std::uint8_t>(key & 0xFF);
  if (ascii == 0) pendingScan = key >> 8;
  return ascii;
}

BreakHandler breakVector(BreakVector vector) {
  return vector == BreakVector::CtrlC ? ctrlCVector.load() : ctrlBreakVector.load();
}

void setBreakVector(BreakVector vector, BreakHandler handler) {
  (vector == BreakVector::CtrlC ? ctrlCVector : ctrlBreakVector).store(handler);
  updateInterruptHandler();
}

}  // namespace textscreen

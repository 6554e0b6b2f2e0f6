#include "platform/host/launcher.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/charset/cp437.h"
#include "platform/host/machine.h"

namespace launcher {
namespace {

constexpr std::size_t kMaxMonitorLine = 512;  // a longer line is cut; the monitor shows 25 rows of 80 anyway
constexpr std::uint16_t kBlankCell = 0x0720;

host::LauncherArea* area() {
  host::MachineSegment* m = host::machine();
  if (!m || !m->launcher.present) return nullptr;
  return &m->launcher;
}

// Copies a caller's text into a field, bounded by the field so that no read or write goes past it.
template <std::size_t N>
void copyText(char (&field)[N], std::uintptr_t argument) {
  const char* text = reinterpret_cast<const char*>(argument);
  std::size_t length = text ? strnlen(text, N - 1) : 0;
  std::memcpy(field, text ? text : "", length);
  std::memset(field + length, 0, N - length);
}

void clearMonitor(host::LauncherArea& l) {
  for (auto& row : l.monitor)
    for (auto& cell : row) cell = kBlankCell;
  l.monitorRow = 0;
}

void scrollMonitor(host::LauncherArea& l) {
  std::memmove(l.monitor[0], l.monitor[1], sizeof l.monitor - sizeof l.monitor[0]);
  for (auto& cell : l.monitor[host::kTextRows - 1]) cell = kBlankCell;
  l.monitorRow = host::kTextRows - 1;
}

// One monitor row; a line longer than the screen is wide continues on the next rows.
void writeMonitorLine(host::LauncherArea& l, const unsigned char* text, std::size_t length) {
  std::size_t at = 0;
  do {
    if (l.monitorRow >= host::kTextRows) scrollMonitor(l);
    std::uint16_t* row = l.monitor[l.monitorRow];
    for (int column = 0; column < host::kTextColumns; ++column, ++at)
      row[column] = at < length ? static_cast<std::uint16_t>(0x0700 | text[at]) : kBlankCell;
    ++l.monitorRow;
  } while (at < length);
}

// The same line on the host's standard error, in UTF-8; control characters take their CP437 display forms,
// so no byte of a diagnostic can act as a terminal control sequence.
void echoMonitorLine(const unsigned char* text, std::size_t length) {
  std::string line = "monitor: " + charset::cp437ToUtf8({reinterpret_cast<const char*>(text), length}) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

bool launcherPresent() {
  host::MachineSegment* m = host::machine();
  return m && std::strcmp(m->launcherSignature, "KARDO_INT") == 0;
}

std::uintptr_t launcherCall(std::uint16_t function, std::uintptr_t argument) {
  host::LauncherArea* l = launcherPresent() ? area() : nullptr;
  if (!l) return 0;
  switch (static_cast<LauncherFunction>(function)) {
    case LauncherFunction::SetRestartText:
      copyText(l->restartText, argument);
      return 0;
    case LauncherFunction::SetCommandTail:
      copyText(l->commandTail, argument);
      return 0;
    case LauncherFunction::GetLauncherRecord:
      return reinterpret_cast<std::uintptr_t>(l->launcherRecord);
    case LauncherFunction::SetProgram:
      copyText(l->program, argument);
      return 0;
    case LauncherFunction::GetRestartText:
      return reinterpret_cast<std::uintptr_t>(l->restartText);
    case LauncherFunction::GetHandoffEnd:
      return l->handoffEnd;
    case LauncherFunction::SelectMonitor:
      l->monitorSegment = static_cast<std::uint16_t>(argument);
      return 0;
    case LauncherFunction::ClearMonitor:
      clearMonitor(*l);
      return 0;
    case LauncherFunction::WriteMonitorLine: {
      const auto* text = reinterpret_cast<const unsigned char*>(argument);
      if (!text || l->monitorSegment == 0) return 0;
      std::size_t length = strnlen(reinterpret_cast<const char*>(text), kMaxMonitorLine);
      writeMonitorLine(*l, text, length);
      echoMonitorLine(text, length);
      return 0;
    }
  }
  return 0;
}

}  // namespace launcher

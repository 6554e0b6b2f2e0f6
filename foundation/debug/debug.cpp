// The debug channel and the hex dump.
#include "foundation/debug/debug.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/bios/bios.h"
#include "platform/host/launcher.h"
#include "platform/host/machine.h"

namespace {

constexpr std::size_t kLineSize = 1024;
constexpr int kHexLinesPerPage = 24;
const char* const kPrinterDevices[4] = {"/dev/lp0", "/dev/lp1", "/dev/lp2", "/dev/lp3"};

int level = kDebugNone;
std::FILE* debugFile = nullptr;
char line[kLineSize];

bool equalsIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

bool isPrinterChannel(const char* channel) {
  return std::toupper(static_cast<unsigned char>(channel[0])) == 'L' &&
         std::toupper(static_cast<unsigned char>(channel[1])) == 'P' &&
         std::toupper(static_cast<unsigned char>(channel[2])) == 'T';
}

// Appends a line to the host path of printer port 1..4: IK_LPTn, else the kernel's printer device.
// Anything but a digit 1..4 after "LPT" names no port. Write failures are ignored.
void writePrinter(const char* channel, const char* text) {
  const int port = channel[3] - '1';
  if (port < 0 || port > 3) return;
  char variable[8];
  std::snprintf(variable, sizeof variable, "IK_LPT%d", port + 1);
  const char* configured = std::getenv(variable);
  const bool own = configured != nullptr && *configured != 0;
  const int fd = own ? open(configured, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644)
                     : open(kPrinterDevices[port], O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  std::string bytes = std::string(text) + "\r\n";
  ssize_t ignored = write(fd, bytes.data(), bytes.size());
  (void)ignored;
  close(fd);
}

bool underDebugger() {
  std::ifstream status("/proc/self/status");
  std::string text;
  while (std::getline(status, text))
    if (text.rfind("TracerPid:", 0) == 0) return std::atoi(text.c_str() + 10) != 0;
  return false;
}

}  // namespace

void debugInit() {
  launcher::launcherCall(launcher::LauncherFunction::SelectMonitor, 0);
  if (debugFile != nullptr) {
    std::fclose(debugFile);
    debugFile = nullptr;
  }
  const char* channel = std::getenv("PDEBUG");
  if (channel == nullptr) {
    level = kDebugNone;
    return;
  }
  const bool mono = equalsIgnoringCase(channel, "MONO");
  if (mono || equalsIgnoringCase(channel, "COLOR")) {
    launcher::launcherCall(launcher::LauncherFunction::SelectMonitor, mono ? 0xB000 : 0xB800);
    launcher::launcherCall(launcher::LauncherFunction::ClearMonitor);
    level = kDebugMonitor;
    return;
  }
  level = kDebugFile;
  if (isPrinterChannel(channel)) return;
  debugFile = std::fopen(channel, "w+b");
  if (debugFile == nullptr) level = kDebugNone;
}

int getDebugLevel() { return level; }

void debugWrite(const char* text) {
  const char* channel = std::getenv("PDEBUG");
  if (channel == nullptr || level == kDebugNone) return;
  if (level == kDebugMonitor) {
    launcher::launcherCall(launcher::LauncherFunction::WriteMonitorLine, reinterpret_cast<std::uintptr_t>(text));
    return;
  }
  if (isPrinterChannel(channel)) {
    writePrinter(channel, text);
    return;
  }
  if (debugFile == nullptr) return;
  std::fputs(text, debugFile);
  std::fputs("\r\n", debugFile);
  std::fflush(debugFile);
}

void debugPrintf(const char* format, ...) {
  if (level == kDebugNone) return;  // nothing would be written: spare the formatting
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  debugWrite(line);
}

void debugClearScreen() { launcher::launcherCall(launcher::LauncherFunction::ClearMonitor); }

void debugBlankLines(int count) {
  for (int i = 0; i < count; ++i) debugWrite("");
}

void debugAppendHex(std::uint32_t value, int width) {
  if (width == 2) value &= 0xFF;
  const std::size_t used = std::strlen(line);
  std::snprintf(line + used, sizeof line - used, "%0*X", width, value);
}

const char* debugLineBuffer() { return line; }

void hexDump(const void* address, std::uint32_t length, DebugLineWriter writer, DebugPageCallback page) {
  const auto* bytes = static_cast<const std::uint8_t*>(address);
  int lines = 0;
  for (std::uint32_t offset = 0; offset < length; offset += 16) {
    const std::uint32_t count = length - offset < 16 ? length - offset : 16;
    line[0] = 0;
    debugAppendHex(offset, 4);
    std::strcat(line, " - ");
    for (std::uint32_t i = 0; i < count; ++i) {
      debugAppendHex(bytes[offset + i], 2);
      std::strcat(line, " ");
    }
    for (std::uint32_t i = count; i < 16; ++i) std::strcat(line, "   ");
    std::strcat(line, "        ");
    char* text = line + std::strlen(line);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t c = bytes[offset + i];
      const bool shown = c < 0x80 && (std::isalnum(c) || std::ispunct(c) || c == ' ');
      *text++ = shown ? static_cast<char>(c) : '.';
    }
    *text = 0;
    writer(line);
    if (level == kDebugMonitor && ++lines % kHexLinesPerPage == 0 && page != nullptr) page();
  }
}

void debugPageWait() {
  if (level != kDebugMonitor) return;
  debugWaitKey();
  debugClearScreen();
}

void debugDumpBlock(const void* address, std::uint32_t length) {
  if (level == kDebugNone || address == nullptr) return;
  if (level == kDebugMonitor) debugClearScreen();
  hexDump(address, length, debugWrite, debugPageWait);
}

// Waits only where someone can answer: a machine with a keyboard, not driven by a script.
void debugWaitKey() {
  if (level != kDebugMonitor) return;
  const host::MachineSegment* segment = host::machine();
  if (segment == nullptr || segment->script.headless != 0) return;
  bios::waitKey();
}

void debugBeep() { bios::beep(); }

void debugBreak() {
  debugWrite("debugBreak");
  if (underDebugger()) std::raise(SIGTRAP);
}

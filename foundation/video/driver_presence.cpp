#include "foundation/video/driver_presence.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/memory/memory_manager.h"
#include "platform/bios/bios.h"
#include "platform/host/machine.h"
#include "platform/textscreen/textscreen.h"

namespace {

// Console text: under the machine host the characters at the cursor of its text screen, then a new line;
// and the line on standard output for a user who started the program from a shell.
void writeConsoleLine(std::string_view text) {
  std::printf("%.*s\n\r", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
  if (textscreen::display() != textscreen::Display::Machine) return;
  const std::uint16_t segment = (textscreen::equipmentWord() & 0x30) == 0x30 ? textscreen::kMonoSegment
                                                                           : textscreen::kColourSegment;
  const std::uint8_t row = textscreen::cursorRow() < textscreen::kRows ? textscreen::cursorRow() : 0;
  for (std::size_t column = 0; column < text.size() && column < textscreen::kColumns; ++column) {
    const auto offset = static_cast<std::uint16_t>(row * textscreen::kColumns * 2 + column * 2);
    textscreen::writeCell(segment, offset, static_cast<std::uint8_t>(text[column]) | 0x0700);
  }
  textscreen::setCursorPosition(static_cast<std::uint8_t>(row + 1 < textscreen::kRows ? row + 1 : row), 0);
}

}  // namespace

bool videoDriverPresent() {
  const host::MachineSegment* m = host::machine();
  if (m == nullptr) return false;
  constexpr std::string_view kSignature = "BBDI";
  for (std::size_t i = 0; i < kSignature.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(m->videoSignature[i])) != kSignature[i]) return false;
  }
  return m->videoSignature[kSignature.size()] == '\0';
}

void requireVideoDriver() {
  if (videoDriverPresent()) return;
  bios::beep();
  writeConsoleLine(kNoVideoDriverText);
  bios::waitKey();
  globalShutdown();
  std::exit(kNoVideoDriverExitCode);
}

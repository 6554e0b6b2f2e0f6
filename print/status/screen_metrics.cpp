#include "print/status/screen_metrics.h"

#include <cstdint>

#include "foundation/services/program_services.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/video/video_binding.h"

namespace {

ScreenMetrics gMetrics;

// IK.INI word of each colour, in ScreenColor order.
constexpr std::uint16_t kColourSetting[] = {kIniScrollBarColour, kIniMenuBarColour, kIniMenuColour,
                                            kIniDialogColour, kIniRulerColour};
constexpr std::uint16_t kColourDefault[] = {9, 6, 6, 1, 3};
constexpr std::uint16_t kMonoColour = 0x2A2A;

bool colourDisplay() {
  const VideoState* state = videoGetState();
  return state != nullptr && state->colorClass >= 3;
}

// The defaults on a colour display, each replaced by its IK.INI word unless that is -1. IK.INI is read
// at every query, so that the settings loaded after start-up take effect.
std::uint16_t printScreenColor(ScreenColor which) {
  if (!colourDisplay()) return kMonoColour;
  const auto index = static_cast<std::size_t>(which);
  std::uint16_t colour = kColourDefault[index];
  const Handle ini = getUserIni();
  const auto* bytes = ini != 0 ? static_cast<const std::uint8_t*>(globalLock(ini)) : nullptr;
  if (bytes == nullptr) return colour;
  const std::uint16_t at = kColourSetting[index];
  if (globalSize(ini) >= at + 2u) {
    const auto word = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    if (word != 0xFFFF) colour = word;
  }
  globalUnlock(ini);
  return colour;
}

bool printWorkArea(int* top, int* left, int* bottom, int* right) {
  if (gMetrics.width == 0 || gMetrics.height == 0) return false;
  *top = 0;
  *left = 0;
  *bottom = gMetrics.height - 1;
  *right = gMetrics.width - 1;
  return true;
}

}  // namespace

void initScreenMetrics() {
  gMetrics = ScreenMetrics{};
  if (const VideoState* state = videoGetState(); state != nullptr) {
    gMetrics.width = state->screenWidth;
    gMetrics.height = state->screenHeight;
    if (state->cellWidth != 0) gMetrics.cellWidth = state->cellWidth;
    if (state->cellHeight != 0) gMetrics.cellHeight = state->cellHeight;
  }
  ProgramServices services = programServices();
  services.screenColor = printScreenColor;
  services.workArea = printWorkArea;
  setProgramServices(services);
}

const ScreenMetrics& screenMetrics() { return gMetrics; }

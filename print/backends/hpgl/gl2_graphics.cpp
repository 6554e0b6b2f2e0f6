#include "print/backends/hpgl/gl2_graphics.h"

#include <string>

#include "foundation/debug/debug.h"
#include "print/backends/pcl/pcl_output.h"

namespace {

constexpr double kStandardScale = 0.7056;  // user unit 1/1440 inch in plotter units of 0.025 mm

Gl2Settings gSettings;
bool gGl2Mode = false;
int gTransparency = 0;

// "PUPA%d,%d" and its kin: letters, then x,y.
std::string pointCommand(const char* letters, Gl2Point p) {
  std::string text(letters);
  text += pclDecimal(p.x);
  text += ',';
  text += pclDecimal(p.y);
  return text;
}

std::string scaleCommand(double xFactor, double yFactor) {
  return "SC0," + pclFixed6(xFactor) + ",0," + pclFixed6(yFactor) + ",2";
}

// Pen and pen width: "SP1" for black, "SP0" for white; the width byte in millimetres.
int writePen(int width, int colour) {
  if (int rc = writePclText(colour == 0 ? "SP1" : "SP0")) return rc;
  return writePclText("PW" + pclFixed6(width * 25.4 / 80.0));
}

// User fill pattern 1 of 32 x 32 values from an 8 x 8 document pattern, each of its dots four values
// wide and four rows high ("0" white, "1" black), then selected.
int writeFillPattern(const std::uint8_t* pattern) {
  std::string text = "RF1,32,32,";
  text.reserve(10 + 2 * 1024);
  for (int row = 0; row < 32; ++row) {
    const std::uint8_t bits = pattern[row / 4];
    for (int column = 0; column < 32; ++column) {
      const bool white = (bits & (0x80 >> (column / 4))) != 0;
      text += white ? '0' : '1';
      if (row != 31 || column != 31) text += ',';
    }
  }
  if (int rc = writePclText(text)) return rc;
  return writePclText("FT11,1,1");
}

// Enters HP-GL/2 mode and sets the pen: the common start of the outlined shapes.
int beginShape(int width, int colour) {
  if (int rc = enterGl2Mode()) return rc;
  return writePen(width, colour);
}

}  // namespace

void gl2SetPageLength(int length) { gSettings.pageLength = length; }
void gl2SetXAdjust(int adjust) { gSettings.xAdjust = adjust; }
void gl2SetYAdjust(int adjust) { gSettings.yAdjust = adjust; }
void gl2SetLandscape(bool landscape) { gSettings.landscape = landscape; }
const Gl2Settings& gl2Settings() { return gSettings; }

bool gl2ModeActive() { return gGl2Mode; }

int enterGl2Mode() {
  if (gGl2Mode) return 0;
  gGl2Mode = true;
  return writePclText("\033%3B");
}

int enterPclMode() {
  if (!gGl2Mode) return 0;
  gGl2Mode = false;
  return writePclText("\033%A");
}

int setSourceTransparency(int v) {
  if (v == gTransparency) return 0;
  gTransparency = v;
  if (int rc = enterPclMode()) return rc;
  return writePclCommand("*v", v, 'N');
}

int currentSourceTransparency() { return gTransparency; }

int initGl2() {
  gGl2Mode = false;
  gTransparency = 0;
  // The picture frame's default height ends half an inch above the foot of the page, and the printer
  // clips every shape to the frame: the frame is made as long as the logical page (in decipoints), and
  // P1 is moved back up by half an inch (508 plotter units), where the coordinate conversion has its
  // origin.
  const int length = gSettings.landscape ? kLandscapePageLength : gSettings.pageLength;
  writePclCommand("*c", length / 2, 'Y');
  enterGl2Mode();
  for (const char* command : {"BP", "IN", "TR0", "SP0", "IPIW", "IP0,508"}) writePclText(command);
  writePclText(scaleCommand(kStandardScale, kStandardScale));
  return writePclText("PU");
}

Gl2Point gl2Convert(int x, int y) {
  const int length = gSettings.landscape ? kLandscapePageLength : gSettings.pageLength;
  return {x + gSettings.xAdjust - (gSettings.landscape ? 270 : 360), length + gSettings.yAdjust - y - 720};
}

int gl2DrawLine(int width, int colour, int x1, int y1, int x2, int y2) {
  if (int rc = beginShape(width, colour)) return rc;
  if (int rc = writePclText(pointCommand("PUPA", gl2Convert(x1, y1)))) return rc;
  if (int rc = writePclText(pointCommand("PD", gl2Convert(x2, y2)))) return rc;
  return writePclText("PU");
}

int gl2DrawRect(const std::uint8_t* pattern, int width, int colour, int x1, int y1, int x2, int y2,
                std::uint16_t outline) {
  if (int rc = beginShape(width, colour)) return rc;
  const Gl2Point a = gl2Convert(x1, y1);
  const Gl2Point b = gl2Convert(x2, y2);
  if (outline != kNoOutline) {
    if (int rc = writePclText(pointCommand("PUPA", a))) return rc;
    if (int rc = writePclText(pointCommand("EA", b))) return rc;
  }
  if (pattern == nullptr) return 0;
  if (int rc = writePclText(pointCommand("PUPA", a))) return rc;
  if (int rc = writeFillPattern(pattern)) return rc;
  return writePclText(pointCommand("RA", b));
}

int gl2DrawRoundRect(const std::uint8_t* pattern, int width, int colour, int x1, int y1, int x2, int y2,
                     std::uint16_t outline) {
  if (int rc = beginShape(width, colour)) return rc;
  const Gl2Point a = gl2Convert(x1, y1);
  const Gl2Point b = gl2Convert(x2, y2);
  const int r = kRoundCornerRadius;
  const std::string arcDown = "AR0," + pclDecimal(-r) + ",-90";
  const std::string arcLeft = "AR" + pclDecimal(-r) + ",0,-90";
  const std::string arcUp = "AR0," + pclDecimal(r) + ",-90";
  const std::string arcRight = "AR" + pclDecimal(r) + ",0,-90";
  std::string polygon = pointCommand("PUPA", {a.x + r, a.y}) + "PM0";
  polygon += pointCommand("PD", {b.x - r, a.y}) + arcDown;
  polygon += pointCommand("PD", {b.x, b.y + r}) + arcLeft;
  polygon += pointCommand("PD", {a.x + r, b.y}) + arcUp;
  polygon += pointCommand("PD", {a.x, a.y - r}) + arcRight;
  polygon += "PUPM2";
  if (int rc = writePclText(polygon)) return rc;
  if (outline != kNoOutline) {
    if (int rc = writePclText(pointCommand("PUPA", {a.x + r, a.y}) + "EP")) return rc;
  }
  if (pattern != nullptr) {
    writePclText("SP1");
    if (int rc = writePclText(pointCommand("PUPA", a))) return rc;
    if (int rc = writeFillPattern(pattern)) return rc;
    if (int rc = writePclText("FP")) return rc;
  }
  return writePclText("PU");
}

int gl2DrawEllipse(const std::uint8_t* pattern, int width, int colour, int x1, int y1, int x2, int y2) {
  debugWrite("gl2DrawEllipse: entry");
  const int rx = (x2 - x1) / 2;
  const int ry = (y2 - y1) / 2;
  // A box too narrow or too flat has no ellipse to scale a circle to: nothing is sent for it.
  if (rx == 0 || ry == 0) {
    debugPrintf("gl2DrawEllipse: box %d x %d twips too small, not drawn", x2 - x1, y2 - y1);
    return 0;
  }
  const double ratio = static_cast<double>(ry) / rx;
  if (int rc = beginShape(width, colour)) return rc;
  const Gl2Point a = gl2Convert(x1, y1);
  if (int rc = writePclText(pointCommand("PUPA", {a.x + rx, a.y - ry}))) return rc;
  if (int rc = writePclText(scaleCommand(kStandardScale, kStandardScale * ratio))) return rc;
  if (int rc = writePclText("CI" + pclDecimal(rx))) return rc;
  if (pattern != nullptr) {
    writePclText("SP1");
    if (int rc = writeFillPattern(pattern)) return rc;
    if (int rc = writePclText("WG" + pclDecimal(rx) + ",0,360")) return rc;
  }
  return writePclText(scaleCommand(kStandardScale, kStandardScale));
}

int gl2FillWhite(int x1, int y1, int x2, int y2) {
  if (int rc = enterGl2Mode()) return rc;
  if (int rc = writePclText(pointCommand("PUPA", gl2Convert(x1, y1)))) return rc;
  if (int rc = writePclText("FT10,0")) return rc;
  return writePclText(pointCommand("RA", gl2Convert(x2, y2)));
}

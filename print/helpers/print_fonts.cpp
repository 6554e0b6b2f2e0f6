// The printer-resident font in force and the driver codes that start and end it.
#include <cstddef>
#include <cstdint>

#include "document/printer/printer_driver.h"
#include "foundation/debug/debug.h"
#include "print/dispatch/dispatch.h"
#include "print/helpers/helpers.h"
#include "print/ports/byte_sink.h"

namespace {

struct DeviceFontState {
  int font = -1;  // -1 none
  int style = -1;
  int size = 0;
  bool hold = false;
};
DeviceFontState gDevice;

bool isDriverFont(int font) { return font >= 0 && font < kFirstScalableFont; }

// The driver's size entry of the font in force and its control codes, with the image locked for as
// long as the views are used (and a lock of the document's left in place).
class DriverCodes {
 public:
  DriverCodes() {
    if (!image_.ok()) return;
    selectDriverSize(gDevice.font, gDevice.size);
    entry_ = getSelectedSize();
    codes_ = getDriverCodes();
  }

  bool loaded() const { return image_.ok(); }
  const DriverFontSize& entry() const { return entry_; }
  const DriverControlCodes& codes() const { return codes_; }
  // The bytes of a command; an absent one sends nothing.
  int send(DriverCodeRef ref) const {
    const auto bytes = image_.driver().codeBytes(ref);
    return bytes.empty() ? 0 : sendBytes(bytes.size(), bytes.data());
  }

 private:
  DriverImageUse image_;
  DriverFontSize entry_{};
  DriverControlCodes codes_{};
};

DriverVariant variantOf(bool bold, bool italic) {
  if (bold && italic) return DriverVariant::BoldItalic;
  if (bold) return DriverVariant::Bold;
  return italic ? DriverVariant::Italic : DriverVariant::Plain;
}

// The driver's begin code of bold or italic; one that carries a modifier is noted in the debug log.
int sendStyleBegin(const DriverCodes& driver, std::size_t code, const char* name) {
  const DriverCodeRef ref = driver.codes().code(code);
  if (ref.mod != 0) debugPrintf("sendStartCodes: EXCEPTION - %s.mod = %d", name, ref.mod);
  return driver.send(ref);
}

}  // namespace

int sendStartCodes() {
  if (!isDriverFont(gDevice.font)) return 0;
  const DriverCodes driver;
  if (!driver.loaded()) return 0;
  const bool bold = (gDevice.style & kStyleBold) != 0, italic = (gDevice.style & kStyleItalic) != 0;
  const DriverFontSize& entry = driver.entry();
  const DriverVariant variant = variantOf(bold, italic);
  const bool variantSent = variant != DriverVariant::Plain && entry.beginCode(variant).length != 0;
  if (const int rc = driver.send(entry.beginCode(variantSent ? variant : DriverVariant::Plain)); rc != 0)
    return rc;
  if (entry.isScalable()) {
    if (const int rc = driver.send(driver.codes().code(kCodeScalablePrefix)); rc != 0) return rc;
    const int rc = printerType() == kPrinterPostScript ? sendPrintf("%d ", gDevice.size * 20)
                                                       : sendPrintf("%d", gDevice.size);
    if (rc != 0) return rc;
    if (const int rc2 = driver.send(driver.codes().code(kCodeScalableSuffix)); rc2 != 0) return rc2;
  }
  if (variantSent) return 0;
  if (bold)
    if (const int rc = sendStyleBegin(driver, kCodeBoldBegin, "boldBegin"); rc != 0) return rc;
  if (italic) return sendStyleBegin(driver, kCodeItalicBegin, "italicBegin");
  return 0;
}

int sendEndCodes() {
  if (!isDriverFont(gDevice.font)) return 0;
  const DriverCodes driver;
  if (!driver.loaded()) return 0;
  const bool bold = (gDevice.style & kStyleBold) != 0, italic = (gDevice.style & kStyleItalic) != 0;
  const DriverFontSize& entry = driver.entry();
  const DriverVariant variant = variantOf(bold, italic);
  if (variant != DriverVariant::Plain && entry.endCode(variant).length != 0) return driver.send(entry.endCode(variant));
  if (const int rc = driver.send(entry.endCode(DriverVariant::Plain)); rc != 0) return rc;
  if (bold)
    if (const int rc = driver.send(driver.codes().code(kCodeBoldEnd)); rc != 0) return rc;
  if (italic) return driver.send(driver.codes().code(kCodeItalicEnd));
  return 0;
}

int selectPrintFont(int font, int size, int style, FontMetrics* metrics) {
  if (font == -1 && style == -1) {
    if (size == 1) {
      if (isDriverFont(gDevice.font))
        if (const int rc = sendEndCodes(); rc != 0) return rc;
    } else {
      gDevice.hold = false;
    }
    gDevice.font = gDevice.style = -1;
    return 0;
  }
  std::uint16_t flags = static_cast<std::uint16_t>(style);
  fontCheckStyled(font, size, flags);
  style = flags;
  fontSelect(font, size, flags, metrics);
  if (isDriverFont(font) && gDevice.hold) return 0;
  if (font == gDevice.font && style == gDevice.style && size == gDevice.size) return 0;
  if (isDriverFont(gDevice.font))
    if (const int rc = sendEndCodes(); rc != 0) return rc;
  gDevice.font = font;
  gDevice.style = style;
  gDevice.size = size;
  if (!isDriverFont(font)) return 0;
  // A typeface without that size in the driver has no codes to send.
  if (selectDriverSize(font, size) != 0) return 0;
  return sendStartCodes();
}

void holdDeviceFont() { gDevice.hold = true; }
void releaseDeviceFont() { gDevice.hold = false; }
int currentPrintFont() { return gDevice.font; }

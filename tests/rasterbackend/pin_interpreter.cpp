/*
 * Decodes a printer byte stream one command at a time into pages of dots and printed characters.
 * Each step reads a control byte, an escape command or a character and updates the shared head
 * position, vertical position, line spacing and pitch. Pages open lazily, when ink, a character or
 * a form feed first needs one, so movement alone creates no sheet. Input that cannot be placed
 * exactly on the dot grid, or that is cut short, throws PinError instead of being approximated.
 */
#include "tests/rasterbackend/pin_interpreter.h"

#include <string>

namespace pintest {
namespace {

// Vertical positions in 1/2160 inch (every line-spacing unit divides it), horizontal in twips (every
// bit-image density and pitch divides 1440).
constexpr int kFine = 2160;

struct Density {
  int dpi;
  int bytesPerColumn;
};

Density densityOfMode(int m) {
  switch (m) {
    case 0: return {60, 1};
    case 1: case 2: return {120, 1};
    case 3: return {240, 1};
    case 4: return {80, 1};
    case 5: return {72, 1};
    case 6: return {90, 1};
    case 7: return {144, 1};
    case 32: return {60, 3};
    case 33: return {120, 3};
    case 38: return {90, 3};
    case 39: return {180, 3};
    case 40: return {360, 3};
    default: throw PinError("unknown bit-image mode " + std::to_string(m));
  }
}

class Interpreter {
 public:
  Interpreter(std::span<const std::uint8_t> stream, const PinSetup& setup) : in_(stream), setup_(setup) { reset(); }

  std::vector<PinPage> run() {
    while (at_ < in_.size()) step();
    if (pageOpen_) endPage();
    return pages_;
  }

 private:
  std::uint8_t next() {
    if (at_ >= in_.size()) throw PinError("the stream ends inside a command");
    return in_[at_++];
  }

  // Leaves the vertical position and any open page alone, so a reset in mid-page continues on the
  // same sheet.
  void reset() {
    lineSpacing_ = kFine / 6;
    pitch_ = 144;
    condensed_ = false;
    head_ = 0;
  }

  // At 180 rows per inch a row is 2160 / 180 = 12 units, so a 1/6 inch feed of 360 units is row
  // 30. The check runs only when a position is used: feeds may pass between rows as long as they
  // add up to a whole row before anything prints.
  int rowOf(int fine) const {
    if (fine * setup_.ydpi % kFine != 0) throw PinError("a position between dot rows");
    return fine * setup_.ydpi / kFine;
  }

  int currentPitch() const {
    if (!condensed_) return pitch_;
    return pitch_ == 144 ? 84 : 72;
  }

  PinPage& page() {
    if (!pageOpen_) {
      pages_.push_back({setup_.width, 0, {}, {}});
      pageOpen_ = true;
    }
    return pages_.back();
  }

  // The width never changes within a page, so growing the array appends blank rows and keeps
  // existing dots in place.
  void ensureRows(PinPage& p, int rows) {
    if (rows <= p.height) return;
    p.height = rows;
    p.ink.resize(static_cast<std::size_t>(p.width) * p.height, 0);
  }

  void endPage() {
    page();
    pageOpen_ = false;
    y_ = 0;
    head_ = 0;
  }

  void bitImage(Density density) {
    const int low = next();
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order.
    const int columns = low | next() << 8;
    if (density.dpi != setup_.xdpi) throw PinError("a bit image at " + std::to_string(density.dpi) + " dpi");
    if (head_ * setup_.xdpi % 1440 != 0) throw PinError("a bit image between dot columns");
    const int x0 = head_ * setup_.xdpi / 1440;
    PinPage& p = page();
    const int row0 = rowOf(y_);
    ensureRows(p, row0 + 8 * density.bytesPerColumn);
    for (int c = 0; c < columns; ++c) {
      for (int k = 0; k < density.bytesPerColumn; ++k) {
        const std::uint8_t value = next();
        for (int bit = 0; bit < 8; ++bit) {
          if ((value & (0x80 >> bit)) == 0) continue;
          const int x = x0 + c;
          // Only set bits are checked, so blank columns may run past the page width.
          if (x >= p.width) throw PinError("ink beyond the page width");
          p.ink[static_cast<std::size_t>(row0 + 8 * k + bit) * p.width + x] = 1;
        }
      }
    }
    // Twips per column: at 180 dpi, 10 columns advance the head 80 twips.
    head_ += columns * 1440 / setup_.xdpi;
  }

  void escape() {
    const std::uint8_t command = next();
    switch (command) {
      case '@': reset(); return;
      case 'A': lineSpacing_ = next() * (kFine / 72); return;
      case '3': lineSpacing_ = next() * (kFine / setup_.fineUnit); return;
      case '0': lineSpacing_ = kFine / 8; return;
      case '2': lineSpacing_ = kFine / 6; return;
      case 'J': y_ += next() * (kFine / setup_.fineUnit); return;
      case '*': bitImage(densityOfMode(next())); return;
      case 'K': bitImage({60, 1}); return;
      case 'L': case 'Y': bitImage({120, 1}); return;
      case 'Z': bitImage({240, 1}); return;
      case 'P': pitch_ = 144; return;
      case 'M': pitch_ = 120; return;
      case 'g': pitch_ = 96; return;
      case 'x': case 'k': next(); return;
      case 'E': case 'F': case '4': case '5': return;
      default: throw PinError("unknown command ESC " + std::to_string(command));
    }
  }

  void step() {
    const std::uint8_t b = next();
    switch (b) {
      case 27: escape(); return;
      case 13: head_ = 0; return;
      case 10: y_ += lineSpacing_; head_ = 0; return;
      case 12:
        // The row must be stored before endPage() clears the vertical position.
        page().fed = rowOf(y_);
        endPage();
        return;
      case 15: condensed_ = true; return;
      case 18: condensed_ = false; return;
      default: break;
    }
    if (b < 32) throw PinError("unknown control byte " + std::to_string(b));
    PinPage& p = page();
    // Unlike a bit image, a character may start between dot columns; its x is rounded down.
    p.text.push_back({head_ * setup_.xdpi / 1440, rowOf(y_), b});
    head_ += currentPitch();
  }

  std::span<const std::uint8_t> in_;
  PinSetup setup_;
  std::size_t at_ = 0;
  std::vector<PinPage> pages_;
  bool pageOpen_ = false;
  int y_ = 0;
  int lineSpacing_ = 0;
  int pitch_ = 144;
  bool condensed_ = false;
  int head_ = 0;
};

}  // namespace

std::vector<PinPage> interpretPins(std::span<const std::uint8_t> stream, const PinSetup& setup) {
  return Interpreter(stream, setup).run();
}

}  // namespace pintest

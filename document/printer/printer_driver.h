// Printer driver files (.PRD): the record views over a driver image and the queries of the loaded driver.
//
// A driver is one file of at most 65535 bytes, read whole into one memory-manager handle and locked only
// around each use. Numbers are little-endian; offsets in the header count from the file's start, area
// offsets from the font record area (header word 208), pool offsets from the code pool (word 214) and
// list offsets from the resolution list (word 228).
//
// What the reader keeps true:
//  1. No access reads outside the image: every view is a checked slice, and an accessor past the end of
//     its slice reads 0. A view made over a corrupt image answers zeros and empty texts, never more.
//  2. loadDriverFile accepts an image only when checkDriverImage finds every directory entry, font
//     record, size entry, width table, code reference, mode name and resolution record inside the file;
//     anything else is "cannot be loaded" (handle 0) with the reason in lastDriverError.
//  3. One driver is current at a time; the queries answer for it and for the open document's printer
//     settings (mode, orientation, resolution).
//  4. A query locks the image for its own length unless the caller holds it locked (lockDriver), and
//     then leaves it locked. Views that a query returns point into the image: valid while it is locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/memory/memory_manager.h"

// ---- Layout ---------------------------------------------------------------------------------------------

inline constexpr std::size_t kDriverMaxSize = 65535;
inline constexpr std::size_t kDriverHeaderSize = 514;  // header, directory and mode count
inline constexpr std::uint16_t kDriverFontCount = 192;
inline constexpr std::uint16_t kDriverResolutionOrMultiplier = 194;
inline constexpr std::uint16_t kDriverLineSpacingUnit = 196;
inline constexpr std::uint16_t kDriverType = 200;
inline constexpr std::uint16_t kDriverWidthScaling = 202;  // byte, bit 0x10
inline constexpr std::uint16_t kDriverFlags = 204;
inline constexpr std::uint16_t kDriverFontArea = 208;
inline constexpr std::uint16_t kDriverControlCodes = 212;
inline constexpr std::uint16_t kDriverCodePool = 214;
inline constexpr std::uint16_t kDriverResolutionList = 228;
inline constexpr std::uint16_t kDriverDirectory = 256;
inline constexpr std::size_t kDriverMaxFonts = 64;
inline constexpr std::uint16_t kDriverModeCount = 512;  // byte
inline constexpr std::uint16_t kDriverModes = 514;
inline constexpr std::size_t kDriverModeSize = 48;
inline constexpr std::size_t kDriverFontSizeSize = 44;
inline constexpr std::size_t kDriverCodeRefSize = 4;
inline constexpr std::size_t kDriverControlCodesSize = 204;  // the last reference read lies at +200
inline constexpr std::size_t kDriverResolutionSize = 76;     // the last field read lies at +74
inline constexpr std::uint16_t kResolutionListEnd = 0xFFFF;

// Flag bits of header word 204.
inline constexpr std::uint16_t kDriverNoScalable = 0x02;  // also: a PostScript printer
inline constexpr std::uint16_t kDriverPcl = 0x04;
inline constexpr std::uint16_t kDriverAltTypeface = 0x10;  // substitute 4021 for fonts 0..15; also: HP-GL/2
inline constexpr std::uint16_t kDriverDrawsRules = 0x400;
inline constexpr std::uint16_t kDriverNoFontWarning = 0x800;
inline constexpr std::uint16_t kDriverNoSpaceMoves = 0x2000;
inline constexpr std::uint16_t kDriverOwnDefaults = 0x4000;

// Width words of a size entry: at or above FF00h there is no width table; FF01h and above are a
// printer-resident fixed-pitch font of width (word - FF00h); FF00h itself is "no such variant".
inline constexpr std::uint16_t kWidthNone = 0xFF00;

// Style variants, in the order of the width words and code pairs of a size entry.
enum class DriverVariant : std::uint8_t { Plain = 0, Italic = 1, Bold = 2, BoldItalic = 3 };

// Style flags of the font layer that the driver queries read.
inline constexpr std::uint16_t kStyleItalic = 0x40;
inline constexpr std::uint16_t kStyleBold = 0x80;
inline constexpr std::uint16_t kStyleSmallCaps = 0x100;
inline constexpr std::uint16_t kStyleSkipModeTest = 0x4000;  // getDriverWidths: do not test the mode

// ---- Byte access ----------------------------------------------------------------------------------------

// A slice of `bytes` from `offset`, `length` long; empty when it does not lie wholly inside.
std::span<const std::uint8_t> driverSlice(std::span<const std::uint8_t> bytes, std::size_t offset,
                                          std::size_t length);
// Readers that give 0 past the end of `bytes`.
std::uint8_t driverByte(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint16_t driverWord(std::span<const std::uint8_t> bytes, std::size_t offset);

// ---- Records --------------------------------------------------------------------------------------------

// A reference to a printer command: pool offset, modifier byte, length (0 = absent).
struct DriverCodeRef {
  std::uint16_t offset = 0;
  std::uint8_t mod = 0;
  std::uint8_t length = 0;
};
DriverCodeRef readCodeRef(std::span<const std::uint8_t> bytes, std::size_t offset);

// One printer mode (48 bytes).
struct DriverMode {
  std::span<const std::uint8_t> bytes;
  std::uint8_t defaultTypeface() const { return driverWord(bytes, 0) & 0x3F; }
  int kind() const { return (driverWord(bytes, 4) >> 1) & 3; }  // 0 portrait, 1 landscape, 2 either
  std::uint16_t verticalOffset() const { return driverWord(bytes, 6); }    // bit 15: move up by low 15 bits
  std::uint16_t horizontalOffset() const { return driverWord(bytes, 8); }  // bit 15: move left
  std::uint16_t resolutionMask() const { return driverWord(bytes, 12); }   // bit i: resolution i excluded
  // The mask covers typefaces 0..111; higher ones are always allowed.
  bool excludesTypeface(int typeface) const;
  std::uint16_t nameOffset() const { return driverWord(bytes, 28); }  // pool offset
  std::uint8_t nameLength() const { return driverByte(bytes, 31); }
  bool fits(bool landscape) const { return kind() == 2 || kind() == (landscape ? 1 : 0); }
};

// One size of a typeface (44 bytes).
struct DriverFontSize {
  std::span<const std::uint8_t> bytes;
  std::uint16_t halfPoints() const { return driverWord(bytes, 0); }  // 0 = scalable, 6..144 points
  std::uint16_t widthWord(DriverVariant variant) const {
    return driverWord(bytes, 2 + 2 * static_cast<int>(variant));
  }
  // Begin and end commands of a variant: references at +10 + 8 × variant and 4 bytes further on.
  DriverCodeRef beginCode(DriverVariant variant) const {
    return readCodeRef(bytes, 10 + 8 * static_cast<std::size_t>(variant));
  }
  DriverCodeRef endCode(DriverVariant variant) const {
    return readCodeRef(bytes, 14 + 8 * static_cast<std::size_t>(variant));
  }
  bool hasItalic() const { return driverByte(bytes, 21) != 0; }
  bool hasBold() const { return driverByte(bytes, 29) != 0; }
  std::uint8_t reportedPoints() const { return driverByte(bytes, 43); }
  bool isScalable() const { return halfPoints() == 0; }
  bool isResident() const { return widthWord(DriverVariant::Plain) > kWidthNone; }
};

// One typeface: a word for the print manager (FF00h when the record holds its own sizes), the size
// count, the size entries, then the NUL-terminated name.
struct DriverFontRecord {
  std::span<const std::uint8_t> bytes;  // from the record's start to the end of the image
  std::uint16_t marker() const { return driverWord(bytes, 0); }
  std::uint16_t sizeCount() const { return driverWord(bytes, 2); }
  DriverFontSize size(int index) const {
    return {driverSlice(bytes, 4 + kDriverFontSizeSize * static_cast<std::size_t>(index), kDriverFontSizeSize)};
  }
  std::string_view name() const;  // up to the NUL; empty when the NUL is missing
};

// A width table: base size in half points, first and last character, a width per character.
struct DriverWidthTable {
  std::span<const std::uint8_t> bytes;  // from the table's start to the end of the image
  std::uint16_t baseHalfPoints() const { return driverWord(bytes, 0); }
  std::uint8_t first() const { return driverByte(bytes, 2); }
  std::uint8_t last() const { return driverByte(bytes, 4); }
  std::uint16_t width(int character) const;  // 0 outside first..last
};

// One resolution record (76 bytes).
struct DriverResolution {
  std::span<const std::uint8_t> bytes;
  std::uint16_t yDivisor() const { return driverWord(bytes, 6); }      // twips per unit, vertical
  std::uint16_t xDivisor() const { return driverWord(bytes, 8); }
  std::uint16_t yMultiplier() const { return driverWord(bytes, 10); }  // dots per unit, vertical
  std::uint16_t xMultiplier() const { return driverWord(bytes, 12); }
  std::uint16_t xSpotDivisor() const { return driverWord(bytes, 14); }
  std::uint16_t ySpotDivisor() const { return driverWord(bytes, 16); }
  std::uint16_t nameOffset() const { return driverWord(bytes, 34); }  // list offset of a counted text
  std::uint16_t passFlags() const { return driverWord(bytes, 42); }
  std::uint8_t pins() const { return driverByte(bytes, 44); }
  std::uint8_t countFormat() const { return driverByte(bytes, 45); }
  std::uint8_t doubledByte() const { return driverByte(bytes, 46); }
  std::uint8_t rightShift() const { return driverByte(bytes, 47); }
  std::uint8_t addedValue() const { return driverByte(bytes, 49); }
  std::uint8_t interleaveNumerator() const { return driverByte(bytes, 52); }
  std::uint8_t interleaveDenominator() const { return driverByte(bytes, 53); }
  // List offsets of counted graphics strings.
  std::uint16_t beforeCountString() const { return driverWord(bytes, 58); }
  std::uint16_t afterCountString() const { return driverWord(bytes, 60); }
  std::uint16_t afterDataString() const { return driverWord(bytes, 72); }
  std::uint16_t prepareString() const { return driverWord(bytes, 74); }
  // 1440 × multiplier / divisor, 0 for a divisor of 0.
  int xDpi() const;
  int yDpi() const;
};

// The control-code record: references to printer commands at fixed offsets.
struct DriverControlCodes {
  std::span<const std::uint8_t> bytes;
  DriverCodeRef code(std::size_t offset) const { return readCodeRef(bytes, offset); }
  bool canEmbolden() const { return driverByte(bytes, 131) != 0; }
  bool canSlant() const { return driverByte(bytes, 139) != 0; }
};
// Offsets of the references in the control-code record.
inline constexpr std::size_t kCodePrepare = 0;
inline constexpr std::size_t kCodeEndDocument = 4;
inline constexpr std::size_t kCodeLineSpacing = 18;  // its mod byte selects the paper-advance method
inline constexpr std::size_t kCodeLineSpacingBias = 22;  // a byte, not a reference
inline constexpr std::size_t kCodeAfterLineSpacing = 24;
inline constexpr std::size_t kCodeBeforeMove = 28;
inline constexpr std::size_t kCodeAfterMove = 34;
inline constexpr std::size_t kCodeBoldBegin = 128;
inline constexpr std::size_t kCodeBoldEnd = 132;
inline constexpr std::size_t kCodeItalicBegin = 136;
inline constexpr std::size_t kCodeItalicEnd = 140;
inline constexpr std::size_t kCodeScalablePrefix = 194;
inline constexpr std::size_t kCodeScalableSuffix = 200;

// A view over a whole driver image.
struct PrinterDriver {
  std::span<const std::uint8_t> image;
  std::uint16_t fontCount() const { return driverWord(image, kDriverFontCount); }
  std::uint16_t resolutionOrMultiplier() const { return driverWord(image, kDriverResolutionOrMultiplier); }
  std::uint16_t lineSpacingUnit() const { return driverWord(image, kDriverLineSpacingUnit); }
  std::uint16_t driverType() const { return driverWord(image, kDriverType); }
  bool widthsInDots() const { return driverType() == 3 || driverType() == 5; }
  bool widthsScale() const { return (driverByte(image, kDriverWidthScaling) & 0x10) != 0; }
  std::uint16_t flags() const { return driverWord(image, kDriverFlags); }
  std::uint16_t fontArea() const { return driverWord(image, kDriverFontArea); }
  std::uint16_t controlCodesOffset() const { return driverWord(image, kDriverControlCodes); }
  std::uint16_t codePool() const { return driverWord(image, kDriverCodePool); }
  std::uint16_t resolutionList() const { return driverWord(image, kDriverResolutionList); }
  std::uint8_t modeCount() const { return driverByte(image, kDriverModeCount); }

  std::uint16_t directoryTypeface(int index) const { return driverWord(image, kDriverDirectory + 4 * index); }
  std::uint16_t directoryOffset(int index) const { return driverWord(image, kDriverDirectory + 4 * index + 2); }
  int directoryIndex(int typeface) const;  // -1 when the typeface is not in the directory
  DriverFontRecord fontRecord(int index) const;
  DriverWidthTable widthTable(std::uint16_t widthWord) const;  // at area offset 16 × word
  DriverMode mode(int index) const;
  DriverControlCodes controlCodes() const;
  int resolutionCount() const;  // entries before FFFFh (or the end of the image)
  DriverResolution resolution(int index) const;
  std::string_view resolutionName(int index) const;  // the counted text at the record's name offset
  std::string_view modeName(int index) const;        // from the code pool
  std::span<const std::uint8_t> codeBytes(DriverCodeRef ref) const;  // empty when absent or outside
  std::span<const std::uint8_t> graphicsString(std::uint16_t listOffset) const;  // a counted string
};

// ---- Checking an image ----------------------------------------------------------------------------------

enum class DriverError : std::uint8_t {
  None = 0,
  CannotOpen,      // no such file, or the DOS layer refused it
  ReadFailed,
  TooLarge,        // more than 65535 bytes
  NoMemory,
  Header,          // shorter than the header, or an area offset outside the file
  Directory,       // more than 64 typefaces, or an entry outside the font area
  FontRecord,      // a font record, its size entries or its name outside the file
  WidthTable,      // a width table outside the file, or its last character before its first
  CodeRef,         // a code reference outside the code pool's file
  Modes,           // the mode entries or a mode's name outside the file
  Resolutions,     // a resolution record or its name outside the file
};
std::string_view driverErrorText(DriverError error);

// Checks every offset and count of an image against its size.
DriverError checkDriverImage(std::span<const std::uint8_t> image);

// ---- The loaded driver ----------------------------------------------------------------------------------

// The open document's printer settings that the font queries apply: the document header's +92, +212,
// +214 and +218, read at each query while a document is open (getDocHeader). Without a document the
// settings last given here apply (mode 0, portrait, resolution 0 at first).
struct DriverDocument {
  std::string driverName;      // NAME.PRD, empty when none
  std::uint16_t resolution = 0;
  std::uint16_t mode = 0;
  bool landscape = false;
};
void setDriverDocument(const DriverDocument& document);
// Reads the four fields from a document header's bytes.
DriverDocument driverDocumentFromHeader(std::span<const std::uint8_t> header);

// Loading. A DOS path; the handle of a new image, 0 when the file cannot be opened, allocated, read or
// is not a sound driver (lastDriverError says which). Only a successful load replaces the current handle,
// and it frees the image it replaces; an image a caller holds locked is freed when that lock ends
// (unlockDriver), the lock going on meanwhile with the new image.
Handle loadDriverFile(std::string_view path);
// The driver folder of the user settings (+44) as a DOS path ending in "\".
std::string driverFolderPath();
// The driver `name` from the driver folder of the user settings (+44), else from the program folder. A
// name with a drive, a folder separator or ".." is refused (handle 0, CannotOpen): a driver named in a
// document, a job or the settings is a plain file name (isPlainFileName).
Handle loadDriver(std::string_view name);
bool isPlainFileName(std::string_view name);
const char* getIniDriverName();  // user settings +31
const char* getDocDriverName();  // the document's driver name
Handle loadIniDriver();
Handle loadDocDriver();
DriverError lastDriverError();

Handle getDriverHandle();
// The image's lock is not counted: one unlockDriver ends it, whoever took it.
const std::uint8_t* lockDriver();  // null when no driver is loaded or it cannot be locked
void unlockDriver();
// The image for the length of a scope: locked here unless a caller holds it locked already, whose lock
// is then left in place.
class DriverImageUse {
 public:
  DriverImageUse();
  ~DriverImageUse();
  DriverImageUse(const DriverImageUse&) = delete;
  DriverImageUse& operator=(const DriverImageUse&) = delete;
  bool ok() const;
  PrinterDriver driver() const;  // empty when no image is locked

 private:
  bool wasLocked_;
};
void freeDriver();  // the image released; no driver is loaded until the next load
std::uint16_t getDriverFlags();
bool noScalableFonts();
bool isAltDefaultTypeface();

// Modes and resolutions. Text lists write rows of `width` characters into `buffer`, as many as fit; a
// name shorter than its row leaves the rest of the row as the caller filled it.
int getModeKind(int mode);
int listDriverModes(std::span<char> buffer, int width, int max);
int listDriverResolutions(int mode, std::span<char> buffer, int width);
const char* describeDriverMode(int mode, int n);  // null when the driver cannot be locked
int getDriverResolution(int& xres, int& yres, int& xspot, int& yspot, int n);  // 0, or -1 when no record n

// Fonts, under the document's mode and orientation. Sizes are points unless named half points;
// getModeDefaultFont and getFirstDriverFont give 12 for a scalable entry.
int getDriverWidths(int typeface, int halfPoints, std::uint16_t flags, std::uint16_t* table);
// Byte +43 of the size entry the last getDriverWidths matched; for a scalable entry without a size of
// its own, the size asked for (points).
int getMatchedFontSize();
void getModeDefaultFont(int mode, int& typeface, int& size);
void getFirstDriverFont(int& typeface, int& size);
int listDriverFonts(std::span<char> buffer, int n, int pick);
int findDriverFontIndex(int typeface, int size, std::uint16_t flags, int& position, int& sizeIndex);
const char* driverFontName(int typeface);
int listDriverSizes(std::span<char> buffer, int n, int width);
std::uint16_t getDriverSizeStyles(int n, int k);

// The print manager's selection of a size entry.
int selectDriverSize(int typeface, int size);  // 0, or -1 when the typeface has no such size
DriverFontSize getSelectedSize();              // empty view when none is selected
bool isResidentSize();
DriverControlCodes getDriverCodes();

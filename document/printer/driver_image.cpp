// The record views over a driver image and the check of a whole image against its size.
#include <algorithm>

#include "document/printer/printer_driver.h"

std::span<const std::uint8_t> driverSlice(std::span<const std::uint8_t> bytes, std::size_t offset,
                                          std::size_t length) {
  if (offset > bytes.size() || length > bytes.size() - offset) return {};
  return bytes.subspan(offset, length);
}

std::uint8_t driverByte(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return offset < bytes.size() ? bytes[offset] : 0;
}

std::uint16_t driverWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset >= bytes.size() || bytes.size() - offset < 2) return 0;
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

DriverCodeRef readCodeRef(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return {driverWord(bytes, offset), driverByte(bytes, offset + 2), driverByte(bytes, offset + 3)};
}

namespace {

// From `offset` to the end of `bytes`; empty when `offset` lies past the end.
std::span<const std::uint8_t> tail(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return offset < bytes.size() ? bytes.subspan(offset) : std::span<const std::uint8_t>{};
}

// A NUL-terminated text at the start of `bytes`; empty when the NUL is missing.
std::string_view terminatedText(std::span<const std::uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (end == bytes.end()) return {};
  return {reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(end - bytes.begin())};
}

// A length byte and that many bytes at the start of `bytes`; empty when they do not fit.
std::span<const std::uint8_t> countedBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  return driverSlice(bytes, 1, bytes[0]);
}

int dpi(std::uint16_t multiplier, std::uint16_t divisor) {
  return divisor == 0 ? 0 : static_cast<int>(1440L * multiplier / divisor);
}

}  // namespace

bool DriverMode::excludesTypeface(int typeface) const {
  if (typeface < 0 || typeface >= 112) return false;
  return (driverByte(bytes, 14 + typeface / 8) & (1 << typeface % 8)) != 0;
}

std::string_view DriverFontRecord::name() const {
  return terminatedText(tail(bytes, 4 + kDriverFontSizeSize * sizeCount()));
}

std::uint16_t DriverWidthTable::width(int character) const {
  if (character < first() || character > last()) return 0;
  return driverWord(bytes, 6 + 2 * static_cast<std::size_t>(character - first()));
}

int DriverResolution::xDpi() const { return dpi(xMultiplier(), xDivisor()); }
int DriverResolution::yDpi() const { return dpi(yMultiplier(), yDivisor()); }

int PrinterDriver::directoryIndex(int typeface) const {
  const int count = std::min<int>(fontCount(), kDriverMaxFonts);
  for (int i = 0; i < count; ++i) {
    if (directoryTypeface(i) == typeface) return i;
  }
  return -1;
}

DriverFontRecord PrinterDriver::fontRecord(int index) const {
  if (index < 0 || index >= static_cast<int>(kDriverMaxFonts)) return {};
  return {tail(image, std::size_t{fontArea()} + directoryOffset(index))};
}

DriverWidthTable PrinterDriver::widthTable(std::uint16_t widthWord) const {
  if (widthWord >= kWidthNone) return {};
  return {tail(image, std::size_t{fontArea()} + 16 * std::size_t{widthWord})};
}

DriverMode PrinterDriver::mode(int index) const {
  if (index < 0 || index >= modeCount()) return {};
  return {driverSlice(image, kDriverModes + kDriverModeSize * index, kDriverModeSize)};
}

DriverControlCodes PrinterDriver::controlCodes() const {
  return {driverSlice(image, controlCodesOffset(), kDriverControlCodesSize)};
}

int PrinterDriver::resolutionCount() const {
  const std::span<const std::uint8_t> list = tail(image, resolutionList());
  int count = 0;
  while (2 * static_cast<std::size_t>(count) + 2 <= list.size() &&
         driverWord(list, 2 * static_cast<std::size_t>(count)) != kResolutionListEnd) {
    ++count;
  }
  return count;
}

DriverResolution PrinterDriver::resolution(int index) const {
  if (index < 0 || index >= resolutionCount()) return {};
  const std::span<const std::uint8_t> list = tail(image, resolutionList());
  return {driverSlice(list, driverWord(list, 2 * static_cast<std::size_t>(index)), kDriverResolutionSize)};
}

std::string_view PrinterDriver::resolutionName(int index) const {
  const DriverResolution record = resolution(index);
  if (record.bytes.empty()) return {};
  const std::span<const std::uint8_t> text = graphicsString(record.nameOffset());
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::string_view PrinterDriver::modeName(int index) const {
  const DriverMode entry = mode(index);
  if (entry.bytes.empty()) return {};
  const std::span<const std::uint8_t> text =
      driverSlice(image, std::size_t{codePool()} + entry.nameOffset(), entry.nameLength());
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::span<const std::uint8_t> PrinterDriver::codeBytes(DriverCodeRef ref) const {
  if (ref.length == 0) return {};
  return driverSlice(image, std::size_t{codePool()} + ref.offset, ref.length);
}

std::span<const std::uint8_t> PrinterDriver::graphicsString(std::uint16_t listOffset) const {
  return countedBytes(tail(image, std::size_t{resolutionList()} + listOffset));
}

// ---- Checking -------------------------------------------------------------------------------------------

namespace {

bool codeFits(const PrinterDriver& driver, DriverCodeRef ref) {
  return ref.length == 0 || !driver.codeBytes(ref).empty();
}

bool countedFits(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return offset < bytes.size() && bytes.size() - offset - 1 >= bytes[offset];
}

DriverError checkWidthTable(const PrinterDriver& driver, std::uint16_t widthWord) {
  if (widthWord >= kWidthNone) return DriverError::None;
  const DriverWidthTable table = driver.widthTable(widthWord);
  if (table.bytes.size() < 6 || table.last() < table.first()) return DriverError::WidthTable;
  if (driver.widthsScale() && table.baseHalfPoints() == 0) return DriverError::WidthTable;
  const std::size_t length = 6 + 2 * static_cast<std::size_t>(table.last() - table.first() + 1);
  return table.bytes.size() < length ? DriverError::WidthTable : DriverError::None;
}

DriverError checkFonts(const PrinterDriver& driver) {
  if (driver.fontCount() > kDriverMaxFonts) return DriverError::Directory;
  if (driver.fontCount() > 0 && driver.fontArea() < kDriverHeaderSize) return DriverError::Directory;
  for (int i = 0; i < driver.fontCount(); ++i) {
    const DriverFontRecord record = driver.fontRecord(i);
    if (record.bytes.size() < 4) return DriverError::Directory;
    const std::size_t sizesEnd = 4 + kDriverFontSizeSize * std::size_t{record.sizeCount()};
    if (record.bytes.size() < sizesEnd) return DriverError::FontRecord;
    if (std::find(record.bytes.begin() + sizesEnd, record.bytes.end(), 0) == record.bytes.end()) {
      return DriverError::FontRecord;
    }
    for (int s = 0; s < record.sizeCount(); ++s) {
      const DriverFontSize size = record.size(s);
      for (int v = 0; v < 4; ++v) {
        const auto variant = static_cast<DriverVariant>(v);
        if (const DriverError error = checkWidthTable(driver, size.widthWord(variant)); error != DriverError::None) {
          return error;
        }
        if (!codeFits(driver, size.beginCode(variant)) || !codeFits(driver, size.endCode(variant))) {
          return DriverError::CodeRef;
        }
      }
    }
  }
  return DriverError::None;
}

constexpr std::size_t kControlCodeRefs[] = {kCodePrepare,    kCodeEndDocument,  kCodeLineSpacing,
                                            kCodeAfterLineSpacing, kCodeBeforeMove, kCodeAfterMove,
                                            kCodeBoldBegin,  kCodeBoldEnd,      kCodeItalicBegin,
                                            kCodeItalicEnd,  kCodeScalablePrefix, kCodeScalableSuffix};

DriverError checkResolutions(const PrinterDriver& driver) {
  if (driver.resolutionList() >= driver.image.size()) return DriverError::Resolutions;
  const std::span<const std::uint8_t> list = driver.image.subspan(driver.resolutionList());
  for (int i = 0; i < driver.resolutionCount(); ++i) {
    const DriverResolution record = driver.resolution(i);
    if (record.bytes.empty()) return DriverError::Resolutions;
    for (std::uint16_t offset : {record.nameOffset(), record.beforeCountString(), record.afterCountString(),
                                 record.afterDataString(), record.prepareString()}) {
      if (!countedFits(list, offset)) return DriverError::Resolutions;
    }
  }
  return DriverError::None;
}

}  // namespace

DriverError checkDriverImage(std::span<const std::uint8_t> image) {
  if (image.size() > kDriverMaxSize) return DriverError::TooLarge;
  if (image.size() < kDriverHeaderSize) return DriverError::Header;
  const PrinterDriver driver{image};
  if (driver.widthsInDots() && driver.resolutionOrMultiplier() == 0) return DriverError::Header;
  if (driver.codePool() >= image.size()) return DriverError::Header;
  const DriverControlCodes codes = driver.controlCodes();
  if (codes.bytes.empty()) return DriverError::Header;
  for (std::size_t offset : kControlCodeRefs) {
    if (!codeFits(driver, codes.code(offset))) return DriverError::CodeRef;
  }
  if (image.size() < kDriverModes + kDriverModeSize * driver.modeCount()) return DriverError::Modes;
  for (int i = 0; i < driver.modeCount(); ++i) {
    const DriverMode mode = driver.mode(i);
    if (mode.nameLength() > 0 && driver.modeName(i).empty()) return DriverError::Modes;
  }
  if (const DriverError error = checkFonts(driver); error != DriverError::None) return error;
  return checkResolutions(driver);
}

std::string_view driverErrorText(DriverError error) {
  switch (error) {
    case DriverError::None: return "no error";
    case DriverError::CannotOpen: return "the driver file cannot be opened";
    case DriverError::ReadFailed: return "the driver file cannot be read";
    case DriverError::TooLarge: return "the driver file is longer than 65535 bytes";
    case DriverError::NoMemory: return "no memory for the driver";
    case DriverError::Header: return "the driver header is short or names an area outside the file";
    case DriverError::Directory: return "the font directory is too long or points outside the file";
    case DriverError::FontRecord: return "a font record lies outside the file";
    case DriverError::WidthTable: return "a width table lies outside the file or is malformed";
    case DriverError::CodeRef: return "a printer command lies outside the file";
    case DriverError::Modes: return "a printer mode or its name lies outside the file";
    case DriverError::Resolutions: return "a resolution record or its texts lie outside the file";
  }
  return "unknown error";
}

// Random mutations and truncations of the shipped drivers, fed to the reader for a few seconds
// (IK_FUZZ_SECONDS, default 3; IK_FUZZ_SEED picks the first seed). Every image is checked and walked
// through the record views unchecked; the images the check accepts are loaded through the DOS layer and
// asked every query. Under the sanitizers any read outside an image fails the run.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/printer_driver/driver_fixture.h"

namespace {

using iktest::Bytes;

int environmentNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value == nullptr ? fallback : std::atoi(value);
}

void mutate(Bytes& bytes, std::mt19937& random) {
  const int steps = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < steps && !bytes.empty(); ++i) {
    const std::size_t at = random() % bytes.size();
    switch (random() % 6) {
      case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
      case 1: bytes[at] ^= static_cast<std::uint8_t>(1 << random() % 8); break;
      case 2: bytes.resize(at); break;
      case 3:
      case 4: {
        // A header or record word is the likeliest to matter: aim at small offsets half the time.
        const std::size_t word = (random() % 2 == 0 ? random() % 560 : at) & ~std::size_t{1};
        constexpr std::uint16_t kValues[] = {0, 1, 0x7FFF, 0xFF00, 0xFF01, 0xFFFF, 48, 514, 65};
        const std::uint16_t value = random() % 3 == 0 ? static_cast<std::uint16_t>(random())
                                                      : kValues[random() % std::size(kValues)];
        if (word + 1 < bytes.size()) {
          bytes[word] = static_cast<std::uint8_t>(value);
          bytes[word + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        break;
      }
      default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random())); break;
    }
  }
}

// Reads every record through the views, as a reader of an unchecked image would.
unsigned walkViews(const Bytes& bytes) {
  const PrinterDriver driver{bytes};
  unsigned sum = driver.fontCount() + driver.flags() + driver.modeCount();
  for (int f = 0; f < std::min<int>(driver.fontCount(), 80); ++f) {
    const DriverFontRecord record = driver.fontRecord(f);
    sum += static_cast<unsigned>(record.name().size());
    for (int s = 0; s < std::min<int>(record.sizeCount(), 40); ++s) {
      const DriverFontSize size = record.size(s);
      for (int v = 0; v < 4; ++v) {
        const auto variant = static_cast<DriverVariant>(v);
        const DriverWidthTable table = driver.widthTable(size.widthWord(variant));
        for (int c = 0; c < 256; ++c) sum += table.width(c);
        sum += static_cast<unsigned>(driver.codeBytes(size.beginCode(variant)).size());
        sum += static_cast<unsigned>(driver.codeBytes(size.endCode(variant)).size());
      }
    }
  }
  for (int m = 0; m < driver.modeCount(); ++m) sum += static_cast<unsigned>(driver.modeName(m).size());
  for (int r = 0; r < std::min(driver.resolutionCount(), 40); ++r) {
    const DriverResolution resolution = driver.resolution(r);
    sum += static_cast<unsigned>(driver.resolutionName(r).size()) + resolution.xDpi() + resolution.yDpi();
    sum += static_cast<unsigned>(driver.graphicsString(resolution.beforeCountString()).size());
  }
  const DriverControlCodes codes = driver.controlCodes();
  sum += static_cast<unsigned>(driver.codeBytes(codes.code(kCodeScalablePrefix)).size()) + codes.canEmbolden();
  return sum;
}

// Every query of the loaded driver, in two document settings.
void askEverything() {
  std::array<std::uint16_t, 256> table{};
  std::vector<char> rows(64 * 200, ' ');
  for (const DriverDocument& document : {DriverDocument{"", 0, 0, false}, DriverDocument{"", 1, 1, true}}) {
    setDriverDocument(document);
    const int fonts = listDriverFonts(rows, 20, 0);
    ASSERT_LE(fonts, 64);
    for (int n = 0; n < fonts; ++n) {
      const int typeface = listDriverFonts({}, n, 1);
      ASSERT_GE(typeface, 0);
      const int sizes = listDriverSizes({}, n, 0);
      listDriverSizes(rows, n, 4);
      for (int k = 1; k <= std::min(sizes, 3); ++k) {
        const int halfPoints = listDriverSizes({}, n, k);
        getDriverSizeStyles(n, k);
        for (std::uint16_t style : {0, 0x40, 0x80, 0xC0}) {
          getDriverWidths(typeface, halfPoints, style, nullptr);
          getDriverWidths(typeface, halfPoints, style, table.data());
        }
        getMatchedFontSize();
      }
      int position = 0, sizeIndex = 0;
      findDriverFontIndex(typeface, 12, 0, position, sizeIndex);
      driverFontName(typeface);
      lockDriver();
      if (selectDriverSize(typeface, 12) == 0) walkViews(Bytes(getSelectedSize().bytes.begin(), getSelectedSize().bytes.end()));
      isResidentSize();
      unlockDriver();
    }
    const int modes = listDriverModes(rows, 10, 200);
    for (int m = 0; m < modes; ++m) {
      getModeKind(m);
      listDriverResolutions(m, rows, 10);
      describeDriverMode(m, 0);
      int typeface = 0, size = 0;
      getModeDefaultFont(m, typeface, size);
    }
    int x = 0, y = 0, xs = 0, ys = 0;
    for (int r = 0; getDriverResolution(x, y, xs, ys, r) == 0 && r < 40; ++r) {
    }
    int typeface = 0, size = 0;
    getFirstDriverFont(typeface, size);
    getDriverFlags();
  }
}

class DriverFuzzTest : public iktest::DriverSession {};

TEST_F(DriverFuzzTest, MutatedDriversGiveAnErrorCodeOrAnswerWithinTheFile) {
  const auto seconds = std::chrono::seconds(environmentNumber("IK_FUZZ_SECONDS", 3));
  const int firstSeed = environmentNumber("IK_FUZZ_SEED", 1);
  std::vector<Bytes> drivers;
  for (const char* name : {"POSTSCRP.PRD", "HPLASER.PRD", "MATRIX9.PRD", "MATRIX24.PRD", "FAX.PRD"}) {
    drivers.push_back(iktest::readFileBytes(std::string(IK_PROGRAM_DIR) + "/" + name));
    ASSERT_FALSE(drivers.back().empty()) << name;
  }
  const auto end = std::chrono::steady_clock::now() + seconds;
  int runs = 0, accepted = 0;
  for (int seed = firstSeed; std::chrono::steady_clock::now() < end; ++seed, ++runs) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    Bytes bytes = drivers[random() % drivers.size()];
    mutate(bytes, random);
    walkViews(bytes);
    const DriverError error = checkDriverImage(bytes);
    const Handle before = getDriverHandle();
    const Handle handle = load(bytes, "FUZZ.PRD");
    if (error != DriverError::None) {
      ASSERT_EQ(handle, 0) << "seed " << seed;
      ASSERT_EQ(lastDriverError(), error) << "seed " << seed;
      continue;
    }
    ASSERT_NE(handle, 0) << "seed " << seed;
    if (before != 0) globalFree(before);
    ++accepted;
    askEverything();
    if (HasFatalFailure()) FAIL() << "seed " << seed;
  }
  RecordProperty("runs", runs);
  RecordProperty("accepted", accepted);
  EXPECT_GT(runs, 0);
}

}  // namespace

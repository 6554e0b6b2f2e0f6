// Start-up order, the font library index, falling back to a regular face, and refused requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/scaler/font_library.h"
#include "tests/scaler/kit_support.h"

namespace {

using namespace scaler_test;

bool logMentions(std::string_view text) {
  return std::any_of(logLines().begin(), logLines().end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(StartUp, CallsOutOfOrderAreRefused) {
  scaler::CgConfig config;
  config.rasterSize = 8192;
  config.programFolder = IK_PROGRAM_DIR;

  ASSERT_EQ(scaler::CGIFinit(), 0);
  EXPECT_EQ(scaler::CGIFenter(), scaler::kCgCallOrder) << "entered without a configuration";
  EXPECT_EQ(scaler::CGIFfont(contextFor(kRoman, 12, 300)), scaler::kCgCallOrder);
  std::array<std::uint16_t, 1> width{};
  EXPECT_EQ(scaler::CGIFwidth('A', width), scaler::kCgCallOrder);

  config.rasterSize = 0;
  EXPECT_EQ(scaler::CGIFconfig(config), scaler::kCgBadConfig);
  config.rasterSize = 8192;
  ASSERT_EQ(scaler::CGIFconfig(config), 0);
  EXPECT_EQ(scaler::CGIFfund(2, nullptr, 100), scaler::kCgBadPool);
  ASSERT_EQ(scaler::CGIFenter(), 0);
  EXPECT_EQ(scaler::CGIFconfig(config), scaler::kCgCallOrder) << "configured after entering";
  EXPECT_EQ(scaler::CGIFfund(0, nullptr, 100), scaler::kCgCallOrder);
  EXPECT_EQ(scaler::CGIFenter(), scaler::kCgCallOrder);
  EXPECT_EQ(scaler::CGIFwidth('A', width), scaler::kCgNoFont) << "no font selected yet";
}

TEST(StartUp, TheIndexIsLookedForInTheLibraryFolderFirst) {
  const std::string own = libraryFolderWith(
      "own", "93000 | 93000 | - | Nimbus Sans | Regular | NimbusSans-Regular.afm\n");
  ASSERT_EQ(startKit(own, IK_PROGRAM_DIR), 0);
  EXPECT_EQ(scaler::CGIFfont(contextFor(93000, 12, 300)), 0);
  EXPECT_EQ(scaler::CGIFfont(contextFor(kRoman, 12, 300)), scaler::kCgUnknownFont);

  const std::string none = libraryFolderWith("none", "");
  std::filesystem::remove(std::filesystem::path(none) / scaler::kFontLibraryName);
  ASSERT_EQ(startKit(none, IK_PROGRAM_DIR), 0) << "falls back to the program folder";
  EXPECT_EQ(scaler::CGIFfont(contextFor(kRoman, 12, 300)), 0);
  clearLog();
  EXPECT_EQ(startKit(none, none), scaler::kCgNoLibrary);
  EXPECT_TRUE(logMentions(scaler::kFontLibraryName));
}

TEST(StartUp, AMalformedIndexIsRefusedNamingTheLine) {
  const char* good = "# comment\n\n92500 | 92500 | - | Nimbus Roman | Regular | NimbusRoman-Regular.afm\n";
  struct Row {
    const char* what;
    const char* line;
    const char* error;
  };
  const Row rows[] = {
      {"too few fields", "92501 | 92500 | italic | Nimbus Roman | Italic", "line 4: expected 6 fields"},
      {"a font id that is no number", "925x1 | 92500 | italic | Nimbus Roman | Italic | -", "line 4: bad font id"},
      {"font id 0", "0 | 92500 | italic | Nimbus Roman | Italic | -", "line 4: bad font id"},
      {"an unknown style", "92501 | 92500 | oblique | Nimbus Roman | Italic | -", "line 4: bad carried style"},
      {"a regular face carrying a style", "92501 | 92501 | italic | Nimbus Roman | Italic | -", "line 4: a regular"},
      {"a style face carrying none", "92501 | 92500 | - | Nimbus Roman | Italic | -", "line 4: a regular"},
      {"an empty family", "92501 | 92500 | italic |  | Italic | -", "line 4: empty family"},
      {"an id listed twice", "92500 | 92500 | - | Nimbus Sans | Regular | -", "line 4: font id listed twice"},
      {"a regular id that names a style face",
       "92501 | 92500 | italic | Nimbus Roman | Italic | -\n92502 | 92501 | bold | Nimbus Roman | Bold | -",
       "font id 92502: regular id names no regular face"},
      {"a regular id that names nothing", "92501 | 92000 | italic | Nimbus Roman | Italic | -",
       "font id 92501: regular id names no regular face"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string text = std::string(good) + row.line + "\n";
    const scaler::LibraryText parsed = scaler::parseFontLibrary(text);
    EXPECT_TRUE(parsed.entries.empty());
    EXPECT_EQ(parsed.error.rfind(row.error, 0), 0u) << parsed.error;

    clearLog();
    EXPECT_EQ(startKit(libraryFolderWith("bad", text), ""), scaler::kCgBadLibrary);
    EXPECT_TRUE(logMentions(row.error));
  }
  const scaler::LibraryText parsed = scaler::parseFontLibrary(
      std::string(good) + "92503 | 92500 | bold italic | Nimbus Roman | Bold Italic | -\n");
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.entries.size(), 2u);
  EXPECT_EQ(parsed.entries[0].metricsName, "NimbusRoman-Regular.afm");
  EXPECT_TRUE(parsed.entries[1].bold && parsed.entries[1].italic);
  EXPECT_EQ(parsed.entries[1].family, "Nimbus Roman");
  EXPECT_EQ(parsed.entries[1].style, "Bold Italic");
  EXPECT_EQ(parsed.entries[1].metricsName, "");
}

// A library whose style faces are not installed.
constexpr const char* kMissingFaces =
    "93000 | 93000 | -           | Nimbus Roman      | Regular       | NimbusRoman-Regular.afm\n"
    "93001 | 93000 | italic      | Nimbus Roman      | No Such Style | -\n"
    "93002 | 93000 | bold        | No Such Family    | Bold          | -\n"
    "93003 | 93000 | bold italic | No Such Family    | Bold Italic   | -\n"
    "94000 | 94000 | -           | No Such Family    | Regular       | -\n"
    "94001 | 94000 | italic      | No Such Family    | Italic        | -\n";

TEST(Fallback, AMissingStyleFaceIsTheRegularFaceWithMadeUpStyle) {
  ASSERT_EQ(startKit(libraryFolderWith("missing", kMissingFaces), ""), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(93000, 12, 300)), 0);
  std::array<std::uint16_t, 256> regularWidths{};
  ASSERT_EQ(scaler::CGIFwidth(0, regularWidths), 0);
  const std::uint8_t* glyph = nullptr;
  ASSERT_EQ(scaler::CGIFchar('H', &glyph, 0), 0);
  const InkBox regular = inkBox(glyph);

  struct Row {
    std::uint32_t id;
    const char* logged;
    bool slanted;
    bool bolder;
  };
  for (const Row row : {Row{93001, "made-up italic", true, false}, Row{93002, "made-up bold", false, true},
                        Row{93003, "made-up bold italic", true, true}}) {
    SCOPED_TRACE(row.id);
    clearLog();
    ASSERT_EQ(scaler::CGIFfont(contextFor(row.id, 12, 300)), 0);
    EXPECT_TRUE(logMentions(row.logged));
    std::array<std::uint16_t, 256> widths{};
    ASSERT_EQ(scaler::CGIFwidth(0, widths), 0);
    EXPECT_EQ(widths, regularWidths);
    ASSERT_EQ(scaler::CGIFchar('H', &glyph, 0), 0);
    const InkBox box = inkBox(glyph);
    // Emboldening (200 / 5000 em) raises the top and moves the right edge by 2 pixels; the slant
    // (tan 10 degrees) moves the top right corner by a sixth of the height, 33 pixels or 35 bold.
    const double grow = row.bolder ? 2 : 0;
    const double slant = row.slanted ? (33.1 + grow) * 0.1763 : 0;
    EXPECT_NEAR(box.right - regular.right, slant + grow, 1.0);
    EXPECT_NEAR(box.top - regular.top, grow, 1.0);
    EXPECT_EQ(box.left, regular.left);
  }
  clearLog();
  ASSERT_EQ(scaler::CGIFfont(contextFor(93001, 12, 300)), 0);
  EXPECT_FALSE(logMentions("made-up")) << "a fallback is logged once";
}

TEST(Fallback, AnIdWithNoFaceAtAllIsRefused) {
  ASSERT_EQ(startKit(libraryFolderWith("missing", kMissingFaces), ""), 0);
  clearLog();
  EXPECT_EQ(scaler::CGIFfont(contextFor(94000, 12, 300)), scaler::kCgUnknownFont);
  EXPECT_TRUE(logMentions("not installed"));
  EXPECT_EQ(scaler::CGIFfont(contextFor(94001, 12, 300)), scaler::kCgUnknownFont);
  EXPECT_EQ(scaler::CGIFfont(contextFor(99999, 12, 300)), scaler::kCgUnknownFont);
}

TEST(Requests, BadContextsAreRefusedAndLeaveNoFontSelected) {
  ASSERT_EQ(startShippedKit(), 0);
  struct Row {
    const char* what;
    void (*change)(scaler::FontContext&);
    int code;
  };
  const Row rows[] = {
      {"unknown id", [](auto& fc) { fc.font_id = 90001; }, scaler::kCgUnknownFont},
      {"zero point size", [](auto& fc) { fc.point_size = 0; }, scaler::kCgBadSize},
      {"zero set size", [](auto& fc) { fc.set_size = 0; }, scaler::kCgBadSize},
      {"more pixels per em than a face can have", [](auto& fc) {
         fc.point_size = 0xFFFF;
         fc.yres = 10000 * 39375 / 1000;
       }, scaler::kCgBadSize},
      {"zero x resolution", [](auto& fc) { fc.xres = 0; }, scaler::kCgBadResolution},
      {"zero y resolution", [](auto& fc) { fc.yres = 0; }, scaler::kCgBadResolution},
      {"absurd x resolution", [](auto& fc) { fc.xres = 0xFFFFFFFF; }, scaler::kCgBadResolution},
      {"20000 dpi", [](auto& fc) { fc.yres = 20000 * 39375 / 1000; }, scaler::kCgBadResolution},
      {"a 90-degree shear", [](auto& fc) { fc.shear = {0x10000, 0}; }, scaler::kCgBadTransform},
      {"a shear beyond 85 degrees", [](auto& fc) { fc.shear = {0x7FFFFFFF, 1}; }, scaler::kCgBadTransform},
      {"a zero rotation", [](auto& fc) { fc.rotate = {0, 0}; }, scaler::kCgBadTransform},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(scaler::CGIFfont(contextFor(kRoman, 12, 300)), 0);
    scaler::FontContext fc = contextFor(kRoman, 12, 300);
    row.change(fc);
    EXPECT_EQ(scaler::CGIFfont(fc), row.code);
    std::array<std::uint16_t, 1> width{};
    EXPECT_EQ(scaler::CGIFwidth('A', width), scaler::kCgNoFont);
    std::int16_t pair = 0;
    EXPECT_EQ(scaler::CGIFkern('A', 'V', &pair), scaler::kCgNoFont);
    const std::uint8_t* glyph = nullptr;
    EXPECT_EQ(scaler::CGIFchar('A', &glyph, 0), scaler::kCgNoFont);
  }
}

TEST(Requests, BadArgumentsAreRefused) {
  ASSERT_EQ(startShippedKit(), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(kRoman, 12, 300)), 0);
  std::array<std::uint16_t, 10> widths{};
  EXPECT_EQ(scaler::CGIFwidth(250, widths), scaler::kCgBadArgument);
  EXPECT_EQ(scaler::CGIFwidth(0, std::span<std::uint16_t>()), scaler::kCgBadArgument);
  std::int16_t pair = 0;
  EXPECT_EQ(scaler::CGIFkern('A', 256, &pair), scaler::kCgBadArgument);
  EXPECT_EQ(scaler::CGIFkern('A', 'V', nullptr), scaler::kCgBadArgument);
  const std::uint8_t* glyph = nullptr;
  EXPECT_EQ(scaler::CGIFchar(256, &glyph, 0), scaler::kCgBadArgument);
  EXPECT_EQ(scaler::CGIFchar('A', nullptr, 0), scaler::kCgBadArgument);
  EXPECT_EQ(scaler::CGIFchar('A', &glyph, 1), scaler::kCgBadArgument);
}

}  // namespace

// The text-art editor's command line over a table of good and bad values, and its path helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textart/program/command_line.h"

namespace {

struct Case {
  const char* name;
  std::vector<const char*> arguments;
  int xres, yres, width, height, owidth, oheight;
  const char* image;
};

TEST(QvpCommandLine, OptionsOverATableOfValues) {
  const Case cases[] = {
      {"defaults", {}, 300, 300, 680, 760, 0, 0, ""},
      {"mixed case and both markers", {"-XRES=600", "/yres=600", "-Width=620", "-HEIGHT=900"}, 600, 600, 620, 760, 0, 0, ""},
      {"handed object", {"-owidth=2880", "-oheight=1440"}, 300, 300, 680, 760, 2880, 1440, ""},
      {"spot sizes accepted and without effect", {"-xspot=3", "-yspot=3"}, 300, 300, 680, 760, 0, 0, ""},
      {"no prefix matches", {"-xresolution=5", "-foo=1"}, 300, 300, 680, 760, 0, 0, ""},
      {"the last plain argument, upper-cased", {"first", "-xres=150", "logo"}, 150, 300, 680, 760, 0, 0, "LOGO"},
      {"zero and negative keep the defaults", {"-xres=0", "-yres=-5", "-width=0", "-height=-1"}, 300, 300, 680, 760, 0, 0, ""},
      {"no digits reads as 0, kept at the default", {"-xres=abc", "-width="}, 300, 300, 680, 760, 0, 0, ""},
      {"beyond the ranges", {"-xres=99999", "-yres=2401", "-width=4001", "-owidth=31001", "-oheight=-2"}, 300, 300, 680, 760, 0, 0, ""},
      {"beyond 16 bits is not wrapped", {"-width=65916", "-owidth=65536"}, 300, 300, 680, 760, 0, 0, ""},
      {"leading digits only", {"-xres=600dpi", "-width=400px"}, 600, 300, 400, 760, 0, 0, ""},
      {"the range edges", {"-xres=10", "-yres=2400", "-width=16", "-height=16", "-owidth=31000"}, 10, 2400, 16, 16, 31000, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"IK.QVP"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const QvpSettings s = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(s.xres, c.xres) << c.name;
    EXPECT_EQ(s.yres, c.yres) << c.name;
    EXPECT_EQ(s.width, c.width) << c.name;
    EXPECT_EQ(s.height, c.height) << c.name;
    EXPECT_EQ(s.objectWidth, c.owidth) << c.name;
    EXPECT_EQ(s.objectHeight, c.oheight) << c.name;
    EXPECT_EQ(s.image, c.image) << c.name;
  }
}

TEST(QvpCommandLine, IkiExtensionOnTheFileNameOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\ART\\LOGO", "C:\\ART\\LOGO.IKI"},
      {"C:\\ART\\LOGO.TXT", "C:\\ART\\LOGO.IKI"},
      {"C:\\MY.DIR\\LOGO", "C:\\MY.DIR\\LOGO.IKI"},
      {"LOGO.A.B", "LOGO.IKI"},
      {"C:LOGO", "C:LOGO.IKI"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(setIkiExtension(path), expected) << path;
  EXPECT_FALSE(nameHasExtension("C:\\MY.DIR\\LOGO"));
  EXPECT_TRUE(nameHasExtension("MY.PIC"));
}

TEST(QvpCommandLine, StartupHelperSplitsAtTheLastBackslash) {
  std::string name, folder = "kept";
  lfStartupHelper("C:\\ART\\LOGO.IKI", name, folder);
  EXPECT_EQ(name, "LOGO.IKI");
  EXPECT_EQ(folder, "C:\\ART");
  folder = "kept";
  lfStartupHelper("\\LOGO.IKI", name, folder);
  EXPECT_EQ(name, "\\LOGO.IKI");
  EXPECT_EQ(folder, "kept");
}

}  // namespace

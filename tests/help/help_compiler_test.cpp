// The help compiler: sources read back from dumps to the same bytes, the faults it refuses, and the
// shipped help files in the program folder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/help/help_format.h"
#include "tools/helpcomp/help_compiler.h"
#include "tools/textsource/source_text.h"

namespace {

constexpr const char* kSource = R"(# a small help file
topic "Zoom" number=2
head "Zoom In"
text "Shows the page enlarged."
text "* a bullet"
picture
row "##..##"
row "..##.."
topic "About Help" number=0
text "Help on help \\ with a backslash and café."
topic "Margins"
text ""
)";

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpCompilerTest, DumpReadsBackToTheSameFile) {
  const std::vector<std::uint8_t> file = helpcomp::buildHelpFile(helpcomp::parseHelpSource(kSource));
  const std::string dump = helpcomp::dumpHelpFile(file);
  EXPECT_NE(dump.find("topic \"About Help\" number=0"), std::string::npos);
  EXPECT_NE(dump.find("topic \"Margins\" number=1"), std::string::npos);
  EXPECT_EQ(helpcomp::buildHelpFile(helpcomp::parseHelpSource(dump)), file);

  helpfile::Header header;
  ASSERT_EQ(helpfile::readHeader(file, header), helpfile::HeaderCheck::Ok);
  helpfile::TopicEntry last;
  std::uint32_t next = 0, offset = 0;
  const auto index = std::span(file).subspan(header.indexPosition, header.indexSize);
  while (helpfile::readEntry(index, offset, last, next) && next < index.size()) offset = next;
  EXPECT_EQ(last.name, "About Help") << "the index ends with topic 0";
}

TEST(HelpCompilerTest, RefusesFaultySources) {
  struct Case {
    const char* name;
    std::string source;
  };
  const Case cases[] = {
      {"a line over 60 characters", "topic \"A\"\ntext \"" + std::string(61, 'x') + "\""},
      {"a pinned number that the order does not give", "topic \"B\" number=0\ntopic \"A\""},
      {"two topics of one name", "topic \"Save\"\ntopic \"SAVE\""},
      {"a row of other characters", "topic \"A\"\npicture\nrow \"..x\""},
      {"rows of different lengths", "topic \"A\"\npicture\nrow \"..\"\nrow \"...\""},
      {"a row outside a picture", "topic \"A\"\ntext \"x\"\nrow \"..\""},
      {"a picture without rows", "topic \"A\"\npicture"},
      {"text before a topic", "text \"x\""},
      {"a line holding a line end", "topic \"A\"\ntext \"a\\rb\""},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(helpcomp::buildHelpFile(helpcomp::parseHelpSource(c.source)), textsource::SourceError) << c.name;
  }
}

TEST(HelpCompilerTest, ShippedHelpFilesHoldTheHelpMenusTopics) {
  struct Shipped {
    const char* file;
    std::vector<const char*> pinned;  // topics 0, 1, ... as the Help menus pass them
  };
  const Shipped shipped[] = {{"IK.HLP", {"About Help", "About Starting", "About the Tour"}},
                             {"QV.HLP", {"About Help", "About Starting"}}};
  for (const Shipped& s : shipped) {
    SCOPED_TRACE(s.file);
    const std::vector<std::uint8_t> file = readFile(std::string(IK_PROGRAM_DIR) + "/" + s.file);
    ASSERT_FALSE(file.empty());
    const std::string dump = helpcomp::dumpHelpFile(file);
    for (std::size_t n = 0; n < s.pinned.size(); ++n) {
      EXPECT_NE(dump.find("topic \"" + std::string(s.pinned[n]) + "\" number=" + std::to_string(n)), std::string::npos);
    }
    EXPECT_EQ(helpcomp::buildHelpFile(helpcomp::parseHelpSource(dump)), file);
  }
}

// The layout editor's help covers the editor: a topic for every menu item and every toolbox tool.
TEST(HelpCompilerTest, ShippedEditorHelpHasATopicForEveryMenuItemAndTool) {
  const std::vector<std::uint8_t> file = readFile(std::string(IK_PROGRAM_DIR) + "/IK.HLP");
  ASSERT_FALSE(file.empty());
  const std::string dump = helpcomp::dumpHelpFile(file);
  const auto hasTopic = [&](const std::string& name) { return dump.find("topic \"" + name + "\"") != std::string::npos; };
  // The items of the File, Edit, Text, Page, Objects and Options menus (the Help menu's open the pinned
  // topics), named as the topics name them.
  for (const char* item :
       {"New", "Open", "Open Template", "Import Text", "Import Picture", "Close", "Save", "Save As", "Save As Picture",
        "Choose Printer", "Print", "Exit", "Undo", "Cut", "Copy", "Paste", "Duplicate", "Duplicate Many",
        "Select Entire Story", "Search/Replace", "Clear Clipboard", "Show Clipboard", "Choose Font", "Choose Style",
        "Create Style", "Delete Style", "Justify Text", "Set Tabs", "Hyphenation", "Text Frame Margins", "Kerning",
        "Character Spacing", "Line Spacing", "Paragraph Spacing", "Zoom In", "Actual Size", "Zoom Out", "Show Page",
        "New Page", "Delete Page", "Previous Page", "Next Page", "Go to Page", "Headers and Footers",
        "Insert Header or Footer", "Bring to Front", "Send to Back", "Shuffle Up", "Shuffle Down", "Reverse Colors",
        "Edit Bit Image", "Crop Image", "Split Text Frame", "Rotate Object", "Flip Object", "Scale Object",
        "Object Specs", "Rulers", "Toolbox", "Snap to Grids", "Set Grids", "Units", "Display Settings", "Colors"}) {
    EXPECT_TRUE(hasTopic(item)) << item;
  }
  for (const char* tool : {"Pointer Tool", "Text Tool", "Text Frame Tool", "Rectangle Tool", "Rounded Rectangle Tool",
                           "Ellipse Tool", "Line Tool", "Line Style Tool", "Fill Pattern Tool", "Link Frames Tool",
                           "Unlink Frame Tool", "Align Tool", "Match Size Tool", "Run-around Tool", "Text Art Tool"}) {
    EXPECT_TRUE(hasTopic(tool)) << tool;
  }
  // The toolbox is a band under the menu bar.
  EXPECT_EQ(dump.find("toolbox at the left"), std::string::npos);
}

}  // namespace

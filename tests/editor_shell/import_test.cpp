// Import A Picture through the editor under the machine host: pictures made by netpbm are placed on the
// page, and the saved document holds the bitmap netpbm read, row for row.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/editor_shell/lyt_session.h"

namespace {

namespace fs = std::filesystem;
using lyt::Session;
using lyt::kExit;

int shell(const std::string& line) { return std::system(line.c_str()); }

// The rows of a PBM picture as the editor's bitmap stores them (1 = white), in hex.
std::string bitmapHex(int width, int height, const std::string& rows) {
  std::string out;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", width & 255, width >> 8, height & 255, height >> 8);
  out += buffer;
  for (int y = 0; y < height; ++y) {
    for (int x0 = 0; x0 < width; x0 += 8) {
      int byte = 0;
      for (int b = 0; b < 8; ++b) {
        const int x = x0 + b;
        const bool white = x >= width || rows[static_cast<std::size_t>(y * width + x)] == '0';
        byte = byte << 1 | (white ? 1 : 0);
      }
      std::snprintf(buffer, sizeof buffer, "%02X", byte);
      out += buffer;
    }
  }
  return out;
}

TEST(ImportPicture, NetpbmPicturesArePlacedOnThePageAsTheyAre) {
  const std::string rows = "1111111100000000"
                           "1000000100000000"
                           "1000000100000000"
                           "1111111100000000"
                           "0000000011111111"
                           "0000000010000001"
                           "0000000010000001"
                           "0000000011111111";
  struct Case {
    const char* file;
    const char* tool;
    const char* object;  // what the dump shows
    const char* data;    // its data begins so; "" for the rows of the source
  } cases[] = {
      {"P.PCX", "ppmtopcx", "bitmap", ""},
      {"G.IMG", "pbmtogem", "bitmap", ""},
      {"M.MAC", "pbmtomacp", "bitmap", "4002D002"},  // a MacPaint picture is always 576 x 720
      {"T.TIF", "pnmtotiff", "picture", ""},
  };
  for (const Case& c : cases) {
    Session s;
    std::string pbm = "P1\n16 8\n";
    for (int y = 0; y < 8; ++y) pbm += rows.substr(static_cast<std::size_t>(16 * y), 16) + "\n";
    hosttest::writeFile(s.work.path / "pic.pbm", pbm);
    ASSERT_EQ(shell("cd '" + s.work.path.string() + "' && " + c.tool + " pic.pbm > " + c.file + " 2>/dev/null"), 0)
        << c.tool;
    ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,14399\nstory 1 frames=1\n  paragraph \"Caption.\"\n"), 0);
    // The file list takes the first letter typed: each picture's letter is the only one of its folder.
    const auto r = s.run("alt\nkey F\nidle 5\nkey i\nidle 5\ntextdump selector.txt\ntype \"" + std::string(1, c.file[0]) +
                             "\"\nkey Enter\nidle 5\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err;
    EXPECT_NE(s.text("selector.txt").find("Import A Picture"), std::string::npos);
    std::string dump = s.dump();
    const std::size_t at = dump.find(std::string("  ") + c.object + " box=");
    ASSERT_NE(at, std::string::npos) << c.file << ":\n" << dump;
    const std::string line = dump.substr(at, dump.find('\n', at) - at);
    if (std::string(c.object) == "bitmap") {
      EXPECT_NE(line.find(std::string("name=\"") + c.file + "\""), std::string::npos) << line.substr(0, 200);
      const std::string data = *c.data != 0 ? c.data : bitmapHex(16, 8, rows);
      EXPECT_NE(line.find("data=" + data), std::string::npos) << c.file << ": " << line.substr(0, 200);
    } else {
      EXPECT_NE(line.find(std::string("path=\"C:\\\\") + c.file + "\""), std::string::npos) << line.substr(0, 200);
    }
  }
}

// A Motorola-order TIFF asks first, with the focus on Cancel: Esc or Enter imports nothing; OK imports the
// picture as its Intel-order copy is imported.
TEST(ImportPicture, MotorolaOrderTiffAsksFirst) {
  struct Case {
    const char* answer;
    bool imported;
  } cases[] = {{"Esc", false}, {"Enter", false}, {"Tab\nkey Enter", true}};
  for (const Case& c : cases) {
    Session s;
    hosttest::writeFile(s.work.path / "pic.pbm", "P1\n16 2\n1111000011001100\n0000111100110011\n");
    ASSERT_EQ(shell("cd '" + s.work.path.string() + "' && pnmtotiff pic.pbm > I.TIF && tiffcp -B I.TIF M.TIF"), 0);
    ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,14399\nstory 1 frames=1\n  paragraph \"Caption.\"\n"), 0);
    const std::string importPicture = "alt\nkey F\nidle 5\nkey i\nidle 5\ntype ";
    const auto r = s.run(importPicture + "\"M\"\nkey Enter\nidle 5\ntextdump asked.txt\nkey " + c.answer + "\nidle 5\n" +
                             importPicture + "\"I\"\nkey Enter\nidle 5\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.answer << ": " << r.err;
    EXPECT_NE(s.text("asked.txt").find("A Motorola-order TIFF picture. Import it anyway?"), std::string::npos)
        << s.text("asked.txt");
    std::string dump = s.dump();
    // The picture lines without their paths: the Motorola-order one, when imported, as the Intel-order one.
    std::vector<std::string> pictures;
    for (std::size_t at = dump.find("  picture "); at != std::string::npos; at = dump.find("  picture ", at + 1)) {
      std::string line = dump.substr(at, dump.find('\n', at) - at);
      const std::size_t path = line.find("path=\"C:\\\\");
      ASSERT_NE(path, std::string::npos) << line;
      line.erase(path, line.find('"', path + 6) + 1 - path);
      // The bitmap's size and first row byte; the bits past a row's width are left as they come.
      pictures.push_back(line.substr(0, line.find(" data=") + 16));
    }
    ASSERT_EQ(pictures.size(), c.imported ? 2u : 1u) << c.answer << dump;
    EXPECT_EQ(dump.find("path=\"C:\\\\M.TIF\"") != std::string::npos, c.imported) << c.answer << dump;
    if (c.imported) {
      EXPECT_EQ(pictures[0], pictures[1]);
    }
  }
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Import Text with nothing selected: the user drags the import rectangle, the text flows into a new
// frame and story, and the saved document holds them.
TEST(ImportText, IntoANewFrameDraggedOnThePage) {
  struct Case {
    const char* file;
    std::string content;
    std::vector<std::string> expected;  // lines of the dump
  } cases[] = {
      {"A.TXT", "Hello imported\r\nworld.\r\n\r\nSecond paragraph.\r\n",
       {"paragraph \"Hello imported world.\"\n  paragraph \"\"\n  paragraph \"Second paragraph.\""}},
      {"W.DOC",
       bytes({0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "a " + bytes({0xC3, 0x0C, 0xC3}) + "word" +
           bytes({0xC4, 0x0C, 0xC4}) + " b",
       {"paragraph \"a word b\"", "flags=128"}},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_EQ(s.build("page\n"), 0);
    hosttest::writeFile(s.work.path / c.file, c.content);
    const auto r = s.run("alt\nkey F\nidle 5\nkey t\nidle 5\ntextdump selector.txt\ntype \"" + std::string(1, c.file[0]) +
                             "\"\nkey Enter\nidle 5\ntextdump drag.txt\ndrag 150 150 450 300\nidle 5\nkey F10\nidle 5\n" +
                             kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err;
    EXPECT_NE(s.text("selector.txt").find("Import Text"), std::string::npos);
    EXPECT_NE(s.text("drag.txt").find("Drag the IMPORT RECTANGLE"), std::string::npos);
    std::string dump = s.dump();
    EXPECT_NE(dump.find("frame 1 box="), std::string::npos) << dump;
    EXPECT_NE(dump.find("name=\"IMPORT RECTANGLE\""), std::string::npos) << dump;
    EXPECT_NE(dump.find(std::string("story 1 frames=1 name=\"") + c.file + "\""), std::string::npos) << dump;
    for (const std::string& line : c.expected) EXPECT_NE(dump.find(line), std::string::npos) << c.file << ":\n" << dump;
  }
}

// The import rectangle follows the pointer as a band while the button is held; a click without a drag
// places the default rectangle, two thirds of the page wide near the top of the view.
TEST(ImportText, TheImportRectangleIsABandOrTheDefaultBox) {
  struct Case {
    const char* what;
    const char* mouse;
    const char* box;  // the frame's box in the dump
  } cases[] = {
      {"dragged", "move 150 150\ndown\nmove 300 200\nmove 450 300\nidle 2\nshot band.png\nup\n", "box=2988,1458,8388,4158"},
      {"clicked", "click 300 300\n", "box=2034,360,10206,2160"},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_EQ(s.build("page\n"), 0);
    hosttest::writeFile(s.work.path / "A.TXT", "Hello.\r\n");
    const auto r = s.run("alt\nkey F\nidle 5\nkey t\nidle 5\ntype \"A\"\nkey Enter\nidle 5\n" + std::string(c.mouse) +
                             "idle 5\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    const std::string dump = s.dump();
    EXPECT_NE(dump.find(c.box), std::string::npos) << c.what << "\n" << dump;
    EXPECT_NE(dump.find("paragraph \"Hello.\""), std::string::npos) << c.what << "\n" << dump;
    if (!fs::exists(s.work.path / "band.png")) continue;
    // While the button is held, the band's top edge runs over the white page from (150, 150) to (450, 150).
    const lyt::Screen screen = lyt::readScreen(s.work.path / "band.png");
    ASSERT_GT(screen.width, 450);
    EXPECT_LT(screen.countIn(0xFFFFFF, 200, 150, 400, 150), 20) << "the band is drawn";
  }
}

// After Import Text the new frame is selected, not open for typing: Select Entire Story takes its story
// all the same (Del then asks about the whole story), and with nothing selected it asks for a frame.
TEST(ImportText, SelectEntireStoryTakesTheImportedStory) {
  Session s;
  ASSERT_EQ(s.build("page\n"), 0);
  hosttest::writeFile(s.work.path / "A.TXT", "Hello.\r\n");
  const std::string selectStory = "alt\nkey E\nidle 5\nkey e\nidle 5\n";
  const auto r = s.run(selectStory + "textdump none.txt\nkey Enter\nidle 3\n" +
                           "alt\nkey F\nidle 5\nkey t\nidle 5\ntype \"A\"\nkey Enter\nidle 5\ndrag 150 150 450 300\nidle 5\n" +
                           selectStory + "key Del\nidle 5\ntextdump asked.txt\nkey Esc\nidle 5\nkey F10\nidle 5\n" + kExit +
                           "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("none.txt").find("Select a text frame first."), std::string::npos) << s.text("none.txt");
  EXPECT_NE(s.text("asked.txt").find("Delete Entire Story?"), std::string::npos) << s.text("asked.txt");
  EXPECT_NE(s.dump().find("paragraph \"Hello.\""), std::string::npos) << "Esc keeps the story";
}

// Import Text into a selected frame that holds a story: "follows the story's text" (the default of the
// question) appends the import to it; an empty later frame of a chain is cut off and takes a new story.
TEST(ImportText, IntoASelectedFrameOfAStory) {
  struct Case {
    const char* name;
    const char* document;
    const char* click;  // a point of the selected frame
    bool asks;
    std::vector<std::string> expected;
  } cases[] = {
      {"append", "page\n  frame 1 box=1440,1440,10799,7199\nstory 1 frames=1\n  paragraph \"Caption.\"\n", "300 200", true,
       {"story 1 frames=1", "  paragraph \"Caption.\"\n  paragraph \"Hello world.\"\n"}},
      {"later frame",
       "page\n  frame 1 box=1440,1440,4320,2160\n  frame 2 box=1440,3600,10799,7200\nstory 1 frames=1,2\n"
       "  paragraph \"Caption.\"\n",
       "300 350", false,
       {"story 1 frames=1\n  paragraph \"Caption.\"\n", "story 2 frames=2 name=\"A.TXT\"\n  paragraph \"Hello world.\"\n"}},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_EQ(s.build(c.document), 0);
    hosttest::writeFile(s.work.path / "A.TXT", "Hello world.\r\n");
    const auto r = s.run("click 48 35\nidle 2\nclick " + std::string(c.click) +
                             "\nidle 3\nalt\nkey F\nidle 5\nkey t\nidle 5\ntype \"A\"\nkey Enter\nidle 5\ntextdump asked.txt\n" +
                             (c.asks ? "key Enter\nidle 5\n" : "") + lyt::kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(s.text("asked.txt").find("The frame holds text.") != std::string::npos, c.asks) << c.name;
    std::string dump = s.dump();
    for (const std::string& line : c.expected) EXPECT_NE(dump.find(line), std::string::npos) << c.name << ":\n" << dump;
    if (c.asks) {
      EXPECT_EQ(dump.find("story 2"), std::string::npos) << dump;
    }
  }
}

// Import Text replacing a frame's story: the old text goes only once the new one is whole. A
// WordPerfect file whose text would start past its end fails in the filter and leaves the story as it
// was; a plain text takes its place.
TEST(ImportText, ReplacingKeepsTheOldTextUntilTheNewOneIsWhole) {
  struct Case {
    const char* file;
    std::string content;
    bool fails;
    const char* story;  // the saved story's paragraphs
  } cases[] = {
      {"W.DOC", bytes({0xFF, 'W', 'P', 'C', 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "text", true,
       "  paragraph \"Caption.\"\n"},
      {"A.TXT", "Hello world.\r\n", false, "  paragraph \"Hello world.\"\n"},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\nstory 1 frames=1\n  paragraph \"Caption.\"\n"), 0);
    hosttest::writeFile(s.work.path / c.file, c.content);
    // The pointer tool selects the frame; in the question, Shift+Tab and Down choose "replaces", Tab
    // goes back to OK.
    const auto r = s.run("click 48 35\nidle 2\nclick 300 200\nidle 3\nalt\nkey F\nidle 5\nkey t\nidle 5\ntype \"" +
                             std::string(1, c.file[0]) + "\"\nkey Enter\nidle 5\nkey Shift+Tab\nidle 2\nkey Down\nidle 2\n" +
                             "key Tab\nidle 2\nkey Enter\nidle 5\ntextdump after.txt\n" + (c.fails ? "key Enter\nidle 3\n" : "") +
                             lyt::kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err;
    EXPECT_EQ(s.text("after.txt").find("cannot be read") != std::string::npos, c.fails) << s.text("after.txt");
    const std::string dump = s.dump();
    const std::size_t story = dump.find("story 1 frames=1");
    ASSERT_NE(story, std::string::npos) << dump;
    std::string paragraphs;
    for (std::size_t at = dump.find("  paragraph", story); at != std::string::npos; at = dump.find("  paragraph", at + 1))
      paragraphs += dump.substr(at, dump.find('\n', at) + 1 - at);
    EXPECT_EQ(paragraphs, c.story) << c.file << ":\n" << dump;
  }
}

// Open Template asks for the text of each placeholder frame through Import Text, which fills it.
TEST(ImportText, OpenTemplateFillsItsPlaceholders) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,4319 mark=128 name=\"ADDRESS\"\n"
                      "  frame 2 box=1440,5760,10799,14399\nstory 1 frames=2\n  paragraph \"Dear reader,\"\n", "LETTER.IKT", "tpl.txt"), 0);
  hosttest::writeFile(s.work.path / "A.TXT", "1 Harbour Road\r\n");
  std::string save = "key F10\nidle 5\n";
  for (int i = 0; i < 12; ++i) save += "key Del\n";
  const auto r = s.run("alt\nkey F\nidle 5\nkey e\nidle 5\nkey Enter\nidle 5\ntextdump asked.txt\ntype \"A\"\nkey Enter\nidle 5\n" +
                       save + "type \"MINE\"\nkey Enter\nidle 5\n" + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("asked.txt").find("Import Text"), std::string::npos) << s.text("asked.txt");
  std::string dump = s.dump("MINE.IKD");
  EXPECT_NE(dump.find("paragraph \"1 Harbour Road\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("paragraph \"Dear reader,\""), std::string::npos) << dump;
}

// Esc in the drag, or a document chosen, imports nothing.
TEST(ImportText, NothingImportedWhenRefusedOrCancelled) {
  Session s;
  ASSERT_EQ(s.build("page\n"), 0);
  hosttest::writeFile(s.work.path / "A.TXT", "text\r\n");
  const std::string importText = "alt\nkey F\nidle 5\nkey t\nidle 5\n";
  const auto r = s.run(importText + "type \"A\"\nkey Enter\nidle 5\nkey Esc\nidle 3\ntextdump dropped.txt\nkey Enter\nidle 3\n" +
                           importText +
                           "type \"D\"\nkey Enter\nidle 5\ntextdump refused.txt\nkey Enter\nidle 3\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("dropped.txt").find("the text is not imported"), std::string::npos) << s.text("dropped.txt");
  EXPECT_NE(s.text("refused.txt").find("A document cannot be imported as text."), std::string::npos) << s.text("refused.txt");
  std::string dump = s.dump();
  EXPECT_EQ(dump.find("story"), std::string::npos) << dump;
}

}  // namespace

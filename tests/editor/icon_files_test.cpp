// The shipped icon and pattern files: every icon the editor draws is in them, they come back from their
// source form unchanged, a damaged source is refused with its line, and an icon is drawn as stored.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "editor/toolbox/icon_file.h"
#include "tests/editor/editor_fixture.h"
#include "tools/iconcomp/icon_source.h"
#include "tools/textsource/source_text.h"

namespace {

std::vector<std::uint8_t> shipped(const std::string& name) {
  std::ifstream in(std::string(IK_PROGRAM_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int iconCount(const std::vector<std::uint8_t>& file) { return file.size() < 2 ? 0 : file[0] | file[1] << 8; }

}  // namespace

TEST(IconFiles, HoldEveryIconTheEditorDraws) {
  const auto mono = shipped("IK.ICO"), colour = shipped("IK.ICC");
  ASSERT_EQ(mono.size(), 2u + iconCount(mono) * kMonoIconBytes);
  ASSERT_EQ(colour.size(), 2u + iconCount(colour) * kColourIconBytes);
  EXPECT_EQ(iconCount(mono), iconCount(colour));
  EXPECT_LT(iconCount(colour) * kColourIconBytes, 32768) << "the icons must fit one block";
  int count = 0;
  const int* numbers = namedIcons(&count);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    EXPECT_GE(numbers[i], 1);
    EXPECT_LE(numbers[i], iconCount(mono)) << "icon " << numbers[i];
  }
  // Each picture stands for one thing: no two named uses (a tool and a dialog choice) share an icon.
  std::vector<int> sorted(numbers, numbers + count);
  std::sort(sorted.begin(), sorted.end());
  const auto shared = std::adjacent_find(sorted.begin(), sorted.end());
  EXPECT_EQ(shared, sorted.end()) << "icon " << *shared << " has two uses";
  // Every named icon is drawn: none is left all white.
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* icon = mono.data() + 2 + (numbers[i] - 1) * kMonoIconBytes;
    EXPECT_NE(std::count(icon, icon + kMonoIconBytes, 0xFF), kMonoIconBytes) << "icon " << numbers[i];
  }
  EXPECT_EQ(shipped("IK.PAT").size(), static_cast<std::size_t>(kPatternFileSize));
}

TEST(IconFiles, ComeBackFromTheirSourceForm) {
  using iconcomp::IconKind;
  for (const auto& [name, kind] : {std::pair{"IK.ICO", IconKind::Mono}, {"IK.ICC", IconKind::Colour}}) {
    const auto file = shipped(name);
    EXPECT_EQ(iconcomp::compileIcons(iconcomp::dumpIcons(file, kind), kind), file) << name;
  }
  const auto patterns = shipped("IK.PAT");
  EXPECT_EQ(iconcomp::compilePatterns(iconcomp::dumpPatterns(patterns)), patterns);
}

TEST(IconFiles, ADamagedSourceIsRefusedAtItsLine) {
  const std::string row(32, '.');
  std::string source = "icon 1\n";
  for (int i = 0; i < 32; ++i) source += row + "\n";
  EXPECT_EQ(iconcomp::compileIcons(source, iconcomp::IconKind::Mono).size(), 2u + kMonoIconBytes);
  struct Case {
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"icon 2\n" + source.substr(7), 1},                  // out of order
      {source.substr(0, source.size() - 33), 32},          // a row short
      {"icon 1\n" + row.substr(1) + "\n", 2},              // a short row
      {"icon 1\n" + std::string(31, '.') + "?\n", 2},      // an unknown pixel
      {source + row + "\n", 34},                           // a row too many
  };
  for (const Case& c : cases) {
    try {
      iconcomp::compileIcons(c.text, iconcomp::IconKind::Colour);
      ADD_FAILURE() << "accepted:\n" << c.text.substr(0, 60);
    } catch (const textsource::SourceError& e) {
      EXPECT_EQ(e.line, c.line) << e.what();
    }
  }
  EXPECT_THROW(iconcomp::compilePatterns("pattern 1\n........\n"), textsource::SourceError);
  EXPECT_THROW(iconcomp::dumpIcons(std::vector<std::uint8_t>{3, 0, 1}, iconcomp::IconKind::Mono),
               textsource::SourceError);
}

TEST_F(EditorViewTest, AnIconIsDrawnAsItIsStored) {
  open("document\npage\n");
  ikview::drawPage();
  const auto colour = shipped("IK.ICC");
  ASSERT_EQ(editorState().iconColourMode, 3);
  const int x = 200, y = 150;
  drawIcon(x, y, icon::kOverflow);
  const std::uint8_t* icon = colour.data() + 2 + (icon::kOverflow - 1) * kColourIconBytes;
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      int c = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (icon[row * 16 + plane * 4 + column / 8] & (0x80 >> (column % 8))) c |= 1 << plane;
      // Drawn with AND on white paper: white stays paper, everything else takes the icon's colour bits.
      const int expected = c == 15 ? kPaper : (c & 7);
      ASSERT_EQ(pixel(x + column, y + row), expected) << column << "," << row;
    }
  }
}

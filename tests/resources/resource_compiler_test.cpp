// The resource compiler: the packed bytes of every dialog item, raw blocks and strings, its refusals, and
// that a dump compiles back to the same file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/resources/resource_format.h"
#include "tools/rescomp/resource_compiler.h"
#include "tools/textsource/source_text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string readSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes compileOne(const std::string& source) {
  const auto bodies = compileResourceSource(source);
  EXPECT_EQ(bodies.size(), 1u);
  return bodies.empty() ? Bytes{} : bodies[0].bytes;
}

std::string compileError(const std::string& source) {
  try {
    compileResourceSource(source);
  } catch (const textsource::SourceError& error) {
    return std::to_string(error.line) + ": " + error.what();
  }
  return "compiled";
}

TEST(ResourceCompiler, PacksEveryDialogItemAtItsOffsets) {
  const auto bodies = compileResourceSource(R"(
dialog 7 {
  line col1=1 row1=2 col2=-3 row2=4
  box col1=0 row1=0 col2=60 row2=5 fill=1 "T"
  box22 col1=0 row1=0 col2=60 row2=5 ""
  text col=2 row=3 mode=1 "Hi"
  field row=3 col=258 width=5 first=1 last=3 caret=2 kind=1 "[   ]"
  radio col=4 row=5 selected=1 "R"
  button col=6 row=7 result=0x1234 "B"
  check col=8 row=9 checked=1
  custom b1=1 b2=2 b3=3
  labelcheck col=10 row=11 "L"
}
)");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].id, 7);
  EXPECT_EQ(bodies[0].elementCount, 10);
  const Bytes expected = {
      0x01, 0x01, 0x02, 0xFD, 0x04,                                                  // line
      0x02, 0x00, 0x00, 0x3C, 0x05, 0x01, 0, 0, 0, 0, 'T', 0,                        // box
      0x16, 0x00, 0x00, 0x3C, 0x05, 0x00, 0, 0, 0, 0, 0,                             // box, type 22
      0x03, 0x02, 0x03, 0x01, 0, 0, 0, 0, 'H', 'i', 0,                               // static text
      0x04, 0x03, 0x00, 0x02, 0x01, 0x05, 0x00, 0x01, 0x00, 0x03, 0x00, 0x02, 0x00,  // text field
      0x01, 0x00, 0, 0, 0, 0, '[', ' ', ' ', ' ', ']', 0,
      0x05, 0x04, 0x05, 0x01, 0, 0, 0, 0, 'R', 0,                                    // radio button
      0x06, 0x06, 0x07, 0x01, 0x34, 0x12, 0, 0, 0, 0, 'B', 0,                        // push button
      0x07, 0x08, 0x09, 0x01,                                                        // check box
      0x0A, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // custom
      0x0B, 0x0A, 0x0B, 0x00, 0, 0, 0, 0, 'L', 0,                                    // labelled check box
  };
  EXPECT_EQ(bodies[0].bytes, expected);
}

TEST(ResourceCompiler, WritesRawBlocksAndStrings) {
  EXPECT_EQ(compileOne("raw 1 {\n u8 255\n i8 -1 127\n u16 0x1234\n i16 -2\n u32 0x01020304\n i32 -1\n"
                       " chars \"AV\"\n hex 00 7f80\n}\n"),
            (Bytes{0xFF, 0xFF, 0x7F, 0x34, 0x12, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 'V',
                   0x00, 0x7F, 0x80}));
  // Head, text in the PC character set (UTF-8 "é" is 82h; \x escapes give raw bytes), NUL.
  EXPECT_EQ(compileOne("string 9 \"caf\xC3\xA9\" \" \\x07\\\"\""), (Bytes{0, 0, 'c', 'a', 'f', 0x82, ' ', 0x07, '"', 0}));
}

TEST(ResourceCompiler, RefusesFaultySources) {
  struct Case {
    const char* name;
    const char* source;
    const char* message;  // the start of "LINE: message"
  };
  const Case cases[] = {
      {"duplicate id", "string 5 \"a\"\nstring 5 \"b\"\n", "2: id 5 is given twice (first at line 1)"},
      {"id 0", "string 0 \"a\"\n", "1: id: 0 is outside 1..65535"},
      {"unknown kind", "picture 3 {\n}\n", "1: unknown resource kind"},
      {"no closing brace", "raw 3 {\n u8 1\n", "1: raw 3 has no closing"},
      {"unknown item", "dialog 3 {\n slider col=1 row=1\n}\n", "2: unknown dialog item"},
      {"missing field", "dialog 3 {\n button col=1 row=1 \"< OK >\"\n}\n", "2: button needs result="},
      {"byte out of range", "dialog 3 {\n check col=200 row=1\n}\n", "2: col: 200 is outside -128..127"},
      {"field text too short", "dialog 3 {\n field row=1 col=1 width=4 first=0 last=4 \"[  ]\"\n}\n",
       "1: dialog 3: item 1: a text field needs"},
      {"caret past last", "dialog 3 {\n field row=1 col=1 width=4 first=0 last=2 caret=3 \"[  ]\"\n}\n",
       "1: dialog 3: item 1: a text field needs"},
      {"empty label", "dialog 3 {\n radio col=1 row=1 \"\"\n}\n", "2: radio needs a text"},
      {"empty dialog", "dialog 3 {\n}\n", "1: dialog 3: a dialog holds 1 to 48 items"},
      {"NUL in a string", "string 3 \"a\\x00b\"\n", "1: a string cannot hold NUL"},
      {"not in the PC set", "string 3 \"\xE2\x82\xAC\"\n", "1: character U+20AC is not in the PC character set"},
      {"unterminated text", "string 3 \"abc\n", "1: unterminated quoted text"},
      {"odd hex", "raw 3 {\n hex 123\n}\n", "2: hex takes pairs of digits"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compileError(c.source).rfind(c.message, 0), 0u) << c.name << ": " << compileError(c.source);
  }
  std::string tooMany = "dialog 3 {\n";
  for (int i = 0; i < 49; ++i) tooMany += " check col=1 row=1\n";
  EXPECT_NE(compileError(tooMany + "}\n").find("a dialog holds 1 to 48 items, not 49"), std::string::npos);
}

// A dump compiles back to the very file it was made from, for the shipped sources and for bodies that
// are not what they look like.
TEST(ResourceCompiler, DumpCompilesBackToTheSameFile) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const char* name : {"IK", "IKM", "QV"}) {
    const std::string source = readSource(std::string(IK_SOURCE_DIR) + "/data/resources/" + name + ".RES.txt");
    files.emplace_back(name, buildResourceFile(compileResourceSource(source)));
  }
  // A dialog with a pointer field that is not 0, a string with a head that is not 0, a string body with
  // bytes after its NUL, an empty body, and control characters and quotes in a text.
  const std::vector<ResourceBody> odd = {
      {1, 1, {0x03, 1, 1, 0, 9, 0, 0, 0, 'x', 0}},
      {2, 0, {1, 0, 'a', 0}},
      {3, 0, {0, 0, 'a', 0, 'b', 0}},
      {4, 0, {}},
      {5, 0, {0, 0, '"', '\\', 0x01, 0x7F, 0xFF, 0xE1, 0}},
  };
  files.emplace_back("odd bodies", buildResourceFile(odd));
  for (const auto& [name, file] : files) {
    const std::string dumped = dumpResourceFile(file);
    EXPECT_EQ(buildResourceFile(compileResourceSource(dumped)), file) << name << "\n" << dumped;
  }
}

TEST(ResourceCompiler, DumpReportsAnIndexLongerThanTheFile) {
  EXPECT_THROW(dumpResourceFile(Bytes{3, 0, 1}), textsource::SourceError);
  Bytes file = buildResourceFile(std::vector<ResourceBody>{{1, 0, {1, 2, 3, 4}}});
  file.resize(file.size() - 2);
  EXPECT_NE(dumpResourceFile(file).find("# the body runs past the end of the file"), std::string::npos);
}

}  // namespace

// The typeface list compiler: the stored entries, faults in a source, and the dump that reads back.
#include <gtest/gtest.h>

#include "document/fonts/if_list_record.h"
#include "tools/iflst/iflst_compiler.h"
#include "tools/textsource/source_text.h"

namespace {

TEST(TypefaceListCompiler, EntriesAndDump) {
  const auto file = compileTypefaceList("typeface \"Roman\" 2500 bold=2502\ntypeface \"Sans\" 2244 bolditalic=7\n");
  ASSERT_EQ(file.size(), 96u);
  EXPECT_STREQ(reinterpret_cast<const char*>(file.data()), "Roman");
  EXPECT_EQ(ifEntryFontId(file.data(), IfFace::Regular), 92500u);
  EXPECT_EQ(ifEntryFontId(file.data(), IfFace::Italic), 0u);
  EXPECT_EQ(ifEntryFontId(file.data(), IfFace::Bold), 92502u);
  EXPECT_EQ(ifEntryFontId(file.data() + 48, IfFace::BoldItalic), 90007u);
  for (std::size_t i = 5; i < kIfNameSize; ++i) EXPECT_EQ(file[i], 0) << i;
  EXPECT_EQ(compileTypefaceList(dumpTypefaceList(file)), file);
}

TEST(TypefaceListCompiler, FaultsNameTheirLine) {
  struct Case {
    const char* name;
    const char* source;
    int line;
  };
  for (const Case c : {Case{"empty", "# nothing\n", 0},
                       {"unknown word", "typeface \"A\" 1\nfont \"B\" 2\n", 2},
                       {"long name", "typeface \"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\" 1\n", 1},
                       {"empty name", "typeface \"\" 1\n", 1},
                       {"twice", "typeface \"A\" 2500\ntypeface \"B\" 2500\n", 2},
                       {"unknown style", "typeface \"A\" 1 oblique=2\n", 1},
                       {"number range", "typeface \"A\" 70000\n", 1},
                       {"no number", "typeface \"A\"\n", 1}}) {
    try {
      compileTypefaceList(c.source);
      ADD_FAILURE() << c.name;
    } catch (const textsource::SourceError& e) {
      EXPECT_EQ(e.line, c.line) << c.name;
    }
  }
}

TEST(TypefaceListCompiler, DumpRefusesIdsThatAreNoTypeface) {
  auto file = compileTypefaceList("typeface \"A\" 1\n");
  putIfEntryFontId(file.data(), IfFace::Regular, 12);
  EXPECT_THROW(dumpTypefaceList(file), textsource::SourceError);
}

}  // namespace

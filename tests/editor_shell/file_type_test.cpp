// The file-type detector: the first 32 bytes, the 10 at offset 641 and the extension, tested in a fixed
// order, the first match deciding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/commands/import/file_type.h"

namespace {

// Checks classifyFileBytes from two sides. The first test feeds it hand-made bytes, one table row
// per rule or clash of rules, with no file on disk. The second runs real converters in a temporary
// folder, reads back what they wrote and cuts the same two windows from it. Both hand over a path,
// 32 leading bytes and 10 bytes from offset 641, zero-filled where there is no data, and compare
// the returned type.
struct Case {
  const char* name;
  const char* path;
  // At most 32 bytes, and at most 10 in middle: the copies in the loop do not check lengths.
  std::vector<std::uint8_t> head;
  std::string middle;  // the bytes at offset 641
  int type;
};

// The terminating zero is left out.
std::vector<std::uint8_t> text(const char* t) { return {t, t + std::char_traits<char>::length(t)}; }

TEST(FileType, TheTestsRunInTheirOrder) {
  // Several rows satisfy two rules on purpose, to pin which wins: A.B carries the same bytes as
  // the WordPerfect row yet is text, and X.IMG starting 01 FE goes by its bytes, not its
  // extension.
  const Case cases[] = {
      {"a short path is text", "A.B", {0xFF, 'W', 'P', 'C'}, "", kImportPlainText},
      {"WordPerfect", "C:\\X.DOC", {0xFF, 'W', 'P', 'C'}, "", kImportWordPerfect},
      {"Word for DOS", "C:\\X.DOC", {0x31, 0xBE, 0, 0, 0, 0xAB}, "", kImportWordForDos},
      {"01 FE", "C:\\X.DOC", {0x01, 0xFE}, "", kImportWordProcessor129},
      {"EBCDIC, first form", "C:\\X.DOC", {0x00, 0x05, 0xE1, 0x03, 0x00}, "", kImportEbcdic},
      {"EBCDIC, third form", "C:\\X.DOC", {0x80, 0, 0, 0x09, 0x20, 0, 0x4F, 0x7B, 0x4A, 0x5D}, "", kImportEbcdic},
      {"IBM at 641", "C:\\X.DOC", text("plain"), "IBM", kImportWordProcessor138},
      {"a first word of 42h", "C:\\X.DOC", {0x42, 0x00}, "", kImportWordProcessor138},
      {"word processors before extensions", "C:\\X.IMG", {0x01, 0xFE}, "", kImportWordProcessor129},
      {"clip art", "C:\\X.NAM", text("x"), "", kImportClipArt},
      {"GEM IMG", "C:\\X.img", {0, 1, 0, 8}, "", kImportGemImg},
      {"PCX by extension and 0A", "C:\\X.PCX", {0x0A, 0x05, 0x01}, "", kImportPcx},
      {"X.PCX without 0A falls through", "C:\\X.PCX", text("hello"), "", kImportPlainText},
      {"PCX by 0A 02 01 whatever the extension", "C:\\X.BIN", {0x0A, 0x02, 0x01}, "", kImportPcx},
      {"ART", "C:\\X.ART", {0x00, 0x10}, "", kImportArt},
      {"ART starting FF is not ART", "C:\\X.ART", {0x10, 0xFF}, "", kImportPlainText},
      {"MacPaint", "C:\\X.MAC", {0, 0, 0, 2}, "", kImportMacPaint},
      {"document", "C:\\NEWS.IKD", {0x00, 0x04, 'K', 'A', 'R', 'D', 'O'}, "", kImportDocument},
      {"template", "C:\\NEWS.ikt", {0x00, 0x04, 'K', 'A', 'R', 'D', 'O'}, "", kImportTemplate},
      {"an IKD without the signature", "C:\\NEWS.IKD", text("no signature"), "", kImportPlainText},
      {"TIFF II", "C:\\X.TIF", text("II*"), "", kImportTiff},
      {"TIFF MM (the warning is the caller's)", "C:\\X.IKI", text("MM\x00*"), "", kImportTiff},
      {"GIF", "C:\\X.GIF", text("GIF89a"), "", kImportGif},
      {"EPS in any case", "C:\\X.EPS", text("%!ps-adobe-3.0 EPSF"), "", kImportEps},
      {"EPS binary header", "C:\\X.EPS", {0xC5, 0xD0, 0xD3, 0xC6}, "", kImportEps},
      {"private raster", "C:\\X.RAS", text("zebk"), "", kImportPrivateRaster},
      {"anything else is text", "C:\\README", text("Hello, world"), "", kImportPlainText},
  };
  for (const Case& c : cases) {
    // Fresh zeroed arrays for each row, so bytes of a longer earlier row cannot leak into a
    // shorter one.
    std::array<std::uint8_t, 32> head{};
    std::array<std::uint8_t, 10> middle{};
    std::copy(c.head.begin(), c.head.end(), head.begin());
    std::copy(c.middle.begin(), c.middle.end(), middle.begin());
    EXPECT_EQ(classifyFileBytes(c.path, head, middle), c.type) << c.name;
  }
}

}  // namespace

namespace {

// Files that outside tools write, judged by their own bytes and names.
TEST(FileType, FilesOfOutsideTools) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ikft-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Each std::system call starts a new shell, so the change of folder has to lead every command.
  const std::string in = "cd '" + dir.string() + "' && ";
  // The common source picture: a plain-text bitmap 16 wide and 8 high, one echoed row per line.
  ASSERT_EQ(std::system((in + "printf 'P1\\n16 8\\n' > a.pbm && for i in 1 2 3 4 5 6 7 8; do echo 1010101001010101 >> a.pbm; "
                               "done").c_str()), 0);
  struct Tool {
    // Must leave its result on standard output, which the loop redirects into the file.
    const char* command;
    const char* file;
    int type;
  } tools[] = {
      {"ppmtopcx a.pbm", "A.PCX", kImportPcx},
      {"pbmtogem a.pbm", "A.IMG", kImportGemImg},
      {"pbmtomacp a.pbm", "A.MAC", kImportMacPaint},
      {"pnmtotiff a.pbm", "A.TIF", kImportTiff},
      {"pnmtotiff a.pbm > b.tif && tiffcp -B b.tif /dev/stdout", "B.TIF", kImportTiff},  // "MM"
      {"pamtogif a.pbm", "A.GIF", kImportGif},
      {"ppmtopcx a.pbm", "A.BIN", kImportPlainText},   // a version 5 PCX is PCX by its name only
      {"gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -sOutputFile=- -c 'newpath 0 0 moveto 72 72 lineto stroke showpage'",
       "A.EPS", kImportEps},
      {"printf 'plain words\\r\\n'", "A.PCX", kImportPlainText},  // a PCX name without 0A falls through
  };
  for (const Tool& t : tools) {
    const std::filesystem::path file = dir / t.file;
    // Two rows write A.PCX; the redirection truncates it, so the later one starts afresh. A tool
    // that fails ends the test here.
    ASSERT_EQ(std::system((in + t.command + " > '" + file.string() + "' 2>/dev/null").c_str()), 0) << t.command;
    std::ifstream stream(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::array<std::uint8_t, 32> head{};
    std::array<std::uint8_t, 10> middle{};
    for (std::size_t i = 0; i < head.size() && i < bytes.size(); ++i) head[i] = static_cast<std::uint8_t>(bytes[i]);
    // A file of 645 bytes fills middle[0] to middle[3] and leaves six zeros; one of 641 or fewer
    // leaves all ten zero.
    for (std::size_t i = 0; i < middle.size() && 641 + i < bytes.size(); ++i)
      middle[i] = static_cast<std::uint8_t>(bytes[641 + i]);
    // The detector gets a DOS-style path made from the bare name, not the host path that was read.
    EXPECT_EQ(classifyFileBytes(std::string("C:\\") + t.file, head, middle), t.type) << t.command << " " << t.file;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

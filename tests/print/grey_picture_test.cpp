// A document with an 8-bit grey TIFF picture, printed by IK.PRT through every kind of back end: the
// picture is refused with its message (1902 of IKM.RES), the record and the job fail with their status
// words, and the program ends with its failure code, never the fatal one of a missing resource.
#include <filesystem>

#include "foundation/resources/resource_format.h"
#include "tests/print/prt_fixture.h"

namespace {

constexpr std::uint16_t kTypeNotSupported = 1902;

// The text of a string of the shipped IKM.RES.
std::string shippedText(std::uint16_t id) {
  std::ifstream in(std::string(IK_PROGRAM_DIR) + "/IKM.RES", std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto index = readResourceIndex(file);
  if (!index) return {};
  const ResourceIndexEntry* entry = findResource(*index, id);
  if (!entry) return {};
  const auto body = resourceBody(file, *entry);
  const auto text = body ? stringResourceText(*body) : std::nullopt;
  return text ? std::string(text->begin(), text->end()) : std::string();
}

class GreyPicture : public PrintFolder {};

TEST_F(GreyPicture, RecordFailsWithTheMessageOnEveryBackEnd) {
  std::string message = shippedText(kTypeNotSupported);
  ASSERT_NE(message.find("%s"), std::string::npos);
  message.replace(message.find("%s"), 2, "C:PIC.TIF");  // the message names the picture's file
  // 16 x 8 grey levels, 8 bits a sample, as netpbm writes them.
  std::string pgm = "P2\n16 8\n255\n";
  for (int i = 0; i < 128; ++i) pgm += std::to_string(i * 2) + " ";
  std::ofstream(path("GREY.PGM")) << pgm;
  ASSERT_EQ(runInFolder(dir_, {"pnmtotiff", path("GREY.PGM")}, {}, path("PIC.TIF")), 0);
  makeDocument("DOC.IKD", "document\npage\n  rectangle box=1440,1440,2880,2880 name=\"BOX\"\n"
                          "  picture box=1440,4320,4319,7199 kind=6 path=\"C:\\PIC.TIF\" name=\"GREY\"\n");
  struct Case { const char* driver; int port; } cases[] = {
      {"POSTSCRP.PRD", job::kPortFile}, {"HPLASER.PRD", job::kPortFile},
      {"MATRIX9.PRD", job::kPortFile},  {"FAX.PRD", job::kPortDcx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {record("DOC.IKD", c.port, "OUT.PRN")};
    spec.records[0].driver = c.driver;
    writeFile("JOB.T$$", job::buildJobImage(spec));
    std::filesystem::remove(path("DEBUG.TXT"));
    EXPECT_EQ(runPrintManager("JOB.T$$", {"PDEBUG=" + path("DEBUG.TXT")}), 1);
    EXPECT_EQ(jobStatus("JOB.T$$"), static_cast<int>(job::JobStatus::Failed));
    EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Failed));
    EXPECT_NE(readText("DEBUG.TXT").find("prtShowMessage: " + message), std::string::npos);
  }
}

}  // namespace

// The print manager with the memory manager moving every unlocked block at each allocation
// (IK_MOVE_BLOCKS=1), so that a pointer kept into a block past its lock reads the moved block's
// overwritten place at once: every driver and port prints the fixture documents and the largest
// document a user can make exactly as it does without the moves (the largest also with less
// conventional memory), and the debug channel reports no lock taken twice (a second lock's unlock would
// end the first) and no address asked of an unlocked block.
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/pictures/tiff_fixtures.h"
#include "tests/print/prt_fixture.h"

namespace {

constexpr int kPages = 32;
constexpr int kShapesPerPage = 398;  // with the two text frames, the 400 objects a page holds
constexpr std::size_t kStoryBytes = 215 * 1024;

// 32 pages of two linked text frames and 398 shapes each, and one story of 215 KB in several driver
// and scalable fonts flowing through all 64 frames.
std::string largestDocument() {
  std::string text = "document page-width=12240 page-height=15840\n";
  const char* shapes[] = {"rectangle", "ellipse", "line", "rounded"};
  for (int page = 0; page < kPages; ++page) {
    text += "page\n";
    text += "  frame " + std::to_string(2 * page + 1) + " box=720,720,5999,7199\n";
    text += "  frame " + std::to_string(2 * page + 2) + " box=6240,720,11519,7199\n";
    for (int s = 0; s < kShapesPerPage; ++s) {
      const int x = 720 + s * 97 % 10000, y = 7400 + s * 53 % 7600;
      const bool line = s % 4 == 2;
      text += std::string("  ") + shapes[s % 4] + " box=" + std::to_string(x) + "," + std::to_string(y) + "," +
              std::to_string(x + 400) + "," + std::to_string(line ? y : y + 300) +
              (s % 8 == 0 ? " fill=1 pattern=AA55AA55AA55AA55" : "") + "\n";
    }
  }
  text += "story 1 name=\"LONG.TXT\" frames=1";
  for (int frame = 2; frame <= 2 * kPages; ++frame) text += "," + std::to_string(frame);
  text += "\n";
  const char* fonts[] = {"", " font=2", " font=5", " font=24", " font=256", " font=2500"};
  std::size_t length = 0;
  for (int n = 0; length < kStoryBytes; ++n) {
    const std::string paragraph = "Paragraph " + std::to_string(n) +
                                  " of a long story that flows through every frame of the document, with words "
                                  "enough to fill its lines: AVAWAY To Ta.";
    text += "  paragraph \"" + paragraph + "\"\n";
    text += "  run at=" + std::to_string(length) + fonts[n % 6] + " size=" + std::to_string(8 + n % 7) + "\n";
    length += paragraph.size() + 1;
  }
  return text;
}

// Pictures and the page preparation around them: landscape pages of TIFF pictures (upright and turned,
// preloaded or, with TIFFLOAD set, read from the file) and a bitmap. (No crop marks: their PostScript
// labels carry the time of printing.)
constexpr const char* kPicturePages =
    "document orientation=1 page-width=11520 page-height=8640\n"
    "header-field centre text=\"Pictures\" size=10\n"
    "page\n"
    "  picture box=1440,1440,4319,2879 kind=6 path=\"C:\\\\STRIPES.TIF\"\n"
    "  picture box=5040,1440,6479,4319 kind=6 path=\"C:\\\\STRIPES.TIF\" flags=0x0400\n"
    "  bitmap box=7200,1440,7359,1599 data=1000080000FF00FF00FF00FF00FF00FF00FF00FF\n"
    "  frame 1 box=7200,5040,10799,7999\n"
    "  header box=1440,360,10799,719 position=1\n"
    "page\n"
    "  picture box=1440,5040,4319,6479 kind=6 path=\"C:\\\\STRIPES.TIF\" flags=0x0800\n"
    "story 1 frames=1\n"
    "  paragraph \"A landscape page of pictures.\"\n";

// A picture of 120 x 60 dots: a black left third and stripes.
std::string stripesPicture() {
  std::string rows;
  for (int y = 0; y < 60; ++y)
    for (int byte = 0; byte < 15; ++byte) rows += static_cast<char>(byte < 5 ? 0xFF : y % 4 < 2 ? 0xAA : 0x00);
  return pictest::tiffAround(pictest::blankPicture(120, 60), 1, 0, rows);
}

struct Output {
  const char* driver;
  int port;
  const char* name;  // the output file, the fax number, or the host file of LPT1 (COM1 is a pseudo-terminal)
};

constexpr Output kEveryDriver[] = {
    {"POSTSCRP.PRD", job::kPortFile, "OUT.PRN"}, {"HPLASER.PRD", job::kPortFile, "OUT.PRN"},
    {"HPLASPCL.PRD", job::kPortFile, "OUT.PRN"}, {"MATRIX9.PRD", job::kPortFile, "OUT.PRN"},
    {"MATRIX24.PRD", job::kPortFile, "OUT.PRN"}, {"ROWPRINT.PRD", job::kPortFile, "OUT.PRN"},
    {"FAX.PRD", job::kPortDcx, "OUT.DCX"},
};

// The other ports: a printer port, a serial port, the fax board's spool folder and the story text.
constexpr Output kOtherPorts[] = {
    {"MATRIX24.PRD", 0, "LPT1.OUT"},
    {"MATRIX9.PRD", job::kPortCom1, "COM1.OUT"},
    {"FAX.PRD", job::kPortFax, "555 0100"},
    {"POSTSCRP.PRD", job::kPortStoryText, "STORY.TXT"},
};

// Settings of the machine's memory that a print must not notice.
using MemorySettings = std::vector<std::string>;
const MemorySettings kMoving = {"IK_MOVE_BLOCKS=1"};
// Conventional memory just large enough and the swap file beside it: blocks are compacted and moved out
// to the swap file while pages print.
const MemorySettings kTightMemory = {"IK_CON_KB=450", "IK_EMS_KB=0", "IK_XMS=0", "IK_EXT_KB=0"};

class MovingMemory : public PrintFolder {
 protected:
  // Prints `pages` of the document to the output with the environment; the bytes that reached the
  // output (empty when the record failed).
  std::string print(const std::string& document, const Output& out, const std::vector<int>& pages,
                    std::vector<std::string> env) {
    std::filesystem::remove_all(path("FAX"));
    std::filesystem::create_directory(path("FAX"));
    std::filesystem::remove(path(out.name));
    std::filesystem::remove(path("DEBUG.TXT"));
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {record(document, out.port, out.name)};
    spec.records[0].driver = out.driver;
    spec.records[0].pages = pages;
    job::useSerialDefaults(spec.records[0]);
    writeFile("JOB.T$$", job::buildJobImage(spec));
    env.insert(env.end(), {"PDEBUG=DEBUG.TXT", "IK_FAXDIR=" + path("FAX"), "IK_LPT1=" + path(out.name)});
    // COM1 is a pseudo-terminal whose other end is read while the job prints; the reading ends once no
    // one holds the terminal open any more.
    int master = -1, slave = -1;
    std::string serial;
    std::thread reader;
    if (out.port == job::kPortCom1) {
      char terminal[256];
      EXPECT_EQ(openpty(&master, &slave, terminal, nullptr, nullptr), 0);
      env.push_back(std::string("IK_COM1=") + terminal);
      reader = std::thread([&serial, master] {
        char bytes[4096];
        for (ssize_t n; (n = read(master, bytes, sizeof bytes)) > 0;) serial.append(bytes, static_cast<std::size_t>(n));
      });
    }
    const int rc = runPrintManager("JOB.T$$", env);
    if (reader.joinable()) {
      close(slave);
      reader.join();
      close(master);
    }
    EXPECT_EQ(rc, 0) << standardError();
    const std::string debug = readText("DEBUG.TXT");
    for (const char* fault : {"Attempting to lock a Locked Handle", "GlobalAddr call with non-locked handle!",
                              "Attempting to free a locked Handle", "Attempting to lock unused handle"})
      EXPECT_EQ(debug.find(fault), std::string::npos) << fault;
    if (out.port == job::kPortCom1) return serial;
    if (out.port != job::kPortFax) return readText(out.name);
    std::string spooled;
    for (const auto& entry : std::filesystem::directory_iterator(path("FAX")))
      if (entry.path().extension() == ".CTP") spooled = readText("FAX/" + entry.path().filename().string());
    return spooled;
  }

  // The output under each variant of the memory (by default the moving mode) is the output without.
  void printsAlike(const std::string& document, const Output& out, const std::vector<int>& pages,
                   const std::vector<std::string>& env = {}, const std::vector<MemorySettings>& variants = {kMoving}) {
    SCOPED_TRACE(document + " to " + out.driver + " port " + std::to_string(out.port));
    const std::string plain = print(document, out, pages, env);
    EXPECT_FALSE(plain.empty());
    for (const MemorySettings& variant : variants) {
      std::vector<std::string> changed = env;
      changed.insert(changed.end(), variant.begin(), variant.end());
      EXPECT_TRUE(print(document, out, pages, changed) == plain) << "the output changed with " << variant[0];
    }
  }

  void makeFixture(const std::string& name, const std::string& fixture) {
    ASSERT_EQ(run({std::string(IK_PROGRAM_DIR) + "/ikdoc", "build",
                   std::string(IK_SOURCE_DIR) + "/tests/fixtures/documents/" + fixture, path(name)}),
              0);
  }
};

TEST_F(MovingMemory, TheFixtureDocumentsPrintAlikeOnEveryDriverAndPort) {
  makeFixture("NEWS.IKD", "newsletter.txt");
  makeFixture("LETTER.IKD", "letter-template.txt");
  for (const Output& out : kEveryDriver) {
    printsAlike("NEWS.IKD", out, {1, 2});
    printsAlike("LETTER.IKD", out, {1});
  }
  for (const Output& out : kOtherPorts) printsAlike("NEWS.IKD", out, {1, 2});
}

TEST_F(MovingMemory, PicturesOnLandscapePagesPrintAlikeOnEveryDriver) {
  std::ofstream(path("STRIPES.TIF"), std::ios::binary) << stripesPicture();
  makeDocument("PICTURES.IKD", kPicturePages);
  for (const Output& out : kEveryDriver) {
    printsAlike("PICTURES.IKD", out, {1, 2});
    printsAlike("PICTURES.IKD", out, {1, 2}, {"TIFFLOAD=1"});
  }
}

// The last pages need every frame of the chain composed before theirs: the most blocks at once, and with
// less conventional memory the driver image itself is moved when a view into it outlives its lock.
TEST_F(MovingMemory, TheLargestDocumentPrintsAlikeOnEveryDriver) {
  makeDocument("LARGEST.IKD", largestDocument());
  for (const Output& out : kEveryDriver) printsAlike("LARGEST.IKD", out, {29, 30, 31, 32}, {}, {kMoving, kTightMemory});
}

}  // namespace

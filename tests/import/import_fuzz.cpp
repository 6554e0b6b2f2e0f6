// Fuzz target of the import readers: seeded random mutations and truncations of valid files of every
// picture and text format, fed to its reader for a given number of seconds. A crash, a sanitizer
// report, a leaked block or a file left open fails it. With --seeds it writes its valid files into
// FOLDER instead (for the seed corpus of the coverage-guided entries).
//   import_fuzz SECONDS [SEED]
//   import_fuzz --seeds FOLDER
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "document/stories/stories.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "tests/import/import_readers.h"
#include "tests/support/fuzz_run.h"

namespace {

std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string be16(int v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }

struct Seed {
  const char* name;
  std::string bytes;
  int reader;  // index into the readers below
};

std::vector<Seed> seeds() {
  std::string pcx(128, '\0');
  pcx[0] = 0x0A;
  pcx[3] = 1;
  pcx.replace(8, 2, le16(30));
  pcx.replace(10, 2, le16(9));
  pcx[65] = 1;
  pcx.replace(66, 2, le16(4));
  for (int i = 0; i < 20; ++i) pcx += "\xC3\x55\x0F";
  const std::string img = be16(1) + be16(8) + be16(1) + be16(2) + be16(85) + be16(85) + be16(20) + be16(6) +
                          "\x00\x00\xFF\x02\x80\x01\xF0\x00\x03\xAA\x55\x83\x02" + std::string("\x81\x82\x03", 3);
  std::string raster = "RuvQ" + std::string(12, '\0') + le16(20) + le16(3) + std::string(12, '\0') + le16(4) +
                       le16(0) + le16(3) + "\x02\x0F\xF0\x00" + std::string("\x00\x03\x00", 3);
  std::string mac(512, '\0');
  for (int i = 0; i < 720; ++i) mac += "\xB9\x55";
  // A GIF87a of 5 x 3 pixels in two colours, code size 2.
  const std::string gif = std::string("GIF87a") + le16(5) + le16(3) + "\x80\x00\x00" + std::string("\0\0\0\xFF\xFF\xFF", 6) +
                          "," + le16(0) + le16(0) + le16(5) + le16(3) + std::string("\x40\x02\x06\x84\x8F\x99\xA1\x2A\x05\x00;", 12);
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Title: fuzz\n%%BoundingBox: (atend)\n%%BoundingBox: 0 0 100 50\n";
  std::string wp5 = std::string("\xFFWPC", 4) + le16(16) + le16(0) + std::string(8, '\0') + "ab\xC3\x0C\xC3" + "cd\xC4\x0C\xC4\x0A" +
                    "\xD4\x01" + le16(2) + "xy\xC1" + std::string(8, 'z');
  std::string word(128, '\0');
  word.replace(0, 6, std::string("\x31\xBE\x00\x00\x00\xAB", 6));
  word.replace(14, 4, le16(134) + le16(0));
  word.replace(18, 2, le16(3));
  word += "abcdef";
  word.resize(256, '\0');
  std::string page(128, '\0');
  page.replace(0, 4, le16(128) + le16(0));
  page.replace(4, 6, le16(131) + le16(0) + std::string("\x10\x00", 2));
  page[127] = 1;
  page.replace(20, 4, std::string("\x03\x00\x03\x18", 4));
  word += page;
  std::string clipNames(32, 'n');
  std::string clipData = std::string(8, '\0') + le16(0) + le16(0) + le16(0) + le16(18) + le16(0) + le16(4) +
                         std::string("\x2B\x75\xAA\x85", 4);
  return {
      {"A.PCX", pcx, 0},        {"A.IMG", img, 1},     {"A.RAS", raster, 2},     {"A.MAC", mac, 3},
      {"A.ART", le16(0) + le16(0) + le16(0) + le16(4) + std::string(12, '\x5A'), 4},
      {"A.GIF", gif, 5},        {"A.EPS", eps, 6},     {"A.PNG", clipData, 7},
      {"A.TXT", "one\r\ntwo\r\n\r\n\tthree\x1A", 8},   {"A.WP5", wp5, 9},        {"A.DOC", word, 10},
      {"A.WS", std::string("ab\x02" "cd\x02\x8D\x0A\x1D\x02\x00xy\x13u\x13\x1A", 17), 11},
      {"A.W2K", "\x7F\x46\x7F" "hid\x7F\x46\x7F" "text\x7F\x06\x7Fu\x0A\x7F\x01\x7F", 12},
      {"A.EBC", be16(7) + std::string("\xE8\x07\x00\xC1\x2B\xD1\x03\xAA\xBB\xC2\x0C", 11), 13},
      {"A.WP4", "a\x9D" "b\x9C\xC2\x01\x02\xD1\x09\xD1\x0A", 14},
      {"A.MRK", le16(0x42) + std::string(1022, ' ') + std::string("ab\xC3\x02\x07\x04\x00\x00" "c\x0E", 10), 15},
      {"A.SGN", std::string("\x01\xFE", 2) + std::string(32, '\0') + le16(60) + le16(0) + le16(64) + le16(0) + std::string(4, '\0') +
                    le16(52) + le16(0) + le16(10) + std::string("abcd\x0B" "efgh", 9) + le16(60) + le16(0) + le16(64) + le16(0) + le16(1) +
                    std::string(50, '\0'),
       16},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--seeds") {
    for (const Seed& s : seeds()) std::ofstream(std::string(argv[2]) + "/" + s.name, std::ios::binary) << s.bytes;
    return 0;
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  const std::string folder = fuzztest::startMachine("import-fuzz");
  importtest::quietReaders();
  std::ofstream(folder + "/A.NAM", std::ios::binary) << std::string(32, 'n');

  const std::vector<Seed> all = seeds();
  std::mt19937 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    const Seed& s = all[random() % all.size()];
    std::string file = s.bytes;
    fuzztest::mutate(file, static_cast<int>(random() % 8), random, 0);
    std::ofstream(folder + "/" + s.name, std::ios::binary) << file;
    // The story is made before the baseline, and freed with everything it got after the run.
    const std::uint32_t baseline = fuzztest::memoryInUse();
    const std::uint16_t id = createStory(20, 0, 0);
    importtest::runReader(s.reader, std::string("C:\\") + s.name, getStoryRecord(id));
    freeStories();
    if (!fuzztest::noFileLeftOpen(std::string("C:\\") + s.name)) {
      std::fprintf(stderr, "import_fuzz: a file left open by %s after run %ld (seed %u)\n", s.name, runs, seed);
      return 1;
    }
    if (fuzztest::memoryInUse() != baseline) {
      std::fprintf(stderr, "import_fuzz: blocks left by %s after run %ld (seed %u)\n", s.name, runs, seed);
      std::ofstream(folder + "/../ik-import-fuzz-leak", std::ios::binary) << file;
      return 1;
    }
    ++runs;
  }
  globalShutdown();
  std::filesystem::remove_all(folder);
  std::printf("import_fuzz: %ld runs, seed %u\n", runs, seed);
  return 0;
}

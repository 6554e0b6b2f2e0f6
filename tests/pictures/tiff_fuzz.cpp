// Fuzz target of the TIFF reader: seeded random mutations and truncations of valid files (every byte
// order and compression it reads, and a text-art image) fed to LoadTIF, getIKISubimage and the row
// reader for a given number of seconds. A crash, a sanitizer report, a leaked block or an open file
// fails it. With --seeds it writes its valid files into FOLDER instead (for the seed corpus of the
// coverage-guided entry).
//   tiff_fuzz SECONDS [SEED]
//   tiff_fuzz --seeds FOLDER
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "document/model/document.h"
#include "foundation/services/program_services.h"
#include "document/pictures/tiff_reader.h"
#include "foundation/memory/memory_manager.h"
#include "platform/dos/files.h"
#include "tests/pictures/tiff_fixtures.h"
#include "tests/pictures/tiff_reads.h"
#include "tests/support/fuzz_run.h"


namespace {

void quietMessage(int, const char*) {}

std::vector<std::string> seedFiles() {
  using namespace pictest;
  const Picture picture = randomPicture(77, 23, 5, 30);
  const auto block = toBitmap(picture);
  const std::string raw(block.begin() + 4, block.end());
  std::string packed;
  for (int y = 0; y < picture.height; ++y) {
    packed += static_cast<char>(bitmapRowBytes(picture.width) - 1);
    packed.append(reinterpret_cast<const char*>(bitmapRow(block.data(), y)), bitmapRowBytes(picture.width));
  }
  return {
      tiffAround(picture, kTiffNoCompression, 1, raw),
      tiffAround(picture, kTiffNoCompression, 0, raw, true),
      tiffAround(picture, kTiffPackBits, 1, packed, true),
      tiffAround(picture, kTiffModifiedHuffman, 0, huffmanRows(picture)),
      textArtImage(picture, toBitmap(randomPicture(16, 5, 2)), true),
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--seeds") {
    const std::vector<std::string> files = seedFiles();
    for (std::size_t i = 0; i < files.size(); ++i) pictest::writeFile(std::string(argv[2]) + "/seed" + std::to_string(i) + ".tif", files[i]);
    return 0;
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  const std::string folder = fuzztest::startMachine("tiff-fuzz");
  ProgramServices services;
  services.showErrorMessage = quietMessage;
  setProgramServices(services);
  setViewScale(20, 20);

  const std::vector<std::string> seeds = seedFiles();
  std::mt19937 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::uint32_t baseline = fuzztest::memoryInUse();
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::string file = seeds[random() % seeds.size()];
    fuzztest::mutate(file, 1 + static_cast<int>(random() % 8), random, 1);
    pictest::writeFile(folder + "/FUZZ.TIF", file);
    pictest::readEveryWay("C:\\FUZZ.TIF");
    if (!fuzztest::noFileLeftOpen("C:\\FUZZ.TIF")) {
      std::fprintf(stderr, "tiff_fuzz: a file handle left open after run %ld (seed %u)\n", runs, seed);
      return 1;
    }
    if (fuzztest::memoryInUse() != baseline) {
      std::fprintf(stderr, "tiff_fuzz: blocks left after run %ld (seed %u)\n", runs, seed);
      pictest::writeFile(folder + "/../ik-tiff-fuzz-leak.tif", file);
      return 1;
    }
    ++runs;
  }
  globalShutdown();
  std::filesystem::remove_all(folder);
  std::printf("tiff_fuzz: %ld runs, seed %u\n", runs, seed);
  return 0;
}

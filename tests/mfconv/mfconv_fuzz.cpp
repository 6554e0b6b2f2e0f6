// Fuzz target of the converter: seeded random mutations, insertions and truncations of valid metafiles
// (made by plotutils when it is there, and by the test writer) converted in-process for a given number
// of seconds. A crash, a hang, a sanitizer report, an exit code outside the converter's list, or an
// output that is written but does not decode fails it.
//   mfconv_fuzz SECONDS [SEED]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "cgmconv/converter/converter.h"
#include "tests/mfconv/mfconv_support.h"

namespace {

using mfconv_test::Bytes;
using mfconv_test::CgmWriter;

std::vector<Bytes> seeds(const mfconv_test::ScratchFolder& folder) {
  using I = CgmWriter;
  std::vector<Bytes> files;
  CgmWriter w;
  w.begin(0, 0, 1000, 1000);
  w.element(5, 22, I::i16s({3})).element(5, 24, I::i16s({2})).element(4, 11, I::i16s({100, 100, 900, 900}));
  w.element(5, 2, I::i16s({2})).element(4, 1, I::i16s({0, 0, 1000, 1000, 500, 0}));
  w.element(4, 14, I::i16s({100, 100, 500, 900, 900, 100, 0}));
  w.element(4, 17, I::i16s({500, 500, 800, 600, 400, 800}));
  w.element(4, 8, I::i16s({100, 100, 1, 900, 100, 1, 500, 900, 3}));
  w.element(5, 6, I::i16s({4})).element(4, 3, I::i16s({200, 200, 300, 300}));
  w.element(4, 4, I::cat({I::i16s({100, 500, 0}), I::str("Fuzz")})).element(4, 6, I::cat({I::i16s({1}), I::str("ed")}));
  files.push_back(w.end().bytes());
  const std::string in = folder.path().string();
  if (std::system(("cd '" + in + "' && printf '0 0\\n1 1\\n2 4\\n' | CGM_MAX_VERSION=1 graph -T cgm -L T > SEED.CGM 2>/dev/null").c_str()) == 0)
    files.push_back(mfconv_test::readFile(folder / "SEED.CGM"));
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  mfconv_test::ScratchFolder folder;
  if (chdir(folder.path().c_str()) != 0) return 2;
  folder.write("F.CFG", std::string("IMAGEWIDTH 120; IMAGELENGTH 100; IMAGEBUFFERSIZE 1024; ENABLETRANSPARENCY;"));
  folder.write("J.CFG", std::string("IMAGEWIDTH 100; IMAGELENGTH 120; SKIPJUNK; SKIPPICTURE; ROTATE90;"));
  const std::vector<Bytes> inputs = seeds(folder);
  std::mt19937 random(seed);
  std::freopen("/dev/null", "w", stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    Bytes data = inputs[random() % inputs.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !data.empty(); ++e) {
      const std::size_t at = random() % data.size();
      switch (random() % 4) {
        case 0: data[at] = static_cast<std::uint8_t>(random()); break;
        case 1: data[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        case 2: data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random())); break;
        default: data.resize(std::max<std::size_t>(at, 2)); break;
      }
    }
    folder.write("IN.CGM", data);
    std::filesystem::remove(folder / "OUT.TIF");
    std::string config = random() % 2 ? "/F.CFG" : "/J.CFG";
    char* args[] = {const_cast<char*>("mfconv"), config.data(), const_cast<char*>("IN.CGM"), const_cast<char*>("OUT.TIF"), nullptr};
    const int code = mfconv::mfconvMain(4, args);
    ++runs;
    if (!mfconv_test::knownExit(code)) {
      std::fprintf(stderr, "mfconv_fuzz: exit code %d (seed %u, run %ld)\n", code, seed, runs);
      folder.write("FAILED.CGM", data);
      return 1;
    }
    const bool written = std::filesystem::exists(folder / "OUT.TIF");
    if (written && mfconv_test::decodeTiff(folder / "OUT.TIF").width == 0) {
      std::fprintf(stderr, "mfconv_fuzz: output does not decode (seed %u, run %ld)\n", seed, runs);
      return 1;
    }
    if (written && code >= 128) {
      std::fprintf(stderr, "mfconv_fuzz: output left after a fatal error (seed %u, run %ld)\n", seed, runs);
      return 1;
    }
  }
  std::fprintf(stderr, "mfconv_fuzz: %ld runs\n", runs);
  return 0;
}

// The .IKI reader over damaged copies of written files: each read ends with a result, no crash, and
// leaves nothing allocated beyond the objects it kept. Run as a test with a fixed seed and count; with
// --seeds it writes the file it damages into FOLDER instead (for the coverage-guided entry's corpus).
//   iki_fuzz [RUNS]
//   iki_fuzz --seeds FOLDER
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "platform/dos/paths.h"
#include "textart/iki/iki_file.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"

namespace {

int noRows(int) { return 0; }
int noStrip(std::FILE*) { return 0; }
int noPreview(std::FILE* file) { return ikiWritePreviewBlock(file, 0, 0, nullptr); }

std::uint32_t memoryInUse() {
  std::uint32_t used = 0;
  for (const auto& pool : globalControlBlock().pools) used += pool.used;
  return used;
}

}  // namespace

int main(int argc, char** argv) {
  const long runs = argc == 2 ? std::atol(argv[1]) : 2000;
  char pattern[] = "/tmp/ik-iki-fuzz-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  setenv("TMP", folder.c_str(), 1);
  const char* switches[] = {"IK.QVP"};
  globalParseSwitches(1, switches);
  globalInit();
  globalSetFailureHandler(noFailureHandler);
  dos::mapDrive(2, folder);
  dos::setCurrentDrive(2);
  lfInitImageState();
  setAutoSelectNew(0);

  const char* texts[] = {"ONE", "", "TWO WORDS", "X", "PERSPECTIVE"};
  Handle (*creators[])(const BoxRect&) = {createLineObject, createPolygonObject, createUpperArcObject,
                                          createLowerArcObject, createPerspectiveObject};
  for (int i = 0; i < 5; ++i) {
    Handle object = creators[i]({0, 0, 100, 50});
    LockedObject(object)->setCharacters(makeCharArray(texts[i], 12));
    addEffectObject(object);
  }
  if (ikiWrite("C:\\SEED.IKI", 40, 20, 300, 300, noRows, noStrip, objSend, noPreview) != 0) return 2;
  freeAllObjects();
  std::ifstream in(folder + "/SEED.IKI", std::ios::binary);
  const std::string seed{std::istreambuf_iterator<char>(in), {}};
  if (argc == 3 && std::string(argv[1]) == "--seeds") {
    std::ofstream(std::string(argv[2]) + "/seed.iki", std::ios::binary) << seed;
    globalShutdown();
    std::filesystem::remove_all(folder);
    return 0;
  }
  const std::uint32_t baseline = memoryInUse();

  std::mt19937 random(1);
  for (long run = 0; run < runs; ++run) {
    std::string file = seed;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = 178 + random() % (file.size() - 178);
      switch (random() % 4) {
        case 0: file[at] = static_cast<char>(random()); break;
        case 1: file[at] = static_cast<char>(file[at] ^ (1 << random() % 8)); break;
        case 2: file[at] = static_cast<char>(0xFF); break;
        default: file.resize(at); break;
      }
      if (file.size() <= 178) break;
    }
    std::ofstream(folder + "/FUZZ.IKI", std::ios::binary) << file;
    const int rc = ikiRead("C:\\FUZZ.IKI", readObjs);
    if (rc < 0 || rc > 2) return 3;
    freeAllObjects();
    if (memoryInUse() != baseline) {
      std::fprintf(stderr, "run %ld leaves memory in use\n", run);
      return 4;
    }
  }
  globalShutdown();
  std::filesystem::remove_all(folder);
  return 0;
}

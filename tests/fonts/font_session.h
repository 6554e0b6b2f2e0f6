// The font layer on a running memory manager: P: a fresh program folder holding the shipped font
// library index and an IF.LST compiled from `typefaceList()`, the debug channel in a file, and the
// glyph images that the layer puts recorded instead of drawn.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "foundation/services/program_services.h"
#include "foundation/debug/debug.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/paths.h"
#include "tests/tables/memory_session.h"
#include "tools/iflst/iflst_compiler.h"

namespace fonttest {

inline constexpr const char* kShippedList =
    "typeface \"Roman\" 2500 italic=2501 bold=2502 bolditalic=2503\n"
    "typeface \"Sans\" 2244 italic=2245 bold=2246 bolditalic=2247\n"
    "typeface \"Fixed\" 4021 italic=4022 bold=4023 bolditalic=4024\n";

struct PutImage {
  int x, y;
  std::vector<std::uint8_t> image;  // width word, height word, rows
  std::uint16_t mode;
};
inline std::vector<PutImage> gImages;

inline VideoState gVideo{};
inline std::uintptr_t fakeDriver(std::uint16_t function, void*) {
  return function == static_cast<std::uint16_t>(video::DriverFunction::GetState)
             ? reinterpret_cast<std::uintptr_t>(&gVideo)
             : 0;
}

inline void recordImage(int x, int y, const void* image, std::uint16_t mode, std::uint16_t) {
  const auto* p = static_cast<const std::uint8_t*>(image);
  const int w = p[0] | p[1] << 8;
  const int h = p[2] | p[3] << 8;
  gImages.push_back({x, y, std::vector<std::uint8_t>(p, p + 4 + (w + 7) / 8 * h), mode});
}

class FontSession : public iktest::MemorySession {
 protected:
  virtual std::string typefaceList() const { return kShippedList; }

  void SetUp() override {
    MemorySession::SetUp();
    dos::initDrives();
    ASSERT_TRUE(dos::mapDrive('P' - 'A', folder));
    std::filesystem::copy_file(std::string(IK_PROGRAM_DIR) + "/FONTLIB.LST", folder + "/FONTLIB.LST");
    const auto list = compileTypefaceList(typefaceList());
    std::ofstream(folder + "/IF.LST", std::ios::binary)
        .write(reinterpret_cast<const char*>(list.data()), static_cast<std::streamsize>(list.size()));
    debugPath = folder + "/debug.log";
    setenv("PDEBUG", debugPath.c_str(), 1);
    debugInit();
    const char* argv[] = {"P:\\IK.LYT", nullptr};
    initDocEngine(argv);
    ProgramServices services;
    services.putMonoImage = recordImage;
    services.exitProgram = [](int code) { throw std::runtime_error("exit " + std::to_string(code)); };
    setProgramServices(services);
    gImages.clear();
    gVideo = VideoState{};
    gVideo.resolutionX = gVideo.resolutionY = 80;
    gVideo.dotSizeX = gVideo.dotSizeY = 18;
    setVideoDriverEntry(fakeDriver);
    ifSetRotation(0x10000, 0);
  }

  void TearDown() override {
    fontClear();
    setProgramServices({});
    setVideoDriverEntry(nullptr);
    unsetenv("PDEBUG");
    debugInit();
    MemorySession::TearDown();
  }

  // The layer started in print mode at `dpi`.
  static void startPrint(int dpi) {
    fontSetResolution(dpi, dpi);
    fontSelect(10, 20, 0, nullptr);
  }

  std::string debugText() const {
    std::ifstream in(debugPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string debugPath;
};

}  // namespace fonttest

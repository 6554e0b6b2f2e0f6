// A memory manager, drives and a video driver that reports a chosen dot size, with P: a fresh program
// folder holding a resource file with the default style table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "document/model/document.h"
#include "foundation/services/program_services.h"
#include "foundation/resources/resource_file.h"
#include "foundation/resources/resource_format.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/paths.h"
#include "tests/tables/memory_session.h"

namespace doctest {

inline VideoState gVideo{};

inline std::uintptr_t fakeDriver(std::uint16_t function, void*) {
  return function == static_cast<std::uint16_t>(video::DriverFunction::GetState)
             ? reinterpret_cast<std::uintptr_t>(&gVideo)
             : 0;
}

class DocumentSession : public iktest::MemorySession {
 protected:
  void SetUp() override {
    MemorySession::SetUp();
    dos::initDrives();
    ASSERT_TRUE(dos::mapDrive('P' - 'A', folder));
    ASSERT_TRUE(dos::mapDrive('C' - 'A', folder));
    std::vector<ResourceBody> bodies{{2, 0, std::vector<std::uint8_t>(137, 0xEE)}};
    const auto file = buildResourceFile(bodies);
    std::ofstream(folder + "/IK.RES", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    ASSERT_EQ(loadResourceIndex("IK.RES"), 0);
    gVideo = VideoState{};
    gVideo.dotSizeX = gVideo.dotSizeY = 18;
    gVideo.resolutionX = gVideo.resolutionY = 80;
    setVideoDriverEntry(fakeDriver);
    const char* argv[] = {"P:\\IK.LYT", nullptr};
    initDocEngine(argv);
    ASSERT_EQ(newDocument(), 0);
  }

  void TearDown() override {
    closeDocument();
    setProgramServices({});
    setVideoDriverEntry(nullptr);
    freeResourceIndex();
    MemorySession::TearDown();
  }

  // A new record of `size` bytes with type and box.
  static Handle makeObject(std::uint8_t type, std::size_t size, std::int16_t l, std::int16_t t, std::int16_t r,
                           std::int16_t b) {
    const Handle h = globalAlloc(0, static_cast<std::uint32_t>(size));
    auto* p = static_cast<std::uint8_t*>(globalLock(h));
    std::memset(p, 0, size);
    p[0] = type;
    const std::int16_t box[4] = {l, t, r, b};
    for (int i = 0; i < 4; ++i) {
      p[2 + 2 * i] = static_cast<std::uint8_t>(box[i]);
      p[3 + 2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(box[i]) >> 8);
    }
    globalUnlock(h);
    return h;
  }
};

}  // namespace doctest

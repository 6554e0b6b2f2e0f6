// The scaler's memory sizes: defaults from the export resolution, the environment's replacements with
// their debug lines, and the fall-back to defaults.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "tests/textart_layout/layout_session.h"
#include "textart/layout/scaler_memory.h"

namespace {

using tatest::LayoutSession;

class ScalerMemory : public LayoutSession {
 protected:
  void TearDown() override {
    for (const char* name : {"CG_RASTER", "CG_BUFFER", "CG_CACHE"}) unsetenv(name);
    LayoutSession::TearDown();
  }
};

TEST_F(ScalerMemory, TheEnvironmentReplacesSizesWithinTheirSum) {
  EXPECT_EQ(defaultCacheSize(300, 300), 75u * 600 + 1024);
  EXPECT_EQ(defaultCacheSize(20000, 20000), 5000u * 40000 + 1024);  // no 16-bit wrap

  struct Case {
    const char* raster;
    const char* buffer;
    const char* cache;
    std::uint32_t want[3];
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, {8192, 20720, 46024}},
      {"4096", "30000", "50000", {4096, 30000, 50000}},
      {"0", "abc", nullptr, {8192, 20720, 46024}},           // zero or no number: the default
      {nullptr, nullptr, "90000", {8192, 20720, 46024}},     // 118912 in all: every default back
  };
  for (const Case& c : cases) {
    for (auto [name, value] : {std::pair{"CG_RASTER", c.raster}, {"CG_BUFFER", c.buffer}, {"CG_CACHE", c.cache}}) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    std::uint32_t raster = 8192, work = 20720, cache = 46024;
    const int code = getMemSizes(raster, work, cache);
    EXPECT_EQ(raster, c.want[0]);
    EXPECT_EQ(work, c.want[1]);
    EXPECT_EQ(cache, c.want[2]);
    if (!isHmaObtained()) {
      EXPECT_EQ(code, kAllConventional);
    }
  }
  // A value later discarded is still logged.
  EXPECT_NE(debugText().find("getMemSizes: CG_CACHE = 90000"), std::string::npos);
}

TEST_F(ScalerMemory, StartUpHandsTheSizesToTheScaler) {
  lfFontInitMemory();
  EXPECT_EQ(ifGetCacheSize(), isHmaObtained() ? 57072u : 46024u);
}

}  // namespace

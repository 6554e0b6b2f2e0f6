// links: ik_video ik_machine
// Full-screen writes of the video driver: a solid replace fill and a 1-bit image put, 640 x 480 bytes of
// framebuffer per call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/video/driver.h"

namespace {

bool startMachine() {
  std::string error;
  const int fd = host::createMachine(host::MachineOptions{}, error);
  if (fd < 0) return false;
  close(fd);
  video::driverCall(video::DriverFunction::Init, nullptr);
  return true;
}

void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * host::kMaxScreenWidth *
                          host::kMaxScreenHeight);
}

void FullScreenReplaceFill(benchmark::State& state) {
  if (!startMachine()) {
    state.SkipWithError("no machine");
    return;
  }
  video::VideoParamBlock bar{{0, 0, 639, 479, 7, -1}, nullptr};  // colour 7, solid mask
  for (auto _ : state) {
    video::driverCall(video::DriverFunction::FillBar, &bar);
    benchmark::ClobberMemory();
  }
  setBytes(state);
  host::detachMachine();
}
BENCHMARK(FullScreenReplaceFill);

void FullScreenOneBitPut(benchmark::State& state) {
  if (!startMachine()) {
    state.SkipWithError("no machine");
    return;
  }
  std::vector<std::uint8_t> image{640 & 0xFF, 640 >> 8, 480 & 0xFF, 480 >> 8};
  for (int i = 0; i < 80 * 480; ++i) image.push_back(static_cast<std::uint8_t>(i * 37));
  video::VideoParamBlock put{{0, 0, 3}, image.data()};
  for (auto _ : state) {
    video::driverCall(video::DriverFunction::PutBitImage, &put);
    benchmark::ClobberMemory();
  }
  setBytes(state);
  host::detachMachine();
}
BENCHMARK(FullScreenOneBitPut);

}  // namespace

BENCHMARK_MAIN();

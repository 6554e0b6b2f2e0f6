#include "platform/host/machine.h"

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace host {
namespace {

MachineSegment* attached = nullptr;

// The standard 16-colour palette, except that 7 is white like 15: colour 7 is the paper that pages and
// dialogs are filled with, and 1-bit pictures expand to 15, so both must look the same.
constexpr std::uint8_t kPalette[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {255, 255, 255},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

MachineSegment* mapSegment(int fd) {
  void* p = mmap(nullptr, sizeof(MachineSegment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<MachineSegment*>(p);
}

void resetSegment(MachineSegment& m, const MachineOptions& options) {
  static_assert(std::is_trivially_destructible_v<MachineSegment>);
  new (&m) MachineSegment{};
  m.magic = kMachineMagic;
  m.version = kMachineVersion;
  m.size = sizeof(MachineSegment);
  if (options.videoDriver) std::memcpy(m.videoSignature, "BBDI", 5);
  if (options.launcher) std::memcpy(m.launcherSignature, "KARDO_INT", 10);
  m.profile = options.profile;
  std::memcpy(m.palette, kPalette, sizeof kPalette);
  m.bios.modelByte = options.modelByte;
  m.bios.videoModeByte = 3;
  m.bios.equipment = 0x0020;  // 80 x 25 colour text at start
  m.mouse.present = options.mouse ? 1 : 0;
  m.mouse.hideLevel = 1;  // the driver starts with the pointer hidden
  m.launcher.present = options.launcher ? 1 : 0;
  m.script.nextLine = 1;
  for (auto& row : m.textScreen)
    for (auto& cell : row) cell = 0x0720;
}

}  // namespace

MachineSegment* machine() { return attached; }

int createMachine(const MachineOptions& options, std::string& error) {
  detachMachine();
  int fd = memfd_create("inkstead-machine", 0);  // inherited across exec on purpose
  if (fd < 0 || ftruncate(fd, sizeof(MachineSegment)) != 0) {
    error = std::string("cannot create the machine segment: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  attached = mapSegment(fd);
  if (!attached) {
    error = std::string("cannot map the machine segment: ") + std::strerror(errno);
    close(fd);
    return -1;
  }
  resetSegment(*attached, options);
  return fd;
}

bool attachMachine(std::string& error) {
  detachMachine();
  const char* value = std::getenv(kMachineFdVariable);
  if (!value || !*value) {
    error = "no machine: this program runs under the Inkstead machine host (inkstead)";
    return false;
  }
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  if (*end != 0 || fd < 0 || fd > 65535) {
    error = std::string("bad machine descriptor in ") + kMachineFdVariable + ": " + value;
    return false;
  }
  off_t length = lseek(static_cast<int>(fd), 0, SEEK_END);
  if (length < static_cast<off_t>(3 * sizeof(std::uint32_t))) {
    error = "the machine segment is missing or too small";
    return false;
  }
  // Check the header before mapping the whole layout: a segment of another version may be shorter.
  std::uint32_t header[3] = {};
  if (pread(static_cast<int>(fd), header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      header[0] != kMachineMagic || header[1] != kMachineVersion || header[2] != sizeof(MachineSegment) ||
      length != static_cast<off_t>(sizeof(MachineSegment))) {
    error = "the machine segment is of another version (expected version " + std::to_string(kMachineVersion) +
            "): start this program with the machine host it was built with";
    return false;
  }
  attached = mapSegment(static_cast<int>(fd));
  if (!attached) {
    error = std::string("cannot map the machine segment: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void detachMachine() {
  if (attached) munmap(attached, sizeof(MachineSegment));
  attached = nullptr;
}

// The serial is a futex word in shared memory, so the wake reaches the program in its own process.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void signalInput() {
  if (!attached) return;
  attached->inputSerial.fetch_add(1);
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&attached->inputSerial), FUTEX_WAKE, INT_MAX, nullptr,
          nullptr, 0);
}

void waitForInput(std::uint32_t seen, std::int64_t timeoutNs) {
  if (!attached || timeoutNs <= 0) return;
  timespec timeout{static_cast<time_t>(timeoutNs / 1000000000), static_cast<long>(timeoutNs % 1000000000)};
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&attached->inputSerial), FUTEX_WAIT, seen, &timeout,
          nullptr, 0);
}

}  // namespace host

// Random mutations and truncations of the shipped drivers, fed to the reader for a few seconds
// (IK_FUZZ_SECONDS, default 3; IK_FUZZ_SEED picks the first seed). Every image is checked and walked
// through the record views unchecked; the images the check accepts are loaded through the DOS layer and
// asked every query. Under the sanitizers any read outside an image fails the run.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/printer_driver/driver_fixture.h"
#include "tests/printer_driver/driver_queries.h"

namespace {

using iktest::Bytes;

int environmentNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value == nullptr ? fallback : std::atoi(value);
}

void mutate(Bytes& bytes, std::mt19937& random) {
  const int steps = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < steps && !bytes.empty(); ++i) {
    const std::size_t at = random() % bytes.size();
    switch (random() % 6) {
      case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
      case 1: bytes[at] ^= static_cast<std::uint8_t>(1 << random() % 8); break;
      case 2: bytes.resize(at); break;
      case 3:
      case 4: {
        // A header or record word is the likeliest to matter: aim at small offsets half the time.
        const std::size_t word = (random() % 2 == 0 ? random() % 560 : at) & ~std::size_t{1};
        constexpr std::uint16_t kValues[] = {0, 1, 0x7FFF, 0xFF00, 0xFF01, 0xFFFF, 48, 514, 65};
        const std::uint16_t value = random() % 3 == 0 ? static_cast<std::uint16_t>(random())
                                                      : kValues[random() % std::size(kValues)];
        if (word + 1 < bytes.size()) {
          bytes[word] = static_cast<std::uint8_t>(value);
          bytes[word + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        break;
      }
      default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random())); break;
    }
  }
}

class DriverFuzzTest : public iktest::DriverSession {};

TEST_F(DriverFuzzTest, MutatedDriversGiveAnErrorCodeOrAnswerWithinTheFile) {
  const auto seconds = std::chrono::seconds(environmentNumber("IK_FUZZ_SECONDS", 3));
  const int firstSeed = environmentNumber("IK_FUZZ_SEED", 1);
  std::vector<Bytes> drivers;
  for (const char* name : {"POSTSCRP.PRD", "HPLASER.PRD", "MATRIX9.PRD", "MATRIX24.PRD", "FAX.PRD"}) {
    drivers.push_back(iktest::readFileBytes(std::string(IK_PROGRAM_DIR) + "/" + name));
    ASSERT_FALSE(drivers.back().empty()) << name;
  }
  const auto end = std::chrono::steady_clock::now() + seconds;
  int runs = 0, accepted = 0;
  for (int seed = firstSeed; std::chrono::steady_clock::now() < end; ++seed, ++runs) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    Bytes bytes = drivers[random() % drivers.size()];
    mutate(bytes, random);
    iktest::walkViews(bytes);
    const DriverError error = checkDriverImage(bytes);
    const Handle handle = load(bytes, "FUZZ.PRD");
    if (error != DriverError::None) {
      ASSERT_EQ(handle, 0) << "seed " << seed;
      ASSERT_EQ(lastDriverError(), error) << "seed " << seed;
      continue;
    }
    ASSERT_NE(handle, 0) << "seed " << seed;
    ++accepted;
    ASSERT_TRUE(iktest::askEverything()) << "seed " << seed;
  }
  RecordProperty("runs", runs);
  RecordProperty("accepted", accepted);
  EXPECT_GT(runs, 0);
}

}  // namespace

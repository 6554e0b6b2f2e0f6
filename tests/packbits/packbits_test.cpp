// PackBits: the byte tables of the encoder, sink refusal, and a random round trip through an independent
// decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "print/packbits/packbits.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the sink saw, as bytes, and when it refuses.
Bytes received;
std::vector<std::uint16_t> receivedWords;
std::size_t refuseAt = SIZE_MAX;  // index of the first byte the sink refuses

std::uint16_t recordingSink(std::uint16_t value) {
  if (received.size() == refuseAt) return 7;
  received.push_back(static_cast<std::uint8_t>(value));
  receivedWords.push_back(value);
  return 0;
}

struct Encoded {
  Bytes bytes;
  std::uint16_t length = 0;
  std::uint16_t result = 0;
};

Encoded encode(const Bytes& row, std::size_t refuse = SIZE_MAX) {
  received.clear();
  receivedWords.clear();
  refuseAt = refuse;
  Encoded e;
  e.result = packBitsRow(row.data(), static_cast<std::int16_t>(row.size()), e.length, recordingSink);
  e.bytes = received;
  return e;
}

// A decoder written from the format, not from the encoder: count n >= 0 copies n + 1 bytes, -127..-1
// repeats the next byte 1 - n times, -128 is skipped.
Bytes decode(const Bytes& packed) {
  Bytes out;
  for (std::size_t i = 0; i < packed.size();) {
    const auto n = static_cast<std::int8_t>(packed[i++]);
    if (n >= 0) {
      for (int k = 0; k <= n && i < packed.size(); ++k) out.push_back(packed[i++]);
    } else if (n != -128 && i < packed.size()) {
      out.insert(out.end(), static_cast<std::size_t>(1 - n), packed[i++]);
    }
  }
  return out;
}

Bytes repeated(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

Bytes alternating(std::size_t count) {
  Bytes row(count);
  for (std::size_t i = 0; i < count; ++i) row[i] = static_cast<std::uint8_t>(i % 2 ? 0x55 : 0xAA);
  return row;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct TableCase {
  const char* name;
  Bytes row;
  Bytes expected;
};

TEST(PackBits, EncodesTheTableCases) {
  const Bytes alt130 = alternating(130);
  const TableCase cases[] = {
      {"empty row", {}, {}},
      {"single byte", {0x41}, {0x00, 0x41}},
      {"pair then single", {0x41, 0x41, 0x42}, {0xFF, 0x41, 0x00, 0x42}},
      {"single then pair", {0x41, 0x42, 0x42}, {0x00, 0x41, 0xFF, 0x42}},
      {"literal ends before a pair", {0x01, 0x02, 0x03, 0x03}, {0x01, 0x01, 0x02, 0xFF, 0x03}},
      {"two repeat runs", {7, 7, 7, 9, 9}, {0xFE, 7, 0xFF, 9}},
      {"128 equal bytes", repeated(128, 0xEE), {0x81, 0xEE}},
      {"129 equal bytes", repeated(129, 0xEE), {0x81, 0xEE, 0x00, 0xEE}},
      {"130 alternating bytes", alt130,
       concat({{0x7F}, Bytes(alt130.begin(), alt130.begin() + 128), {0x01, 0xAA, 0x55}})},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Encoded e = encode(c.row);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.bytes, c.expected);
    EXPECT_EQ(e.length, c.expected.size());
  }
}

TEST(PackBits, RepeatCountsArriveSignExtended) {
  encode({0x41, 0x41, 0x42});
  ASSERT_EQ(receivedWords.size(), 4u);
  EXPECT_EQ(receivedWords[0], 0xFFFF);
  EXPECT_EQ(receivedWords[2], 0x0000);
  encode(repeated(128, 1));
  EXPECT_EQ(receivedWords[0], 0xFF81);
}

TEST(PackBits, NegativeLengthGivesNothing) {
  std::uint16_t length = 99;
  const std::uint8_t row[] = {1, 2, 3};
  received.clear();
  refuseAt = SIZE_MAX;
  EXPECT_EQ(packBitsRow(row, -5, length, recordingSink), 0);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(received.empty());
}

TEST(PackBits, SinkRefusalStopsWithItsCode) {
  const Bytes rows[] = {{0x41, 0x41, 0x42}, {0x41, 0x42, 0x42}, {1, 2, 3, 4, 5}};
  for (const Bytes& row : rows) {
    const Encoded e = encode(row, 2);
    EXPECT_EQ(e.result, 7);
    EXPECT_EQ(e.length, 2);
    EXPECT_EQ(e.bytes.size(), 2u);
  }
  // A repeat run whose value is refused after its count byte was taken still counts the count byte.
  const Encoded e = encode({9, 9}, 1);
  EXPECT_EQ(e.result, 7);
  EXPECT_EQ(e.length, 1);
}

TEST(PackBits, RandomRowsRoundTripAndMeasureAsTheySend) {
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 2000; ++trial) {
    const std::size_t size = random() % 600;
    // Few distinct values and long stretches, so runs of every length appear.
    const int alphabet = 1 + static_cast<int>(random() % 4);
    Bytes row;
    while (row.size() < size) {
      const std::size_t stretch = 1 + random() % (random() % 3 == 0 ? 200 : 4);
      const auto value = static_cast<std::uint8_t>(random() % alphabet);
      for (std::size_t k = 0; k < stretch && row.size() < size; ++k)
        row.push_back(random() % 5 == 0 ? static_cast<std::uint8_t>(random()) : value);
    }
    const Encoded sent = encode(row);
    std::uint16_t measured = 0;
    ASSERT_EQ(packBitsRow(row.data(), static_cast<std::int16_t>(row.size()), measured, nullptr), 0);
    ASSERT_EQ(measured, sent.bytes.size());
    ASSERT_EQ(sent.length, sent.bytes.size());
    ASSERT_EQ(decode(sent.bytes), row) << "trial " << trial;
    for (std::size_t i = 0; i < sent.bytes.size();) {  // no count byte 0x80; no pair inside a literal
      const auto n = static_cast<std::int8_t>(sent.bytes[i]);
      ASSERT_NE(n, -128);
      if (n < 0) {
        i += 2;
        continue;
      }
      for (int k = 1; k <= n; ++k) ASSERT_NE(sent.bytes[i + k], sent.bytes[i + k + 1]);
      i += static_cast<std::size_t>(n) + 2;
    }
  }
}

}  // namespace

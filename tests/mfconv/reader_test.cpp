// The binary CGM reader: header forms, padding, partitions, strings, and reads that never leave their
// element.
#include <gtest/gtest.h>

#include <cstdio>

#include "cgmconv/converter/cgm_reader.h"
#include "cgmconv/converter/state.h"
#include "tests/mfconv/mfconv_support.h"

namespace mfconv {
namespace {

using mfconv_test::Bytes;
using mfconv_test::CgmWriter;

class ReaderTest : public ::testing::Test {
 protected:
  void open(const Bytes& bytes) {
    data_ = bytes;
    file_ = fmemopen(data_.data(), data_.size(), "rb");
    ASSERT_NE(file_, nullptr);
    attachSource(file_);
    gRun = RunStatus{};
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
  }
  Bytes data_;
  std::FILE* file_ = nullptr;
};

TEST_F(ReaderTest, HeaderFormsAndPadding) {
  CgmWriter w;
  w.element(4, 1, {1, 2, 3})                                   // short form, odd: padded
      .element(5, 22, Bytes(40, 7))                            // long form, one partition
      .partitioned(4, 7, {Bytes{0, 1, 0}, Bytes{2, 0, 3, 0, 4}})  // odd partitions
      .element(0, 2);
  open(w.bytes());
  readElementHeader();
  EXPECT_EQ(gElement.elementClass, 4);
  EXPECT_EQ(gElement.id, 1);
  EXPECT_EQ(gElement.remaining, 4);
  EXPECT_EQ(skipElement(), 1);
  readElementHeader();
  EXPECT_EQ(gElement.id, 22);
  EXPECT_EQ(gElement.remaining, 40);
  EXPECT_FALSE(gElement.partition);
  skipElement();
  readElementHeader();
  EXPECT_TRUE(gElement.partition);
  std::int16_t words[4] = {};
  // Words cross the odd partition boundary as the bytes fall.
  ASSERT_EQ(readWords(4, words), 4);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[1], 2);
  EXPECT_EQ(words[2], 3);
  EXPECT_EQ(words[3], 4);
  skipElement();
  readElementHeader();
  EXPECT_EQ(gElement.elementClass, 0);
  EXPECT_EQ(gElement.id, 2);
  EXPECT_EQ(gRun.statusWord, 0);
}

TEST_F(ReaderTest, StringsLongAndCut) {
  const std::string text600(600, 'x');
  CgmWriter w;
  w.element(4, 4, CgmWriter::cat({CgmWriter::i16s({1, 2, 1}), CgmWriter::str(text600)})).element(0, 5);
  open(w.bytes());
  readElementHeader();
  readInt16();
  readInt16();
  readInt16();
  EXPECT_EQ(readCgmString(), 514);  // length 255 took its length from the following word
  EXPECT_EQ(std::string(gString.data()), std::string(514, 'x'));
  skipElement();
  readElementHeader();
  EXPECT_EQ(gElement.elementClass, 0);
  EXPECT_EQ(gElement.id, 5);
}

TEST_F(ReaderTest, AStringLongerThanItsElementStaysInside) {
  // The length byte claims 100 characters in an element of 6 bytes.
  CgmWriter w;
  w.element(4, 6, Bytes{0, 1, 100, 'a', 'b', 'c'}).element(0, 5);
  open(w.bytes());
  readElementHeader();
  readInt16();
  EXPECT_EQ(readCgmString(), 3);
  EXPECT_STREQ(gString.data(), "abc");
  EXPECT_TRUE(gRun.statusWord & kShortParameters);
  skipElement();
  readElementHeader();
  EXPECT_EQ(gElement.id, 5);
}

TEST_F(ReaderTest, ShortReadIsFatal) {
  Bytes bytes = CgmWriter().element(4, 1, Bytes(20, 1)).bytes();
  bytes.resize(10);
  open(bytes);
  readElementHeader();
  std::int16_t words[10];
  EXPECT_EQ(readWords(10, words), 0);
  EXPECT_TRUE(gRun.fatal);
}

TEST_F(ReaderTest, MarkAndReturn) {
  CgmWriter w;
  w.element(0, 4).element(4, 1, CgmWriter::i16s({1, 2, 3, 4})).element(0, 5);
  open(w.bytes());
  readElementHeader();
  markPictureBody();
  skipElement();
  readElementHeader();
  EXPECT_EQ(readInt16(), 1);
  returnToPictureBody();
  EXPECT_EQ(gElement.id, 4);
  skipElement();
  readElementHeader();
  EXPECT_EQ(gElement.elementClass, 4);
  EXPECT_EQ(readInt16(), 1);
}

}  // namespace
}  // namespace mfconv

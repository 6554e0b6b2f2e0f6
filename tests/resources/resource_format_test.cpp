// The stored forms read back: index entries, bodies within the file, string bodies, packed dialog walks.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/resources/dialog_template.h"
#include "foundation/resources/resource_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ResourceFormat, FileLayoutAndIndex) {
  const std::vector<ResourceBody> bodies = {{7, 0, {0xAA, 0xBB}}, {7, 2, {0xCC}}, {0x1234, 0, {}}};
  const Bytes file = buildResourceFile(bodies);
  // N, three 10-byte entries, then the bodies in order.
  const Bytes expected = {3, 0,
                          7, 0, 32, 0, 0, 0, 2, 0, 0, 0,
                          7, 0, 34, 0, 0, 0, 1, 0, 2, 0,
                          0x34, 0x12, 35, 0, 0, 0, 0, 0, 0, 0,
                          0xAA, 0xBB, 0xCC};
  EXPECT_EQ(file, expected);
  const auto index = readResourceIndex(file);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->size(), 3u);
  EXPECT_EQ(findResource(*index, 7), &(*index)[0]);  // the first of two equal ids
  EXPECT_EQ(findResource(*index, 8), nullptr);
  EXPECT_EQ((*index)[1].elementCount, 2);
  const auto body = resourceBody(file, (*index)[1]);
  ASSERT_TRUE(body);
  EXPECT_EQ(Bytes(body->begin(), body->end()), Bytes{0xCC});

  EXPECT_FALSE(readResourceIndex(Bytes{}));
  EXPECT_FALSE(readResourceIndex(Bytes(file.begin(), file.begin() + 31)));  // index cut short
  EXPECT_FALSE(resourceBody(Bytes(file.begin(), file.end() - 1), (*index)[1]));  // body cut short
  EXPECT_FALSE(resourceBody(file, ResourceIndexEntry{1, 0xFFFFFFF0u, 0x20, 0}));  // position past the end
}

TEST(ResourceFormat, StringBodies) {
  const Bytes text = {'O', 'K'};
  EXPECT_EQ(stringResourceBody(text), (Bytes{0, 0, 'O', 'K', 0}));
  const struct {
    Bytes body;
    bool isString;
    std::size_t length;
  } cases[] = {
      {{0, 0, 'O', 'K', 0}, true, 2},
      {{0, 0, 0}, true, 0},
      {{0, 0, 'a', 0, 'b'}, true, 1},  // bytes after the NUL are not text
      {{0, 0, 'O', 'K'}, false, 0},    // no NUL
      {{0, 0}, false, 0},              // head only
      {{}, false, 0},
  };
  for (const auto& c : cases) {
    const auto got = stringResourceText(c.body);
    EXPECT_EQ(got.has_value(), c.isString) << c.body.size();
    if (got) {
      EXPECT_EQ(got->size(), c.length);
    }
  }
}

TEST(ResourceFormat, DialogWalkStaysWithinTheBody) {
  const Bytes button = {6, 1, 1, 1, 13, 0, 0, 0, 0, 0, 'O', 'K', 0};
  const DialogWalk walk = walkPackedDialog(button, 1);
  ASSERT_TRUE(walk.error.empty());
  EXPECT_EQ(walk.items[0].size, 13u);
  EXPECT_EQ(walk.items[0].textOffset, 10u);
  EXPECT_EQ(walk.items[0].textLength, 2u);
  EXPECT_TRUE(checkDialogBody(button, 1).empty());

  const struct {
    const char* name;
    Bytes body;
    std::size_t count;
    const char* error;
  } faults[] = {
      {"invalid type", {8, 0, 0, 0}, 1, "item 1 has the invalid type 8"},
      {"fixed part cut", {6, 1, 1, 1, 13}, 1, "item 1 runs past the end of the body"},
      {"text without NUL", {6, 1, 1, 1, 13, 0, 0, 0, 0, 0, 'O', 'K'}, 1, "item 1: its text has no NUL within the body"},
      {"count above the items", {7, 1, 1, 0}, 2, "item 2 lies past the end of the body"},
      {"bytes left over", {7, 1, 1, 0, 0}, 1, "the body holds bytes after the last item"},
  };
  for (const auto& f : faults) EXPECT_EQ(checkDialogBody(f.body, f.count), f.error) << f.name;
}

}  // namespace

// What the import tests share: the picture tests' machine (memory manager, scratch drive C:), quiet
// messages that are recorded, and reading back bitmaps and stories.
#pragma once

#include <string>
#include <vector>

#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/commands/import/raster_readers.h"
#include "editor/commands/import/text_filters.h"
#include "foundation/services/program_services.h"
#include "tests/pictures/picture_fixture.h"

namespace importtest {

inline std::vector<std::string> shown;  // message numbers and box texts, in order

inline void recordMessage(int id, const char*) { shown.push_back(std::to_string(id)); }
inline void recordMemory() { shown.push_back("memory"); }
inline int recordBox(const char* text) {
  shown.emplace_back(text);
  return 13;
}

class ImportTest : public pictest::PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    shown.clear();
    ProgramServices services;
    services.showErrorMessage = recordMessage;
    services.reportInsufficientMemory = recordMemory;
    setProgramServices(services);
    setPictureMessageBox(recordBox);
    setTextFilterMessageBox(recordBox);
  }
  void TearDown() override {
    setPictureMessageBox(nullptr);
    setTextFilterMessageBox(nullptr);
    setProgramServices({});
    PictureTest::TearDown();
  }

  // Writes bytes to C:\NAME and gives its DOS path.
  std::string put(const std::string& name, const std::string& bytes) {
    pictest::writeFile(host(name), bytes);
    return "C:\\" + name;
  }
};

// Little-endian and big-endian words as text bytes.
inline std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
inline std::string be16(int v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
inline std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// The 128-byte header of a one-plane PCX picture: width x height pixels of `bits` bits in lines of
// `lineBytes` bytes.
inline std::string pcxHeader(int bits, int width, int height, int lineBytes) {
  std::string header(128, '\0');
  header[0] = 0x0A;
  header[3] = static_cast<char>(bits);
  header.replace(8, 2, le16(width - 1));
  header.replace(10, 2, le16(height - 1));
  header[65] = 1;
  header.replace(66, 2, le16(lineBytes));
  return header;
}
inline std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

}  // namespace importtest

// The layout editor's page view on a machine in the test process: documents built from ikdoc
// descriptions in a scratch drive D:, opened in place, drawn, and probed in the framebuffer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/state/editor_state.h"
#include "editor/view/page_view.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"
#include "tools/ikdoc/description.h"
#include "tools/ikdoc/document_image.h"
#include "tools/ikview/view_session.h"

class EditorViewTest : public ::testing::Test {
 protected:
  static constexpr std::uint8_t kInk = 0;
  static constexpr std::uint8_t kPaper = 7;  // white: the work area's background, and colour 15 (read as 7)

  void SetUp() override { start({}); }
  void TearDown() override {
    ikview::endSession();
    std::filesystem::remove_all(dir_);
  }

  void start(const ikview::SessionOptions& options) {
    if (!dir_.empty()) {
      ikview::endSession();
      std::filesystem::remove_all(dir_);
    }
    char folder[] = "/tmp/ik-editor-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    std::string error;
    ASSERT_TRUE(ikview::startSession(options, error)) << error;
    ASSERT_TRUE(dos::mapDrive(3, dir_));
  }

  // Builds the document of `description` as D:\T.IKD and opens page `page` at `scale`.
  void open(const std::string& description, int page = 1, ViewScale scale = ViewScale::Normal) {
    std::string problem;
    const ikdoc::DocumentImage image = ikdoc::parseDescription(description, ikdoc::defaultStyleTable());
    ASSERT_EQ(ikdoc::writeDocumentImage(image, "D:\\T.IKD", problem), 0) << problem;
    ASSERT_TRUE(ikview::openPage("D:\\T.IKD", page, scale, problem)) << problem;
  }

  // Colours 7 and 15 are both white paper on screen.
  static std::uint8_t pixel(int x, int y) {
    const std::uint8_t p = ikview::screenPixel(x, y);
    return p == 15 ? kPaper : p;
  }
  // The pixel at page position (x, y) in view units.
  static std::uint8_t pagePixel(int x, int y) { return pixel(pageToScreenX(x), pageToScreenY(y)); }
  // The pixel at a page position in twips.
  static std::uint8_t twipsPixel(int x, int y) { return pagePixel(twipsToViewX(x), twipsToViewY(y)); }

  static std::vector<std::uint8_t> framebuffer() {
    const auto& fb = host::machine()->framebuffer;
    return {fb, fb + sizeof fb};
  }

  // The box of page object n in view units.
  static std::array<int, 4> objectBox(int n) {
    const Handle h = getPageObject(n);
    const auto* r = static_cast<const std::uint8_t*>(globalLock(h));
    std::array<int, 4> box{doc::i16At(r, kObjBox), doc::i16At(r, kObjBox + 2), doc::i16At(r, kObjBox + 4),
                           doc::i16At(r, kObjBox + 6)};
    globalUnlock(h);
    return box;
  }

  std::string dir_;
};

// The text editor on a page drawn in the test process: a document built from an ikdoc description, a
// frame opened for typing, keys handed to the editor, and the story, its runs and its chains read back.
#pragma once

#include <string>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/text/text_entry.h"
#include "tests/editor/editor_fixture.h"

class TextEditorTest : public EditorViewTest {
 protected:
  void SetUp() override {
    EditorViewTest::SetUp();
    TextEditorHooks hooks;
    hooks.beep = [] { ++beeps; };
    hooks.errorMessage = [](int id) { messages.push_back(id); };
    hooks.statusMessage = [](int id) { statusMessages.push_back(id); };
    hooks.refuseFrame = [] { messages.push_back(1851); };
    hooks.reportNoMemory = [] { ++noMemoryReports; };
    hooks.askDeleteStory = [] { return deleteStoryAnswer; };
    hooks.askDeleteOnlyFrame = [] { return deleteStoryAnswer; };
    hooks.endTool = [] { ++toolEnds; };
    setTextEditorHooks(hooks);
    beeps = 0;
    toolEnds = 0;
    noMemoryReports = 0;
    messages.clear();
    statusMessages.clear();
    deleteStoryAnswer = 13;
  }
  void TearDown() override {
    endTextEditing();
    setTextEditorHooks({});
    EditorViewTest::TearDown();
  }

  // Opens the document and the frame of page object `object` for typing, the cursor at the character
  // under the page point (x, y) in twips (at the frame's first character by default).
  void openFrame(const std::string& description, int object = 0) {
    open(description);
    drawPage();
    ASSERT_TRUE(startTextEntry(getPageObject(object), objectBox(object)[0] + 2, objectBox(object)[1] + 2));
  }
  static void drawPage() { ikview::drawPage(); }

  static void key(int code) {
    EventRecord event;
    event.type = kEventKey;
    event.code = static_cast<std::uint16_t>(code);
    handleEditKey(event);
  }
  static void type(const std::string& text) {
    for (const char c : text) key(static_cast<std::uint8_t>(c));
  }

  // The story's text.
  static std::string storyText(std::uint16_t id = 1) {
    const Handle h = getStoryRecord(id);
    const auto* s = static_cast<const std::uint8_t*>(globalLock(h));
    std::string out;
    if (const Handle t = doc::u16At(s, kStoryText)) {
      const auto* text = static_cast<const char*>(globalLock(t));
      out.assign(text, doc::u32At(s, kStoryLength));
      globalUnlock(t);
    }
    globalUnlock(h);
    return out;
  }

  // The story's runs as (start, size) pairs.
  static std::vector<std::pair<std::uint32_t, int>> runs(std::uint16_t id = 1) {
    const Handle h = getStoryRecord(id);
    const auto* s = static_cast<const std::uint8_t*>(globalLock(h));
    std::vector<std::pair<std::uint32_t, int>> out;
    for (int n = 0; n < doc::u16At(s, kStoryRunCount); ++n) {
      const std::uint8_t* r = s + storyRunOffset(n);
      out.emplace_back(doc::u32At(r, kRunStart), doc::u16At(r, kRunWord2));
    }
    globalUnlock(h);
    return out;
  }

  struct FrameInfo {
    std::uint16_t story, next, previous;
    std::uint32_t start;
    int lines, page;
    std::vector<std::uint32_t> lineStarts;
    std::vector<int> lineCounts, lineWidths;
  };
  static FrameInfo frameInfo(std::uint16_t id) {
    const Handle h = getFrameRecord(id);
    const auto* f = static_cast<const std::uint8_t*>(globalLock(h));
    FrameInfo info{doc::u16At(f, kFrameStory), doc::u16At(f, kFrameNext), doc::u16At(f, kFramePrevious),
                   doc::u32At(f, kFrameTextStart), doc::i16At(f, kFrameLineCount), doc::u16At(f, kFramePage), {}, {}, {}};
    for (int n = 1; n <= info.lines; ++n) {
      const std::uint8_t* l = f + frameLineOffset(n);
      info.lineStarts.push_back(doc::u32At(l, kLineStart));
      info.lineCounts.push_back(l[kLineCount]);
      info.lineWidths.push_back(doc::i16At(l, kLineWidth));
    }
    globalUnlock(h);
    return info;
  }

  static int beeps;
  static int toolEnds;
  static int noMemoryReports;
  static std::vector<int> messages;
  static std::vector<int> statusMessages;
  static int deleteStoryAnswer;
};

inline int TextEditorTest::beeps = 0;
inline int TextEditorTest::toolEnds = 0;
inline int TextEditorTest::noMemoryReports = 0;
inline std::vector<int> TextEditorTest::messages;
inline std::vector<int> TextEditorTest::statusMessages;
inline int TextEditorTest::deleteStoryAnswer = 13;

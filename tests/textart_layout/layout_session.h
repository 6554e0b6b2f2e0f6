// The text-art engine on the shipped faces: a running memory manager and font layer at 80 dpi (18 twips
// per view pixel, view origin at the page's top-left), the shipped shape tables of QV.RES, the messages
// shown recorded, and objects built field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/fonts/font_layer.h"
#include "foundation/resources/resource_file.h"
#include "tests/fonts/font_session.h"
#include "textart/layout/glyph_drawing.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/text_layout.h"
#include "textart/math/fixed_point.h"
#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"

namespace tatest {

inline std::vector<int> gMessages;

class LayoutSession : public fonttest::FontSession {
 public:
  void SetUp() override {
    FontSession::SetUp();
    startPrint(80);
    std::filesystem::copy_file(std::string(IK_PROGRAM_DIR) + "/QV.RES", folder + "/QV.RES");
    ASSERT_EQ(loadResourceIndex("QV.RES"), 0);
    ASSERT_EQ(loadShapeTables(), 0);
    freeResourceIndex();
    viewState() = ViewState{};
    lfInitImageState();
    gMessages.clear();
    TextArtHooks hooks;
    hooks.showMessage = [](int id) { gMessages.push_back(id); };
    setTextArtHooks(hooks);
    setLayoutHooks({});
    ifSetTextArt({});
  }

  void TearDown() override {
    setTextArtHooks({});
    setLayoutHooks({});
    ifSetTextArt({});
    installShapeTables(kNoHandle, kNoHandle, kNoHandle);
    FontSession::TearDown();
  }

  // An object of `type` over `box` holding `text` at `size` points, with justification `just`.
  static Handle makeObject(int type, BoxRect box, const std::string& text, int size, char just = 'L',
                           std::uint16_t flags = 0) {
    const Handle h = newEffectObject(effectObjectSize(type));
    LockedObject locked(h);
    EffectObjectRef r = locked.record();
    r.setShapeType(type);
    r.setFlags(flags);
    r.setBox(box);
    r.setBounds(box);
    r.setFont(kDefaultTypeface);
    r.setJustification(just);
    r.setCharacters(makeCharArray(text.c_str(), size));
    if (type == kShapeLine) {
      r.setLineStart({box.left, box.top});
      r.setLineEnd({box.right, box.bottom});
    }
    if (type == kShapePolygon) r.setPolygonSides(4);
    if (type == kShapeUpperArc || type == kShapeLowerArc) r.setArcSweep(180);
    if (type == kShapePerspective) {
      r.setPerspectiveDirection(0);
      r.setPerspectiveSize(size);
    }
    return h;
  }

  template <typename Edit>
  static void edit(Handle object, Edit change) {
    LockedObject locked(object);
    EffectObjectRef r = locked.record();
    change(r);
  }

  static std::vector<CharPlacement> placements(Handle object) {
    LockedObject locked(object);
    LockedPlacements entries(locked.record().characters());
    std::vector<CharPlacement> out;
    for (int i = 0; i < entries.count(); ++i) out.push_back(entries.get(i));
    return out;
  }

  // Advance widths in twips of the default face at `size` points and 100 % width.
  static int widthAt(int c, int size) {
    FontMetrics m;
    fontClear();
    fontSelect(kDefaultTypeface, size, 0, &m);
    return fontCharWidth(c);
  }
};

}  // namespace tatest

// The text-art engine on the shipped faces: a running memory manager and font layer at 80 dpi (18 twips
// per view pixel, view origin at the page's top-left), the shape tables with a polygon table made here
// from regular polygons, the messages shown recorded, and objects built field by field.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/fonts/font_layer.h"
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

inline Handle handleWith(const std::vector<std::uint8_t>& bytes) {
  const Handle h = globalAlloc(0, static_cast<std::uint32_t>(bytes.size()));
  std::memcpy(globalLock(h), bytes.data(), bytes.size());
  globalUnlock(h);
  return h;
}

inline void put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Regular polygons of 3..30 sides on a circle of radius 1000, starting at the top (odd sides) or at the
// right end of a flat top edge (even sides) and running round the left side first.
inline std::vector<std::uint8_t> polygonTableBody() {
  std::vector<std::uint8_t> body;
  put16(body, 0);
  for (int n = 3; n <= 30; ++n) {
    put16(body, n);
    put16(body, 0);
    const double first = n % 2 ? -M_PI / 2 : -M_PI / 2 + M_PI / n;
    for (int i = 0; i < n; ++i) {
      const double t = first - 2 * M_PI * i / n;  // counterclockwise on the page: left side first
      put16(body, static_cast<int>(std::lround(1000 * std::cos(t))));
      put16(body, static_cast<int>(std::lround(1000 * std::sin(t))));
    }
    for (int v : {-1000, -1000, 1000, 1000}) put16(body, v);
  }
  return body;
}

class LayoutSession : public fonttest::FontSession {
 public:
  void SetUp() override {
    FontSession::SetUp();
    startPrint(80);
    installShapeTables(handleWith(trigTableBody(false)), handleWith(trigTableBody(true)),
                       handleWith(polygonTableBody()));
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

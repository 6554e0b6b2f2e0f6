// The editing commands on the engine: the layout session with the view of IK.QVP's screen (its rectangle
// from (24, 70) to (623, 447), 18 twips a pixel, the scroll origin at the page's top-left), QV.RES open
// for the messages, new objects handed back rather than selected, and the program's shape option hook.
#pragma once

#include "tests/textart_layout/layout_session.h"
#include "textart/edit/object_commands.h"
#include "textart/edit/selection.h"
#include "textart/edit/undo.h"
#include "textart/math/view_geometry.h"
#include "textart/model/object_list.h"

namespace edittest {

class EditSession : public tatest::LayoutSession {
 public:
  void SetUp() override {
    LayoutSession::SetUp();
    ViewState& v = viewState();
    v.viewLeft = 24, v.viewTop = 70, v.viewRight = 623, v.viewBottom = 447;
    lfUpdateVisibleArea();
    ASSERT_EQ(loadResourceIndex("QV.RES"), 0);
    setAutoSelectNew(0);
    // As IK.QVP has it: a newly selected box shape takes the stored shape option.
    TextArtHooks hooks = textArtHooks();
    hooks.applyShapeOption = [](Handle, int mode) { applyShapeOption(0, mode); };
    setTextArtHooks(hooks);
  }
  void TearDown() override {
    clearSelectionRef();
    releaseHandleRegions();
    lfClearUndo();
    freeAllObjects();
    freeResourceIndex();
    LayoutSession::TearDown();
  }

  // An object appended to the list, laid out, with bounds round its box turned by `angle`.
  static Handle add(int type, BoxRect box, int angle = 0, const std::string& text = "EDIT") {
    const Handle h = makeObject(type, box, text, 12);
    edit(h, [&](EffectObjectRef& r) {
      r.setAngle(angle);
      r.setBounds(rotatedBoundingBox(box, angle));
    });
    layoutEffectObject(h);
    addEffectObject(h);
    return h;
  }
  static void select(Handle h) { selection() = {h, static_cast<std::int16_t>(findEffectObject(h))}; }
  static std::vector<std::uint8_t> record(Handle h) {
    LockedObject locked(h);
    const EffectObjectRef r = locked.record();
    std::vector<std::uint8_t> bytes(r.bytes(), r.bytes() + effectObjectSize(r.shapeType()));
    bytes[kObjCharacters] = bytes[kObjCharacters + 1] = 0;  // a handle in memory
    return bytes;
  }
  static EventRecord at(int x, int y) {
    EventRecord e;
    e.type = kEventButtonDown;
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    return e;
  }
};

}  // namespace edittest

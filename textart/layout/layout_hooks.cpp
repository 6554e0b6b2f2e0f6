#include "textart/layout/layout_hooks.h"

#include "textart/math/program_hooks.h"

namespace {
LayoutHooks gHooks;
}

const LayoutHooks& setLayoutHooks(const LayoutHooks& hooks) {
  gHooks = hooks;
  return gHooks;
}

const LayoutHooks& layoutHooks() { return gHooks; }

void showLayoutMessage(int id) {
  if (textArtHooks().showMessage) textArtHooks().showMessage(id);
}

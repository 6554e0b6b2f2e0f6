#include "textart/math/program_hooks.h"

namespace {
TextArtHooks installed;
}

const TextArtHooks& setTextArtHooks(const TextArtHooks& hooks) {
  installed = hooks;
  return installed;
}

const TextArtHooks& textArtHooks() { return installed; }

#include "editor/state/editor_state.h"

#include "document/model/document.h"
#include "document/model/record_bytes.h"

EditorState& editorState() {
  static EditorState state;
  return state;
}

int documentWord(std::size_t at, int fallback) {
  const Handle header = getDocHeader();
  const auto* bytes = header ? static_cast<const std::uint8_t*>(globalLock(header)) : nullptr;
  if (!bytes) return fallback;
  const int value = doc::i16At(bytes, at);
  globalUnlock(header);
  return value;
}

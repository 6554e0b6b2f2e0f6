/*
 * Holds the editor's single state record, created on first use, and reads header words with a
 * fallback.
 */
#include "editor/state/editor_state.h"

#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "foundation/tables/block_access.h"

EditorState& editorState() {
  static EditorState state;
  return state;
}

int documentWord(std::size_t at, int fallback) {
  const tables::BlockAccess header(getDocHeader());
  return header ? doc::i16At(header.bytes().data(), at) : fallback;
}

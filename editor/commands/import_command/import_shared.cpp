#include "editor/commands/import_command/import_shared.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/document/document_commands.h"
#include "editor/shell/editor_shell.h"
#include "foundation/critical/critical_error.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/input/cursors.h"
#include "foundation/memory/memory_manager.h"

namespace {
void ignoreFatal(int) {}
}  // namespace

QuietReaders::QuietReaders() {
  requireProgramDisk();
  globalSetFatalHandler(ignoreFatal);
  setWaitCursor();
}

QuietReaders::~QuietReaders() {
  globalSetFatalHandler(mmFatal);
  releaseProgramDisk();
  setArrowCursor();
}

const char* importMask(int folderKind) {
  const ShellState& shell = shellState();
  const char* mask = folderKind == kFolderTexts ? shell.textMask : shell.pictureMask;
  return mask[0] != 0 ? mask : "*.*";
}

void rememberImportMask(int folderKind) {
  char pattern[64] = {};
  getSelectorFileSpec(pattern);
  const char* slash = std::strrchr(pattern, '\\');
  const char* mask = slash != nullptr ? slash + 1 : pattern;
  if (mask[0] == 0 || std::strlen(mask) > 12) return;
  ShellState& shell = shellState();
  char* kept = folderKind == kFolderTexts ? shell.textMask : shell.pictureMask;
  std::snprintf(kept, sizeof shell.textMask, "%s", mask);
}

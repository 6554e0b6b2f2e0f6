#include "document/file/working_copy.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "document/file/document_file.h"
#include "document/file/dos_file.h"
#include "document/file/story_file.h"
#include "document/model/doc_header.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "foundation/tables/block_access.h"
#include "platform/dos/critical.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/user_files.h"

namespace {

constexpr std::uint32_t kMinTempSpace = 65536;
constexpr std::uint32_t kCopyBuffer = 16384;
constexpr std::uint32_t kSpaceReserve = 2048;
constexpr std::uint32_t kOldHeadKept = 256;      // bytes of an old header that stay where they are
constexpr std::uint32_t kHeaderInsert = 384;     // the six header/footer entries inserted after them
constexpr int kOldPositions = 96;                // 32 page and 64 story positions

int commitError = 0;

void putPath(char* out, std::string_view path) {
  if (path.size() >= kPathSize) path = {};
  std::memcpy(out, path.data(), path.size());
  out[path.size()] = '\0';
}

int driveOf(const char* path) { return dos::resolvePath(path).drive; }

// The temporary folder: TMP, else the current folder of the current drive (the program folder on A: or B:).
std::string temporaryFolder() {
  if (const char* tmp = std::getenv("TMP"); tmp && *tmp) {
    std::string folder = dos::dosPathOf(tmp);
    if (!folder.empty()) return folder;
  }
  const int drive = dos::currentDrive();
  if (drive <= 1) return programFolder();
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
}

// The folder of a path, up to its last backslash and at least its first two characters ("C:" stays). A
// file in a drive's root keeps the root's backslash ("T:\"): "T:" alone is the drive's current folder.
std::string folderOf(const char* path) {
  const std::string_view p = path ? path : "";
  std::size_t end = p.rfind('\\');
  end = end == std::string_view::npos ? 0 : end;
  if (end == 2 && p[1] == ':') end = 3;
  if (end < 2) end = p.size() < 2 ? p.size() : 2;
  return std::string(p.substr(0, end));
}

struct CopyBuffer {
  Handle handle = 0;
  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  ~CopyBuffer() {
    if (handle) releaseHandle(handle);
  }
};

// A buffer of 16384 bytes, halved until the allocation succeeds; 0, 3 or 4. A block in extended or
// virtual memory is locked by bringing it into conventional memory, which a large story may have
// filled: such a block is taken only when conventional memory has room for it, else it is halved too.
int allocCopyBuffer(CopyBuffer& buffer) {
  for (buffer.size = kCopyBuffer; buffer.size > 4; buffer.size /= 2) {
    buffer.handle = globalAlloc(0, buffer.size);
    if (!buffer.handle) continue;
    const std::uint8_t type = globalFlags(buffer.handle) & kMemTypeMask;
    if ((type != kMemExt && type != kMemVir) || globalMakeRoom(kMemCon, buffer.size)) break;
    globalFree(buffer.handle);
    buffer.handle = 0;
  }
  if (!buffer.handle) return 3;
  buffer.bytes = static_cast<std::uint8_t*>(globalLock(buffer.handle));
  return buffer.bytes ? 0 : 4;
}

// The first piece of an old-header file written as a current header: its first 256 bytes with the
// current size and version, 384 zero bytes, then the rest with every stored position moved by 384.
int writeConvertedHead(std::uint8_t* piece, std::uint32_t n, int dst) {
  if (n < kOldHeaderSize) return 1;
  doc::putU16(piece, kHdrSize, kDocHeaderSize);
  doc::putU16(piece, kHdrVersion, kDocFormatVersion);
  for (int i = 0; i < kOldPositions; ++i) {
    const std::size_t at = kOldHeadKept + 4 * static_cast<std::size_t>(i);
    if (const std::uint32_t p = doc::u32At(piece, at)) doc::putU32(piece, at, p + kHeaderInsert);
  }
  const std::uint8_t zeros[kHeaderInsert] = {};
  if (writeFileBlock(piece, kOldHeadKept, dst) != 0 || writeFileBlock(zeros, kHeaderInsert, dst) != 0) return 1;
  return writeFileBlock(piece + kOldHeadKept, n - kOldHeadKept, dst);
}

// Forgets the document after a failed open: an empty untitled document without a working file.
void resetAfterFailedOpen(bool deleteWorking) {
  DocumentState& state = documentState();
  if (deleteWorking && state.workingPath[0]) dos::deleteFile(state.workingPath);
  closeDocument();
  newDocument();
  state.workingKind = WorkingKind::None;
}

std::uint32_t pagePosition(const std::uint8_t* header, int n) {
  return doc::u32At(header, kHdrPagePositions + 4 * static_cast<std::size_t>(n));
}
void putPagePosition(std::uint8_t* header, int n, std::uint32_t position) {
  doc::putU32(header, kHdrPagePositions + 4 * static_cast<std::size_t>(n), position);
}

bool seekToEnd(int file, std::uint32_t& position) {
  return dos::seekFile(file, 0, dos::SeekOrigin::End, position) == dos::kNoError;
}

// Appends a page that was never stored at the end of the working file.
int appendCurrentPage(int n) {
  DocumentState& state = documentState();
  docfile::DosFile file;
  if (!docfile::openDos(file, state.workingPath, dos::OpenMode::ReadWrite)) return 1;
  std::uint32_t position = 0;
  if (!seekToEnd(file.handle, position)) return 1;
  if (const int rc = writePageObjects(file.handle); rc != 0) {
    std::size_t count = 0;
    if (seekTo(file.handle, position)) dos::writeFile(file.handle, {}, count);  // no half page stays behind
    return rc;
  }
  {
    tables::BlockAccess header(state.header);
    if (!header) return 4;
    putPagePosition(header.bytes().data(), n, position);
  }
  return writeDocHeader(file.handle, state.header);
}

// Writes the rebuilt file: the duplicate header, the style table, page n from memory, then every other
// stored page copied from the old working file.
int fillRebuiltFile(int file, Handle duplicate, int n) {
  DocumentState& state = documentState();
  if (const int rc = writeDocHeader(file, duplicate); rc != 0) return rc;
  if (const int rc = writeStyleTable(file, state.styleTable); rc != 0) return rc;
  std::uint32_t position = 0;
  if (!seekToEnd(file, position)) return 1;
  if (const int rc = writePageObjects(file); rc != 0) return rc;
  std::uint8_t live[kDocHeaderSize];
  {
    tables::BlockAccess header(state.header);
    if (!header) return 4;
    std::memcpy(live, header.bytes().data(), kDocHeaderSize);
  }
  std::uint32_t positions[kMaxPages] = {};
  positions[n] = position;
  docfile::DosFile old;
  if (!docfile::openDos(old, state.workingPath, dos::OpenMode::Read)) return 1;
  for (int page = 0; page < kMaxPages; ++page) {
    const std::uint32_t from = pagePosition(live, page);
    if (page == n || from == 0) continue;
    if (!seekToEnd(file, position)) return 1;
    if (const int rc = copyPageRecord(old.handle, from, file, position); rc != 0) return rc;
    positions[page] = position;
  }
  {
    tables::BlockAccess header(duplicate);
    if (!header) return 4;
    for (int page = 0; page < kMaxPages; ++page) putPagePosition(header.bytes().data(), page, positions[page]);
  }
  return writeDocHeader(file, duplicate);
}

// Rebuilds the working file with page n first; the old working file goes only once the new one is whole.
int rebuildWithCurrentPage(int n) {
  DocumentState& state = documentState();
  const Handle duplicate = globalDuplicate(state.header);
  if (!duplicate) return 3;
  {
    tables::BlockAccess header(duplicate);
    if (!header) {
      globalFree(duplicate);
      return 4;
    }
    // Stories are not copied: a reader of the rebuilt file finds none rather than stale positions.
    std::memset(header.bytes().data() + kHdrPagePositions, 0, 4 * (kMaxPages + kMaxStoryPositions));
  }
  const std::string path = makeWorkFileName(state.workingPath, 0);
  if (path.empty()) {
    globalFree(duplicate);
    return 1;
  }
  docfile::DosFile file;
  int rc = docfile::createDos(file, path.c_str()) ? fillRebuiltFile(file.handle, duplicate, n) : 1;
  file.close();
  if (rc != 0) {
    dos::deleteFile(path);
    globalFree(duplicate);
    return rc;
  }
  dos::deleteFile(state.workingPath);
  releaseHandle(state.header);
  state.header = duplicate;
  putPath(state.workingPath, path);
  return 0;
}

// The working file copied to `path` (a new work file name, "" none) and taken as the working file; the
// old one goes once the copy is whole, a partial copy at once.
int moveWorkingFileTo(const std::string& path) {
  DocumentState& state = documentState();
  if (path.empty()) return 1;
  if (const int rc = copyDocumentFile(state.workingPath, path.c_str()); rc != 0) {
    dos::deleteFile(path);
    return rc;
  }
  dos::deleteFile(state.workingPath);
  putPath(state.workingPath, path);
  return 0;
}

}  // namespace

std::string makeWorkFileName(const char* docPath, int where) {
  const std::string folder = where == 1 ? temporaryFolder() : folderOf(docPath);
  if (where == 1 && diskFreeBytes(folder.c_str()) < kMinTempSpace) return {};
  int handle = -1;
  std::string path;
  if (dos::createUniqueFile(folder, "$$$", handle, path) != dos::kNoError) return {};
  dos::closeFile(handle);
  if (path.size() >= kPathSize) {
    dos::deleteFile(path);
    return {};
  }
  return path;
}

int copyDocumentFile(const char* src, const char* dst, bool convertOldHeader) {
  CopyBuffer buffer;
  if (const int rc = allocCopyBuffer(buffer); rc != 0) return rc;
  if (convertOldHeader && buffer.size < kOldHeaderSize) return 3;  // the old header must come in one piece
  docfile::DosFile in;
  if (!docfile::openDos(in, src, dos::OpenMode::Read)) return 5;
  std::uint32_t remaining = 0;
  if (!fileLength(in.handle, remaining)) return 1;
  const std::uint32_t space = diskFreeBytes(dst);
  if (space < kSpaceReserve || remaining > space - kSpaceReserve) return 7;
  docfile::DosFile out;
  if (!docfile::createDos(out, dst)) return 6;
  for (bool first = true; remaining > 0; first = false) {
    showBusyStep();
    const std::uint32_t n = remaining < buffer.size ? remaining : buffer.size;
    if (readFileBlock(buffer.bytes, n, in.handle) != 0) return 1;
    const int rc = first && convertOldHeader ? writeConvertedHead(buffer.bytes, n, out.handle)
                                             : writeFileBlock(buffer.bytes, n, out.handle);
    if (rc != 0) return 1;
    remaining -= n;
  }
  return 0;
}

int openKARDODocument(const char* path, WorkingKind kind) {
  closeDocument();
  if (newDocument() != 0) return 3;
  DocumentState& state = documentState();
  state.workingKind = kind;
  switch (kind) {
    case WorkingKind::InPlace: {
      std::uint8_t attributes = 0;
      if (const dos::DosError e = dos::getAttributes(path, attributes); e != dos::kNoError) {
        resetAfterFailedOpen(false);
        return e;
      }
      putPath(state.workingPath, dos::resolvePath(path).dosPath);
      break;
    }
    case WorkingKind::NewFile: {
      putPath(state.workingPath, makeWorkFileName(nullptr, 1));
      docfile::DosFile file;
      int rc = state.workingPath[0] && docfile::createDos(file, state.workingPath) ? 0 : 1;
      if (rc == 0) rc = writeDocHeader(file.handle, state.header);
      if (rc == 0) rc = writeStyleTable(file.handle, state.styleTable);
      file.close();
      if (rc != 0) resetAfterFailedOpen(true);
      return rc;
    }
    case WorkingKind::Copy: {
      putPath(state.titlePath, dos::resolvePath(path).dosPath);
      putPath(state.workingPath, makeWorkFileName(nullptr, 1));
      if (!state.workingPath[0]) {
        resetAfterFailedOpen(false);
        return 1;
      }
      const bool old = checkDocFile(path) == kDocFileOldHeader;
      if (const int rc = copyDocumentFile(path, state.workingPath, old); rc != 0) {
        resetAfterFailedOpen(true);
        return rc;
      }
      break;
    }
    default:
      resetAfterFailedOpen(false);
      return 1;
  }
  docfile::DosFile file;
  if (!docfile::openDos(file, state.workingPath, dos::OpenMode::Read)) {
    resetAfterFailedOpen(kind == WorkingKind::Copy);
    return 1;
  }
  int rc = readDocHeader(file.handle, state.header);
  std::uint32_t length = 0;
  if (rc == 0 && !fileLength(file.handle, length)) rc = 1;
  if (rc == 0) {
    tables::BlockAccess header(state.header);
    const std::uint32_t tableSize = header ? doc::u32At(header.bytes().data(), kHdrStyleTableSize) : 0;
    if (length < kStyleTableOffset || tableSize > length - kStyleTableOffset) rc = 1;  // a table the file does not hold
  }
  if (rc == 0 && allocStyleTable() == 0) readStyleTable(file.handle, state.styleTable);
  if (rc == 0) rc = readStories(file.handle);
  file.close();
  if (rc == 0) return 0;
  resetAfterFailedOpen(kind == WorkingKind::Copy);
  // What the file holds is at fault, not the memory: its header, its style table or a story record.
  return rc == 3 || rc == 4 ? rc : kOpenDamaged;
}

int makeWorkingCopy() {
  DocumentState& state = documentState();
  int rc = 1;
  for (int where : {1, 0}) {
    const std::string path = makeWorkFileName(state.titlePath, where);
    if (path.empty()) continue;
    rc = copyDocumentFile(state.titlePath, path.c_str());
    if (rc == 0) {
      putPath(state.workingPath, path);
      return 0;
    }
    dos::deleteFile(path);
  }
  return rc;
}

int moveWorkingFile() {
  DocumentState& state = documentState();
  if (driveOf(state.workingPath) == driveOf(state.titlePath)) return 0;
  return moveWorkingFileTo(makeWorkFileName(state.titlePath, 0));
}

int writeCurrentPage() {
  DocumentState& state = documentState();
  if (state.workingKind != WorkingKind::NewFile && state.workingKind != WorkingKind::Copy) return 1;
  const int n = state.currentPage - 1;
  if (n < 0 || n >= kMaxPages) return 1;
  std::uint32_t stored = 0;
  {
    tables::BlockAccess header(state.header);
    if (!header || header.bytes().size() < kDocHeaderSize) return 4;
    stored = pagePosition(header.bytes().data(), n);
  }
  return stored == 0 ? appendCurrentPage(n) : rebuildWithCurrentPage(n);
}

int flushDocHeader() {
  DocumentState& state = documentState();
  if (state.workingKind == WorkingKind::InPlace) return 0;
  docfile::DosFile file;
  if (!docfile::openDos(file, state.workingPath, dos::OpenMode::ReadWrite)) return 1;
  return writeDocHeader(file.handle, state.header) == 0 ? 0 : 1;
}

int rewriteDocHeader() { return flushDocHeader(); }

int commitDocument() {
  DocumentState& state = documentState();
  if (state.workingKind == WorkingKind::InPlace) return 0;
  globalCompactAll();
  commitError = 0;
  if (state.titlePath[0] == '\0' || state.workingPath[0] == '\0') {
    commitError = kCommitRenameFailed;
    return 1;
  }
  const bool moved = driveOf(state.workingPath) != driveOf(state.titlePath);
  if (const int rc = moveWorkingFile(); rc != 0) {
    commitError = kCommitMoveFailed;
    return rc;
  }
  // A commit that fails after the move takes the working file back to the temporary folder, so that no
  // copy of the document stays beside the title file; when it cannot go back it stays where it is.
  const auto failed = [&](int error, int rc) {
    commitError = error;
    if (moved) moveWorkingFileTo(makeWorkFileName(nullptr, 1));
    return rc;
  };
  showBusyStep();
  if (isPageModified()) {
    if (const int rc = writeCurrentPage(); rc != 0) return failed(kCommitPageFailed, rc);
  }
  showBusyStep();
  int rc = writeStories();
  if (rc == 0) rc = rewriteDocHeader();
  if (rc != 0) return failed(kCommitStoriesFailed, rc);
  showBusyStep();
  // One rename puts the new file in the old one's place: the title file is whole at every moment.
  if (const dos::DosError e = dos::installUserFile(state.workingPath, state.titlePath); e != dos::kNoError) {
    const bool denied = e == dos::kAccessDenied || (e == dos::kFailOnCriticalError && dos::extendedError() == dos::kWriteProtected);
    return failed(denied ? kCommitAccessDenied : kCommitRenameFailed, 1);
  }
  state.workingPath[0] = '\0';
  state.workingKind = WorkingKind::Copy;
  showBusyStep();
  if (makeWorkingCopy() != 0) {
    commitError = kCommitCopyFailed;
    return 6;
  }
  clearModified();
  return 0;
}

int getCommitError() { return commitError; }

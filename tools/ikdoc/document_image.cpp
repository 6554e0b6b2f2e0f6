#include "tools/ikdoc/document_image.h"

#include <bitset>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/file/document_file.h"
#include "document/file/dos_file.h"
#include "document/file/story_file.h"
#include "document/file/working_copy.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "foundation/resources/resource_file.h"
#include "foundation/tables/block_access.h"
#include "foundation/tables/id_table.h"

namespace ikdoc {

namespace {

constexpr std::uint32_t kEmptyTextCapacity = 256;
constexpr std::size_t kConventionalOnly = 65536;

Bytes bytesOf(Handle h, std::size_t limit = SIZE_MAX) {
  tables::BlockAccess block(h);
  if (!block) return {};
  const auto b = block.bytes();
  return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(limit, b.size())));
}

Handle blockOf(const Bytes& bytes, std::size_t size) {
  const Handle h = globalAlloc(0, static_cast<std::uint32_t>(size));
  if (!h) return 0;
  globalFill(h, 0);
  tables::BlockAccess block(h);
  if (!block) {
    globalFree(h);
    return 0;
  }
  if (!bytes.empty()) std::memcpy(block.bytes().data(), bytes.data(), std::min(bytes.size(), size));
  return h;
}

int addObject(const ObjectImage& o) {
  const Handle record = blockOf(o.record, o.record.size());
  if (!record) return 3;
  if (hasAttachedData(o.record[kObjType])) {
    Handle data = 0;
    if (!o.data.empty() && !(data = blockOf(o.data, o.data.size()))) {
      globalFree(record);
      return 3;
    }
    tables::BlockAccess r(record);
    doc::putU16(r.bytes().data(), kObjData, data);
    doc::putU32(r.bytes().data(), kObjDataLength, static_cast<std::uint32_t>(o.data.size()));
  }
  if (addPageObject(record) != 0) {
    globalFree(record);
    return 1;
  }
  return 0;
}

int enterStory(const StoryImage& s, std::string& problem) {
  const DocumentState& state = documentState();
  const std::uint16_t id = doc::u16At(s.head.data(), kStoryId);
  if (lookupIdEntry(state.storyTable, id) || countIdEntries(state.storyTable) >= kMaxStories) {
    problem = "story " + std::to_string(id) + " is given twice, or there are more than 64 stories";
    return 1;
  }
  const Handle text = blockOf(s.text, s.text.empty() ? kEmptyTextCapacity : s.text.size());
  const Handle head = text ? blockOf(s.head, s.head.size()) : 0;
  if (!head) {
    if (text) globalFree(text);
    // A text block of 64 KB or more can only lie in conventional memory: that bounds one story.
    if (!text && s.text.size() >= kConventionalOnly)
      problem = "story " + std::to_string(id) + " holds " + std::to_string(s.text.size()) +
                " bytes of text; a story of 64 KB or more must fit in conventional memory, where " +
                std::to_string(globalLargestFree(kMemCon)) + " bytes are free";
    return 3;
  }
  {
    tables::BlockAccess r(head);
    doc::putU16(r.bytes().data(), kStoryText, text);
    doc::putU32(r.bytes().data(), kStoryCapacity, globalSize(text));
  }
  if (!putIdEntry(state.storyTable, head, id)) return 3;
  for (const Bytes& f : s.frames) {
    const std::uint16_t fid = doc::u16At(f.data(), kFrameId);
    if (lookupIdEntry(state.frameTable, fid)) {
      problem = "frame " + std::to_string(fid) + " belongs to two stories";
      return 1;
    }
    const Handle frame = blockOf(f, f.size());
    if (!frame || !putIdEntry(state.frameTable, frame, fid)) return 3;
  }
  return 0;
}

// Writes the header and style table of the image over the new working file's defaults.
int replaceHeaderAndStyles(const DocumentImage& d) {
  DocumentState& state = documentState();
  {
    tables::BlockAccess header(state.header);
    if (!header) return 4;
    std::memcpy(header.bytes().data(), d.header.data(), kDocHeaderSize);
    std::memset(header.bytes().data() + kHdrPagePositions, 0, kDocHeaderSize - kHdrPagePositions);
  }
  releaseHandle(state.styleTable);
  state.styleTable = d.styleTable.empty() ? 0 : blockOf(d.styleTable, d.styleTable.size());
  if (!d.styleTable.empty() && !state.styleTable) return 3;
  state.pageCount = doc::i16At(d.header.data(), kHdrPageCount);
  state.firstPageNumber = doc::i16At(d.header.data(), kHdrFirstPageNumber);
  // The new working file holds the defaults: it starts again with this header and table.
  docfile::DosFile file;
  if (!docfile::createDos(file, state.workingPath)) return 1;
  if (const int rc = writeDocHeader(file.handle, state.header); rc != 0) return rc;
  return writeStyleTable(file.handle, state.styleTable);
}

}  // namespace

Bytes defaultStyleTable() {
  const Handle table = loadResource(kDefaultStyleTable.id);
  Bytes bytes = bytesOf(table);
  releaseHandle(table);
  return bytes;
}

int writeDocumentImage(const DocumentImage& d, const std::string& dosPath, std::string& problem) {
  setViewScale(1, 1);  // boxes stay in twips
  if (d.pages.size() > static_cast<std::size_t>(kMaxPages)) {
    problem = "a document has at most 32 pages";
    return 1;
  }
  int rc = openKARDODocument(nullptr, WorkingKind::NewFile);
  if (rc != 0) {
    problem = "cannot make a working file";
    return rc;
  }
  DocumentState& state = documentState();
  rc = replaceHeaderAndStyles(d);
  bool anyStored = false;
  for (std::size_t n = 0; rc == 0 && n < d.pages.size(); ++n) {
    if (!d.pages[n].stored) continue;
    freePageObjects();
    if (d.pages[n].objects.size() > static_cast<std::size_t>(kMaxPageObjects)) {
      problem = "a page holds at most 400 objects";
      rc = 1;
      break;
    }
    for (const ObjectImage& o : d.pages[n].objects)
      if (rc == 0) rc = addObject(o);
    state.currentPage = static_cast<std::int16_t>(n + 1);
    if (rc == 0) rc = writeCurrentPage();
    if (rc != 0 && problem.empty()) problem = "cannot write page " + std::to_string(n + 1);
    anyStored = true;
  }
  freePageObjects();
  state.pageModified = 0;
  if (rc == 0 && !d.stories.empty() && !anyStored) {
    problem = "stories are stored after the pages: a document with stories needs a stored page";
    rc = 1;
  }
  for (const StoryImage& s : d.stories)
    if (rc == 0) rc = enterStory(s, problem);
  if (rc == 0) {
    std::strncpy(state.titlePath, dosPath.c_str(), kPathSize - 1);
    state.currentPage = doc::i16At(d.header.data(), kHdrCurrentPage);
    rc = commitDocument();
    // Without a new working copy the document is still written whole, and ikdoc needs no copy.
    if (rc != 0 && getCommitError() == kCommitCopyFailed) rc = 0;
    if (rc != 0) problem = "the commit failed at step " + std::to_string(getCommitError());
  }
  if (rc != 0 && problem.empty()) problem = "cannot write the document";
  deleteWorkingFile();
  closeDocument();
  return rc;
}

int readDocumentImage(const std::string& dosPath, DocumentImage& d) {
  setViewScale(1, 1);
  d = {};
  int rc = openKARDODocument(dosPath.c_str(), WorkingKind::InPlace);
  if (rc != 0) return rc;
  const DocumentState& state = documentState();
  d.header = bytesOf(state.header, kDocHeaderSize);
  d.styleTable = bytesOf(state.styleTable);
  const int pages = doc::i16At(d.header.data(), kHdrPageCount);
  for (int n = 0; n < pages && rc == 0; ++n) {
    PageImage page;
    page.stored = doc::u32At(d.header.data(), kHdrPagePositions + 4 * static_cast<std::size_t>(n)) != 0;
    if (page.stored) rc = readKARDOPage(n, 2);
    for (int i = 0; rc == 0 && i < countofKARDOObject(); ++i) {
      ObjectImage o;
      o.record = bytesOf(getPageObject(i));
      if (hasAttachedData(o.record[kObjType])) {
        const Handle data = doc::u16At(o.record.data(), kObjData);
        if (data) o.data = bytesOf(data);
        doc::putU16(o.record.data(), kObjData, data ? 1 : 0);
      }
      page.objects.push_back(std::move(o));
    }
    d.pages.push_back(std::move(page));
  }
  std::vector<Handle> stories;
  for (Handle s = firstIdEntry(state.storyTable); s; s = nextIdEntry(state.storyTable)) stories.push_back(s);
  for (Handle s : stories) {
    StoryImage story;
    const Bytes record = bytesOf(s);
    story.head.assign(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(
                                                           storyRecordSize(doc::u16At(record.data(), kStoryRunCount))));
    story.text = bytesOf(doc::u16At(record.data(), kStoryText), doc::u32At(record.data(), kStoryLength));
    doc::putU16(story.head.data(), kStoryText, 0);
    std::bitset<4096> seen;
    for (std::uint16_t id = doc::u16At(record.data(), kStoryFirstFrame); id && id < 4096 && !seen[id];) {
      seen[id] = true;
      const Handle frame = lookupIdEntry(state.frameTable, id);
      if (!frame) break;
      const Bytes f = bytesOf(frame);
      story.frames.emplace_back(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(
                                                           frameRecordSize(doc::u16At(f.data(), kFrameLineCount))));
      id = doc::u16At(f.data(), kFrameNext);
    }
    d.stories.push_back(std::move(story));
  }
  closeDocument();
  return rc;
}

}  // namespace ikdoc

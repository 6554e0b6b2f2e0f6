/*
 * Turns dialog text into page indexes and numbers, builds the text-art command line and checks the
 * bytes of a resume record, without opening a dialog or a file. A page list is split into tokens,
 * each token into a range, and each page of the range goes through addPrintPage, which checks it
 * and takes a slot. A failure there passes back up through the range to the list, which is then
 * emptied.
 */
#include "editor/commands/print/handoff_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "print/job/job_file.h"

namespace handoff {

namespace {

// Leading blanks, an optional sign, decimal digits up to the first other character; no digits reads 0.
int leadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long value = 0;
  // Held at 100000 after each digit, so a long run of digits cannot overflow.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = std::min(value * 10 + (text[at] - '0'), 100000L);
  return static_cast<int>(negative ? -value : value);
}

// The field's content: without its first character ("[") and its last ("]").
std::string_view fieldContent(std::string_view fieldText) {
  // Guards the subtraction below: the size is unsigned, and less than 2 would wrap round.
  if (fieldText.size() < 2) return {};
  return fieldText.substr(1, fieldText.size() - 2);
}

}  // namespace

bool addPrintPage(PageListTarget& target, int number) {
  // With first page number 5 and 10 pages, number 5 gives index 1 and 14 gives 10; 4 gives 0 and
  // is refused.
  const long index = static_cast<long>(number) - target.firstPageNumber + 1;
  if (index < 1 || index > target.pageCount) return false;
  // Zero marks a free slot, as indexes start at 1. Pages keep the order typed, and a repeated page
  // takes another slot.
  const auto free = std::find(target.pages.begin(), target.pages.end(), 0);
  if (free == target.pages.end()) return false;
  *free = static_cast<std::uint16_t>(index);
  return true;
}

bool addPageRange(PageListTarget& target, std::string_view token) {
  std::size_t separator = token.find("..");
  std::size_t width = 2;
  if (separator == std::string_view::npos) {
    separator = token.find('-');
    width = 1;
  }
  if (separator == std::string_view::npos) return addPrintPage(target, leadingNumber(token));
  // An empty side reads as 0: "3-" counts down 3, 2, 1, 0 and fails at 0 when the first page
  // number is 1.
  const int first = leadingNumber(token.substr(0, separator));
  const int last = leadingNumber(token.substr(separator + width));
  const int step = first <= last ? 1 : -1;
  // Both ends are included, so "7-5" adds 7, 6, 5. A huge range ends early, at the first page
  // outside the document or when the 32 slots are full.
  for (int page = first;; page += step) {
    if (!addPrintPage(target, page)) return false;
    if (page == last) return true;
  }
}

int parsePageList(std::string_view fieldText, PageListTarget& target) {
  target.pages.fill(0);
  std::string_view content = fieldContent(fieldText).substr(0, 40);
  while (!content.empty()) {
    const std::size_t end = content.find_first_of(" ,");
    const std::string_view token = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
    // Two separators together, as in "3, 5", give an empty token, which is no error.
    if (token.empty()) continue;
    if (!addPageRange(target, token)) {
      target.pages.fill(0);
      return 0;
    }
  }
  return static_cast<int>(std::count_if(target.pages.begin(), target.pages.end(), [](std::uint16_t p) { return p != 0; }));
}

bool fieldNumber(std::string_view fieldText, long& value) {
  const std::size_t open = fieldText.find('[');
  // Searched from the "[" onwards, so the length taken below cannot be negative.
  const std::size_t close = fieldText.find(']', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || close == std::string_view::npos) return false;
  const std::string text(fieldText.substr(open + 1, close - open - 1));
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // Written as a negated range so that NaN, which strtod can return, fails too. The bounds keep
  // the cast within a 32-bit long.
  if (end == text.c_str() || !(number > -1e9 && number < 1e9)) return false;
  value = static_cast<long>(number);
  return true;
}

std::string textArtCommandTail(const TextArtRequest& r) {
  const int width = r.pageWidth;
  const int bytesPerRow = (width + 7) / 8;
  int height = std::min(r.pageHeight, r.maxHeight);
  // Keeps rows times bytes per row within 65000: a width of 1000 needs 125 bytes a row, so the
  // height is at most 520.
  if (bytesPerRow > 0) height = std::min(height, 65000 / bytesPerRow);
  char text[256];
  int n = std::snprintf(text, sizeof text, "%s -XRES=%d -YRES=%d -XSPOT=%d -YSPOT=%d -WIDTH=%d -HEIGHT=%d",
                        r.imagePath.c_str(), r.xres, r.yres, r.xspot, r.yspot, width, height);
  if (n < 0 || n >= static_cast<int>(sizeof text)) return {};
  if (r.wantedWidth > 0) {
    const int owidth = std::min(r.wantedWidth, width) * r.twipsPerUnitX;
    // Cut to the page in view units first, then to 8640 after scaling: 700 units of 15 make 10500
    // and give 8640.
    const int oheight = std::min(std::min(r.wantedHeight, height) * r.twipsPerUnitY, 8640);
    const int more = std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " -OWIDTH=%d -OHEIGHT=%d",
                                   owidth, oheight);
    if (more < 0) return {};
    n += more;
  }
  // snprintf counts what it wanted to write, so n may exceed the buffer here; this test must come
  // before the copy that uses n.
  if (n > 127) return {};
  return std::string(text, static_cast<std::size_t>(n));
}

ResumeCheck readResumeFields(std::span<const std::uint8_t> bytes, std::string_view temporaryFolder,
                             ResumeFields& f) {
  // The length is checked before any field is read, as the offsets below rely on it.
  if (bytes.size() < job::kResumeSize) return ResumeCheck::TooShort;
  if (job::textAt(bytes, job::kResumeSignature, 6) != job::kSignatureText) return ResumeCheck::BadSignature;
  f.titlePath = job::textAt(bytes, job::kResumeTitlePath, job::kPathSize - 1);
  f.workingPath = job::textAt(bytes, job::kResumeWorkingPath, job::kPathSize - 1);
  f.imagePath = job::textAt(bytes, job::kResumeImagePath, job::kPathSize - 1);
  f.videoMode = job::wordAt(bytes, job::kResumeVideoMode);
  f.toolbox = job::wordAt(bytes, job::kResumeToolbox);
  f.rulers = job::wordAt(bytes, job::kResumeRulers);
  f.modified = job::wordAt(bytes, job::kResumeModified);
  f.objectIndex = job::wordAt(bytes, job::kResumeObjectIndex);
  f.mode = job::wordAt(bytes, job::kResumeHandoffMode);
  f.result = job::wordAt(bytes, job::kResumeResult);
  std::string folder(temporaryFolder);
  if (!folder.empty() && folder.back() != '\\' && folder.size() > 2) folder += '\\';
  const std::string_view working = f.workingPath;
  // For the folder "T:\", "T:\A.TMP" passes, while "T:\SUB\A.TMP" fails on its second backslash
  // and "T:\" alone on its length. The fields are already filled in when this fails, so a caller
  // must look at the result before using them.
  const bool inside = !folder.empty() && working.size() > folder.size() &&
                      strncasecmp(working.data(), folder.data(), folder.size()) == 0 &&
                      working.find('\\', folder.size()) == std::string_view::npos &&
                      working.find('/') == std::string_view::npos && working.find("..") == std::string_view::npos;
  return inside ? ResumeCheck::Ok : ResumeCheck::WorkingPathOutside;
}

}  // namespace handoff

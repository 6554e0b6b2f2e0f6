// The font and the centred text of page-number objects, as the PCL and PostScript back ends print them.
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "print/helpers/helpers.h"

PageNumberFont pageNumberFont() {
  PageNumberFont f;
  if (const auto* header = static_cast<const std::uint8_t*>(globalLock(getDocHeader()))) {
    f.font = doc::u16At(header, kHdrPageNumberFont);
    f.style = doc::u16At(header, kHdrPageNumberFlags);
    f.size = pageNumberPointSize(header);
    globalUnlock(getDocHeader());
  }
  return f;
}

const char* measureCentredPageNumber(const std::uint8_t* record, std::int16_t* box, int& x, int& y) {
  const DocumentState& state = documentState();
  const char* text = measurePageNumber(box, state.firstPageNumber + state.currentPage - 1);
  const int objectWidth = doc::i16At(record, kObjBox + 4) - x + 1, textWidth = box[2] - box[0] + 1;
  const int objectHeight = doc::i16At(record, kObjBox + 6) - y + 1, textHeight = box[3] - box[1] + 1;
  if (objectWidth > textWidth) x += (objectWidth - textWidth) / 2;
  if (objectHeight > textHeight) y += (objectHeight - textHeight) / 2;
  return text;
}

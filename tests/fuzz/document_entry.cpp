// Fuzz entry of the document readers: the input as a document, opened in place and as a working copy
// with every page read, as the layout editor and the print manager do; then read as ikdoc reads it, and
// its description must build a document whose description is the same (what ikdoc dump prints, ikdoc
// build takes back).
#include "document/file/document_file.h"
#include "document/file/working_copy.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "foundation/resources/resource_file.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/ikdoc/description.h"
#include "tools/ikdoc/document_image.h"

namespace {

const ikdoc::Bytes& styleTable() {
  static const ikdoc::Bytes styles = [] {
    fuzztest::scratchFolder();
    if (!fuzztest::copyProgramFile("IK.RES") || loadResourceIndex("IK.RES") != 0) fuzztest::fail("IK.RES is missing");
    const char* engine[] = {"P:\\IK.LYT", nullptr};
    initDocEngine(engine);
    setViewScale(1, 1);
    newDocument();
    return ikdoc::defaultStyleTable();
  }();
  return styles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ikdoc::Bytes& styles = styleTable();
  fuzztest::FuzzRun run;
  const std::string path = fuzztest::putFile("FUZZ.IKD", data, size);
  bool readable = true;
  for (WorkingKind kind : {WorkingKind::InPlace, WorkingKind::Copy}) {
    if (openKARDODocument(path.c_str(), kind) != 0) {
      readable = false;
      break;
    }
    for (int n = 0; n < documentState().pageCount; ++n)
      if (readKARDOPage(n, 2) != 0) readable = false;
    deleteWorkingFile();
    closeDocument();
  }
  ikdoc::DocumentImage image;
  if (readable && ikdoc::readDocumentImage(path, image) == 0) {
    try {
      const std::string description = ikdoc::printDescription(image, styles);
      std::string problem;
      if (ikdoc::writeDocumentImage(ikdoc::parseDescription(description, styles), "C:\\AGAIN.IKD", problem) == 0) {
        ikdoc::DocumentImage again;
        if (ikdoc::readDocumentImage("C:\\AGAIN.IKD", again) != 0 || ikdoc::printDescription(again, styles) != description)
          fuzztest::fail("the document built from the dump dumps differently");
      }
    } catch (const ikdoc::DescriptionError& e) {
      std::fprintf(stderr, "fuzz: %s\n", e.what());
      fuzztest::fail("the dump of a readable document is refused by its own parser");
    }
  }
  deleteWorkingFile();
  closeDocument();
  newDocument();
  return 0;
}

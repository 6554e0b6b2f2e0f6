// The import readers the fuzz runs feed, by number: the file each reads (its name tells the seed
// corpus which reader it belongs to), the run of one reader over a file, and the message boxes that
// show nothing. The clip-art reader takes its picture by number from the names file C:\A.NAM.
#pragma once

#include <string>
#include <string_view>

#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/commands/import/clip_art.h"
#include "editor/commands/import/object_readers.h"
#include "editor/commands/import/raster_readers.h"
#include "editor/commands/import/text_filters.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/services/program_services.h"

namespace importtest {

inline constexpr const char* kReaderFiles[] = {"A.PCX", "A.IMG", "A.RAS", "A.MAC", "A.ART", "A.GIF",
                                               "A.EPS", "A.PNG", "A.TXT", "A.WP5", "A.DOC", "A.WS",
                                               "A.W2K", "A.EBC", "A.WP4", "A.MRK", "A.SGN"};
inline constexpr int kReaderCount = static_cast<int>(std::size(kReaderFiles));

inline void freeObject(Handle object) {
  const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
  const Handle data = doc::u16At(record, kObjData);
  globalUnlock(object);
  if (data != kNoHandle) globalFree(data);
  globalFree(object);
}

// Runs reader `reader` over `path`, a text filter into `story`, and frees what a picture reader made.
inline void runReader(int reader, const std::string& path, Handle story) {
  using Bitmap = Handle (*)(std::string_view);
  static constexpr Bitmap kBitmaps[] = {loadPCX, loadIMG, loadIndexedRaster, loadMacPaint, loadART};
  if (reader < 5) {
    if (const Handle h = kBitmaps[reader](path); h != kNoHandle) globalFree(h);
  } else if (reader == 5 || reader == 6) {
    if (const Handle h = (reader == 5 ? loadGIF : loadEPS)(path); h != kNoHandle) freeObject(h);
  } else if (reader == 7) {
    if (const Handle h = readClipArtPicture("C:\\A.NAM", 1); h != kNoHandle) globalFree(h);
  } else {
    static constexpr int kTypes[] = {0, 130, 131, 135, 136, 137, 134, 138, 129};
    textFilterFor(kTypes[reader - 8])(path, story);
  }
}

// Message boxes and reports that show nothing and answer Enter.
inline void quietReaders() {
  ProgramServices services;
  services.showErrorMessage = [](int, const char*) {};
  services.reportInsufficientMemory = [] {};
  setProgramServices(services);
  setPictureMessageBox([](const char*) { return 13; });
  setTextFilterMessageBox([](const char*) { return 13; });
}

}  // namespace importtest

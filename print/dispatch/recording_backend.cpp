#include "print/dispatch/recording_backend.h"

#include <cstring>

#include "document/fonts/font_layer.h"
#include "document/model/page_objects.h"
#include "print/ports/byte_sink.h"

namespace {

constexpr int kRecordingDpi = 300;

RecordingOptions options;
std::vector<std::string> calls;
int band = 0;

int record(const std::string& call) {
  calls.push_back(call);
  if (options.writeToSink) {
    const std::string line = call + "\r\n";
    if (const int rc = sendString(line.c_str()); rc != 0) return rc;
  }
  return !options.failHook.empty() && call == options.failHook ? 1 : 0;
}

std::int16_t boxWord(const std::uint8_t* r, int i) {
  return static_cast<std::int16_t>(r[kObjBox + 2 * i] | r[kObjBox + 2 * i + 1] << 8);
}

// "object TYPE NAME x1,y1,x2,y2"
int recordObject(Handle object) {
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(object));
  if (bytes == nullptr) return 1;
  char name[kObjNameSize + 1] = {};
  std::memcpy(name, bytes + kObjName, kObjNameSize);
  std::string call = "object " + std::to_string(bytes[kObjType]) + " " + name + " ";
  for (int i = 0; i < 4; ++i) call += (i == 0 ? "" : ",") + std::to_string(boxWord(bytes, i));
  globalUnlock(object);
  if (const int rc = record(call); rc != 0) return rc;
  const std::string& prefix = options.failObjectPrefix;
  if (!prefix.empty() && std::strncmp(name, prefix.c_str(), prefix.size()) == 0) return 1;
  if (band >= options.bands - 1) markObjectDone(object);
  return 0;
}

// Starts the font layer in print mode, as every back end does before its first page.
int beginDocument() {
  fontSetResolution(kRecordingDpi, kRecordingDpi);
  fontSelect(10, 20, 0, nullptr);
  return record("beginDocument");
}
int endDocument() { return record("endDocument"); }
int beginPage() {
  band = 0;
  return record("beginPage");
}
int pageEnd() { return record("pageEnd"); }
int afterBand() {
  ++band;
  return record("afterBand");
}
int bandStart() { return record("bandStart " + std::to_string(band)); }

constexpr PrintBackend kRecordingBackend = {recordObject, recordObject, recordObject, recordObject, recordObject,
                                            recordObject, recordObject, recordObject, beginDocument, endDocument,
                                            beginPage,    pageEnd,      afterBand,    bandStart};

}  // namespace

void setRecordingOptions(const RecordingOptions& o) { options = o; }
const RecordingOptions& recordingOptions() { return options; }
const std::vector<std::string>& recordedCalls() { return calls; }
void clearRecordedCalls() { calls.clear(); }
const PrintBackend* recordingBackend() { return &kRecordingBackend; }

void registerRecordingBackend() {
  registerPrintBackend(BackendFamily::PostScript, &kRecordingBackend);
  registerPrintBackend(BackendFamily::Pcl, &kRecordingBackend);
  registerPrintBackend(BackendFamily::Raster, &kRecordingBackend);
}

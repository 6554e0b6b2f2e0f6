// One job record: open the document, choose the driver and the printer type, open the port, print the
// pages through the dispatch table, end the document and write the record's status.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/file/working_copy.h"
#include "document/printer/printer_driver.h"
#include "foundation/debug/debug.h"
#include "foundation/memory/memory_manager.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/user_files.h"
#include "print/dispatch/dispatch.h"
#include "print/fax/fax_board.h"
#include "print/job/job_file.h"
#include "print/loop/page_loop.h"
#include "print/manager/print_manager.h"
#include "print/ports/byte_sink.h"
#include "print/resources/prt_resources.h"
#include "print/status/status_box.h"

namespace {

std::string jobPath;
std::vector<std::string> jobDocuments;  // of every record of the job

std::span<const std::uint8_t> recordBytes(const std::uint8_t* record) { return {record, job::kRecordSize}; }

// The printer type a driver's flags give, the last matching bit winning.
int printerTypeOfFlags(std::uint16_t flags) {
  int type = kPrinterRaster;
  if (flags & kDriverPcl) type = kPrinterPcl;
  if (flags & kDriverAltTypeface) type = kPrinterPclGl2;
  if (flags & kDriverNoScalable) type = kPrinterPostScript;
  return type;
}

// The driver of the record: the document's, or the record's when the document names none or the record
// asks for its own; the one named in the settings when that cannot be loaded. `name` is the name used. A
// name with a drive or a folder is refused outright (0): a document or a job names only a driver file,
// which is looked up in the driver folder and the program folder.
Handle chooseDriver(const std::uint8_t* record, const std::uint8_t* header, std::string& name) {
  const auto bytes = recordBytes(record);
  const std::string docDriver(reinterpret_cast<const char*>(header + kHdrDriverName),
                              strnlen(reinterpret_cast<const char*>(header + kHdrDriverName), kHdrDriverNameSize));
  if (docDriver.empty() || (record[job::kRecordFlags] & job::kUseRecordDriver)) {
    name = job::textAt(bytes, job::kDriverName, job::kDriverNameSize);
    debugPrintf("processFTR: remapped driver - name = \"%s\"", name.c_str());
  } else {
    name = docDriver;
    debugPrintf("processFTR: no driver remap - name = \"%s\"", docDriver.c_str());
  }
  if (!name.empty() && !isPlainFileName(name)) return 0;
  Handle driver = name.empty() ? 0 : loadDriver(name);
  if (driver == 0) driver = loadIniDriver();
  return driver;
}

// A print output never replaces the job file or a document of the job, nor a file that is not a user
// file (platform/dos/user_files.h: a link, an executable, a file of the program folder).
bool outputRefused(const std::string& output) {
  if (dos::checkUserFile(output, dos::kUserFileDevice) == dos::kAccessDenied) return true;
  if (dos::sameFile(output, jobPath)) return true;
  for (const std::string& document : jobDocuments)
    if (dos::sameFile(output, document)) return true;
  return false;
}

// The record's output file is refused: the port's message, and the record fails. A DOS device name (NUL,
// CON, LPT1, C:\NUL.PS ...) is refused with a message of its own: it names no file to write, and the
// ports are chosen by number, not by such a name.
bool refuseOutput(int port, const std::string& output) {
  if (port != job::kPortFile && port != job::kPortDcx && port != job::kPortStoryText) return false;
  if (dos::isDosDeviceName(output)) {
    debugPrintf("processFTR: EXCEPTION - output \"%s\" is a device name", output.c_str());
    prtShowErrorMessage(prtres::kOutputIsDevice.id, output.c_str());
    return true;
  }
  if (!outputRefused(output)) return false;
  debugPrintf("processFTR: EXCEPTION - output \"%s\" refused", output.c_str());
  prtShowMessage(port == job::kPortDcx ? "The DCX file cannot be created." : ("Unable to create output file " + output).c_str());
  return true;
}

void sendDebugBanner(const char* printerName) {
  const char* value = std::getenv("PRTDEBUG");
  if (value == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::string when = std::ctime(&now);
  if (!when.empty() && when.back() == '\n') when.pop_back();
  sendString(value);
  sendString("\r\n");
  sendString("processFTR: driver: \"");
  sendString(printerName);
  sendString("\" printed on ");
  sendString(when.c_str());
  sendString("\r\n");
}

// Prints the open document's pages through the port: 0, or the failing step's code.
int printThroughPort(const std::uint8_t* record, const char* printerName) {
  const auto bytes = recordBytes(record);
  const std::string output = job::textAt(bytes, job::kOutputName, job::kPathSize);
  if (const int rc = initPort(job::wordAt(bytes, job::kOutputPort), job::wordAt(bytes, job::kSerialSpeed),
                              job::wordAt(bytes, job::kSerialParity), job::wordAt(bytes, job::kSerialHandshake),
                              record[job::kDataBits], record[job::kStopBits], output.c_str());
      rc != 0) {
    endComm();
    return rc;
  }
  const int type = printerType();
  if (type == kPrinterPcl || type == kPrinterPclGl2) sendString("\033E");
  if (type == kPrinterPcl || type == kPrinterRaster || type == kPrinterPclGl2) sendDebugBanner(printerName);
  int rc = initObdisp();
  if (rc == 0) rc = processObjects(record);
  if (rc == 0) {
    rc = callEndDocument();
  } else if (type == kPrinterPcl || type == kPrinterPclGl2) {
    // A laser printer is left as a job found it: the stream of a failed record ends with the reset too.
    callEndDocument();
  }
  if (rc != 0) abandonFileOutput();
  const int closed = endComm();
  return rc != 0 ? rc : closed;
}

// A document that cannot be opened. Short of memory (3), it is a story's text, the one large block a
// document holds, that conventional memory cannot take: the message names the room there is.
void reportUnopenedDocument(int rc, const std::string& document) {
  if (rc != 3) {
    prtShowErrorMessage(prtres::kDocumentUnreadable.id, document.c_str());
    return;
  }
  globalMakeRoom(kMemCon, 0xFFFFFFFFu);
  const std::string kb = std::to_string(globalLargestFree(kMemCon) / 1024);
  prtShowErrorMessage(prtres::kStoryTooLong.id, kb.c_str());
}

// Port 6 with no fax-image flag: a copy of the document file itself (extension IKD) goes to the fax
// software's folder and is submitted there. Only a document is sent (it must open as one), and the copy
// is written whole beside its name, never over the job's own files.
int sendDocumentAsFax(const std::uint8_t* record, const char* faxFolder) {
  const auto bytes = recordBytes(record);
  const std::string document = job::textAt(bytes, job::kDocumentPath, job::kPathSize);
  if (const int rc = openKARDODocument(document.c_str(), WorkingKind::InPlace); rc != 0) {
    reportUnopenedDocument(rc, document);
    return 1;
  }
  closeDocument();
  std::string name = document.substr(document.find_last_of("\\/:") + 1);
  name = name.substr(0, name.find('.')) + ".IKD";
  const std::string target = std::string(faxFolder) + name;
  showPrintStatus(3, "Making copy of file...");
  int handle = -1;
  std::string copy;
  bool copied = !outputRefused(target) && dos::createUniqueFile(faxFolder, "$$$", handle, copy) == dos::kNoError;
  if (copied) {
    dos::closeFile(handle);
    copied = copyDocumentFile(document.c_str(), copy.c_str()) == 0 && dos::installUserFile(copy, target) == dos::kNoError;
    if (!copied) dos::deleteFile(copy);
  }
  if (!copied) {
    showFaxError(kFaxUnreadableFile);
    return kFaxUnreadableFile;
  }
  showPrintStatus(3, "Sending file to the fax board...");
  const std::string number = job::textAt(bytes, job::kOutputName, job::kPathSize);
  if (const int rc = submitFaxFile(target.c_str(), number.c_str()); rc != 0) {
    showFaxError(rc);
    return rc;
  }
  return 0;
}

// Whether the path names one of the editor's working copies: a ".$$$" file directly in T:. Only such a
// file is deleted after its record has printed; a job file cannot have the print manager delete any
// other document.
bool isWorkingCopyInTemporaryFolder(const std::string& path) {
  if (path.size() < 8 || (path[0] != 'T' && path[0] != 't') || path[1] != ':' || path[2] != '\\') return false;
  if (path.find_first_of("\\/", 3) != std::string::npos) return false;
  return path.ends_with(".$$$");
}

int finishRecord(const std::uint8_t* record, int k, int result) {
  const std::string document = job::textAt(recordBytes(record), job::kDocumentPath, job::kPathSize);
  if (result == 0) {
    if ((record[job::kRecordFlags] & job::kDeleteDocument) && isWorkingCopyInTemporaryFolder(document))
      dos::deleteFile(document);
    job::writeRecordStatus(jobPath.c_str(), k, job::RecordStatus::Done);
    return 0;
  }
  // A failed record never deletes the user's document.
  const bool kept = consoleMode() && pageLoop().keepJob;
  job::writeRecordStatus(jobPath.c_str(), k, kept ? job::RecordStatus::Kept : job::RecordStatus::Failed);
  return result;
}

}  // namespace

void setJobPath(const char* path) { jobPath = path != nullptr ? path : ""; }

void setJobDocuments(std::span<const std::uint8_t> image) {
  jobDocuments.clear();
  const int count = job::wordAt(image, job::kRecordCount);
  for (int k = 1; k <= count; ++k)
    jobDocuments.push_back(job::textAt(job::jobRecord(image, k), job::kDocumentPath, job::kPathSize));
}

int processFTR(const std::uint8_t* record, int k) {
  const auto bytes = recordBytes(record);
  pageLoop().record = record;
  pageLoop().keepJob = false;
  clearStatusLines();
  const int port = job::wordAt(bytes, job::kOutputPort);
  if (port == job::kPortFax) {
    char faxFolder[80];
    if (const int rc = getFaxFolder(faxFolder); rc != 0) {
      showFaxError(rc);
      return finishRecord(record, k, rc);
    }
    if (record[job::kDriverName] == 0) return finishRecord(record, k, sendDocumentAsFax(record, faxFolder));
  }
  showPrintStatus(3, "Initializing...");
  job::writeRecordStatus(jobPath.c_str(), k, job::RecordStatus::InProgress);
  const std::string document = job::textAt(bytes, job::kDocumentPath, job::kPathSize);
  debugPrintf("processFTR: calling openKARDODocument filename is \"%s\"", document.c_str());
  if (const int rc = openKARDODocument(document.c_str(), WorkingKind::InPlace); rc != 0) {
    reportUnopenedDocument(rc, document);
    job::writeRecordStatus(jobPath.c_str(), k, job::RecordStatus::Failed);
    return rc;
  }
  const std::string output = job::textAt(bytes, job::kOutputName, job::kPathSize);
  if (refuseOutput(port, output)) return finishRecord(record, k, 1);
  if (port == job::kPortStoryText) return finishRecord(record, k, dumpStories(output.c_str()));
  // A page list the document cannot fill fails before the port is opened: no output is begun.
  if (checkListedPages(record) != 0) return finishRecord(record, k, 1);
  setPrinterType(port == job::kPortDcx || port == job::kPortFax ? kPrinterDcx : kPrinterRaster);
  const Handle header = getDocHeader();
  const auto* h = static_cast<const std::uint8_t*>(globalLock(header));
  if (h == nullptr) return finishRecord(record, k, 4);
  pageLoop().landscape = doc::u16At(h, kHdrOrientation) != 0;
  debugPrintf(pageLoop().landscape ? "processFTR: document is landscape" : "processFTR: document is portrait");
  std::string driverName;
  const Handle driver = chooseDriver(record, h, driverName);
  globalUnlock(header);
  if (driver == 0 || lockDriver() == nullptr) {
    prtShowErrorMessage(prtres::kDriverUnreadable.id, driverName.c_str());
    return finishRecord(record, k, 1);
  }
  std::string printerName = getDocDriverName() != nullptr ? getDocDriverName() : "";
  if (printerName.empty()) printerName = job::textAt(bytes, job::kDriverName, job::kDriverNameSize);
  if (const auto slash = printerName.find_last_of("\\/"); slash != std::string::npos)
    printerName = printerName.substr(slash + 1);
  debugPrintf("processFTR: printerName = \"%s\"", printerName.c_str());
  if (printerType() != kPrinterDcx) setPrinterType(printerTypeOfFlags(getDriverFlags()));
  debugPrintf("processFTR: printer type is (%d)", printerType());
  int rc = printThroughPort(record, printerName.c_str());
  unlockDriver();
  // The other pages have printed; the record still fails for the page that was left out.
  if (rc == 0 && pageLoop().unreadablePages) rc = 1;
  return finishRecord(record, k, rc);
}

#include "print/job/job_file.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/dos/files.h"

namespace job {

std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

void putWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  if (offset + 2 > bytes.size()) return;
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::string textAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  if (offset >= bytes.size()) return {};
  size = std::min(size, bytes.size() - offset);
  const auto* begin = bytes.data() + offset;
  const auto* end = std::find(begin, begin + size, 0);
  return std::string(begin, end);
}

void putTextAt(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t size, std::string_view text) {
  if (offset + size > bytes.size() || size == 0) return;
  std::memset(bytes.data() + offset, 0, size);
  std::memcpy(bytes.data() + offset, text.data(), std::min(text.size(), size - 1));
}

JobCheck checkJobImage(std::span<const std::uint8_t> image) {
  if (image.size() < kHeaderSize) return JobCheck::TooShort;
  if (std::memcmp(image.data() + kSignature, "KARDO", 6) != 0) return JobCheck::BadSignature;
  const std::uint16_t status = wordAt(image, kJobStatus);
  if (status != static_cast<std::uint16_t>(JobStatus::Queued) &&
      status != static_cast<std::uint16_t>(JobStatus::Printing))
    return JobCheck::NotPrintable;
  const int count = wordAt(image, kRecordCount);
  if (count > 0 && recordOffset(count) + kRecordSize > image.size()) return JobCheck::RecordsBeyondFile;
  return JobCheck::Ok;
}

std::span<const std::uint8_t> jobRecord(std::span<const std::uint8_t> image, int k) {
  if (k < 1 || recordOffset(k) + kRecordSize > image.size()) return {};
  return image.subspan(recordOffset(k), kRecordSize);
}

void useSerialDefaults(RecordSpec& r) {
  if (r.port < kPortCom1) return;
  r.speed = 5;
  r.handshake = 2;
  r.dataBits = 8;
  r.stopBits = 1;
}

Bytes buildJobImage(const JobSpec& spec) {
  Bytes image(kHeaderSize + kRecordSize * spec.records.size(), 0);
  putWord(image, kJobStatus, static_cast<std::uint16_t>(JobStatus::Queued));
  putWord(image, kRecordCount, static_cast<std::uint16_t>(spec.records.size()));
  putTextAt(image, kDataFolder, kFolderSize, spec.dataFolder);
  putTextAt(image, kDriverFolder, kFolderSize, spec.driverFolder);
  putTextAt(image, kSignature, 6, kSignatureText);
  image[kDeleteWhenDone] = spec.deleteWhenDone ? 1 : 0;
  putTextAt(image, kPrintProgram, kPrintProgramSize, spec.printProgram);
  for (std::size_t i = 0; i < spec.records.size(); ++i) {
    const RecordSpec& r = spec.records[i];
    std::span<std::uint8_t> rec(image.data() + recordOffset(static_cast<int>(i) + 1), kRecordSize);
    putWord(rec, kRecordStatus, static_cast<std::uint16_t>(RecordStatus::Kept));
    putTextAt(rec, kDocumentPath, kPathSize, r.document);
    putWord(rec, kOutputPort, static_cast<std::uint16_t>(r.port));
    putWord(rec, kSerialSpeed, static_cast<std::uint16_t>(r.speed));
    putWord(rec, kSerialParity, static_cast<std::uint16_t>(r.parity));
    putWord(rec, kSerialHandshake, static_cast<std::uint16_t>(r.handshake));
    rec[kDataBits] = static_cast<std::uint8_t>(r.dataBits);
    rec[kStopBits] = static_cast<std::uint8_t>(r.stopBits);
    rec[kRecordFlags] = r.flags;
    rec[kCopies] = static_cast<std::uint8_t>(r.copies);
    putWord(rec, kOutputClass, static_cast<std::uint16_t>(r.outputClass));
    rec[kManualFeed] = r.manualFeed ? 1 : 0;
    putTextAt(rec, kDriverName, kDriverNameSize, r.driver);
    const std::size_t pages = std::min<std::size_t>(r.pages.size(), kMaxListedPages);
    rec[kPageCount] = static_cast<std::uint8_t>(pages);
    for (std::size_t p = 0; p < pages; ++p)
      putWord(rec, kPageList + 2 * p, static_cast<std::uint16_t>(r.pages[p]));
    putTextAt(rec, kOutputName, kPathSize, r.output);
  }
  return image;
}

Bytes buildResumeImage(std::string_view titlePath, std::string_view workingPath, int handoffMode) {
  Bytes image(kResumeSize, 0);
  putTextAt(image, kResumeSignature, 6, kSignatureText);
  putTextAt(image, kResumeTitlePath, kPathSize, titlePath);
  putTextAt(image, kResumeWorkingPath, kPathSize, workingPath);
  putWord(image, kResumeHandoffMode, static_cast<std::uint16_t>(handoffMode));
  return image;
}

namespace {

int writeWordAt(const char* path, std::uint32_t offset, std::uint16_t value) {
  if (path == nullptr || *path == 0) return 1;
  int file = -1;
  if (dos::openFile(path, dos::OpenMode::ReadWrite, file) != dos::kNoError) return 1;
  std::uint32_t position = 0;
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  std::size_t written = 0;
  const bool ok = dos::seekFile(file, static_cast<std::int32_t>(offset), dos::SeekOrigin::Start, position) ==
                      dos::kNoError &&
                  position == offset && dos::writeFile(file, bytes, written) == dos::kNoError && written == 2;
  dos::closeFile(file);
  return ok ? 0 : 1;
}

}  // namespace

int writeJobStatus(const char* path, JobStatus status) {
  return writeWordAt(path, kJobStatus, static_cast<std::uint16_t>(status));
}

int writeRecordStatus(const char* path, int k, RecordStatus status) {
  if (k < 1) return 1;
  return writeWordAt(path, static_cast<std::uint32_t>(recordOffset(k) + kRecordStatus),
                     static_cast<std::uint16_t>(status));
}

Handle loadJobFile(const char* path) {
  if (path == nullptr || *path == 0) return 0;
  int file = -1;
  if (dos::openFile(path, dos::OpenMode::Read, file) != dos::kNoError) return 0;
  std::uint32_t length = 0;
  std::uint32_t start = 0;
  if (dos::seekFile(file, 0, dos::SeekOrigin::End, length) != dos::kNoError ||
      dos::seekFile(file, 0, dos::SeekOrigin::Start, start) != dos::kNoError || length == 0) {
    dos::closeFile(file);
    return 0;
  }
  const Handle block = globalAlloc(0, length);
  if (block == 0) {
    dos::closeFile(file);
    return 0;
  }
  auto* bytes = static_cast<std::uint8_t*>(globalLock(block));
  std::size_t count = 0;
  const bool ok = bytes != nullptr && dos::readFile(file, std::span(bytes, length), count) == dos::kNoError &&
                  count == length;
  globalUnlock(block);
  dos::closeFile(file);
  if (ok) return block;
  globalFree(block);
  return 0;
}

namespace {

const char* jobStatusName(std::uint16_t s) {
  switch (s) {
    case 0: return "done";
    case 1: return "queued";
    case 2: return "printing";
    case 3: return "failed";
    default: return "unknown";
  }
}

const char* recordStatusName(std::uint16_t s) {
  switch (s) {
    case 0: return "done";
    case 1: return "kept";
    case 2: return "in progress";
    case 3: return "failed";
    default: return "unknown";
  }
}

}  // namespace

std::string dumpJobImage(std::span<const std::uint8_t> image) {
  std::ostringstream out;
  if (image.size() < kHeaderSize) {
    out << "short job file: " << image.size() << " bytes\n";
    return out.str();
  }
  const std::uint16_t status = wordAt(image, kJobStatus);
  const int count = wordAt(image, kRecordCount);
  out << "signature \"" << textAt(image, kSignature, 6) << "\"\n";
  out << "job-status " << status << " (" << jobStatusName(status) << ")\n";
  out << "records " << count << "\n";
  out << "delete-when-done " << int{image[kDeleteWhenDone]} << "\n";
  out << "data-folder \"" << textAt(image, kDataFolder, kFolderSize) << "\"\n";
  out << "driver-folder \"" << textAt(image, kDriverFolder, kFolderSize) << "\"\n";
  out << "print-program \"" << textAt(image, kPrintProgram, kPrintProgramSize) << "\"\n";
  for (int k = 1; k <= count; ++k) {
    const auto rec = jobRecord(image, k);
    if (rec.empty()) {
      out << "record " << k << ": beyond the end of the file\n";
      break;
    }
    const std::uint16_t rs = wordAt(rec, kRecordStatus);
    out << "record " << k << "\n";
    out << "  status " << rs << " (" << recordStatusName(rs) << ")\n";
    out << "  document \"" << textAt(rec, kDocumentPath, kPathSize) << "\"\n";
    out << "  port " << wordAt(rec, kOutputPort) << "\n";
    out << "  serial speed=" << wordAt(rec, kSerialSpeed) << " parity=" << wordAt(rec, kSerialParity)
        << " handshake=" << wordAt(rec, kSerialHandshake) << " data-bits=" << int{rec[kDataBits]}
        << " stop-bits=" << int{rec[kStopBits]} << "\n";
    out << "  flags 0x" << std::hex << int{rec[kRecordFlags]} << std::dec << "\n";
    out << "  copies " << int{rec[kCopies]} << "\n";
    out << "  output-class " << wordAt(rec, kOutputClass) << "\n";
    out << "  manual-feed " << int{rec[kManualFeed]} << "\n";
    out << "  driver \"" << textAt(rec, kDriverName, kDriverNameSize) << "\" (first byte " << int{rec[kDriverName]}
        << ")\n";
    const int pages = rec[kPageCount];
    out << "  pages " << pages << ":";
    for (int p = 0; p < std::min(pages, kMaxListedPages); ++p) out << " " << wordAt(rec, kPageList + 2 * p);
    out << "\n";
    out << "  output \"" << textAt(rec, kOutputName, kPathSize) << "\"\n";
  }
  return out.str();
}

std::string dumpResumeImage(std::span<const std::uint8_t> image) {
  std::ostringstream out;
  out << "resume record\n";
  out << "signature \"" << textAt(image, kResumeSignature, 6) << "\"\n";
  out << "title \"" << textAt(image, kResumeTitlePath, kPathSize) << "\"\n";
  out << "working \"" << textAt(image, kResumeWorkingPath, kPathSize) << "\"\n";
  out << "video-mode " << wordAt(image, kResumeVideoMode) << "\n";
  out << "toolbox " << wordAt(image, kResumeToolbox) << " rulers " << wordAt(image, kResumeRulers) << "\n";
  out << "modified " << wordAt(image, kResumeModified) << "\n";
  out << "object-index " << wordAt(image, kResumeObjectIndex) << "\n";
  out << "handoff-mode " << wordAt(image, kResumeHandoffMode) << "\n";
  out << "result 0x" << std::hex << wordAt(image, kResumeResult) << std::dec << "\n";
  out << "image \"" << textAt(image, kResumeImagePath, kPathSize) << "\"\n";
  return out.str();
}

}  // namespace job

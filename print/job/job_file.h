// The print job file (.T$$) and the resume record (.R$$): the records that cross from the layout editor
// to the print manager and back, as little-endian bytes at fixed offsets.
//
//   job file       JobHeader (257 bytes), then JobRecord k (255 bytes) at 257 + 255 x (k - 1)
//   resume record  ResumeRecord (262 bytes)
//
// What this module keeps true:
//  1. A job image is accepted only when its signature is "KARDO", its status is queued or printing and
//     every record its count announces lies wholly inside the file.
//  2. Texts are read from their slots with a bound: a slot without a NUL gives its whole width, never
//     more; texts are written cut to the slot's width less one, NUL-filled.
//  3. Status words are written in place in the file on disk, two bytes each; nothing else of the file
//     is ever rewritten by the print manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/memory/memory_manager.h"

namespace job {

using Bytes = std::vector<std::uint8_t>;

// JobHeader.
inline constexpr std::size_t kHeaderSize = 257;
inline constexpr std::size_t kJobStatus = 1;
inline constexpr std::size_t kRecordCount = 7;
inline constexpr std::size_t kDataFolder = 61;      // 80 bytes
inline constexpr std::size_t kDriverFolder = 141;   // 80 bytes
inline constexpr std::size_t kSignature = 221;      // "KARDO" and a NUL
inline constexpr std::size_t kDeleteWhenDone = 227; // byte
inline constexpr std::size_t kPrintProgram = 228;   // 29 bytes
inline constexpr std::size_t kFolderSize = 80;
inline constexpr std::size_t kPrintProgramSize = 29;
inline constexpr std::string_view kSignatureText = "KARDO";

// JobRecord.
inline constexpr std::size_t kRecordSize = 255;
inline constexpr std::size_t kRecordStatus = 0;
inline constexpr std::size_t kDocumentPath = 2;     // 80 bytes
inline constexpr std::size_t kOutputPort = 82;
inline constexpr std::size_t kSerialSpeed = 84;
inline constexpr std::size_t kSerialParity = 86;
inline constexpr std::size_t kSerialHandshake = 88;
inline constexpr std::size_t kDataBits = 90;        // byte
inline constexpr std::size_t kStopBits = 91;        // byte
inline constexpr std::size_t kRecordFlags = 92;     // byte
inline constexpr std::size_t kCopies = 93;          // byte
inline constexpr std::size_t kOutputClass = 94;
inline constexpr std::size_t kManualFeed = 96;      // byte
inline constexpr std::size_t kDriverName = 97;      // 13 bytes; port 6: its first byte is the fax-image flag
inline constexpr std::size_t kPageCount = 110;      // byte
inline constexpr std::size_t kPageList = 111;       // 32 words, 1-based page indexes
inline constexpr std::size_t kOutputName = 175;     // 80 bytes: output file or fax number
inline constexpr std::size_t kPathSize = 80;
inline constexpr std::size_t kDriverNameSize = 13;
inline constexpr int kMaxListedPages = 32;

// Flags of record byte +92.
inline constexpr std::uint8_t kDeleteDocument = 0x01;  // after the record succeeds
inline constexpr std::uint8_t kUseRecordDriver = 0x80; // the driver named at +97

// ResumeRecord.
inline constexpr std::size_t kResumeSize = 262;
inline constexpr std::size_t kResumeSignature = 0;
inline constexpr std::size_t kResumeTitlePath = 6;
inline constexpr std::size_t kResumeWorkingPath = 86;
inline constexpr std::size_t kResumeVideoMode = 166;
inline constexpr std::size_t kResumeToolbox = 170;
inline constexpr std::size_t kResumeRulers = 172;
inline constexpr std::size_t kResumeModified = 174;
inline constexpr std::size_t kResumeObjectIndex = 176;
inline constexpr std::size_t kResumeHandoffMode = 178;  // 1 print, 2 text art
inline constexpr std::size_t kResumeResult = 180;       // 8000h: an image was saved
inline constexpr std::size_t kResumeImagePath = 182;    // 80 bytes

// Status words.
enum class JobStatus : std::uint16_t { Done = 0, Queued = 1, Printing = 2, Failed = 3 };
enum class RecordStatus : std::uint16_t { Done = 0, Kept = 1, InProgress = 2, Failed = 3 };

// Output ports of record word +82.
inline constexpr int kPortFile = 4;
inline constexpr int kPortDcx = 5;
inline constexpr int kPortFax = 6;
inline constexpr int kPortStoryText = 7;
inline constexpr int kPortCom1 = 8;
inline constexpr int kPortCount = 12;

constexpr std::size_t recordOffset(int k) { return kHeaderSize + kRecordSize * static_cast<std::size_t>(k - 1); }

// Field access over a record's bytes (at least as long as the field).
std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset);
void putWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
std::string textAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size);
void putTextAt(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t size, std::string_view text);

// Judging a whole job image.
enum class JobCheck { Ok, TooShort, BadSignature, NotPrintable, RecordsBeyondFile };
JobCheck checkJobImage(std::span<const std::uint8_t> image);
std::span<const std::uint8_t> jobRecord(std::span<const std::uint8_t> image, int k);

// What one record asks for, as the job tool writes it.
struct RecordSpec {
  std::string document;
  int port = 0;
  int speed = 0, parity = 0, handshake = 0, dataBits = 0, stopBits = 0;
  std::uint8_t flags = 0;
  int copies = 1;
  int outputClass = 0;
  bool manualFeed = false;
  std::string driver;          // with kUseRecordDriver: the driver's file name
  std::vector<int> pages;      // 1-based indexes, at most 32
  std::string output;          // output file or fax number
};
struct JobSpec {
  bool deleteWhenDone = true;
  std::string dataFolder, driverFolder, printProgram = "IK.PRT";
  std::vector<RecordSpec> records;
};
// The serial settings of a record written for a serial port (the editor's Print, ikjob): speed code 5,
// handshake code 2, 8 data bits, 1 stop bit. A record for any other port is left as it is.
void useSerialDefaults(RecordSpec& r);
Bytes buildJobImage(const JobSpec& spec);
Bytes buildResumeImage(std::string_view titlePath, std::string_view workingPath, int handoffMode);

// The file on disk, through the DOS layer (DOS paths). The writers open the file for update, write the
// one word at its place and close it: 0, or 1 when the file cannot be opened or written.
int writeJobStatus(const char* path, JobStatus status);
int writeRecordStatus(const char* path, int k, RecordStatus status);
// The whole file in one new block (any memory type); 0 when the path is null or empty, the file cannot
// be opened or read whole, or memory is short.
Handle loadJobFile(const char* path);

// The readable dump of a job image or a resume record (ikjob dump).
std::string dumpJobImage(std::span<const std::uint8_t> image);
std::string dumpResumeImage(std::span<const std::uint8_t> image);

}  // namespace job

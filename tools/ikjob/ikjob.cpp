// ikjob: writes a print job file, and prints a job file or a resume record as text.
//
//   ikjob build --out JOBFILE --driver FILE.PRD --port N [--file OUTPUT] [--copies N] [--pages FROM-TO]
//               [--keep] DOCUMENT...
//   ikjob dump FILE
//
// Every document becomes one record; --pages lists pages FROM to TO, and without it every page of the
// document is listed. The driver is named in each record with the request to use it. --keep clears the
// header's request to delete the job file when it is done.
//
// Paths are command-line paths of the DOS layer: a host path outside the drives has its folder mapped to
// the next free drive. The records hold DOS paths that the print manager resolves in its own run, which
// maps the job file's folder the same way; so a document or output must lie on a drive of the
// environment or in the job file's folder.
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "document/file/document_file.h"
#include "document/model/doc_header.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/user_files.h"
#include "print/job/job_file.h"

namespace {

constexpr const char* kUsage =
    "usage: ikjob build --out JOBFILE --driver FILE.PRD --port N [--file OUTPUT] [--copies N]\n"
    "                   [--pages FROM-TO] [--keep] DOCUMENT...\n"
    "       ikjob dump FILE\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

// A command-line value that cannot be taken: which one and why.
int refuse(const std::string& why) {
  std::cerr << "ikjob: " << why << "\n";
  return 2;
}

bool parseNumber(const std::string& text, int low, int high, int& value) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || n < low || n > high) return false;
  value = static_cast<int>(n);
  return true;
}

// "N" or "FROM-TO" (TO below FROM lists the pages backwards): the first and last page, each judged
// against the documents later.
bool parsePages(const std::string& text, int& from, int& to) {
  constexpr int kHighest = 32767;
  const auto dash = text.find('-');
  if (dash == std::string::npos) {
    if (!parseNumber(text, 1, kHighest, from)) return false;
    to = from;
    return true;
  }
  return parseNumber(text.substr(0, dash), 1, kHighest, from) && parseNumber(text.substr(dash + 1), 1, kHighest, to);
}

// The page count of the document at `dosPath`; 0 when it is not a document that can be read.
int documentPageCount(const std::string& dosPath) {
  if (checkDocFile(dosPath.c_str()) != kDocFileValid) return 0;
  int handle = -1;
  if (dos::openFile(dosPath, dos::OpenMode::Read, handle) != dos::kNoError) return 0;
  std::array<std::uint8_t, kDocHeaderSize> header{};
  std::size_t count = 0;
  const bool read = dos::readFile(handle, header, count) == dos::kNoError && count == header.size();
  dos::closeFile(handle);
  const int pages = read ? header[kHdrPageCount] | header[kHdrPageCount + 1] << 8 : 0;
  return pages >= 1 && pages <= job::kMaxListedPages ? pages : 0;
}

bool isFilePort(int port) { return port == job::kPortFile || port == job::kPortDcx || port == job::kPortStoryText; }

// The drives the print manager has in its own run: those of the environment, and the job file's. T: is
// not one of them: it is the temporary folder of each run (the print manager run directly makes a private
// one), so a path on it would name another folder there.
struct ReachableDrives {
  std::array<bool, dos::kDriveCount> mapped{};
  int jobDrive = -1;
  ReachableDrives() {
    for (int d = 0; d < dos::kDriveCount; ++d) mapped[d] = dos::driveMapped(d);
  }
  bool reach(const std::string& dosPath) const {
    const int drive = dosPath[0] - 'A';
    if (drive == kTemporaryDrive) return false;
    return mapped[drive] || drive == jobDrive;
  }
  static constexpr int kTemporaryDrive = 'T' - 'A';
};

// A document or output argument as the record's DOS path; "" after saying why it cannot be.
std::string recordPath(const std::string& argument, const ReachableDrives& drives) {
  const dos::ArgumentPath path = dos::fileArgument(argument);
  if (!path.problem.empty()) {
    refuse(path.problem);
    return {};
  }
  if (!drives.reach(path.dosPath)) {
    refuse("\"" + argument +
           "\": the print manager could not reach it: it must lie on a drive (C: is the current folder) or in the "
           "job file's folder, on a path of DOS names");
    return {};
  }
  return path.dosPath;
}

int build(int argc, char** argv) {
  std::string out, driver, file, pagesText;
  int port = -1, copies = 1, fromPage = 0, toPage = 0;
  std::vector<std::string> documents;
  bool keep = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takesValue = arg == "--out" || arg == "--driver" || arg == "--file" || arg == "--port" ||
                            arg == "--copies" || arg == "--pages";
    if (takesValue && i + 1 >= argc) return refuse(arg + " needs a value");
    if (arg == "--out") {
      out = argv[++i];
    } else if (arg == "--driver") {
      driver = argv[++i];
    } else if (arg == "--file") {
      file = argv[++i];
    } else if (arg == "--port") {
      if (!parseNumber(argv[++i], 0, job::kPortCount - 1, port))
        return refuse("--port " + std::string(argv[i]) +
                      ": a port is 0 to 11 (0-3 LPT1-4, 4 a file, 5 a DCX file, 6 the fax board, 7 the story "
                      "texts, 8-11 COM1-4)");
    } else if (arg == "--copies") {
      if (!parseNumber(argv[++i], 0, 255, copies))
        return refuse("--copies " + std::string(argv[i]) + ": the number of copies is 0 to 255");
    } else if (arg == "--pages") {
      pagesText = argv[++i];
      if (!parsePages(pagesText, fromPage, toPage))
        return refuse("--pages " + pagesText + ": give a page number or FROM-TO, pages counted from 1");
    } else if (arg == "--keep") {
      keep = true;
    } else if (arg.starts_with("--")) {
      refuse("unknown option " + arg);
      return usage();
    } else {
      documents.push_back(arg);
    }
  }
  if (out.empty() || driver.empty() || port < 0 || documents.empty()) {
    refuse("--out, --driver, --port and at least one document are needed");
    return usage();
  }

  dos::initDrives();
  ReachableDrives drives;
  const dos::ArgumentPath jobPath = dos::fileArgument(out);
  if (!jobPath.problem.empty()) return refuse(jobPath.problem);
  drives.jobDrive = jobPath.dosPath[0] - 'A';
  out = dos::hostPathOf(jobPath.dosPath);
  std::string output = file;
  if (!file.empty() && isFilePort(port) && (output = recordPath(file, drives)).empty()) return 2;

  job::JobSpec spec;
  spec.deleteWhenDone = !keep;
  for (const auto& document : documents) {
    job::RecordSpec r;
    r.document = recordPath(document, drives);
    if (r.document.empty()) return 2;
    const int pageCount = documentPageCount(r.document);
    if (pageCount == 0) return refuse("\"" + document + "\" cannot be read as a document");
    if (pagesText.empty()) {
      for (int p = 1; p <= pageCount; ++p) r.pages.push_back(p);
    } else if (std::max(fromPage, toPage) > pageCount) {
      return refuse("--pages " + pagesText + ": \"" + document + "\" has " + std::to_string(pageCount) +
                    (pageCount == 1 ? " page" : " pages"));
    } else {
      for (int p = fromPage; fromPage <= toPage ? p <= toPage : p >= toPage; p += fromPage <= toPage ? 1 : -1)
        r.pages.push_back(p);
    }
    r.port = port;
    job::useSerialDefaults(r);
    r.flags = job::kUseRecordDriver;
    r.copies = copies;
    r.driver = driver;
    r.output = output;
    spec.records.push_back(r);
  }
  const job::Bytes image = job::buildJobImage(spec);
  // Written beside its name and renamed into place: a failed write leaves the old job file whole.
  std::string error;
  if (!dos::writeHostFileWhole(out, image, error)) {
    std::cerr << "ikjob: " << error << "\n";
    return 1;
  }
  return 0;
}

int dump(const char* path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    std::cerr << "ikjob: " << path << " cannot be read\n";
    return 1;
  }
  const job::Bytes image((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  const bool resume = image.size() == job::kResumeSize && job::textAt(image, job::kResumeSignature, 6) == "KARDO";
  if (resume) {
    std::cout << job::dumpResumeImage(image);
    return 0;
  }
  switch (job::checkJobImage(image)) {
    case job::JobCheck::Ok:
    case job::JobCheck::NotPrintable: break;  // a job done or failed is still a job
    case job::JobCheck::RecordsBeyondFile:
      std::cerr << "ikjob: " << path << " is a cut job file: its records run past its end\n";
      return 1;
    default:
      std::cerr << "ikjob: " << path << " is neither a job file nor a resume record\n";
      return 1;
  }
  std::cout << job::dumpJobImage(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "build") return build(argc, argv);
  if (command == "dump" && argc == 3) return dump(argv[2]);
  return usage();
}

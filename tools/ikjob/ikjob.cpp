// ikjob: writes a print job file, and prints a job file or a resume record as text.
//
//   ikjob build --out JOBFILE --driver FILE.PRD --port N [--file OUTPUT] [--copies N] [--pages FROM-TO]
//               [--keep] DOCUMENT...
//   ikjob dump FILE
//
// Every document becomes one record; --pages lists pages FROM to TO (default page 1). The driver is
// named in each record with the request to use it. --keep clears the header's request to delete the
// job file when it is done.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/user_files.h"
#include "print/job/job_file.h"

namespace {

int usage() {
  std::cerr << "usage: ikjob build --out JOBFILE --driver FILE.PRD --port N [--file OUTPUT] [--copies N]\n"
               "                   [--pages FROM-TO] [--keep] DOCUMENT...\n"
               "       ikjob dump FILE\n";
  return 2;
}

bool parseNumber(const std::string& text, int low, int high, int& value) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || n < low || n > high) return false;
  value = static_cast<int>(n);
  return true;
}

bool parsePages(const std::string& text, std::vector<int>& pages) {
  const auto dash = text.find('-');
  int from = 0, to = 0;
  if (dash == std::string::npos) {
    if (!parseNumber(text, 1, 32, from)) return false;
    to = from;
  } else if (!parseNumber(text.substr(0, dash), 1, 32, from) || !parseNumber(text.substr(dash + 1), 1, 32, to)) {
    return false;
  }
  pages.clear();
  for (int p = from; from <= to ? p <= to : p >= to; p += from <= to ? 1 : -1) pages.push_back(p);
  return pages.size() <= job::kMaxListedPages;
}

int build(int argc, char** argv) {
  std::string out, driver, file;
  int port = -1, copies = 1;
  std::vector<int> pages = {1};
  std::vector<std::string> documents;
  bool keep = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) {
      out = argv[++i];
    } else if (arg == "--driver" && hasValue) {
      driver = argv[++i];
    } else if (arg == "--file" && hasValue) {
      file = argv[++i];
    } else if (arg == "--port" && hasValue) {
      if (!parseNumber(argv[++i], 0, job::kPortCount - 1, port)) return usage();
    } else if (arg == "--copies" && hasValue) {
      if (!parseNumber(argv[++i], 0, 255, copies)) return usage();
    } else if (arg == "--pages" && hasValue) {
      if (!parsePages(argv[++i], pages)) return usage();
    } else if (arg == "--keep") {
      keep = true;
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      documents.push_back(arg);
    }
  }
  if (out.empty() || driver.empty() || port < 0 || documents.empty()) return usage();
  job::JobSpec spec;
  spec.deleteWhenDone = !keep;
  for (const auto& document : documents) {
    job::RecordSpec r;
    r.document = document;
    r.port = port;
    if (port >= job::kPortCom1) {
      r.speed = 5;
      r.handshake = 2;
      r.dataBits = 8;
      r.stopBits = 1;
    }
    r.flags = job::kUseRecordDriver;
    r.copies = copies;
    r.driver = driver;
    r.pages = pages;
    r.output = file;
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
  std::cout << (resume ? job::dumpResumeImage(image) : job::dumpJobImage(image));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "build") return build(argc, argv);
  if (command == "dump" && argc == 3) return dump(argv[2]);
  return usage();
}

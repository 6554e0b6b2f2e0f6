// ikdoc build DESCRIPTION DOCUMENT: builds a document or template from its readable description.
// ikdoc dump DOCUMENT: prints the description of any document on standard output.
// Document paths are host paths; one outside the drives is reached through a drive of its own.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "document/file/working_copy.h"
#include "document/model/document.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_file.h"
#include "platform/dos/paths.h"
#include "tools/ikdoc/description.h"
#include "tools/ikdoc/document_image.h"

namespace {

int usage() {
  std::cerr << "usage: ikdoc build DESCRIPTION DOCUMENT\n       ikdoc dump DOCUMENT\n";
  return 2;
}

// The DOS path of a host file, mapping its folder as a free drive when no drive holds it.
std::string dosPathFor(const std::string& host) {
  std::string path = dos::dosPathOf(host);
  if (!path.empty()) return path;
  const std::filesystem::path absolute = std::filesystem::absolute(host);
  for (int drive = 3; drive < dos::kDriveCount; ++drive) {
    if (dos::driveMapped(drive)) continue;
    if (!dos::mapDrive(drive, absolute.parent_path().string())) return {};
    return dos::dosPathOf(host);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (!((command == "build" && argc == 4) || (command == "dump" && argc == 3))) return usage();
  const char* switches[] = {"ikdoc"};
  globalParseSwitches(1, switches);
  globalInit();
  dos::initDrives();
  if (loadResourceIndex("IK.RES") != 0) {
    std::cerr << "ikdoc: IK.RES cannot be read from the program folder\n";
    return 1;
  }
  const char* engineArgv[] = {"ikdoc", nullptr};
  initDocEngine(engineArgv);
  newDocument();
  const ikdoc::Bytes styles = ikdoc::defaultStyleTable();
  const std::string document = dosPathFor(argv[argc - 1]);
  if (document.empty()) {
    std::cerr << "ikdoc: " << argv[argc - 1] << " cannot be reached as a DOS path\n";
    return 1;
  }
  if (command == "dump") {
    ikdoc::DocumentImage image;
    if (const int rc = ikdoc::readDocumentImage(document, image); rc != 0) {
      std::cerr << "ikdoc: " << argv[2] << " cannot be read as a document (status " << rc << ")\n";
      return 1;
    }
    std::cout << ikdoc::printDescription(image, styles);
    return 0;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "ikdoc: " << argv[2] << " cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const ikdoc::DocumentImage image = ikdoc::parseDescription(text.str(), styles);
    std::string problem;
    if (ikdoc::writeDocumentImage(image, document, problem) != 0) {
      std::cerr << "ikdoc: " << argv[3] << ": " << problem << "\n";
      return 1;
    }
  } catch (const ikdoc::DescriptionError& e) {
    std::cerr << "ikdoc: " << argv[2] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

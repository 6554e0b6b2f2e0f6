// ikdoc build DESCRIPTION DOCUMENT: builds a document or template from its readable description.
// ikdoc dump DOCUMENT: prints the description of any document on standard output.
// Document paths are host paths; one outside the drives is reached through a drive of its own.
#include <cstdio>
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

constexpr const char* kUsage = "usage: ikdoc build DESCRIPTION DOCUMENT\n       ikdoc dump DOCUMENT\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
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
  const dos::ArgumentPath argument = dos::fileArgument(argv[argc - 1]);
  if (!argument.problem.empty()) {
    std::cerr << "ikdoc: " << argument.problem << "\n";
    return 1;
  }
  const std::string& document = argument.dosPath;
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

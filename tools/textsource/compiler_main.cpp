#include "tools/textsource/compiler_main.h"

#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/dos/user_files.h"
#include "tools/textsource/source_text.h"

namespace textsource {
namespace {

bool readWhole(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int compilerMain(int argc, char** argv, const char* name, const CompileFn& compile, const DumpFn& dump) {
  if (argc != 3) {
    std::cerr << "usage: " << name << " SOURCE OUTPUT\n       " << name << " --dump FILE\n";
    return 2;
  }
  const bool dumping = std::string_view(argv[1]) == "--dump";
  const char* input = dumping ? argv[2] : argv[1];
  std::string text;
  if (!readWhole(input, text)) {
    std::cerr << name << ": cannot read " << input << "\n";
    return 1;
  }
  try {
    if (dumping) {
      std::cout << dump(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      return 0;
    }
    std::string error;
    if (!dos::writeHostFileWhole(argv[2], compile(text), error)) {
      std::cerr << name << ": " << error << "\n";
      return 1;
    }
    return 0;
  } catch (const SourceError& error) {
    std::cerr << input << ":" << error.line << ": " << error.what() << "\n";
    return 1;
  }
}

}  // namespace textsource

#include "tools/textsource/compiler_main.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/textsource/source_text.h"

namespace textsource {
namespace {

bool readWhole(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::remove(temporary.c_str());
  return !error;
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
    if (!writeWhole(argv[2], compile(text))) {
      std::cerr << name << ": cannot write " << argv[2] << "\n";
      return 1;
    }
    return 0;
  } catch (const SourceError& error) {
    std::cerr << input << ":" << error.line << ": " << error.what() << "\n";
    return 1;
  }
}

}  // namespace textsource

// curcomp: compiles a cursor source into a cursor file, or prints a cursor file back as its source.
//
//   curcomp SOURCE OUTPUT    compile; OUTPUT is written beside its final name and renamed into place
//   curcomp --dump FILE      print FILE's source form on standard output
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/user_files.h"
#include "tools/curcomp/cursor_source.h"

namespace {

bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

int usage() {
  std::cerr << "usage: curcomp SOURCE OUTPUT | curcomp --dump FILE\n";
  return 2;
}

int dump(const std::string& path) {
  std::string bytes;
  if (!readWhole(path, bytes)) {
    std::cerr << "curcomp: cannot read " << path << "\n";
    return 1;
  }
  std::string source, error;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!curcomp::dumpCursors({data, bytes.size()}, source, error)) {
    std::cerr << "curcomp: " << path << ": " << error << "\n";
    return 1;
  }
  std::cout << source;
  return 0;
}

int compile(const std::string& sourcePath, const std::string& outputPath) {
  std::string text;
  if (!readWhole(sourcePath, text)) {
    std::cerr << "curcomp: cannot read " << sourcePath << "\n";
    return 1;
  }
  std::vector<std::uint8_t> file;
  std::string error;
  if (!curcomp::compileCursors(text, file, error)) {
    std::cerr << sourcePath << ": " << error << "\n";
    return 1;
  }
  if (!dos::writeHostFileWhole(outputPath, file, error)) {
    std::cerr << "curcomp: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const std::string first = argv[1];
  if (first == "--dump") return dump(argv[2]);
  return compile(first, argv[2]);
}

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
  const std::string temporary = outputPath + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
      std::cerr << "curcomp: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), outputPath.c_str()) != 0) {
    std::cerr << "curcomp: cannot write " << outputPath << "\n";
    std::remove(temporary.c_str());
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

// prdcomp [--fonts FONTLIB.LST] SOURCE OUTPUT   compiles a printer driver description into a .PRD; width
//                                               tables with afm=ID take their widths from the face that
//                                               the font library index gives for that scaler font id
// prdcomp --dump FILE                           prints a .PRD as its description
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/prdcomp/driver_source.h"
#include "tools/textsource/compiler_main.h"
#include "tools/textsource/source_text.h"

int main(int argc, char** argv) {
  std::string library;
  std::vector<char*> args(argv, argv + argc);
  if (args.size() > 2 && std::string(args[1]) == "--fonts") {
    library = args[2];
    args.erase(args.begin() + 1, args.begin() + 3);
  }
  const FaceMetricsSource metrics = [&library](std::uint32_t fontId) -> FaceMetrics {
    if (library.empty()) throw std::runtime_error("afm=" + std::to_string(fontId) + " needs --fonts FONTLIB.LST");
    static FaceMetricsSource resolved = libraryFaceMetrics(library);
    return resolved(fontId);
  };
  const auto compile = [&metrics](std::string_view source) { return compileDriverSource(source, metrics); };
  try {
    return textsource::compilerMain(static_cast<int>(args.size()), args.data(), "prdcomp", compile, dumpDriverFile);
  } catch (const std::runtime_error& error) {
    std::cerr << "prdcomp: " << error.what() << "\n";
    return 1;
  }
}

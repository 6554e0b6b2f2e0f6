// The command line every data compiler shares:
//
//   NAME SOURCE OUTPUT   compiles a text source into a binary file
//   NAME --dump FILE     prints a binary file as text source
//
// Faults in a source are reported as "SOURCE:LINE: message" with exit code 1. The output is written
// beside its target and renamed into place, so a failed run never leaves a half-written file there.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textsource {

using CompileFn = std::function<std::vector<std::uint8_t>(std::string_view source)>;
using DumpFn = std::function<std::string(std::span<const std::uint8_t> file)>;

int compilerMain(int argc, char** argv, const char* name, const CompileFn& compile, const DumpFn& dump);

}  // namespace textsource

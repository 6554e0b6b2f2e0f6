// A data compiler's dump of the input, as `NAME --dump FILE` prints it: text, or the compiler's
// SourceError for a file that is not sound. Anything else (a crash, another exception) is a failure.
#pragma once

#include <span>

#include "tests/fuzz/fuzz_target.h"
#include "tools/textsource/source_text.h"

namespace fuzztest {

template <typename Dump>
void dumpOrRefuse(Dump dump, std::span<const std::uint8_t> file) {
  try {
    keep(dump(file).size());
  } catch (const textsource::SourceError&) {
  }
}

}  // namespace fuzztest

// ikview: draws one page of a document the way the layout editor shows it and writes it as a PNG.
//
//   ikview DOC.IKD [--page N] [--scale 0|1|2] [--mono] [--no-rulers] --out PAGE.png
//
// Scale 0 is the actual size, 1 enlarged, 2 condensed. The picture holds the rulers and the page view.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/ikview/view_session.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: ikview DOC.IKD [--page N] [--scale 0|1|2] [--mono] [--no-rulers] --out PAGE.png\n");
  return 2;
}

bool number(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string document, out;
  int page = 1, scale = 0;
  ikview::SessionOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--page" && more) {
      if (!number(argv[++i], 1, 32, page)) return usage();
    } else if (arg == "--scale" && more) {
      if (!number(argv[++i], 0, 2, scale)) return usage();
    } else if (arg == "--out" && more) {
      out = argv[++i];
    } else if (arg == "--mono") {
      options.mono = true;
    } else if (arg == "--no-rulers") {
      options.rulers = false;
    } else if (!arg.empty() && arg[0] != '-' && document.empty()) {
      document = arg;
    } else {
      return usage();
    }
  }
  if (document.empty() || out.empty()) return usage();
  try {
    std::string error;
    if (!ikview::startSession(options, error) ||
        !ikview::openPage(document, page, static_cast<ViewScale>(scale), error)) {
      std::fprintf(stderr, "ikview: %s\n", error.c_str());
      return 1;
    }
    ikview::drawPage();
    if (!ikview::writeViewPng(out, error)) {
      std::fprintf(stderr, "ikview: %s\n", error.c_str());
      return 1;
    }
    ikview::endSession();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ikview: %s\n", e.what());
    return 1;
  }
  return 0;
}

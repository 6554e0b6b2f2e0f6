// Runs the layout editor under the machine host, headless, on a script, in a folder of its own (drive C:),
// and reads back what it left: the exit, the text dumps and screenshots, the documents.
#pragma once

#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/host_process.h"

namespace lyt {

namespace fs = std::filesystem;

// The menu keys of a script: Alt alone, then the title's letter; the pull-down empties the keyboard
// when it opens, hence the idle polls before the item's letter.
inline std::string menu(char title, char item) {
  return std::string("alt\nkey ") + title + "\nidle 5\nkey " + item + "\nidle 5\n";
}

inline const std::string kExit = "alt\nkey F\nidle 5\nkey x\n";

struct Session {
  hosttest::TempFolder work;
  fs::path program = hosttest::programDir();  // the program folder the host runs from
  std::vector<std::string> environment;
  std::vector<std::string> hostOptions;

  // A program folder of its own: every file of the build's, hard-linked, so that one can be removed.
  void copyProgramFolder() {
    const fs::path copy = work.path / "program";
    fs::create_directory(copy);
    for (const auto& entry : fs::directory_iterator(program)) {
      if (!entry.is_regular_file()) continue;
      std::error_code ec;
      fs::create_hard_link(entry.path(), copy / entry.path().filename(), ec);
      if (ec) fs::copy_file(entry.path(), copy / entry.path().filename());
    }
    program = copy;
  }

  // A program folder of its own whose IK.INI is a real copy, for the commands that save it.
  void ownSettings() {
    copyProgramFolder();
    fs::remove(program / "IK.INI");
    fs::copy_file(hosttest::programDir() + "/IK.INI", program / "IK.INI");
  }

  hosttest::Result run(const std::string& script, std::vector<std::string> arguments = {}) {
    hosttest::writeFile(work.path / "script.txt", script);
    std::vector<std::string> options = {"--headless", "--script", "script.txt", "--timeout", "30"};
    options.insert(options.end(), hostOptions.begin(), hostOptions.end());
    if (!arguments.empty()) {
      options.push_back("--");
      options.insert(options.end(), arguments.begin(), arguments.end());
    }
    hosttest::Run host = hosttest::host(work.path, options);
    host.program = (program / "inkstead").string();
    host.environment = environment;
    return host();
  }

  std::string text(const std::string& name) const { return hosttest::readFile(work.path / name); }

  // `ikdoc` on a file of the folder: build from a description, or the dump of a document.
  int ikdoc(std::vector<std::string> arguments, std::string* out = nullptr) {
    hosttest::Run run;
    run.program = hosttest::programDir() + "/ikdoc";
    run.arguments = std::move(arguments);
    run.folder = work.path;
    const hosttest::Result r = run();
    if (out != nullptr) *out = r.out;
    return r.code;
  }
};

// An RGB screenshot.
struct Screen {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned pixel(int x, int y) const {
    const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

inline Screen readScreen(const fs::path& path) {
  Screen s;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return s;
  image.format = PNG_FORMAT_RGB;
  s.width = static_cast<int>(image.width);
  s.height = static_cast<int>(image.height);
  s.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr)) s = {};
  return s;
}

}  // namespace lyt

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

// F10 saves, Alt F x ends, and the script expects a clean exit.
inline const std::string kSaveAndExit = "key F10\nidle 5\n" + kExit + "expect-exit 0\n";

// File Save As with the name field cleared first: the document saved under `name`.
inline std::string saveAs(const std::string& name) {
  std::string keys = menu('F', 'a');
  for (int i = 0; i < 12; ++i) keys += "key Del\n";
  return keys + "type \"" + name + "\"\nkey Enter\nidle 5\n";
}

// How often `what` stands in `text`, overlapping runs counted.
inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The first page's object lines of an `ikdoc dump`, in order, without their indent.
inline std::string pageLines(const std::string& dump) {
  std::string out;
  std::size_t at = dump.find("page\n");
  if (at == std::string::npos) return out;
  at += 5;
  while (at < dump.size() && dump.compare(at, 2, "  ") == 0) {
    const std::size_t end = dump.find('\n', at);
    out += dump.substr(at + 2, end - at - 2) + "\n";
    at = end + 1;
  }
  return out;
}

// The settings the build ships (data/ini): the program folder's IK.INI is the user's and may differ.
inline std::string shippedSettings() { return std::string(IK_SETTINGS_DIR) + "/IK.INI"; }

// A program folder made in `folder`: every file of the build's hard-linked, so that a test may remove or
// replace one, and IK.INI a real copy of the shipped settings, which the commands save in place.
inline fs::path programFolderIn(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(hosttest::programDir())) {
    if (!entry.is_regular_file() || entry.path().filename() == "IK.INI") continue;
    std::error_code ec;
    fs::create_hard_link(entry.path(), folder / entry.path().filename(), ec);
    if (ec) fs::copy_file(entry.path(), folder / entry.path().filename());
  }
  fs::copy_file(shippedSettings(), folder / "IK.INI");
  return folder;
}

struct Session {
  hosttest::TempFolder work;
  hosttest::TempFolder programCopy;
  fs::path program = programFolderIn(programCopy.path);  // the program folder the host runs from
  std::vector<std::string> environment;
  std::vector<std::string> hostOptions;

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

  // A document built by `ikdoc build` from `description`, written to `source` first; ikdoc's exit code.
  int build(const std::string& description, const std::string& name = "DOC.IKD",
            const std::string& source = "doc.txt") {
    hosttest::writeFile(work.path / source, description);
    return ikdoc({"build", source, name});
  }

  // `ikdoc dump` of a document of the folder.
  std::string dump(const std::string& name = "DOC.IKD") {
    std::string out;
    ikdoc({"dump", name}, &out);
    return out;
  }

  // The first page's object lines of a document's dump, in order.
  std::string pageObjects(const std::string& name = "DOC.IKD") { return pageLines(dump(name)); }

  // A document printed through IK.PRT: a job built by ikjob for `driver` on the file port into `output`,
  // then run by the print manager. The first failing step's exit code, or 0.
  int print(const std::string& driver, const std::string& output, const std::string& document = "DOC.IKD") {
    hosttest::Run job;
    job.program = hosttest::programDir() + "/ikjob";
    job.arguments = {"build", "--out", "JOB.T$$", "--driver", driver, "--port", "4", "--file", output, document};
    job.folder = work.path;
    if (const int code = job().code; code != 0) return code;
    hosttest::Run manager;
    manager.program = (program / "IK.PRT").string();
    manager.arguments = {"JOB.T$$"};
    manager.folder = work.path;
    return manager().code;
  }

  // The text Ghostscript reads from a PostScript file of the folder, with `options` for txtwrite.
  hosttest::Result ghostscriptText(const std::string& file, std::vector<std::string> options = {}) {
    hosttest::Run gs;
    gs.program = "/usr/bin/gs";
    gs.arguments = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite"};
    gs.arguments.insert(gs.arguments.end(), options.begin(), options.end());
    gs.arguments.push_back("-sOutputFile=-");
    gs.arguments.push_back(file);
    gs.folder = work.path;
    return gs();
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
  // The pixels of `colour` in the box from (x1, y1) to (x2, y2), both corners included.
  int countIn(unsigned colour, int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
    return n;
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

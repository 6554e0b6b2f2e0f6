// The layout editor's view for its benchmarks: the program folder found beside the benchmark binary,
// the view session started, a scratch folder as drive D: and as TMP, and a document built from an ikdoc
// description there and opened on its first page. Failures throw, ending the benchmark.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/dos/paths.h"
#include "tools/ikdoc/description.h"
#include "tools/ikdoc/document_image.h"
#include "tools/ikview/view_session.h"

struct ViewBenchSession {
  std::string folder;
  ViewBenchSession() {
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) > 0)
      setenv("IK_PROGRAM_DIR", (std::filesystem::path(exe).parent_path().parent_path() / "bin").c_str(), 1);
    std::string error;
    if (!ikview::startSession({}, error)) throw std::runtime_error(error);
    char name[] = "/tmp/ik-bench-XXXXXX";
    folder = mkdtemp(name);
    dos::mapDrive(3, folder);
    setenv("TMP", folder.c_str(), 1);  // as on the machine: a block that can grow neither in place nor into a copy goes through a spill file there
  }
  ~ViewBenchSession() {
    ikview::endSession();
    std::filesystem::remove_all(folder);
  }
  ViewBenchSession(const ViewBenchSession&) = delete;
  ViewBenchSession& operator=(const ViewBenchSession&) = delete;

  void open(const std::string& description, ViewScale scale) {
    std::string problem;
    const auto image = ikdoc::parseDescription(description, ikdoc::defaultStyleTable());
    if (ikdoc::writeDocumentImage(image, "D:\\B.IKD", problem) != 0 || !ikview::openPage("D:\\B.IKD", 1, scale, problem))
      throw std::runtime_error(problem);
  }
};

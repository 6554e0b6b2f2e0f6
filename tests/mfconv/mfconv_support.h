// Test support for the converter: a binary CGM element writer, a scratch folder, running bin/mfconv, and
// reading its TIFF back through tifftopnm as a bitmap of ink pixels.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace mfconv_test {

using Bytes = std::vector<std::uint8_t>;

// Builds a binary CGM element by element.
class CgmWriter {
 public:
  // One element with its parameters; the long form when they are 31 bytes or more, padded to even.
  CgmWriter& element(int elementClass, int id, const Bytes& params = {}) {
    const int header = elementClass << 12 | id << 5;
    if (params.size() < 31) {
      word(header | static_cast<int>(params.size()));
    } else {
      word(header | 31);
      word(static_cast<int>(params.size()));
    }
    bytes_.insert(bytes_.end(), params.begin(), params.end());
    if (params.size() % 2) bytes_.push_back(0);
    return *this;
  }
  // One element split into partitions of the given parameter lists.
  CgmWriter& partitioned(int elementClass, int id, const std::vector<Bytes>& parts) {
    word(elementClass << 12 | id << 5 | 31);
    std::size_t total = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      total += parts[i].size();
      const bool more = i + 1 < parts.size();
      word((more ? 0x8000 : 0) | static_cast<int>(parts[i].size()));
      bytes_.insert(bytes_.end(), parts[i].begin(), parts[i].end());
      if (!more && total % 2) bytes_.push_back(0);
    }
    return *this;
  }
  CgmWriter& raw(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

  // A version-1 metafile with direct 8-bit colour, the given VDC extent and the picture body open.
  CgmWriter& begin(int x1 = 0, int y1 = 0, int x2 = 1000, int y2 = 1000, bool direct = true) {
    element(0, 1, str("test"));
    element(1, 1, i16s({1}));
    element(1, 7, i16s({8}));
    element(0, 3, str("p1"));
    if (direct) element(2, 2, i16s({1}));
    element(2, 6, i16s({x1, y1, x2, y2}));
    element(0, 4);
    return *this;
  }
  CgmWriter& end() {
    element(0, 5);
    element(0, 2);
    return *this;
  }

  static Bytes i16s(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) {
      b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
      b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return b;
  }
  static Bytes str(const std::string& s) {
    Bytes b;
    if (s.size() < 255) {
      b.push_back(static_cast<std::uint8_t>(s.size()));
    } else {
      b.push_back(255);
      b.push_back(static_cast<std::uint8_t>(s.size() >> 8));
      b.push_back(static_cast<std::uint8_t>(s.size()));
    }
    b.insert(b.end(), s.begin(), s.end());
    return b;
  }
  static Bytes rgb(int r, int g, int b) { return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)}; }
  static Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  }

 private:
  void word(int w) {
    bytes_.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(w & 0xFF));
  }
  Bytes bytes_;
};

// A fresh folder under the temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::mt19937 random(static_cast<unsigned>(::getpid()));
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("MF" + std::to_string(random() % 1000000));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(path_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name, std::ios::binary) << text; }

 private:
  std::filesystem::path path_;
};

inline Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct RunResult {
  int exitCode = -1;
  std::string output;
};

// Runs `program` with `args` in `folder`, with standard input, output and error redirected; the exit
// code and what it printed.
inline RunResult runIn(const std::filesystem::path& folder, const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv = {}) {
  const std::filesystem::path out = folder / ".run_output";
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  RunResult result;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  const Bytes text = readFile(out);
  result.output.assign(text.begin(), text.end());
  std::filesystem::remove(out);
  return result;
}

// Whether `code` is one of the converter's exit codes: success, a warning, an error, or a fatal error.
inline bool knownExit(int code) {
  const int base = code >= 128 && code <= 140 ? code - 128 : code;
  if (code >= 129 && code <= 134) return true;
  return base == 0 || base == 3 || (base >= 9 && base <= 12);
}

inline std::string mfconvPath() { return std::string(IK_PROGRAM_DIR) + "/mfconv"; }

inline RunResult runMfconv(const ScratchFolder& folder, const std::vector<std::string>& args) {
  return runIn(folder.path(), mfconvPath(), args);
}

// A 1-bit image as tifftopnm decodes it: true = ink (black).
struct Bitmap {
  int width = 0, height = 0;
  std::vector<bool> ink;
  bool at(int x, int y) const { return ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
  int inkIn(int x0, int y0, int x1, int y1) const {  // inclusive box
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += at(x, y);
    return n;
  }
};

// Decodes a TIFF with tifftopnm (libtiff) into a bitmap; empty on failure.
inline Bitmap decodeTiff(const std::filesystem::path& tiff) {
  const std::filesystem::path pbm = tiff.string() + ".pbm";
  const std::string command = "tifftopnm '" + tiff.string() + "' > '" + pbm.string() + "' 2>/dev/null";
  Bitmap bitmap;
  if (std::system(command.c_str()) != 0) return bitmap;
  const Bytes data = readFile(pbm);
  std::filesystem::remove(pbm);
  // Raw PBM: "P4\n<w> <h>\n" then rows, 1 = black.
  std::string head(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 64));
  std::istringstream in(head);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  if (magic != "P4" || w <= 0 || h <= 0) return bitmap;
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
  const std::size_t rowBytes = static_cast<std::size_t>((w + 7) / 8);
  if (data.size() < start + rowBytes * static_cast<std::size_t>(h)) return bitmap;
  bitmap.width = w;
  bitmap.height = h;
  bitmap.ink.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bitmap.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          (data[start + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
  return bitmap;
}

}  // namespace mfconv_test

#include "printutils/psbureau/psbureau.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/user_files.h"

namespace {

constexpr std::size_t kCopyBlock = 61440;
constexpr std::uint8_t kJobByte = 4;
constexpr const char* kIniName = "PSBUREAU.INI";

void printUsage() {
  std::printf("psbureau %s -- %s\n", "Version .2", "Jan 11 1990");
  std::printf("usage: psbureau <infile> <outfile>\n\n");
  std::printf("Makes an Inkstead PostScript output file suitable to be printed\n");
  std::printf("through a service bureau or on a Macintosh.\n");
}

std::string folderOf(const std::string& dosPath) {
  const std::size_t slash = dosPath.find_last_of("\\:");
  return slash == std::string::npos ? std::string() : dosPath.substr(0, slash + 1);
}

// One run: the three files, the buffer, and the temporary output until it is put in place.
struct Run {
  std::string inputArg, outputArg, iniPath;
  std::string outputPath, tempPath;
  int input = -1, output = -1, ini = -1;
  std::vector<std::uint8_t> buffer;

  ~Run() {
    if (input >= 0) dos::closeFile(input);
    if (ini >= 0) dos::closeFile(ini);
    if (output >= 0) dos::closeFile(output);
    if (!tempPath.empty()) dos::deleteFile(tempPath);
  }

  [[gnu::format(printf, 2, 3)]] static int fail(int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    return code;
  }

  int write(std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    if (dos::writeFile(output, bytes, written) != dos::kNoError || written != bytes.size())
      return fail(kBureauWriteFailed, "psbureau: unable to write to file \"%s\"\n", outputArg.c_str());
    return kBureauConverted;
  }

  // Copies what is left of `from` to the output, block by block, up to its end.
  int copyRest(int from, const std::string& fromName) {
    for (;;) {
      std::size_t count = 0;
      if (dos::readFile(from, buffer, count) != dos::kNoError)
        return fail(kBureauReadFailed, "psbureau: unable to read from file \"%s\"\n", fromName.c_str());
      if (count == 0) return kBureauConverted;
      if (int code = write(std::span(buffer).first(count))) return code;
    }
  }

  // Drops the input up to and including its second byte 4, then copies the rest.
  int copyBody() {
    int jobBytes = 0;
    for (;;) {
      std::size_t count = 0;
      if (dos::readFile(input, buffer, count) != dos::kNoError)
        return fail(kBureauReadFailed, "psbureau: unable to read from file \"%s\"\n", inputArg.c_str());
      if (count == 0)
        return fail(kBureauNotPrintFile, "psbureau: \"%s\" is not an IK PostScript output file\n", inputArg.c_str());
      for (std::size_t i = 0; i < count; ++i) {
        if (buffer[i] != kJobByte || ++jobBytes < 2) continue;
        if (int code = write(std::span(buffer).subspan(i + 1, count - i - 1))) return code;
        return copyRest(input, inputArg);
      }
    }
  }

  // A PostScript file starts with "%!", after the byte 4 that the print manager puts first.
  bool startsAsPostScript() {
    std::array<std::uint8_t, 3> head{};
    std::size_t count = 0;
    std::uint32_t ignored = 0;
    if (dos::readFile(input, head, count) != dos::kNoError) count = 0;
    dos::seekFile(input, 0, dos::SeekOrigin::Start, ignored);
    const std::size_t at = count > 0 && head[0] == kJobByte ? 1 : 0;
    return count >= at + 2 && head[at] == '%' && head[at + 1] == '!';
  }

  // The output's place must take a file: not a folder, not read-only.
  bool outputPlaceWritable() {
    const dos::ResolvedPath resolved = dos::resolvePath(outputPath);
    if (resolved.error != dos::kNoError) return false;
    outputPath = resolved.dosPath;
    if (!resolved.exists) return true;
    std::uint8_t attributes = 0;
    if (dos::getAttributes(outputPath, attributes) != dos::kNoError) return false;
    return (attributes & (dos::kAttrDirectory | dos::kAttrReadOnly)) == 0;
  }

  int convert() {
    const dos::ArgumentPath in = dos::fileArgument(inputArg);
    if (!in.problem.empty()) return fail(kBureauInputNotOpened, "psbureau: %s\n", in.problem.c_str());
    if (dos::openFile(in.dosPath, dos::OpenMode::Read, input) != dos::kNoError) {
      input = -1;
      return fail(kBureauInputNotOpened, "psbureau: unable to open file \"%s\"\n", inputArg.c_str());
    }
    if (!startsAsPostScript())
      return fail(kBureauNotPrintFile, "psbureau: \"%s\" is not a PostScript file (it does not start with %%!)\n",
                  inputArg.c_str());
    const dos::ArgumentPath out = dos::fileArgument(outputArg);
    if (!out.problem.empty()) return fail(kBureauOutputNotCreated, "psbureau: %s\n", out.problem.c_str());
    outputPath = out.dosPath;
    if (!outputPlaceWritable() || dos::checkUserFile(outputPath) == dos::kAccessDenied ||
        dos::createUniqueFile(folderOf(outputPath), "$$$", output, tempPath) != dos::kNoError) {
      output = -1;
      tempPath.clear();
      return fail(kBureauOutputNotCreated, "psbureau: unable to open file \"%s\"\n", outputArg.c_str());
    }
    if (dos::openFile(iniPath, dos::OpenMode::Read, ini) != dos::kNoError) {
      ini = -1;
      return fail(kBureauIniNotOpened, "psbureau: unable to open file \"%s\"\n", iniPath.c_str());
    }
    std::printf("psbureau: PASS 0 - Copying INI file\n");
    if (int code = copyRest(ini, iniPath)) return code;
    std::printf("psbureau: PASS 1 - Copying body of input file\n");
    if (int code = copyBody()) return code;

    dos::closeFile(output);
    output = -1;
    if (dos::installUserFile(tempPath, outputPath) != dos::kNoError)
      return fail(kBureauOutputNotCreated, "psbureau: unable to open file \"%s\"\n", outputArg.c_str());
    tempPath.clear();
    return kBureauConverted;
  }
};

}  // namespace

std::string bureauLaunchFolder(const char* argv0) {
  const std::string_view path = argv0 ? argv0 : "";
  const std::size_t backslash = path.rfind('\\');
  if (backslash != std::string_view::npos) return std::string(path.substr(0, backslash + 1));
  return dos::launchFolder();
}

int psbureauMain(int argc, char** argv) {
  dos::initDrives();
  Run run;
  run.buffer.resize(kCopyBlock);
  int code = kBureauConverted;
  const std::string launchFolder = bureauLaunchFolder(argc > 0 ? argv[0] : nullptr);
  if (launchFolder.empty()) {
    std::printf("psbureau: unable to find launch directory\n");
    code = kBureauNoLaunchFolder;
  } else if (argc < 3) {
    printUsage();
    code = kBureauUsage;
  } else {
    run.inputArg = argv[1];
    run.outputArg = argv[2];
    run.iniPath = launchFolder + kIniName;
    code = run.convert();
  }
  if (code != kBureauConverted) std::printf("psbureau: convert aborted\n");
  std::fflush(stdout);
  return code;
}

#include "cgmconv/frontend/converter_run.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "cgmconv/frontend/frontend.h"
#include "cgmconv/frontend/frontend_state.h"
#include "cgmconv/frontend/menus.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/textscreen/textscreen.h"

extern char** environ;

namespace {

// The text of the elements left out fits message 40's first row, after its opening words.
constexpr std::size_t kNotConvertedWidth = 56;
constexpr int kArgumentsTooLong = 141, kProgramNotFound = 142, kNotAProgram = 143, kStartNoMemory = 131,
              kStartFailed = 144, kEndedBySignal = 128;

int startFailureCode(int error) {
  switch (error) {
    case E2BIG: return kArgumentsTooLong;
    case ENOENT:
    case ENOTDIR: return kProgramNotFound;
    case ENOEXEC:
    case EACCES: return kNotAProgram;
    case ENOMEM: return kStartNoMemory;
    default: return kStartFailed;
  }
}

// Ctrl-C and Ctrl-\ are ignored while the child starts, so that it inherits ignoring them.
struct IgnoredInterrupts {
  struct sigaction savedInt {}, savedQuit {};
  IgnoredInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt);
    sigaction(SIGQUIT, &ignore, &savedQuit);
  }
  ~IgnoredInterrupts() {
    sigaction(SIGINT, &savedInt, nullptr);
    sigaction(SIGQUIT, &savedQuit, nullptr);
  }
};

void wholeScreen() { setTextWindow(0, 0, 79, 24); }

}  // namespace

int startConverter(const std::string& programFolder, const std::string& programPath,
                   const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  const dos::ResolvedPath folder = dos::resolvePath(programFolder);
  const dos::ResolvedPath program = dos::resolvePath(programPath);
  if (folder.error != dos::kNoError || program.error != dos::kNoError || !program.exists) return kProgramNotFound;
  std::string folderPrefix = folder.dosPath;
  if (folderPrefix.back() != '\\') folderPrefix += '\\';
  const std::string name = program.dosPath.substr(std::min(program.dosPath.size(), folderPrefix.size()));
  if (!program.dosPath.starts_with(folderPrefix) || name.empty() || name.find('\\') != std::string::npos)
    return kProgramNotFound;

  std::vector<std::string> args{program.dosPath};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> added = environment;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (std::string& e : added) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int error = 0;
  {
    IgnoredInterrupts ignored;
    error = posix_spawn(&pid, program.hostPath.c_str(), nullptr, nullptr, argv.data(), envp.data());
  }
  if (error != 0) return startFailureCode(error);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return kStartFailed;
  return WIFEXITED(status) ? WEXITSTATUS(status) : kEndedBySignal;
}

std::string notConvertedText(const std::string& reportHostPath, std::size_t width) {
  std::ifstream report(reportHostPath);
  std::string names, line;
  int count = 0;
  while (std::getline(report, line)) {
    if (line.empty()) continue;
    // "class C id I: reasons (N)": the element's name is what comes before the colon.
    names += (count++ == 0 ? "" : ", ") + line.substr(0, line.find(':'));
  }
  if (count == 0) return {};
  std::string text = std::to_string(count) + (count == 1 ? " element: " : " elements: ") + names;
  if (text.size() > width) text = text.substr(0, width - 3) + "...";
  return text;
}

int checkOutputFolder(std::string& folder, std::string& name) {
  if (folderExists(folder.c_str())) return 1;
  std::string text = folder;
  if (!text.empty() && text.back() == '\\') text.pop_back();
  int result = 0;
  if (text.size() <= 3) {
    result = folderExists(text.c_str());
  } else {
    const std::size_t slash = text.rfind('\\');
    if (slash != std::string::npos && slash + 1 < text.size()) {
      name = text.substr(slash + 1);
      const std::string parent = text.substr(0, slash);
      result = folderExists(parent.c_str());
      folder = parent + "\\";
    }
  }
  if (result) return 1;
  showMessageAndWait(msg::kOutputFolderMissing, "");
  return 0;
}

int runOutputStep() {
  FrontEndState& s = gFrontEnd;
  if (!editFolder(s.outputFolder, msg::kOutputFolderPrompt)) return 0;
  for (;;) {
    s.outputName.clear();
    while (!checkOutputFolder(s.outputFolder, s.outputName))
      if (!editFolder(s.outputFolder, msg::kOutputFolderPrompt)) return 0;
    if (s.outputName.empty()) s.outputName = s.sourceName.substr(0, s.sourceName.size() - 3) + "TIF";
    if (s.outputName.find('.') == std::string::npos) s.outputName += ".TIF";
    // A name typed behind the folder takes its DOS form; one that does not fit is named in a message,
    // never cut, and the folder is asked for again.
    const std::string typed = s.outputName;
    s.outputName = dos::dosNameOf(typed);
    if (!s.outputName.empty()) return 1;
    showMessageAndWait(msg::kNameDoesNotFit, typed.c_str());
    if (!editFolder(s.outputFolder, msg::kOutputFolderPrompt)) return 0;
  }
}

void runConverter() {
  FrontEndState& s = gFrontEnd;
  const std::string program = s.programFolder + messageLine(msg::kSettingTexts, 16);
  const std::vector<std::string> arguments{"/" + s.configName, s.sourceFolder + s.sourceName,
                                           s.outputFolder + s.outputName};
  const std::string first = std::string(messageLine(msg::kSettingTexts, 3)) + s.sourceName;
  const std::string second = std::string(messageLine(msg::kSettingTexts, 4)) + s.outputName;
  // The converter names the elements it could not convert in a report file of T:, read after it ends.
  int reportHandle = -1;
  std::string reportPath;
  std::vector<std::string> environment;
  if (dos::createUniqueFile("T:\\", "$$$", reportHandle, reportPath) == dos::kNoError) {
    dos::closeFile(reportHandle);
    environment.push_back("IK_MFCONV_REPORT=" + dos::hostPathOf(reportPath));
  }
  showStatusBox(first.c_str(), second.c_str(), 1);
  wholeScreen();
  clearTextWindow();
  setTextCursorPos(0, 0);
  s.statusBox.reset();
  releaseMessageFile();
  textscreen::flush();
  textscreen::closeScreen();
  const int result = startConverter(s.programFolder, program, arguments, environment);
  wholeScreen();
  clearTextWindow();
  drawBackground();
  loadMessageFile(s.programFolder);
  loadMessageDefaults();
  reportConverterResult(result);
  if (reportPath.empty()) return;
  const std::string leftOut = notConvertedText(dos::hostPathOf(reportPath), kNotConvertedWidth);
  dos::deleteFile(reportPath);
  if (!leftOut.empty()) showMessageAndWait(msg::kNotConverted, leftOut.c_str());
}

void reportConverterResult(int code) {
  if (code == 0) return;
  if ((code & 0xC0) == 0x40) {
    if (showMessageAndWait(msg::kConfigError, "") == textkey::kF10)
      showMessageAndWait(msg::kKeywordNumber, std::to_string(code & 0x3F).c_str());
    return;
  }
  const int n = code & 0x3F;
  const int failure = (code & 0xC0) == 0x80 ? 1 : 0;
  if (n > 16) {
    showMessageAndWait(msg::kUnknownCode, std::to_string(n).c_str());
    return;
  }
  // Line 0 is the reason for code 128 alone: joined to every first line as well, it could hold no text.
  const std::string first = std::string("  ") + messageLine(msg::kConverterResults, 17 + failure);
  const std::string second =
      std::string(messageLine(msg::kConverterResults, n)) + messageLine(msg::kConverterResults, 19);
  showStatusBox(first.c_str(), second.c_str(), 1);
  drainKeys();
  readTextKey();
  drainKeys();
  showStatusBox(first.c_str(), second.c_str(), 0);
}

// A stand-in for the converter in the front end's tests: it writes its arguments and the configuration
// it was given to CALL.TXT in C:\, and exits with the number in its output file's name (C137.TIF: 137;
// no number: 0). An output name beginning with KILL ends it by a signal instead. With code 10 it names
// two elements in the report file the front end asks for.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/stream.h"
#include "platform/dos/paths.h"

int main(int argc, char** argv) {
  dos::initDrives();
  std::string call;
  for (int i = 0; i < argc; ++i) call += std::string(argv[i]) + "\n";
  if (argc > 1 && argv[1][0] == '/') {
    if (std::FILE* config = dos::openStream(argv[1] + 1, "r")) {
      call += "--- configuration\n";
      for (int c; (c = std::fgetc(config)) != EOF;) call += static_cast<char>(c);
      std::fclose(config);
    }
  }
  if (std::FILE* out = dos::openStream("C:\\CALL.TXT", "w")) {
    std::fputs(call.c_str(), out);
    std::fclose(out);
  }
  const std::string output = argc > 3 ? argv[3] : "";
  const std::string name = output.substr(output.rfind('\\') + 1);
  if (name.starts_with("KILL")) raise(SIGKILL);
  std::string digits;
  for (char c : name) if (c >= '0' && c <= '9') digits += c;
  const int code = digits.empty() ? 0 : std::atoi(digits.c_str());
  // Code 10, elements not converted: they are named in the front end's report file.
  const char* report = std::getenv("IK_MFCONV_REPORT");
  if (code == 10 && report != nullptr) {
    if (std::FILE* out = std::fopen(report, "w")) {
      std::fputs("class 5 id 37: unknown element (2)\nclass 1 id 1: values out of range (1)\n", out);
      std::fclose(out);
    }
  }
  return code;
}

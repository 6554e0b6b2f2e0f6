// The last steps of a conversion pass: the output folder and file name, running the converter as a
// child program, and what its exit code means to the user.
#pragma once

#include <string>
#include <vector>

int runOutputStep();
int checkOutputFolder(std::string& folder, std::string& name);
void runConverter();
void reportConverterResult(int code);

// Starts the program `programPath` (a DOS path; it must be a file of `programFolder`) with `arguments`
// after its own path, without a shell and with Ctrl-C ignored in it, and waits for it. Its exit code
// 0..255; a program ended by a signal gives 128; one that cannot be started gives the code of the reason
// (141 argument list too long, 142 not found, 143 not a valid program, 131 no memory, 144 other).
// `environment` is added to the program's environment ("NAME=VALUE" each).
int startConverter(const std::string& programFolder, const std::string& programPath,
                   const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
// The elements the converter names as not converted in its report file (one line each, "class C id I:
// reasons (N)"), counted and named in one text of at most `width` characters ("..." where it is cut);
// "" when there are none.
std::string notConvertedText(const std::string& reportHostPath, std::size_t width);

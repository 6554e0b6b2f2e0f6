// What a shell command writes on its standard output, for the host and outside tools the tests run.
#pragma once

#include <stdio.h>

#include <cstdio>
#include <string>

inline std::string shellOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// pclview STREAM PREFIX: decodes a print stream and writes each page as PREFIX-N.pbm (N from 1);
// prints what the decoder logged and any errors.
#include <fstream>
#include <iostream>
#include <iterator>

#include "tests/pcl/pcl_decoder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pclview STREAM PREFIX\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "pclview: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto result = pcltest::decodePcl(stream);
  for (std::size_t i = 0; i < result.pages.size(); ++i) {
    std::ofstream(std::string(argv[2]) + "-" + std::to_string(i + 1) + ".pbm", std::ios::binary) << result.pages[i].pbm();
  }
  for (const auto& line : result.log) std::cout << line << "\n";
  for (const auto& line : result.errors) std::cout << "error: " << line << "\n";
  std::cout << result.pages.size() << " pages\n";
  return result.errors.empty() ? 0 : 1;
}

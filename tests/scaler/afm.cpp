#include "tests/scaler/afm.h"

#include <fstream>
#include <sstream>

namespace {

// "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;"
void readCharLine(const std::string& line, Afm& afm) {
  std::istringstream fields(line);
  std::string item;
  std::string name;
  AfmChar ch;
  while (std::getline(fields, item, ';')) {
    std::istringstream words(item);
    std::string key;
    words >> key;
    if (key == "WX") words >> ch.width;
    if (key == "N") words >> name;
    if (key == "B") words >> ch.llx >> ch.lly >> ch.urx >> ch.ury;
  }
  if (!name.empty()) afm.chars[name] = ch;
}

}  // namespace

Afm readAfm(const std::string& path) {
  Afm afm;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("C ", 0) == 0) {
      readCharLine(line, afm);
    } else if (line.rfind("KPX ", 0) == 0) {
      std::istringstream words(line.substr(4));
      std::string first, second;
      int value = 0;
      if (words >> first >> second >> value) afm.pairs[{first, second}] = value;
    }
  }
  return afm;
}

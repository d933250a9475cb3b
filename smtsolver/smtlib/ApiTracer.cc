#include "smtsolver/smtlib/ApiTracer.h"

namespace brox::str {

std::string replace(char c, const std::string& replacement, const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char x : text) {
    if (x == c) {
      out += replacement;
    } else {
      out += x;
    }
  }
  return out;
}

}  // namespace brox::str

// Fuzz target: an SMT-LIB 2 script read into terms (with the simplifier on,
// as the tools use it).
#include <cstdint>
#include <sstream>
#include <string>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/TermManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brox::TermManager tm;
  brox::StdTermSimplifier simplifier{&tm};
  tm.simplifier = &simplifier;
  tm.simplify_enabled = true;
  brox::SmtLib2Parser parser{&tm, true};
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    parser.parse_list(in);
  } catch (const brox::Exception&) {
    // A refused script is the reader's answer, not a fault.
  }
  return 0;
}

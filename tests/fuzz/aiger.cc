// Fuzz target: an AIGER circuit (either form) read and, when it reads,
// checked for consistency and written back out.
#include <cstdint>
#include <string>

#include "quorvex/aiger/Aiger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  aiger* a = aiger_init();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (aiger_read_from_string(a, text) == nullptr && aiger_check(a) == nullptr) {
    std::string out;
    aiger_write_to_string(a, aiger_is_reencoded(a) ? aiger_binary_mode : aiger_ascii_mode, out);
  }
  aiger_reset(a);
  return 0;
}

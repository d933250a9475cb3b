// Fuzz target: a PSL property read from text.
#include <cstdint>
#include <string>

#include "FuzzEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/parser/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzEnv f;
  std::string text = fuzz::asText(data, size);
  // The reader takes an argument vector, so the text is its single entry; text must stay alive and
  // unchanged while argv points into it.
  const char* argv[] = {text.c_str()};
  node_ptr result = nullptr;
  ErrorMgr_protect(f.errors(), [&] { Parser_read_psl_from_string(f.env(), 1, argv, &result); });
  return 0;
}

// Fuzz target: the variable-order and identifier-list readers on the same
// text.
#include <cstdint>
#include <string>

#include "FuzzEnv.h"
#include "korvu/core/parser/ParserIdList.h"
#include "korvu/core/parser/ParserOrd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzEnv f;
  std::string text = fuzz::asText(data, size);
  ParserOrd_ptr order = ParserOrd_create(f.env());
  // The recovery point matters here: an error raised on malformed text comes back to this call, so
  // the reader is still destroyed and the second one gets the same text in the same environment.
  ErrorMgr_protect(f.errors(), [&] { ParserOrd_parse_from_string(order, text.c_str()); });
  ParserOrd_destroy(order);
  ParserIdList_ptr ids = ParserIdList_create(f.env());
  ErrorMgr_protect(f.errors(), [&] { ParserIdList_parse_from_string(ids, text.c_str()); });
  ParserIdList_destroy(ids);
  return 0;
}

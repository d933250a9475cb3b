#include "tabri/core/hasdel/hasdelCmd.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"

node_ptr HasdelCmd_parse_time_var(KorvuEnv_ptr env, const char* text) {
  node_ptr parsed = nullptr;
  int failed = 1;
  // A syntax error the reader raises is a failed parse like any other.
  ErrorMgr_protect(node_env_error_mgr(env),
                   [&] { failed = Parser_ReadIdentifierExprFromString(env, text, &parsed); });
  if (failed == 0 && parsed != nullptr && node_get_type(parsed) == COMPID) return car(parsed);
  StreamMgr_print_error(node_env_streams(env), "Error parsing the time variable name %s\n", text);
  return nullptr;
}

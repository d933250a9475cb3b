#include "tabri/core/hasdel/hasdel.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"

bool hasdel_check_time_var(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr name) {
  if (SymbTable_is_symbol_state_var(st, name)) return true;
  auto* printer = static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
  StreamMgr_nprint_error(node_env_streams(env), printer,
                         SymbTable_is_symbol_declared(st, name)
                             ? "Error: time variable %N is not a state variable.\n"
                             : "Error: time variable %N is not declared.\n",
                         name);
  return false;
}

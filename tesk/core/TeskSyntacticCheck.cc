#include "tesk/core/TeskSyntacticCheck.h"

#include "tesk/core/teskInt.h"

void TeskSyntacticCheck_check_for_double_definition(KorvuEnv_ptr env, hash_ptr table,
                                                    node_ptr declaration) {
  node_ptr name = tesk_normalize(env, car(declaration));
  void* value = nullptr;
  if (st_lookup(table, name, &value) == 0) return;
  StreamMgr_nprint_error(node_env_streams(env), tesk_printer(env),
                         "Error at line %d: duplicated declaration of %N\n",
                         node_get_lineno(declaration), name);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

void TeskSyntacticCheck_check_for_double_definition_inst_contract(KorvuEnv_ptr env,
                                                                  hash_ptr table, node_ptr name) {
  node_ptr normalized = tesk_normalize(env, name);
  void* value = nullptr;
  if (st_lookup(table, normalized, &value) == 0) return;
  StreamMgr_nprint_error(node_env_streams(env), tesk_printer(env),
                         "Error at line %d: duplicated declaration of %N\n", node_get_lineno(name),
                         normalized);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

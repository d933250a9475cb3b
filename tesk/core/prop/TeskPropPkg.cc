/*
 * Ties the accessor's lifetime to its environment: created over the problem database, later
 * unregistered, then destroyed if one was registered.
 */
#include "tesk/core/prop/TeskPropPkg.h"

#include "korvu/core/prob/prob_env.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"

void TeskPropPkg_init(KorvuEnv_ptr env) {
  auto* db = prob_env_problem_db(env);
  KorvuEnv_set_value(env, TESK_PROP_DBA_KEY, TeskPropDbAccessor_create(db));
}

void TeskPropPkg_quit(KorvuEnv_ptr env) {
  void* dba = KorvuEnv_remove_value(env, TESK_PROP_DBA_KEY);
  if (dba != nullptr) TeskPropDbAccessor_destroy(TESK_PROP_DB_ACCESSOR(dba));
}

/*
 * Creates an environment's problem database with a property accessor over it, registers both and
 * installs the property hooks and checkers; quitting undoes the registration.
 */
#include "korvu/core/prob/probPkg.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"

void ProbPkg_init(KorvuEnv_ptr env) {
  ProblemDb_ptr db = ProblemDb_create(env);
  KorvuEnv_set_value(env, ENV_PROBLEM_DB, db);
  KorvuEnv_set_value(env, ENV_PROP_DB, PropDbAccessor_create(db));
  Prop_install_error_hooks();
  // The checkers live above this package; the dispatcher reaches them here.
  Mc_install_checkers();
  Ltl_install_checker();
}

void ProbPkg_quit(KorvuEnv_ptr env) {
  // Both entries leave the environment before anything is destroyed. The accessor goes first
  // because it was built over the database.
  PropDbAccessor_ptr dba = PROP_DB_ACCESSOR(KorvuEnv_remove_value(env, ENV_PROP_DB));
  ProblemDb_ptr db = PROBLEM_DB(KorvuEnv_remove_value(env, ENV_PROBLEM_DB));
  if (dba != nullptr) PropDbAccessor_destroy(dba);
  if (db != nullptr) ProblemDb_destroy(db);
}

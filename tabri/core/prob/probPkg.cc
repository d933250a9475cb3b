/*
 * Ties the lifetime of the two problem accessors and the pattern walkers to the environment. The
 * accessors live as environment values under fixed keys, and a flag records a successful
 * compilation. The problem database must exist before TabriProbPkg_init, and the getters are meant
 * for use between init and quit.
 */
#include "tabri/core/prob/probPkg.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/prob/prob_env.h"
#include "tabri/core/prob/patterns/PatternWalkers.h"

namespace {
const char kPSynthKey[] = "_PSynthProblem_DBA";
const char kKltlKey[] = "_KltlProblem_DBA";
const char kPopulatedFlag[] = "_tabri_prob_dbs_initialized";

void destroy_accessors(KorvuEnv_ptr env) {
  // Testing for the key first lets this run both before the first creation and at shutdown.
  // Removing the value yields the pointer to destroy, so the environment keeps no dangling entry.
  if (KorvuEnv_has_value(env, kPSynthKey)) {
    PSynthProbDbAccessor_destroy(
        static_cast<PSynthProbDbAccessor_ptr>(KorvuEnv_remove_value(env, kPSynthKey)));
  }
  if (KorvuEnv_has_value(env, kKltlKey)) {
    KltlProbDbAccessor_destroy(
        static_cast<KltlProbDbAccessor_ptr>(KorvuEnv_remove_value(env, kKltlKey)));
  }
}
}  // namespace

void TabriProbPkg_init(KorvuEnv_ptr env) {
  auto* db = prob_env_problem_db(env);
  // Accessors left from an earlier initialisation are destroyed before their keys are set again.
  destroy_accessors(env);
  KorvuEnv_set_value(env, kPSynthKey, PSynthProbDbAccessor_create(db));
  KorvuEnv_set_value(env, kKltlKey, KltlProbDbAccessor_create(db));
  PatternPkg_init(env);
}

void TabriProbPkg_quit(KorvuEnv_ptr env) {
  PatternPkg_quit(env);
  KorvuEnv_remove_flag(env, kPopulatedFlag);
  destroy_accessors(env);
}

bool TabriProbPkg_has_populated_databases(KorvuEnv_ptr env) {
  // A flag that was never set counts as not populated.
  return KorvuEnv_has_flag(env, kPopulatedFlag) && KorvuEnv_get_flag(env, kPopulatedFlag);
}

int TabriProbPkg_populate_databases(KorvuEnv_ptr env) {
  const int psynth = PSynthCompile_AndUpdateDatabase(env);
  const int kltl = KltlCompile_AndUpdateDatabase(env);
  // Both results must be 0 for the flag to be set: 0 and 1 return 1 and leave it alone.
  if (psynth == 0 && kltl == 0) KorvuEnv_set_flag(env, kPopulatedFlag, true);
  return psynth | kltl;
}

PSynthProbDbAccessor_ptr TabriProbPkg_get_psynth_accessor(KorvuEnv_ptr env) {
  return static_cast<PSynthProbDbAccessor_ptr>(KorvuEnv_get_value(env, kPSynthKey));
}

KltlProbDbAccessor_ptr TabriProbPkg_get_kltl_accessor(KorvuEnv_ptr env) {
  return static_cast<KltlProbDbAccessor_ptr>(KorvuEnv_get_value(env, kKltlKey));
}

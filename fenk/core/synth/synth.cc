/*
 * Tears down what synthesis left in an environment. For each key it finds, Synth_quit takes the
 * record out of the environment and then releases it along with the lists, tables, automaton or
 * BDDs it owns, tolerating null members on the way; borrowed values are just dropped. Because the
 * keys go too, a second call finds nothing to release.
 */
#include "fenk/core/synth/synth.h"

#include <initializer_list>

#include "fenk/core/synth/SynthAutomaton.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/utils/util.h"

namespace {

void destroy_list(Slist_ptr list) {
  if (list != nullptr) Slist_destroy(list);
}

void release_specification(SynthSpecification* spec) {
  if (spec->parts != nullptr) {
    // The four lists live inside the parts record, so they go before it is freed.
    for (Slist_ptr l : spec->parts->lists) destroy_list(l);
    FREE(spec->parts);
  }
  for (Slist_ptr l : spec->lists) destroy_list(l);
  FREE(spec);
}

void release_belief_explorer(KorvuEnv_ptr env, SynthBeliefExplorer* explorer) {
  if (explorer->automaton != nullptr) SynthAutomaton_destroy(explorer->automaton);
  for (hash_ptr t : explorer->tables) {
    if (t != nullptr) free_assoc(t);
  }
  // The BDD references go back to the environment's own manager, so this must run while that
  // manager is still alive.
  auto dd = dd_env_dd_mgr(env);
  for (bdd_ptr b : explorer->bdds) {
    if (b != nullptr) bdd_free(dd, b);
  }
  FREE(explorer);
}

enum st_retval destroy_list_value(void*, void* value, void*) {
  destroy_list(static_cast<Slist_ptr>(value));
  // Keeps the walk going without removing the entry; the table is freed right after it, while its
  // values already dangle.
  return ST_CONTINUE;
}

void release_diagnoser(SynthDiagnoser* diagnoser) {
  if (diagnoser->lists != nullptr) {
    st_foreach(diagnoser->lists, destroy_list_value, nullptr);
    st_free_table(diagnoser->lists);
  }
  FREE(diagnoser);
}

}  // namespace

void Synth_init(KorvuEnv_ptr) {}

void Synth_quit(KorvuEnv_ptr env) {
  if (KorvuEnv_has_value(env, SYNTH_ENV_SPECIFICATION)) {
    release_specification(
        static_cast<SynthSpecification*>(KorvuEnv_remove_value(env, SYNTH_ENV_SPECIFICATION)));
  }
  if (KorvuEnv_has_value(env, SYNTH_ENV_BELIEF_EXPLORER)) {
    release_belief_explorer(env, static_cast<SynthBeliefExplorer*>(
                                     KorvuEnv_remove_value(env, SYNTH_ENV_BELIEF_EXPLORER)));
  }
  if (KorvuEnv_has_value(env, SYNTH_ENV_DIAGNOSER)) {
    release_diagnoser(
        static_cast<SynthDiagnoser*>(KorvuEnv_remove_value(env, SYNTH_ENV_DIAGNOSER)));
  }
  if (KorvuEnv_has_value(env, SYNTH_ENV_EXT_FSM)) {
    BddFsm_destroy(static_cast<BddFsm_ptr>(KorvuEnv_remove_value(env, SYNTH_ENV_EXT_FSM)));
  }
  for (const char* key : {SYNTH_ENV_HISTORY_LAYERS_CNT, SYNTH_ENV_DOUBLE_FSM, SYNTH_ENV_FDIR}) {
    if (KorvuEnv_has_value(env, key)) KorvuEnv_remove_value(env, key);
  }
}

/*
 * Starts sub-environments, shuts them down, and swaps the one a parent stores under a key for a
 * fresh one. The porting helpers rebuild properties and synchronisation vectors from nodes carried
 * into the target environment, so the target must already be started. A held recovery point keeps
 * the sub-environment's error manager, so it has to be released before that sub-environment is
 * destroyed.
 */
#include "senvil/core/utils/SenvilEnvUtils.h"

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "senvil/core/senvil.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/tabri.h"

namespace {

// The hybrid layer comes before the extended checker layer here, and none
// of the contract tool's packages is started. A process-wide table, never
// written.
FP_V_E sub_env_start_up[][2] = {
    {AddonsCore_Init, AddonsCore_Quit},
    {Senvil_init, Senvil_quit},
    {Tabri_Init, Tabri_Quit},
};

}  // namespace

KorvuEnv_ptr sen_vil_env_utils_create(KorvuEnv_ptr env, cmp_struct_ptr* compile_state) {
  KorvuEnv_ptr sub = KorvuEnv_create();
  // The row count comes from the table itself, so a new layer only needs a new row. The options
  // are copied after start-up, onto an environment that is already running.
  KorvuCore_init(sub, sub_env_start_up,
                 static_cast<int>(sizeof(sub_env_start_up) / sizeof(sub_env_start_up[0])));
  KorvuCore_copy_options(env, sub);
  if (compile_state != nullptr) *compile_state = Compile_get_state(sub);
  return sub;
}

// The compile state lives in its environment and goes with it.
void sen_vil_env_utils_destroy(KorvuEnv_ptr sub, cmp_struct_ptr) {
  // The packages shut down first, while the environment they live in still exists.
  KorvuCore_quit_extended(sub, true);
  KorvuEnv_destroy(sub);
}

void sen_vil_env_utils_reset(KorvuEnv_ptr env, const char* env_key, const char* state_key) {
  if (KorvuEnv_has_value(env, env_key)) {
    // The old sub-environment leaves the parent's table before it is destroyed, so the parent
    // holds no dangling pointer during the teardown.
    auto* old = static_cast<KorvuEnv_ptr>(KorvuEnv_remove_value(env, env_key));
    cmp_struct_ptr state = KorvuEnv_has_value(env, state_key)
                               ? static_cast<cmp_struct_ptr>(KorvuEnv_remove_value(env, state_key))
                               : nullptr;
    sen_vil_env_utils_destroy(old, state);
  }
  cmp_struct_ptr state = nullptr;
  KorvuEnv_ptr sub = sen_vil_env_utils_create(env, &state);
  // On the first call nothing was stored and this simply sets both keys.
  KorvuEnv_set_or_replace_value(env, env_key, sub);
  KorvuEnv_set_or_replace_value(env, state_key, state);
}

SenvilHeldPoint::SenvilHeldPoint(KorvuEnv_ptr sub)
    : errors_(node_env_error_mgr(sub)), slot_(ErrorMgr_new_long_jmp(errors_)) {}

SenvilHeldPoint::~SenvilHeldPoint() {
  error_mgr_release_long_jmp(errors_, slot_);
}

Prop_ptr sen_vil_env_utils_copy_prop(KorvuEnv_ptr from, KorvuEnv_ptr to, Prop_ptr prop) {
  Prop_ptr copy =
      Prop_create_partial(to, E2E_port_node(from, to, Prop_get_expr(prop)), Prop_get_type(prop));
  Prop_set_name(copy, E2E_port_node(from, to, Prop_get_name(prop)));
  return copy;
}

Olist_ptr sen_vil_env_utils_sync_vec_change_env(KorvuEnv_ptr from, KorvuEnv_ptr to,
                                                Olist_ptr vectors) {
  Olist_ptr result = Olist_create();
  // Vectors of 2 and 3 pairs give a list of two new lists with 2 and 3 new pairs; an empty input
  // gives an empty list. The source lists are only read.
  for (Oiter v = Olist_first(vectors); !Oiter_is_end(v); v = Oiter_next(v)) {
    Olist_ptr ported = Olist_create();
    auto* vector = static_cast<Olist_ptr>(Oiter_element(v));
    for (Oiter p = Olist_first(vector); !Oiter_is_end(p); p = Oiter_next(p)) {
      auto* pair = static_cast<Pair_ptr>(Oiter_element(p));
      Olist_append(
          ported,
          Pair_create(E2E_port_node(from, to, static_cast<node_ptr>(Pair_get_first(pair))),
                      E2E_port_node(from, to, static_cast<node_ptr>(Pair_get_second(pair)))));
    }
    Olist_append(result, ported);
  }
  return result;
}

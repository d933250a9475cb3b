// The per-time constraints of the incremental SBMC tableau: at each new
// model time the translation variables are defined from the operands at
// that time, from the node itself one step later (future operators) or one
// step earlier and at the end state (past operators); the auxiliary
// variables are updated and the loop state is bound to the chosen time.
#include <algorithm>

#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/bmc/sbmc/sbmcTableauInc_private.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"

namespace {

bool verbose_at(KorvuEnv_ptr env, int level) {
  return opt_verbose_level_ge(node_env_options(env), level);
}

}  // namespace

// The tableau lives on the stack, but the list it fills is created anew for each call and handed
// to the caller, who must destroy it. i_model is a model time; the builders also get the encoder's
// time, which sbmc_real_k puts two higher.
lsList sbmc_unroll_invariant_f(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned i_model,
                               hash_ptr info_map, be_ptr InLoop_i, be_ptr l_i, be_ptr LastState_i,
                               be_ptr LoopExists, bool opt_do_optimization) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  if (verbose_at(env, 2)) {
    Logger_log(node_env_logger(env), "Unrolling k-invariant future stuff at time %u\n", i_model);
  }
  BeTableau b(be_enc, info_map, "%s:%d: Something not yet implemented\n", "  constraint");
  sbmc_unroll_invariant_f_constraints(b, sbmc_tableau_subformulas(ltlspec), i_model,
                                      sbmc_real_k(static_cast<int>(i_model)), InLoop_i, l_i,
                                      LastState_i, LoopExists, opt_do_optimization);
  return b.result;
}

lsList sbmc_unroll_invariant_p(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned i_model,
                               hash_ptr info_map, be_ptr InLoop_i, be_ptr l_i,
                               bool opt_do_optimization) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  if (verbose_at(env, 2)) {
    Logger_log(node_env_logger(env), "Unrolling k-invariant past stuff at time %u\n", i_model);
  }
  // This log shape has a %u for the past depth, filled from the value last given to set_depth; the
  // future variant above has no such slot.
  BeTableau b(be_enc, info_map, "%s:%d: Something not yet implemented\n",
              "  Adding constraint at depth %u");
  sbmc_unroll_invariant_p_constraints(b, sbmc_tableau_subformulas(ltlspec), i_model,
                                      sbmc_real_k(static_cast<int>(i_model)), InLoop_i, l_i,
                                      opt_do_optimization);
  return b.result;
}

// Covers the model times after previous_k up to and including new_k, so repeated calls with
// growing bounds add each time once. With previous_k 3 and new_k 5 it handles 4 and 5; if new_k is
// not above previous_k the list comes back empty.
lsList sbmc_unroll_invariant(BeEnc_ptr be_enc, node_ptr ltlspec, int previous_k, int new_k,
                             state_vars_struct_ptr state_vars, array_t* InLoop_array,
                             hash_ptr info_map, be_ptr be_LoopExists, bool opt_do_optimization) {
  lsList result = lsCreate();
  // Moves the elements over in order, then frees just the list cells: the null destructor leaves
  // the constraints themselves alive for result.
  auto append = [&](lsList part) {
    lsGen gen = lsStart(part);
    for (lsGeneric c; lsNext(gen, &c, nullptr) == LS_OK;) lsNewEnd(result, c, nullptr);
    lsFinish(gen);
    lsDestroy(part, nullptr);
  };
  // The clamp lets a first call pass -1, or any lower number, and still start at model time 0.
  for (int i = std::max(previous_k + 1, 0); i <= new_k; ++i) {
    const int ti = sbmc_real_k(i);
    // InLoop_array is indexed by model time, whereas the loop and last-state variables are timed
    // with ti. Mixing the two would bind the constraints to a state two steps off.
    be_ptr in_loop = array_fetch(be_ptr, InLoop_array, i);
    be_ptr l_i = BeEnc_name_to_timed(be_enc, sbmc_state_vars_get_l_var(state_vars), ti);
    be_ptr last = BeEnc_name_to_timed(be_enc, sbmc_state_vars_get_LastState_var(state_vars), ti);
    const unsigned model_i = static_cast<unsigned>(i);
    append(sbmc_unroll_invariant_f(be_enc, ltlspec, model_i, info_map, in_loop, l_i, last,
                                   be_LoopExists, opt_do_optimization));
    append(sbmc_unroll_invariant_p(be_enc, ltlspec, model_i, info_map, in_loop, l_i,
                                   opt_do_optimization));
  }
  return result;
}

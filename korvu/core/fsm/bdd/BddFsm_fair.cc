// Fair states by the Emerson-Lei fixpoint over state-input pairs, the
// justice-emptiness algorithm names and options, and the machine check.

#include <cstdint>
#include <cstring>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trans/bdd/BddTrans.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"

namespace {

// One step of the fixpoint: backward, the legal predecessor pairs of the
// states of X; forward, the successor pairs of X.
bdd_ptr step(BddFsm_ptr self, bdd_ptr x, BddFsm_dir dir) {
  if (dir == BDD_FSM_DIR_FWD) return BddFsm_get_forward_image_states_inputs(self, x);
  bdd_ptr states = BddFsm_states_inputs_to_states(self, x);
  bdd_ptr result = BddFsm_get_weak_backward_image(self, states);
  bdd_free(self->dd, states);
  return result;
}

// The reachable states as the care set of the fixpoint (none: every state
// counts). Backward, the successors of a reachable state are reachable, so
// what a step gives the reachable states depends only on the reachable part
// of its argument: each iterate may be kept as any set with the same
// reachable part, provided each fixpoint is decided on the reachable parts,
// which then follow the restricted fixpoint step for step. It is kept
// minimised against the reachable states, or as it is when that is smaller.
// Conjoined with them, a set of a few nodes over all states can take
// hundreds of thousands (a tableau product of twenty components: 28,905
// nodes against 699,777 for the same reachable pairs, and minutes per
// pre-image). Forward, an unreachable state may have reachable successors,
// and each iterate is restricted exactly.
struct CareSet {
  DDMgr_ptr dd;
  bdd_ptr reachable;
  bool exact;

  // The part of x that counts (a new reference).
  bdd_ptr within(bdd_ptr x) const {
    return reachable == nullptr ? bdd_dup(x) : bdd_and(dd, x, reachable);
  }
  void shrink(bdd_ptr* x) const {
    if (reachable == nullptr) return;
    bdd_ptr part = exact ? bdd_and(dd, *x, reachable) : bdd_simplify_assuming(dd, *x, reachable);
    if (!exact && bdd_size(dd, *x) <= bdd_size(dd, part)) {
      bdd_free(dd, part);
      return;
    }
    bdd_free(dd, *x);
    *x = part;
  }
  bool meets(bdd_ptr x) const {
    return reachable == nullptr ? !bdd_is_false(dd, x) : bdd_intersected(dd, x, reachable);
  }
};

bdd_ptr fair_states_inputs(BddFsm_ptr self, BddFsm_dir dir) {
  DDMgr_ptr dd = self->dd;
  OptsHandler_ptr opts = bdd_fsm_opts(self);
  const CareSet care{dd,
                     opt_use_reachable_states(opts) ? BddFsm_get_reachable_states(self) : nullptr,
                     dir == BDD_FSM_DIR_FWD};
  // The pairs with a successor. Restricted, those with a reachable one; on
  // the reachable pairs that is the same set, and over all states its
  // diagram is a fraction of the size.
  bdd_ptr constraint;
  if (care.reachable != nullptr && !care.exact) {
    bdd_ptr all = bdd_true(dd);
    constraint = BddTrans_get_backward_image_state_input(self->trans, all);
    bdd_free(dd, all);
  } else {
    constraint = BddFsm_get_states_inputs_constraints(self, dir);
  }
  care.shrink(&constraint);
  if (opt_verbose_level_gt(opts, 1)) {
    bdd_fsm_log(self, dir == BDD_FSM_DIR_BWD
                          ? "Computing the set of fair <state>x<input> pairs\n"
                          : "Computing the set of reverse fair <state>x<input> pairs\n");
  }
  const bool verbose = opt_verbose_level_gt(opts, 5);
  auto log_size = [&](const char* format, int n, bdd_ptr x) {
    bdd_ptr part = care.within(x);
    bdd_fsm_log(self, format, n, BddEnc_count_states_inputs_of_bdd(self->enc, part),
                bdd_size(dd, x));
    bdd_free(dd, part);
  };
  bdd_ptr z = bdd_true(dd);
  bdd_ptr old = nullptr;  // the part of z that counts, the pass before
  for (int pass = 0;; ++pass) {
    bdd_ptr counted = care.within(z);
    if (counted == old) {
      bdd_free(dd, counted);
      break;
    }
    if (old != nullptr) bdd_free(dd, old);
    old = counted;
    if (verbose) log_size("  size of res%d = %g <states>x<input>, %d BDD nodes\n", pass, z);
    bdd_ptr zn = bdd_dup(z);
    for (FairnessListIterator_ptr it = FairnessList_begin(self->justice);
         !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
      bdd_ptr p = JusticeList_get_p(self->justice, it);
      bdd_ptr y = bdd_and(dd, z, p);
      bdd_free(dd, p);
      care.shrink(&y);
      bdd_ptr r = bdd_dup(y);
      bdd_ptr frontier = y;
      for (int inner = 0; care.meets(frontier); ++inner) {
        if (verbose) log_size("    size of Y%d = %g <states>x<inputs>, %d BDD nodes\n", inner, r);
        bdd_ptr source = bdd_fsm_step_source(self, frontier, r);
        bdd_ptr next = step(self, source, dir);
        bdd_free(dd, source);
        bdd_and_accumulate(dd, &next, constraint);
        care.shrink(&next);
        bdd_ptr grown = bdd_or(dd, r, next);
        bdd_free(dd, next);
        bdd_ptr not_r = bdd_not(dd, r);
        bdd_free(dd, frontier);
        frontier = bdd_and(dd, grown, not_r);
        bdd_free(dd, not_r);
        bdd_free(dd, r);
        r = grown;
      }
      bdd_free(dd, frontier);
      bdd_and_accumulate(dd, &zn, r);
      bdd_free(dd, r);
      care.shrink(&zn);
      // The pass meets nothing: its result is empty whatever the other
      // constraints give, and so are the fair pairs.
      if (!care.meets(zn)) break;
    }
    bdd_ptr next = step(self, zn, dir);
    bdd_free(dd, zn);
    bdd_and_accumulate(dd, &z, next);
    bdd_free(dd, next);
    bdd_and_accumulate(dd, &z, constraint);
    care.shrink(&z);
  }
  bdd_free(dd, z);
  bdd_free(dd, constraint);
  if (care.reachable != nullptr) bdd_free(dd, care.reachable);
  if (opt_verbose_level_gt(opts, 1)) bdd_fsm_log(self, "done\n");
  return old;
}

bdd_ptr cached(BddFsm_ptr self, bdd_ptr BddFsmCache_TAG::*field, bdd_ptr (*compute)(BddFsm_ptr)) {
  if (self->cache->*field == nullptr) self->cache->*field = compute(self);
  return bdd_dup(self->cache->*field);
}

bdd_ptr compute_fair_si(BddFsm_ptr self) {
  return fair_states_inputs(self, BDD_FSM_DIR_BWD);
}
bdd_ptr compute_revfair_si(BddFsm_ptr self) {
  return fair_states_inputs(self, BDD_FSM_DIR_FWD);
}
bdd_ptr compute_fair_states(BddFsm_ptr self) {
  bdd_ptr si = BddFsm_get_fair_states_inputs(self);
  bdd_ptr result = BddFsm_states_inputs_to_states(self, si);
  bdd_free(self->dd, si);
  return result;
}
bdd_ptr compute_revfair_states(BddFsm_ptr self) {
  bdd_ptr si = BddFsm_get_revfair_states_inputs(self);
  bdd_ptr result = BddFsm_states_inputs_to_states(self, si);
  bdd_free(self->dd, si);
  return result;
}

const char* const kAlgorithmNames[] = {"EL_bwd", "EL_fwd"};

struct ElfwdOption {
  unsigned int bit;
  const char* name;
  bool needed;
  const char* message;
};

const ElfwdOption kElfwdOptions[] = {
    {BDD_ELFWD_OPT_FORWARD_SEARCH, OPT_FORWARD_SEARCH, true,
     "Forward Emerson-Lei must be used with option forward_search enabled.\n"},
    {BDD_ELFWD_OPT_LTL_TABLEAU_FORWARD_SEARCH, OPT_LTL_TABLEAU_FORWARD_SEARCH, true,
     "Forward Emerson-Lei must be used with option ltl_tableau_forward_search enabled.\n"},
    {BDD_ELFWD_OPT_USE_REACHABLE_STATES, OPT_USE_REACHABLE_STATES, true,
     "Forward Emerson-Lei must be used with option use_reachable_states enabled.\n"},
    {BDD_ELFWD_OPT_COUNTER_EXAMPLES, OPT_COUNTER_EXAMPLES, false,
     "Forward Emerson-Lei must be used with counterexamples disabled (feature not implemented "
     "yet).\n"},
};

void print_one_state(BddFsm_ptr self, bdd_ptr states, FILE* out) {
  bdd_ptr state = BddEnc_pick_one_state(self->enc, states);
  BddEnc_print_bdd(self->enc, state, nullptr, out, nullptr);
  bdd_free(self->dd, state);
}

}  // namespace

bdd_ptr BddFsm_get_fair_states_inputs(BddFsm_ptr self) {
  return cached(self, &BddFsmCache_TAG::fair_states_inputs, compute_fair_si);
}

bdd_ptr BddFsm_get_revfair_states_inputs(BddFsm_ptr self) {
  return cached(self, &BddFsmCache_TAG::revfair_states_inputs, compute_revfair_si);
}

bdd_ptr BddFsm_get_fair_states(BddFsm_ptr self) {
  return cached(self, &BddFsmCache_TAG::fair_states, compute_fair_states);
}

bdd_ptr BddFsm_get_revfair_states(BddFsm_ptr self) {
  return cached(self, &BddFsmCache_TAG::revfair_states, compute_revfair_states);
}

bool BddFsm_is_fair_states(BddFsm_ptr self, bdd_ptr states) {
  bdd_ptr fair = BddFsm_get_fair_states(self);
  const bool result = bdd_entailed(self->dd, states, fair);
  bdd_free(self->dd, fair);
  return result;
}

void BddFsm_check_machine(BddFsm_ptr self) {
  DDMgr_ptr dd = self->dd;
  KorvuEnv_ptr env = bdd_fsm_env(self);
  OptsHandler_ptr opts = node_env_options(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  FILE* out = StreamMgr_get_output_stream(node_env_streams(env));

  if (opt_verbose_level_gt(opts, 0)) bdd_fsm_log(self, "Checking totality and deadlock states.\n");
  if (bdd_is_false(dd, self->init)) ErrorMgr_warning_fsm_init_empty(errmgr);
  if (bdd_is_false(dd, self->invar_states)) ErrorMgr_warning_fsm_invar_empty(errmgr);
  bdd_ptr fair = BddFsm_get_fair_states_inputs(self);
  if (bdd_is_false(dd, fair)) {
    ErrorMgr_warning_fsm_fairness_empty(errmgr);
  } else if (!bdd_is_false(dd, self->init) && !bdd_intersected(dd, self->init, fair)) {
    ErrorMgr_warning_fsm_init_and_fairness_empty(errmgr);
  }
  bdd_free(dd, fair);

  const char* rule = "##########################################################\n";
  bdd_ptr dead_ends = BddFsm_get_not_successor_states(self);
  if (bdd_is_false(dd, dead_ends)) {
    fprintf(out, "\n%s", rule);
    fprintf(out, "The transition relation is total: No deadlock state exists\n");
    fprintf(out, "%s", rule);
    bdd_free(dd, dead_ends);
    return;
  }

  fprintf(out, "\n%s", rule);
  fprintf(out, "The transition relation is not total. A state without\n");
  fprintf(out, "successors is:\n");
  array_t* layers = SymbTable_get_class_layer_names(self->symb_table, nullptr);
  NodeList_ptr vars = SymbTable_get_layers_sf_i_vars(self->symb_table, layers);
  BddEnc_print_bdd_begin(self->enc, vars, false);
  print_one_state(self, dead_ends, out);
  bdd_free(dd, dead_ends);

  if (self->cache->reachable_computed || opt_use_reachable_states(opts)) {
    bdd_ptr deadlocks = BddFsm_get_deadlock_states(self);
    if (bdd_is_false(dd, deadlocks)) {
      fprintf(out, "However, all the states without successors are\n");
      fprintf(out, "non-reachable, so the machine is deadlock-free.\n");
    } else {
      fprintf(out, "The transition relation is not deadlock-free.\n");
      fprintf(out, "A deadlock state is:\n");
      print_one_state(self, deadlocks, out);
    }
    bdd_free(dd, deadlocks);
  } else {
    fprintf(out, "NOTE: No-successor states could be non-reachable, so\n");
    fprintf(out, "      the machine could still be deadlock-free.\n");
    fprintf(out, "      Reachable states have to be computed to check this.\n");
  }
  BddEnc_print_bdd_end(self->enc);
  NodeList_destroy(vars);
  fprintf(out, "%s", rule);
}

BddOregJusticeEmptinessBddAlgorithmType Bdd_BddOregJusticeEmptinessBddAlgorithmType_from_string(
    const char* name) {
  for (int i = 0; i < 2; ++i) {
    if (strcmp(name, kAlgorithmNames[i]) == 0) {
      return static_cast<BddOregJusticeEmptinessBddAlgorithmType>(i);
    }
  }
  return BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_INVALID;
}

const char* Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(int kind) {
  if (kind < 0 || kind > 1) return "Unknown";
  return kAlgorithmNames[kind];
}

void Bdd_print_available_BddOregJusticeEmptinessBddAlgorithms(FILE* file) {
  fprintf(file, "The available algorithms are: ");
  for (const char* name : kAlgorithmNames) fprintf(file, "%s ", name);
  fprintf(file, "\n");
}

bool Bdd_elfwd_check_options(KorvuEnv_ptr env, unsigned int which_options, bool on_fail_print) {
  OptsHandler_ptr opts = node_env_options(env);
  bool ok = true;
  for (const ElfwdOption& o : kElfwdOptions) {
    if ((which_options & o.bit) == 0) continue;
    if (OptsHandler_get_bool_option_value(opts, o.name) == o.needed) continue;
    ok = false;
    if (on_fail_print) StreamMgr_print_error(node_env_streams(env), "%s", o.message);
  }
  return ok;
}

void* Bdd_elfwd_check_set_and_save_options(KorvuEnv_ptr env, unsigned int which_options) {
  OptsHandler_ptr opts = node_env_options(env);
  const bool loud = opt_verbose_level_gt(opts, 0);
  if (!Bdd_elfwd_check_options(env, which_options, loud) && loud) {
    StreamMgr_print_error(node_env_streams(env),
                          "Temporarily (un)setting options as required for forward Emerson-Lei.\n");
  }
  uint8_t* saved = new uint8_t[4]();
  for (size_t i = 0; i < 4; ++i) {
    const ElfwdOption& o = kElfwdOptions[i];
    if ((which_options & o.bit) == 0) continue;
    saved[i] = OptsHandler_get_bool_option_value(opts, o.name) ? 1 : 0;
    OptsHandler_set_bool_option_value(opts, o.name, o.needed);
  }
  return saved;
}

void Bdd_elfwd_restore_options(KorvuEnv_ptr env, unsigned int which_options, void* saved) {
  OptsHandler_ptr opts = node_env_options(env);
  uint8_t* values = static_cast<uint8_t*>(saved);
  for (size_t i = 0; i < 4; ++i) {
    const ElfwdOption& o = kElfwdOptions[i];
    if ((which_options & o.bit) == 0) continue;
    OptsHandler_set_bool_option_value(opts, o.name, values[i] != 0);
  }
  delete[] values;
}

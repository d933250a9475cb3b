/*
 * Decides a property of a concrete model by abstraction refinement. Cegar_loop turns away what the
 * method cannot handle, builds the abstract property and passes a shared CegarCtx through run to
 * iterate. Each round makes the abstraction, verifies the abstract property on it and, if that is
 * not proved, asks the refiner whether the counterexample is genuine; if it is not, new mirrors
 * and predicates go to the abstraction manager for the next round. The verdict is left in the
 * concrete property's status, while the return value only tells whether the loop was run.
 */
#include "tabri/core/cegar/cegar.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/opt/OptTable.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/cegar/cegarExpr.h"
#include "tabri/core/cegar/refbrox/refbrox.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/utils/tabriLog.h"

namespace {

// The default word "itp" in the option row stands for the same mode that Cegar_get_default sets,
// so the two have to change together.
const Opts_EnumRec kModes[] = {{"itp", REFBROX_ITP}, {"wp", REFBROX_WP}, {"uc", REFBROX_UC}};

// clang-format off
#define CEGAR_OPTIONS(X) \
  X(ENUM, kOptRefinement, CEGAR_OPT_REFINEMENT, "itp", true, kModes, NONE, NONE, NONE, NONE, NONE, NONE)
// clang-format on

OPT_TABLE_DECLARE(CEGAR_OPTIONS)
const OptRow kRows[] = OPT_TABLE_ROWS(CEGAR_OPTIONS);

// The theories the interpolating solver handles: Boolean, mixed
// arithmetic and bit vectors.
const int kInterpolationTheories = TABRI_THEORY_BOOLEAN | TABRI_THEORY_LIA_LRA | TABRI_THEORY_BV;

// Expands defines before normalising. The property and the refinement predicates both pass through
// here, so they are written over the same symbols.
node_ptr flat(KorvuEnv_ptr env, node_ptr e) {
  return MasterNormalizer_normalize_node(
      node_env_normalizer(env),
      Compile_FlattenSexpExpandDefine(compile_env_symb_table(env), e, nullptr));
}

// Verifies the abstract property on the abstract machines, with
// counterexamples on for this check only.
void check_abstract(CegarCtx* ctx) {
  KorvuEnv_ptr abs = ctx->abstract;
  Prop_ptr p = ctx->abstract_prop;
  // Set afresh in each round, because the abstract machines are rebuilt whenever the abstraction
  // is made again.
  Prop_set_scalar_sexp_fsm(p, fsm_env_sexp_fsm(abs));
  Prop_set_bool_sexp_fsm(p, fsm_env_bool_fsm(abs));
  Prop_set_bdd_fsm(p, fsm_env_bdd_fsm(abs));
  OptsHandler_ptr opts = node_env_options(abs);
  const bool saved = opt_counter_examples(opts);
  // iterate needs the trace of a failed check, whatever the user chose for the option.
  set_counter_examples(opts);
  Prop_verify(p);
  if (!saved) unset_counter_examples(opts);
}

// Called before the abstraction is unmade, so the property does not keep pointers to machines
// about to go. Setting the status back to unchecked lets the next round verify it again.
void reset_abstract(CegarCtx* ctx) {
  Prop_ptr p = ctx->abstract_prop;
  Prop_set_scalar_sexp_fsm(p, nullptr);
  Prop_set_bool_sexp_fsm(p, nullptr);
  Prop_set_bdd_fsm(p, nullptr);
  Prop_set_status(p, Prop_Unchecked);
}

// Adds what the manager lacks; true when something was added.
bool add_refinement(CegarCtx* ctx, NodeList_ptr candidates) {
  KorvuEnv_ptr env = ctx->concrete;
  SymbTable_ptr st = compile_env_symb_table(env);
  bool added = false;
  NODE_LIST_FOREACH(candidates, it) {
    node_ptr c = NodeList_get_elem_at(candidates, it);
    // A constant splits no states, so it cannot refine anything. The test is repeated below
    // because an expression may turn into a constant only after flattening and normalising.
    if (node_get_type(c) == TRUE || node_get_type(c) == FALSE) continue;
    // A variable is tracked exactly, through a mirror; any other expression becomes a predicate.
    if (SymbTable_is_symbol_var(st, c)) {
      if (AbstractionMgr_has_mirror(ctx->mgr, c)) continue;
      AbstractionMgr_add_mirror(ctx->mgr, c);
      added = true;
      continue;
    }
    node_ptr p =
        MasterCompilePredicateNormaliser_normalise_expr(ctx->normaliser, flat(env, c), true);
    if (node_get_type(p) == TRUE || node_get_type(p) == FALSE) continue;
    // The lookup uses the normalised form, the one that is stored, so two spellings with the same
    // normal form count once.
    if (AbstractionMgr_has_predicate(ctx->mgr, p)) continue;
    AbstractionMgr_add_predicate(ctx->mgr, p);
    added = true;
  }
  return added;
}

// Ends on a proof, a genuine counterexample, a spent bound or a round that adds nothing. The last
// two leave the concrete property's status untouched, which is how an undecided result shows.
void iterate(CegarCtx* ctx, Refbrox_ptr r, unsigned bound, const CegarOpts& opts) {
  for (unsigned counter = 1;; ++counter) {
    AbstractionMgr_make(ctx->mgr, &opts.abstraction);
    check_abstract(ctx);
    if (Prop_get_status(ctx->abstract_prop) == Prop_True) {
      Prop_set_status(ctx->concrete_prop, Prop_True);
      reset_abstract(ctx);
      AbstractionMgr_unmake(ctx->mgr);
      break;
    }
    // The property numbers traces from 1 and the refiner takes an index from 0, so trace 1 becomes
    // 0. The refiner is set up while the abstraction is still made.
    Refbrox_make(r, Prop_get_trace(ctx->abstract_prop) - 1);
    reset_abstract(ctx);
    AbstractionMgr_unmake(ctx->mgr);
    if (Refbrox_genuine(r)) {
      Prop_set_status(ctx->concrete_prop, Prop_False);
      Refbrox_unmake(r);
      break;
    }
    // Tested after the round's check, so at least one round is run: bounds 0 and 1 both stop after
    // the first, and bound 3 allows two refinements.
    if (counter >= bound) {
      Refbrox_unmake(r);
      break;
    }
    // Fetched before the refiner is unmade; the list is this function's to destroy.
    NodeList_ptr refinement = Refbrox_refinement(r);
    Refbrox_unmake(r);
    const bool added = add_refinement(ctx, refinement);
    NodeList_destroy(refinement);
    // With nothing new in the manager, the next round would build the same abstraction and meet
    // the same result.
    if (!added) break;
  }
}

// The loop; a failure releases the refiner and the abstract property's
// machines before it goes on to the caller.
void run(CegarCtx* ctx, int prop_index, unsigned bound, const CegarOpts& opts) {
  RefbroxCfg cfg{opts.refinement};
  Refbrox_ptr r = Refbrox_create(&cfg, ctx->mgr, prop_index);
  ErrorMgr_ptr errors = node_env_error_mgr(ctx->concrete);
  const bool ok = ErrorMgr_protect(errors, [&] { iterate(ctx, r, bound, opts); });
  if (!ok) {
    Refbrox_unmake(r);
    reset_abstract(ctx);
  }
  Refbrox_destroy(r);
  if (!ok) ErrorMgr_korvu_exit(errors, 1);
}

}  // namespace

void cegar_init_opts(OptsHandler_ptr opts) {
  OptTable_register(opts, kRows, OPT_COUNT_OF(kRows), nullptr);
}

void cegar_quit_opts(OptsHandler_ptr opts) {
  OptTable_unregister(opts, kRows, OPT_COUNT_OF(kRows));
}

void Cegar_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the Cegar package...\n");
  cegar_init_opts(node_env_options(env));
}

void Cegar_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the Cegar package...\n");
  cegar_quit_opts(node_env_options(env));
}

CegarOpts* Cegar_get_default(CegarOpts* out, KorvuEnv_ptr env) {
  Abstraction_get_default(&out->abstraction, env);
  out->refinement = REFBROX_ITP;
  return out;
}

CegarOpts* Cegar_get_opts(CegarOpts* out, OptsHandler_ptr opts) {
  Abstraction_get_opts(&out->abstraction, opts);
  out->refinement = OptsHandler_get_enum_option_value(opts, CEGAR_OPT_REFINEMENT);
  return out;
}

int Cegar_loop(AbstractionMgr_ptr mgr, int prop_index, int bound, CegarOpts opts) {
  KorvuEnv_ptr env = AbstractionMgr_get_concrete_environment(mgr);
  KorvuEnv_ptr abs = AbstractionMgr_get_abstract_environment(mgr);
  Prop_ptr prop = PropDbAccessor_get_prop_at_index(prob_env_prop_db(env), prop_index);
  const Prop_Type type = Prop_get_type(prop);
  if (type != Prop_Ctl && type != Prop_Ltl && type != Prop_Invar) UTIL_REACHED_INVALID_CODE();
  if (opts.refinement < REFBROX_ITP || opts.refinement > REFBROX_UC) UTIL_REACHED_INVALID_CODE();
  CegarCtx ctx{mgr,  env,     abs,
               prop, nullptr, MasterCompilePredicateNormaliser_create(compile_env_symb_table(env))};
  auto* fsm = fsm_env_sexp_fsm(env);
  node_ptr expr = flat(env, Prop_get_expr_core(prop));
  // The theory check matters only to the interpolating mode. Only CTL needs the universal test, as
  // LTL and invariant properties already speak of all paths, and a proof on the abstraction
  // carries over only for such properties.
  const bool refused =
      (opts.refinement == REFBROX_ITP &&
       Tabri_compile_check_theory_fsm_language_report(env, fsm, kInterpolationTheories) != 0) ||
      (type == Prop_Ctl && !cegar_is_universal(env, prop, expr));
  if (refused) {
    MasterCompilePredicateNormaliser_destroy(ctx.normaliser);
    return 1;
  }
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    node_ptr abstract_expr = abstract_property(&ctx, expr);
    ctx.abstract_prop = Prop_create_partial(abs, abstract_expr, type);
    PropDbAccessor_add(prob_env_prop_db(abs), ctx.abstract_prop);
    run(&ctx, prop_index, static_cast<unsigned>(bound), opts);
  });
  // An error in the middle of a round can leave the abstraction made; a normal end of the loop has
  // already unmade it.
  if (AbstractionMgr_has_been_made(mgr)) AbstractionMgr_unmake(mgr);
  if (ok && Prop_get_status(prop) == Prop_False && opt_counter_examples(node_env_options(env))) {
    // The number of traces is also the 1-based number of the last one: with three registered, 3 is
    // stored.
    Prop_set_trace(prop, TraceMgr_get_size(trace_env_trace_mgr(env)));
  }
  MasterCompilePredicateNormaliser_destroy(ctx.normaliser);
  if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return 0;
}

/*
 * Decides timed patterns by turning each into an LTL formula over a model extended with a real
 * clock. Every check goes through check_pattern, which builds the extended machine, has a Builder
 * method write the formula, runs the k-zeno check and copies status and trace number into a plain
 * result. The machine leaves the clock free to take any value; the formula itself says where it is
 * 0 and that it moves with time.
 */
#include "tabri/core/hasdel/hasdelPatterns.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/hasdel/hasdelInt.h"

namespace {

constexpr const char* kPatternLayer = "_layer_hasdel_patterns";

// The pieces the pattern formulas are made of.
struct Builder {
  KorvuEnv_ptr env;
  ExprMgr_ptr em;
  SymbTable_ptr st;
  node_ptr c;  // the pattern clock
  node_ptr t;  // the time variable

  node_ptr temporal(int kind, node_ptr a, node_ptr b = nullptr) const {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, a, b);
  }
  node_ptr zero() const { return ExprMgr_number(em, 0); }
  // The clock follows time: next(c) - c = next(t) - t.
  node_ptr follows() const {
    return ExprMgr_equal(em, ExprMgr_minus(em, ExprMgr_next(em, c, st), c),
                         ExprMgr_minus(em, ExprMgr_next(em, t, st), t), st);
  }
  // Builds c = 0 -> !(follows U (c <= T & !p)). A path whose clock starts elsewhere satisfies it
  // trivially. With T = 5 and clock values 0, 3, 6, a missing p at 3 breaks the property, while
  // one at 6 fails c <= T and does not.
  node_ptr universality(node_ptr p, node_ptr T) const {
    node_ptr late = ExprMgr_and(em, ExprMgr_le(em, c, T, st), ExprMgr_not(em, p));
    return ExprMgr_implies(em, ExprMgr_equal(em, c, zero(), st),
                           ExprMgr_not(em, temporal(U, follows(), late)));
  }
  // Builds c = 0 -> !((follows & !p) U c > T). With T = 5 and clock values 0, 3, 6, the property
  // breaks when p is false at 0 and 3; a p at 6 comes too late to help.
  node_ptr existence(node_ptr p, node_ptr T) const {
    node_ptr waiting = ExprMgr_and(em, follows(), ExprMgr_not(em, p));
    return ExprMgr_implies(em, ExprMgr_equal(em, c, zero(), st),
                           ExprMgr_not(em, temporal(U, waiting, ExprMgr_gt(em, c, T))));
  }
  // The clock runs up to 0 at p, so earlier points have negative values. With T = 5 and p at time
  // 10, a point at time 4 has c = -6 < -5; if no q holds after that point up to and including p,
  // the property breaks. Y makes follows speak of the step into a point rather than out of it.
  node_ptr precedence(node_ptr p, node_ptr q, node_ptr T) const {
    node_ptr since = temporal(S, ExprMgr_and(em, temporal(Y, follows()), ExprMgr_not(em, q)),
                              ExprMgr_lt(em, c, ExprMgr_unary_minus(em, T)));
    node_ptr start = ExprMgr_and(em, ExprMgr_equal(em, zero(), c, st), p);
    return ExprMgr_not(em, temporal(F, ExprMgr_and(em, start, since)));
  }
  // Under F any point can be the one where c is 0, and since the model leaves the clock free, each
  // p is tried as a start. With T = 5, p at time 10 and later points at 13 and 17, c runs 0, 3, 7:
  // the property breaks if q is absent at 10 and 13.
  node_ptr response(node_ptr p, node_ptr q, node_ptr T) const {
    node_ptr until =
        temporal(U, ExprMgr_and(em, follows(), ExprMgr_not(em, q)), ExprMgr_gt(em, c, T));
    node_ptr start = ExprMgr_and(em, ExprMgr_equal(em, c, zero(), st), p);
    return ExprMgr_not(em, temporal(F, ExprMgr_and(em, start, until)));
  }
};

// Builds the extended model and the pattern's property over it, checks it
// by k-zeno and gives back its status and trace.
template <typename Make>
HasdelPatternResult* check_pattern(KorvuEnv_ptr env, SexpFsm_ptr fsm, bool two_formulas,
                                   const HasdelZenoOpts& opts, Make&& make) {
  // Declared first and so destroyed last, after Prop_destroy, because the property's formula names
  // the clock declared in this layer.
  HasdelArtifactLayer layer(env, kPatternLayer);
  node_ptr clock = nullptr;
  node_ptr second = nullptr;
  SexpFsm_ptr model =
      hasdelPatterns_create_mod_fsm(env, fsm, &layer, &clock, two_formulas ? &second : nullptr);
  Builder b{env, wff_env_expr_mgr(env), layer.table(), clock, opts.time_var};
  Prop_ptr prop = Prop_create_partial(env, make(b), Prop_Ltl);
  Prop_set_scalar_sexp_fsm(prop, model);
  SexpFsm_destroy(model);
  if (opt_verbose_level_ge(node_env_options(env), 2)) {
    StreamMgr_nprint_output(node_env_streams(env), node_env_wff_printer(env),
                            "LTL for the pattern: %N\n", Prop_get_expr(prop));
  }
  auto* result = new HasdelPatternResult{Prop_Unchecked, -1};
  HasdelZenoOpts zeno = opts;
  zeno.compute_cex = true;
  zeno.bmc_lockstep = true;
  if (hasdel_check_ltl_property_kzeno(env, prop, nullptr, zeno) == 0) {
    result->status = Prop_get_status(prop);
    // The property numbers its traces from 1, with 0 for none, while the result counts from 0:
    // trace 3 becomes index 2, and 0 leaves -1.
    if (Prop_get_trace(prop) != 0) result->trace_index = Prop_get_trace(prop) - 1;
  } else {
    delete result;
    result = nullptr;
  }
  Prop_destroy(prop);
  return result;
}

}  // namespace

// Either of clock and second may be null, and that variable is then not declared. The product
// changes its first machine in place, so it is applied to a copy and fsm stays as it was.
SexpFsm_ptr hasdelPatterns_create_mod_fsm(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                          HasdelArtifactLayer* layer, node_ptr* clock,
                                          node_ptr* second) {
  (void)env;
  Set_t vars = Set_MakeEmpty();
  if (second != nullptr) {
    *second = layer->declare_real("hasdel_pattern_t_");
    vars = Set_AddMember(vars, reinterpret_cast<Set_Element_t>(*second));
  }
  if (clock != nullptr) {
    *clock = layer->declare_real("hasdel_pattern_clock_");
    vars = Set_AddMember(vars, reinterpret_cast<Set_Element_t>(*clock));
  }
  layer->commit();
  FlatHierarchy_ptr fh = FlatHierarchy_create(layer->table());
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    FlatHierarchy_add_var(fh, reinterpret_cast<node_ptr>(Set_GetMember(vars, it)));
  }
  SexpFsm_ptr fresh = SexpFsm_create(fh, vars);
  FlatHierarchy_destroy(fh);
  Set_ReleaseSet(vars);
  SexpFsm_ptr copy = SexpFsm_copy(fsm);
  SexpFsm_apply_synchronous_product(copy, fresh);
  SexpFsm_destroy(fresh);
  return copy;
}

HasdelPatternResult* hasdelPatterns_check_universality(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                                       node_ptr p, node_ptr T,
                                                       HasdelZenoOpts opts) {
  return check_pattern(env, fsm, false, opts,
                       [&](const Builder& b) { return b.universality(p, T); });
}

HasdelPatternResult* hasdelPatterns_check_absence(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr p,
                                                  node_ptr T, HasdelZenoOpts opts) {
  return check_pattern(env, fsm, false, opts,
                       [&](const Builder& b) { return b.universality(ExprMgr_not(b.em, p), T); });
}

HasdelPatternResult* hasdelPatterns_check_existence(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr p,
                                                    node_ptr T, HasdelZenoOpts opts) {
  return check_pattern(env, fsm, false, opts, [&](const Builder& b) { return b.existence(p, T); });
}

HasdelPatternResult* hasdelPatterns_check_precedence(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr p,
                                                     node_ptr q, node_ptr T, HasdelZenoOpts opts) {
  return check_pattern(env, fsm, true, opts,
                       [&](const Builder& b) { return b.precedence(p, q, T); });
}

HasdelPatternResult* hasdelPatterns_check_response_global(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                                          node_ptr p, node_ptr q, node_ptr T,
                                                          HasdelZenoOpts opts) {
  return check_pattern(env, fsm, true, opts, [&](const Builder& b) { return b.response(p, q, T); });
}

/*
 * Computes the candidate list by walking the expression trees of a hybrid network's processes.
 * Depending on the mode it starts from a weak walk, which gathers literals and frozen variables,
 * and adds a model walk, which builds a dynamics handler per process and a ModeBounds per mode.
 * ModeBounds breaks invariants and transitions down to single comparisons and solves these for the
 * elapsed time. The bounds of one model walk collect in a shared list that is stripped of repeats
 * at the end. The translation is borrowed and must outlive the calculator.
 */
#include "senvil/core/translate/SenvilLtlBounds.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/SenvilSymbolicHA.h"
#include "senvil/core/dynamics/SenvilDynHandler.h"
#include "senvil/core/dynamics/senvilDynUtils.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/translate/SenvilHyb2Disc.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilNumbers.h"
#include "senvil/core/utils/senvilUtils.h"

struct SenvilLtlBounds_TAG {
  EnvObject_TAG parent;
  SenvilHyb2Disc_ptr translation;
};

namespace {

constexpr const char* kLtlInit = "env_senvil_is_ltl_init";

KorvuEnv_ptr env_of(SenvilLtlBounds_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}
// These kinds are complete names and end a walk. Descending into a[3], for instance, would make
// get_consts collect the index 3 as if it were a constant of the model.
bool is_identifier(int kind) {
  return kind == ATOM || kind == DOT || kind == BIT || kind == ARRAY;
}
bool is_number(int kind) {
  return kind == NUMBER || kind == NUMBER_FRAC || kind == NUMBER_REAL || kind == NUMBER_EXP;
}

// Numbers and frozen variables of the expression, in the order met.
Set_t get_consts(SymbTable_ptr st, node_ptr e, Set_t set) {
  // Recurses into the left child and loops on the right one, so a long right-nested conjunction
  // does not deepen the call stack. For x <= c + 3 with c frozen and x not, the set gains c and 3.
  while (e != nullptr) {
    const int kind = node_get_type(e);
    if (is_number(kind)) return Set_AddMember(set, e);
    if (is_identifier(kind))
      return SymbTable_is_symbol_frozen_var(st, e) ? Set_AddMember(set, e) : set;
    // What these leaves hold in car and cdr is not an expression, so the walk has to stop before
    // it follows them.
    switch (kind) {
      case TRUE:
      case FALSE:
      case FAILURE:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
      case UWCONST:
      case SWCONST:
        return set;
      default:
        break;
    }
    set = get_consts(st, car(e), set);
    e = cdr(e);
  }
  return set;
}

SenvilNetwork_ptr src_net(SenvilLtlBounds_ptr self) {
  return SENVIL_NETWORK(SenvilHyb2Disc_get_src_net(self->translation));
}

// A subterm still to be visited, with the sign (1 or -1) gathered from the minus signs above it.
struct Term {
  node_ptr term;
  int sign;
};

// Extracts bounds under the rates of one mode. The three pointers are borrowed, and list is shared
// by the modes of all processes, so the methods append to it and return no bounds.
struct ModeBounds {
  SenvilLtlBounds_ptr self;
  SenvilDynSys_ptr sys;
  Olist_ptr list;

  KorvuEnv_ptr env() const { return env_of(self); }
  ExprMgr_ptr em() const { return wff_env_expr_mgr(env()); }

  // Integer literals are decided on the spot. For other coefficients each comparison result except
  // -1 counts as non-negative, zero included.
  bool non_negative(node_ptr c) {
    if (node_get_type(c) == NUMBER) return NODE_TO_INT(car(c)) >= 0;
    return sen_vil_utils_compare_node_num_zero(SenvilHyb2Disc_get_menc(self->translation), c) != -1;
  }

  // r * t + v for the rate of v, or null when it has none or none that moves.
  node_ptr moving(node_ptr v, int sign, bool up) {
    // The flag is up for an added variable and its opposite for a subtracted one, which pushes the
    // sum the other way. In x - y >= 5 up is true, so x is asked with true and y with false.
    node_ptr rate = SenvilDynSys_get_rate(sys, v, (sign < 0) != up);
    // A variable that stands still has to be left out: x <= 10 at rate 0 would give k = 0 and make
    // predicate divide by it.
    if (rate == nullptr || (node_get_type(rate) == NUMBER && NODE_TO_INT(car(rate)) == 0))
      return nullptr;
    return ExprMgr_plus(em(), ExprMgr_times(em(), rate, SenvilDynSys_get_ind_var(sys)), v);
  }

  // The moved sum of the continuous side; null when nothing moves.
  node_ptr moved_sum(node_ptr l, bool up) {
    node_ptr sum = nullptr;
    auto add = [&](node_ptr t) {
      if (t != nullptr) sum = sum == nullptr ? t : ExprMgr_plus(em(), sum, t);
    };
    // The stack replaces recursion, and a minus flips the sign of its right operand. In x - (y -
    // z) the variables are reached with signs 1 for x, -1 for y and 1 for z.
    std::vector<Term> stack{{l, 1}};
    while (!stack.empty()) {
      Term t = stack.back();
      stack.pop_back();
      const int kind = node_get_type(t.term);
      if (kind == ATOM || kind == DOT) {
        add(moving(t.term, t.sign, up));
      } else if (kind == PLUS) {
        stack.push_back({car(t.term), t.sign});
        stack.push_back({cdr(t.term), t.sign});
      } else if (kind == MINUS) {
        stack.push_back({car(t.term), t.sign});
        stack.push_back({cdr(t.term), -t.sign});
      } else if (kind == UMINUS) {
        stack.push_back({car(t.term), -t.sign});
      } else if (kind == TIMES) {
        node_ptr var = nullptr;
        // A product is flattened to find its variable: unary minuses go into sign, the remaining
        // factors into coefficient. A product without a variable of this mode's system is skipped,
        // as time does not move it.
        node_ptr coefficient = ExprMgr_number(em(), 1);
        int sign = t.sign;
        std::vector<node_ptr> factors{t.term};
        while (!factors.empty()) {
          node_ptr f = factors.back();
          factors.pop_back();
          const int fk = node_get_type(f);
          if (fk == TIMES) {
            factors.push_back(car(f));
            factors.push_back(cdr(f));
          } else if (fk == UMINUS) {
            sign = -sign;
            factors.push_back(car(f));
          } else if (is_identifier(fk) && SenvilDynSys_has_var(sys, f)) {
            var = f;
          } else {
            coefficient = ExprMgr_times(em(), coefficient, f);
          }
        }
        if (var == nullptr) continue;
        // A coefficient that is itself negative reverses the direction once more, so the rate
        // asked for follows the way the whole product moves.
        const int moved_sign = non_negative(coefficient) ? sign : -sign;
        add(moving(var, moved_sign, up));
      }
    }
    return sum;
  }

  // (k, P) with the sum equal to k * t + P.
  void split(node_ptr sum, node_ptr* k, node_ptr* p) {
    // Expects a sum built by moved_sum, whose summands are variables and rates times t. An
    // identifier other than t goes to P, and a summand that is neither an identifier nor a sum,
    // difference or negation is counted into k. For 2 * t + x the result is k = 2 and P = x.
    node_ptr t = SenvilDynSys_get_ind_var(sys);
    *k = ExprMgr_number(em(), 0);
    *p = ExprMgr_number(em(), 0);
    std::vector<Term> stack{{sum, 1}};
    while (!stack.empty()) {
      Term s = stack.back();
      stack.pop_back();
      const int kind = node_get_type(s.term);
      if (is_identifier(kind)) {
        node_ptr y = s.sign < 0 ? ExprMgr_unary_minus(em(), s.term) : s.term;
        // If the product of rate 1 and t was simplified to a bare t, it still has to count as
        // coefficient 1. The comparison is on node pointers.
        if (y == t)
          *k = ExprMgr_plus(em(), *k, ExprMgr_number(em(), 1));
        else
          *p = ExprMgr_plus(em(), *p, y);
      } else if (kind == PLUS || kind == MINUS) {
        stack.push_back({car(s.term), s.sign});
        stack.push_back({cdr(s.term), kind == MINUS ? -s.sign : s.sign});
      } else if (kind == UMINUS) {
        stack.push_back({car(s.term), -s.sign});
      } else {
        node_ptr coefficient = ExprMgr_number(em(), s.sign < 0 ? -1 : 1);
        std::vector<node_ptr> factors{s.term};
        while (!factors.empty()) {
          node_ptr f = factors.back();
          factors.pop_back();
          const int fk = node_get_type(f);
          // Dropping t from the product leaves the rate as the coefficient.
          if (f == t) continue;
          if (fk == TIMES) {
            factors.push_back(car(f));
            factors.push_back(cdr(f));
          } else if (fk == UMINUS) {
            coefficient = ExprMgr_unary_minus(em(), coefficient);
            factors.push_back(car(f));
          } else {
            if (fk == DIVIDE) {
              // The test is on dependencies, so a quotient of literals such as 1 / 3 passes and
              // stays a factor of k. The set is released first because the error leaves this
              // method.
              Set_t deps = Formula_GetDependencies(compile_env_symb_table(env()), f, nullptr);
              const bool constant = Set_IsEmpty(deps);
              Set_ReleaseSet(deps);
              if (!constant)
                ErrorMgr_internal_error(node_env_error_mgr(env()),
                                        "Found non-constant division while extracting bounds.\n");
            }
            coefficient = ExprMgr_times(em(), coefficient, f);
          }
        }
        *k = ExprMgr_plus(em(), *k, coefficient);
      }
    }
  }

  // Solves one comparison for time: the moved sum k * t + P meets the other side r at t = (r - P)
  // / k. For x <= 10 at rate 2 the sum is 2 * t + x, split gives k = 2 and P = x, and (10 - x) / 2
  // is appended.
  void predicate(node_ptr pred) {
    const int kind = node_get_type(pred);
    if (kind != EQUAL && kind != LT && kind != GT && kind != LE && kind != GE) return;
    SymbTable_ptr st = compile_env_symb_table(env());
    // Frozen variables are outside the requested types. A comparison over parameters and discrete
    // variables alone is dropped below, since elapsing time does not change it.
    Set_t deps = Formula_GetDependenciesByType(st, pred, nullptr, VFT_CURRENT | VFT_NEXT, false);
    const bool continuous = sen_vil_utils_set_has_vars_of_type(st, deps, SymbType_is_continuous);
    Set_ReleaseSet(deps);
    if (!continuous) return;
    Pair_ptr sides = sen_vil_dyn_utils_separate(em(), st, pred, sen_vil_dyn_utils_term_is_cont_var);
    auto* l = static_cast<node_ptr>(Pair_get_first(sides));
    auto* r = static_cast<node_ptr>(Pair_get_second(sides));
    Pair_destroy(sides);
    node_ptr sum = moved_sum(l, kind == GT || kind == GE);
    const bool verbose = opt_verbose_level_ge(node_env_options(env()), 2);
    if (sum == nullptr) {
      if (verbose)
        StreamMgr_nprint_output(node_env_streams(env()), node_env_wff_printer(env()),
                                "No bound for predicate predicate %N.\n", pred);
      return;
    }
    node_ptr k, p;
    split(sum, &k, &p);
    node_ptr bound = ExprMgr_divide(em(), ExprMgr_minus(em(), r, p), k);
    if (verbose)
      StreamMgr_nprint_output(node_env_streams(env()), node_env_wff_printer(env()),
                              "Bound for predicate %N: %N\n", pred, bound);
    Olist_append(list, bound);
  }

  // Takes e as constraints that hold together. A case contributes the values of its branches
  // without their conditions, and an implication its consequent alone, because the antecedent just
  // says when the constraint applies.
  void conjunction(node_ptr e) {
    if (e == nullptr || node_get_type(e) == TRUE) return;
    if (node_get_type(e) == CASE) {
      // A CASE node keeps the condition and value pair in car and the rest of the chain in cdr.
      // The kind test ends the walk at a last link that is no longer a CASE.
      for (node_ptr b = e; b != nullptr && node_get_type(b) == CASE; b = cdr(b))
        conjunction(cdr(car(b)));
      return;
    }
    node_ptr body = node_get_type(e) == IMPLIES ? cdr(e) : e;
    SenvilExprIter_ptr it = SenvilExprIter_create(body);
    for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it))
      predicate(SenvilExprIter_get_expr(it));
    SenvilExprIter_destroy(it);
  }

  // Lets through comparisons over the state before the jump. In next(x) = 0 the next set is not
  // empty and the comparison is dropped, since a reset value is not reached by moving at a rate.
  void candidate(node_ptr pred) {
    Set_t next =
        Formula_GetDependenciesByType(compile_env_symb_table(env()), pred, nullptr, VFT_NEXT, true);
    const bool current_only = Set_IsEmpty(next);
    Set_ReleaseSet(next);
    if (current_only) conjunction(pred);
  }

  // Walks a transition formula down to its comparisons; positive is flipped by each negation
  // passed. Comparisons reach candidate with the negations pushed in: !(x >= 5) enters GE with
  // positive false, goes on to LT as x < 5 with positive true, and x < 5 is handed over.
  void bool_comb(node_ptr e, bool positive) {
    if (e == nullptr) return;
    ExprMgr_ptr m = em();
    const int kind = node_get_type(e);
    switch (kind) {
      case CASE:
        for (node_ptr b = e; b != nullptr && node_get_type(b) == CASE; b = cdr(b)) {
          // A condition is walked in both polarities because it holds for its own branch and fails
          // for the later ones.
          bool_comb(car(car(b)), !positive);
          bool_comb(car(car(b)), positive);
          bool_comb(cdr(car(b)), positive);
        }
        return;
      case IMPLIES:
        bool_comb(car(e), !positive);
        bool_comb(cdr(e), positive);
        return;
      case IFF:
        // Either side may be true or false when the equivalence holds. With b <-> x <= 5 both x <=
        // 5 and x > 5 become candidates.
        for (node_ptr side : {car(e), cdr(e)}) {
          bool_comb(side, positive);
          bool_comb(side, !positive);
        }
        return;
      case AND:
      case OR:
        bool_comb(car(e), positive);
        bool_comb(cdr(e), positive);
        return;
      case NOT:
        bool_comb(car(e), !positive);
        return;
      case NEXT:
        // The operator is taken off, so next(x <= 5) is treated as x <= 5 and passes the test in
        // candidate, while next(x) <= 5 does not.
        bool_comb(car(e), positive);
        return;
      case EQUAL:
        // A negated equality excludes a single value and sets no boundary to reach, so it is
        // dropped.
        if (positive) candidate(e);
        return;
      case NOTEQUAL:
        bool_comb(ExprMgr_equal(m, car(e), cdr(e), nullptr), !positive);
        return;
      case LT:
        candidate(positive ? e : ExprMgr_ge(m, car(e), cdr(e), nullptr));
        return;
      case GT:
        // GT and GE are rewritten to their complement with the polarity flipped, which leaves LE
        // and LT to build the final relation. A positive x > 5 enters LE with positive false, and
        // LE rebuilds x > 5.
        bool_comb(ExprMgr_le(m, car(e), cdr(e), nullptr), !positive);
        return;
      case LE:
        candidate(positive ? e : ExprMgr_gt(m, car(e), cdr(e)));
        return;
      case GE:
        bool_comb(ExprMgr_lt(m, car(e), cdr(e)), !positive);
        return;
      default:
        // Identifiers, constants, set membership and every other operator
        // give no bound.
        return;
    }
  }
};

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<SenvilLtlBounds_ptr>(object);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

}  // namespace

SenvilLtlBounds_ptr SenvilLtlBounds_create(SenvilHyb2Disc_ptr translation) {
  SenvilLtlBounds_ptr self = ALLOC(SenvilLtlBounds_TAG, 1);
  // The source environment is the right one here because the invariants and transitions walked are
  // those of the source network.
  env_object_init(ENV_OBJECT(self),
                  SenvilTranslateBase_get_src_env(SENVIL_TRANSLATE_BASE(translation)));
  OBJECT(self)->finalize = finalize;
  self->translation = translation;
  return self;
}

void SenvilLtlBounds_destroy(SenvilLtlBounds_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The constant 1 is appended in each mode, so the list is not empty even for a network without
// constants. Repeats between the parts stay: a largest weak integer of 1 is listed next to the
// fixed 1.
Olist_ptr SenvilLtlBounds_compute_bound(SenvilLtlBounds_ptr self, int mode) {
  Olist_ptr out =
      mode == SENVIL_BOUNDS_ONE ? Olist_create() : SenvilLtlBounds_compute_weak_bound(self);
  Olist_append(out, ExprMgr_number(wff_env_expr_mgr(env_of(self)), 1));
  if (mode == SENVIL_BOUNDS_ALL) {
    Olist_ptr model = SenvilLtlBounds_compute_bound_model(self);
    Olist_concat(out, model);
    Olist_destroy(model);
  }
  return out;
}

Olist_ptr SenvilLtlBounds_compute_weak_bound(SenvilLtlBounds_ptr self) {
  SymbTable_ptr st = compile_env_symb_table(env_of(self));
  // One set serves all processes, so a constant they share is collected once.
  Set_t consts = Set_MakeEmpty();
  for (SenvilNetworkIter it = SenvilNetworkIter_get_first(src_net(self), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it)) {
    SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(
        SENVIL_NETWORK_PROC_HYBRID(SenvilNetworkIter_get_proc(it)));
    consts = get_consts(st, SenvilSymbolicHA_get_invar_expr(ha), consts);
    consts = get_consts(st, SenvilSymbolicHA_get_trans_expr(ha), consts);
  }
  Olist_ptr out = Olist_create();
  // The engine's bound is the largest candidate, so smaller integers cannot change it and one is
  // enough. Other kinds of number and frozen variables are kept, as they are not compared here: 3,
  // 7, 0.5 and a frozen c leave 0.5, c and 7, with 7 last.
  node_ptr largest = nullptr;
  for (Set_Iterator_t i = Set_GetFirstIter(consts); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    auto* c = static_cast<node_ptr>(Set_GetMember(consts, i));
    if (node_get_type(c) != NUMBER)
      Olist_append(out, c);
    else if (largest == nullptr || NODE_TO_INT(car(c)) > NODE_TO_INT(car(largest)))
      largest = c;
  }
  if (largest != nullptr) Olist_append(out, largest);
  Set_ReleaseSet(consts);
  return out;
}

Olist_ptr SenvilLtlBounds_compute_bound_model(SenvilLtlBounds_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  Olist_ptr found = Olist_create();
  for (SenvilNetworkIter it = SenvilNetworkIter_get_first(src_net(self), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(it); it = SenvilNetworkIter_get_next(it)) {
    auto* proc = SENVIL_NETWORK_PROC_HYBRID(SenvilNetworkIter_get_proc(it));
    Set_t cont = SenvilNetworkProcHybrid_get_cont_vars(proc);
    if (Set_IsEmpty(cont)) {
      Set_ReleaseSet(cont);
      continue;
    }
    cont = Set_Freeze(cont);
    SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(proc);
    SenvilDynHandler_ptr handler = SenvilDynHandler_create(
        env, SenvilHyb2Disc_get_menc(self->translation), SenvilSymbolicHA_get_flow_expr(ha),
        SenvilSymbolicHA_get_explicit_flow_expr(ha), SenvilSymbolicHA_get_invar_expr(ha), cont,
        sen_vil_utils_get_delta_var(env,
                                    SenvilNetworkProcess_get_name(SENVIL_NETWORK_PROCESS(proc))));
    // An error from the handler or from split ends the whole walk, so the catch block releases the
    // bounds found so far along with this process's handler and variable set.
    try {
      SenvilDynHandler_enumerate_modes(handler);
      for (auto m = SenvilDynHandlerIter_get_first(handler); !SenvilDynHandlerIter_is_end(m);
           m = SenvilDynHandlerIter_get_next(m)) {
        ModeBounds mode{self, SenvilDynHandlerIter_get_dyn_sys(m), found};
        SenvilExprIter_ptr c = SenvilExprIter_create(SenvilDynSys_get_invariant(mode.sys));
        for (; !SenvilExprIter_is_empty(c); SenvilExprIter_next(c))
          mode.conjunction(SenvilExprIter_get_expr(c));
        SenvilExprIter_destroy(c);
        // The transition relation belongs to the process, but the rates belong to the mode, so it
        // is walked again for each one. The guard x >= 6 gives (6 - x) / 1 at rate 1 and (6 - x) /
        // 2 at rate 2.
        mode.bool_comb(SenvilSymbolicHA_get_trans_expr(ha), true);
      }
    } catch (...) {
      SenvilDynHandler_destroy(handler);
      Set_ReleaseSet(cont);
      Olist_destroy(found);
      throw;
    }
    SenvilDynHandler_destroy(handler);
    Set_ReleaseSet(cont);
  }
  // Modes with equal rates yield the same transition bounds again. Keeping the first occurrence
  // preserves the order of discovery.
  Olist_ptr out = Olist_create();
  for (Oiter i = Olist_first(found); !Oiter_is_end(i); i = Oiter_next(i))
    if (!Olist_contains(out, Oiter_element(i))) Olist_append(out, Oiter_element(i));
  Olist_destroy(found);
  return out;
}

int SenvilLtl_get_bounds(KorvuEnv_ptr env, FILE* out) {
  SenvilLtlBounds_ptr bounds = SenvilLtlBounds_create(SenvilTranslate_get_hyb2disc(env));
  Olist_ptr list = nullptr;
  try {
    list = SenvilLtlBounds_compute_bound(bounds, SENVIL_BOUNDS_ALL);
  } catch (...) {
    SenvilLtlBounds_destroy(bounds);
    throw;
  }
  // The calculator can go before the printing, because the list belongs to this function and does
  // not refer to it.
  SenvilLtlBounds_destroy(bounds);
  fputs("List of bounds found for the models:\n", out);
  for (Oiter i = Olist_first(list); !Oiter_is_end(i); i = Oiter_next(i)) {
    print_node(node_env_wff_printer(env), out, static_cast<node_ptr>(Oiter_element(i)));
    fputs("\n", out);
  }
  Olist_destroy(list);
  return 0;
}

void SenvilLtl_init(KorvuEnv_ptr env) {
  // The flag test makes a repeated call do nothing; SenvilLtl_quit has the matching test, so
  // quitting without a prior init is harmless too.
  if (!KorvuEnv_get_flag(env, kLtlInit)) KorvuEnv_set_flag(env, kLtlInit, true);
}

void SenvilLtl_quit(KorvuEnv_ptr env) {
  if (KorvuEnv_get_flag(env, kLtlInit)) KorvuEnv_remove_flag(env, kLtlInit);
}

/*
 * Replays an abstract counterexample on the concrete model with the SMT solver and, when the
 * replay fails, draws new predicates from the reason. Refbrox_make loads the trace and the
 * unrolled model into a solver, Refbrox_genuine solves them and then tries the fairness
 * conditions, and Refbrox_refinement reads what that last solve left behind, so the three must run
 * in this order. The mode fixed at creation picks both the solver options and the source of
 * predicates: interpolants, weakest preconditions or an unsat core. Refbrox_unmake drops
 * everything tied to one trace, after which the same object can be made again for another.
 */
#include "tabri/core/cegar/refbrox/refbrox.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/BiMap.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/cegar/cegarExpr.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

// The layer holds one selector variable per fairness condition and exists only from a fairness
// check to the following Refbrox_unmake.
#define REFBROX_LAYER "__refbrox_cslay__"
#define REFBROX_SELECTOR_PREFIX "__refbrox_cs_"

// State of one checker. Some fields last as long as the object (manager, environments, property,
// normaliser, cache), the others are filled by Refbrox_make or later and reset by Refbrox_unmake.
struct Refbrox_TAG {
  int mode;
  AbstractionMgr_ptr mgr;
  KorvuEnv_ptr concrete;
  KorvuEnv_ptr abstract;
  Prop_ptr prop;
  // Null except between make and unmake, which is how Refbrox_unmake tells whether there is
  // anything to undo.
  BroxEnc_ptr enc;
  MasterCompilePredicateNormaliser_ptr normaliser;
  // Borrowed from the abstract environment's trace manager and never freed here.
  Trace_ptr cex;
  // The solver's answer for the path without fairness, or -1 before solving. Refinement branches
  // on it.
  int path_status;
  // Counted in transitions: a trace of length 3 has states at times 0 to 3.
  int length;
  // Concrete forms of abstract expressions. It survives unmake, so later traces reuse earlier
  // translations.
  hash_ptr cache;
  // Interpolation groups in order of creation, which is also the order of time. Interpolants are
  // asked for prefixes of this vector.
  std::vector<int> groups;
  int group_count;
  // Number of backward steps already taken for the current trace.
  int wp_step;
  std::vector<node_ptr> wp_formulas;
  // Maps a formula to its precondition, or to kNone when it is known to have none.
  hash_ptr wp_memo;
  // Preconditions over the bits of words, which the solver's encoding
  // does not name: they are normalised without it.
  std::unordered_set<node_ptr> wp_bitwise;
  int fair_status;
  // Maps a selector to its condition: p for justice, the pair (p, q) for compassion.
  BiMap_ptr selectors;
  // Selectors in the order of the conditions, so index k names the same condition in both vectors
  // of check_fairness.
  std::vector<node_ptr> selector_order;
  // Non-null only once a fairness check has created the layer, which tells unmake to remove it.
  SymbLayer_ptr fair_layer;
};

namespace {

// A precondition memoised as "none".
node_ptr const kNone = reinterpret_cast<node_ptr>(1);

// Relies on the modes being consecutive values from REFBROX_ITP to REFBROX_UC.
void check_mode(int mode) {
  if (mode < REFBROX_ITP || mode > REFBROX_UC) UTIL_REACHED_INVALID_CODE();
}

// Asserts what abstract step i says about the concrete model, one constraint per variable assigned
// in the step.
void make_a2c_step(Refbrox_ptr r, TraceIter step, int i) {
  SymbTable_ptr ast = compile_env_symb_table(r->abstract);
  SymbTable_ptr cst = compile_env_symb_table(r->concrete);
  ExprMgr_ptr em = wff_env_expr_mgr(r->concrete);
  TraceStepIter it;
  Trace_step_iter(&it, r->cex, step, TRACE_ITER_SF_VARS | TRACE_ITER_I_VARS);
  node_ptr symbol = nullptr;
  node_ptr value = nullptr;
  while (Trace_step_iter_fetch(&it, &symbol, &value)) {
    node_ptr c = nullptr;
    if (SymbTable_is_symbol_bool_var(ast, symbol)) {
      // A Boolean variable stands for its predicate or mirror, and the value decides the sign: if
      // it stands for x < 3 and is not TRUE in the step, !(x < 3) is asserted.
      c = cegar_concretization(r->mgr, r->cache, symbol);
      if (node_get_type(value) != TRUE) c = ExprMgr_not(em, c);
    } else {
      // Non-Boolean variables are mirrors, so name and value are ported as they are and equated.
      c = ExprMgr_equal(em, E2E_port_node(r->abstract, r->concrete, symbol),
                        E2E_port_node(r->abstract, r->concrete, value), cst);
    }
    // A trace keeps the input that leads into a state with that state; the
    // unrolling reads it at the time before.
    const int t = SymbTable_is_symbol_input_var(ast, symbol) ? i - 1 : i;
    // An input stored with step 3 is asserted at time 2. One stored with step 0 would fall at time
    // -1, before the path begins, and is dropped.
    if (t < 0) continue;
    BroxEnc_assert_expr(r->enc, BroxEnc_expr_to_timed_expr(r->enc, c, t));
  }
}

// Step 0 brings the initial condition and step i the transition from i - 1 to i, so the steps
// together unroll the model exactly once.
void assert_fragment(Refbrox_ptr r, int i) {
  SexpFsm_ptr fsm = fsm_env_sexp_fsm(r->concrete);
  BroxEnc_assert_expr(r->enc, i == 0 ? BroxBmc_Model_GetInit0(r->enc, fsm)
                                     : BroxBmc_Model_GetUnrolling(r->enc, fsm, i - 1, i));
}

// Later assertions go into the group set here, so it has to be opened before the formulas that
// belong to it.
void new_group(Refbrox_ptr r) {
  brox_env env = BroxEnc_get_environment(r->enc);
  const int g = brox_create_itp_group(env);
  brox_set_itp_group(env, g);
  r->groups.push_back(g);
  r->group_count = static_cast<int>(r->groups.size());
}

node_ptr pn_normalise(Refbrox_ptr r, node_ptr e) {
  return MasterCompilePredicateNormaliser_normalise_expr(r->normaliser, e, true);
}

node_ptr flat(Refbrox_ptr r, node_ptr e) {
  // Defines are expanded first, so that the atoms taken from the result speak of variables and not
  // of define names.
  return MasterNormalizer_normalize_node(
      node_env_normalizer(r->concrete),
      Compile_FlattenSexpExpandDefine(compile_env_symb_table(r->concrete), e, nullptr));
}

void append_candidates(Refbrox_ptr r, node_ptr e, NodeList_ptr out) {
  cegar_extract_predicates(r->concrete, compile_env_symb_table(r->concrete), e, out);
}

// p at l | ... | p at n-1 (p at l alone when l + 1 is not below n).
node_ptr somewhere_on_loop(Refbrox_ptr r, node_ptr p, int l, int n) {
  // The upper end is held at l at least, so the interval is never empty: l = 1, n = 4 gives times
  // 1 to 3, and l = 3, n = 4 gives time 3 alone.
  return BroxBmc_untimed_to_timed_or_interval(wff_env_expr_mgr(r->concrete), p, l,
                                              n - 1 > l ? n - 1 : l);
}

// Solves the path again, asking that every fairness condition be met on the loop. Each condition
// hangs on its own selector, assumed true, so that on failure the solver can name the conditions
// that clash. Without any condition the path's own answer stands.
int check_fairness(Refbrox_ptr r) {
  SexpFsm_ptr fsm = fsm_env_sexp_fsm(r->concrete);
  node_ptr justice = SexpFsm_get_justice(fsm);
  node_ptr compassion = SexpFsm_get_compassion(fsm);
  if (justice == nullptr && compassion == nullptr) return r->path_status;
  TraceIter loop = Trace_first_iter(r->cex);
  const int first = Trace_get_first_loopback_from(r->cex, &loop);
  const int n = r->length + 1;
  // No loop back: nothing shows the fairness conditions infinitely often.
  if (first < 0) return 0;
  // Turns the loopback step number into a time by subtracting one, with 0 as the floor: 3 becomes
  // 2, while 1 and 0 both become 0.
  const int l = first - 1 < 0 ? 0 : first - 1;
  SymbTable_ptr st = compile_env_symb_table(r->concrete);
  ExprMgr_ptr em = wff_env_expr_mgr(r->concrete);
  r->fair_layer = SymbTable_create_layer(st, REFBROX_LAYER, SYMB_LAYER_POS_DEFAULT_ZERO);
  std::vector<std::pair<node_ptr, node_ptr>> conditions;
  // A null second part marks a justice condition from here on.
  for (node_ptr j = justice; j != nullptr; j = cdr(j)) conditions.push_back({car(j), nullptr});
  for (node_ptr c = compassion; c != nullptr; c = cdr(c)) {
    conditions.push_back({car(car(c)), cdr(car(c))});
  }
  for (const auto& [p, q] : conditions) {
    // The index is the number of selectors made so far, so each condition gets its own.
    node_ptr s = abstraction_make_fresh_indexed_symbol(st, REFBROX_SELECTOR_PREFIX,
                                                       static_cast<int>(r->selector_order.size()));
    SymbLayer_declare_state_var(r->fair_layer, s,
                                SymbType_create(r->concrete, SYMB_TYPE_BOOLEAN, nullptr));
    BiMap_put(r->selectors, s,
              q == nullptr ? p : NodeMgr_find_node(node_env_node_mgr(r->concrete), CONS, p, q));
    r->selector_order.push_back(s);
  }
  // The layer enters the Boolean encoder first, then the BDD encoder, then the solver's encoder,
  // which was created from the BDD one. Refbrox_unmake takes it out in the reverse order.
  for (BaseEnc_ptr e :
       {BASE_ENC(KorvuEnv_get_value(r->concrete, ENV_BOOL_ENCODER)),
        BASE_ENC(KorvuEnv_get_value(r->concrete, ENV_BDD_ENCODER)), BASE_ENC(r->enc)}) {
    BaseEnc_commit_layer(e, REFBROX_LAYER);
  }
  std::vector<brox_term> assumptions;
  for (size_t k = 0; k < conditions.size(); ++k) {
    // The selector is a state variable, but only its copy at time 0 is used, as it marks a
    // condition and not a state.
    node_ptr s = ExprMgr_attime(em, r->selector_order[k], 0, st);
    const auto& [p, q] = conditions[k];
    // Justice asks for p somewhere on the loop. Compassion asks for q on the loop only if p occurs
    // there.
    node_ptr body = q == nullptr ? somewhere_on_loop(r, p, l, n)
                                 : ExprMgr_implies(em, somewhere_on_loop(r, p, l, n),
                                                   somewhere_on_loop(r, q, l, n));
    // This implication constrains nothing by itself and takes effect through the assumption of s
    // below.
    BroxEnc_assert_expr(r->enc, ExprMgr_implies(em, s, body));
    assumptions.push_back(BroxEnc_expr_to_term(r->enc, s));
  }
  // The path constraints are still asserted, so this solves path and fairness together.
  return brox_solve_with_assumptions(BroxEnc_get_environment(r->enc), assumptions.data(),
                                     assumptions.size());
}

// A next assignment made of nested cases as its guarded assignments, in
// order: each alternative's condition is joined to the enclosing ones; a
// FAILURE rest ends a case, any other rest is visited under the enclosing
// condition (so an unconditioned assignment adds a value without a
// condition).
void extract_assign_cases_recur(Refbrox_ptr r, node_ptr condition, node_ptr e,
                                std::vector<node_ptr>& conditions, std::vector<node_ptr>& values) {
  NodeMgr_ptr nm = node_env_node_mgr(r->concrete);
  switch (node_get_type(e)) {
    case EQDEF:
      // Without an enclosing condition only a value is added, leaving the values one longer than
      // the conditions. word_bit_preconditions recognises a default by that difference.
      if (condition != nullptr) conditions.push_back(condition);
      values.push_back(e);
      return;
    case CASE: {
      node_ptr alt = car(e);
      // For "case a : (case b : e1; e2); e3" the conditions are a & b and a, and the values e1, e2
      // and e3. Earlier conditions are not negated in later ones, so the result is right only when
      // read in order, first match first.
      node_ptr c =
          condition == nullptr ? car(alt) : NodeMgr_find_node(nm, AND, condition, car(alt));
      extract_assign_cases_recur(r, c, cdr(alt), conditions, values);
      if (node_get_type(cdr(e)) != FAILURE) {
        extract_assign_cases_recur(r, condition, cdr(e), conditions, values);
      }
      return;
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// The expression each conjunct "next(bit) iff e" (either way round) of a
// Boolean assignment gives its bit.
void collect_bit_values(ExprMgr_ptr em, node_ptr b,
                        std::vector<std::pair<node_ptr, node_ptr>>& out) {
  // Conjuncts of any other shape are passed over, and a bit that gets no expression from some
  // assignment ends up without a precondition.
  if (b == nullptr) return;
  const int kind = node_get_type(b);
  if (kind == AND) {
    collect_bit_values(em, car(b), out);
    collect_bit_values(em, cdr(b), out);
  } else if (kind == IFF) {
    // The side that is not next(bit) is taken as the value; an equivalence with no next on either
    // side adds nothing.
    if (node_get_type(car(b)) == NEXT)
      out.push_back({car(car(b)), cdr(b)});
    else if (node_get_type(cdr(b)) == NEXT)
      out.push_back({car(cdr(b)), car(b)});
  } else if (kind == NEXT) {
    // A constant bit is folded to the bit or its negation.
    out.push_back({car(b), ExprMgr_true(em)});
  } else if (kind == NOT && node_get_type(car(b)) == NEXT) {
    // A negated next bit means the bit becomes false.
    out.push_back({car(car(b)), ExprMgr_false(em)});
  }
}

// The preconditions of every bit of the word w, memoised, from w's guarded
// next assignments: bit k's is "case c1 : e1k; ... cn : enk; default"
// where eik is what the i-th assignment gives bit k and the default the
// unconditioned assignment's, or a failure when every assignment is
// guarded. False when w has no next assignment or is not a word.
bool word_bit_preconditions(Refbrox_ptr r, node_ptr w) {
  SymbTable_ptr st = compile_env_symb_table(r->concrete);
  if (!SymbTable_is_symbol_var(st, w)) return false;
  SymbType_ptr type = SymbTable_get_var_type(st, w);
  if (SymbType_is_enum(type)) return false;
  node_ptr t = SexpFsm_get_var_trans(fsm_env_sexp_fsm(r->concrete), w);
  if (t == nullptr) return false;
  std::vector<node_ptr> conditions, values;
  // Normalised before the split, so the conditions and values found are already in the predicate
  // normaliser's form.
  extract_assign_cases_recur(r, nullptr, pn_normalise(r, t), conditions, values);
  NodeMgr_ptr nm = node_env_node_mgr(r->concrete);
  ErrorMgr_ptr errors = node_env_error_mgr(r->concrete);
  // Equal counts mean that every assignment is guarded, so a failure fills the place of the
  // default. With 2 conditions and 3 values the third value is the default.
  node_ptr failure = conditions.size() == values.size()
                         ? ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                                 FAILURE_CASE_NOT_EXHAUSTIVE, -1)
                         : nullptr;
  BddEnc_ptr bdd_enc = enc_env_bdd_encoder(r->concrete);
  // bit -> the expression of each value, in order
  std::vector<std::pair<node_ptr, std::vector<node_ptr>>> bits;
  for (size_t i = 0; i < values.size(); ++i) {
    std::vector<std::pair<node_ptr, node_ptr>> pairs;
    // Each assignment is turned into Boolean form, where the word's new value appears as one
    // conjunct per bit.
    collect_bit_values(wff_env_expr_mgr(r->concrete), Compile_detexpr2bexpr(bdd_enc, values[i]),
                       pairs);
    for (const auto& [bit, e] : pairs) {
      // Bits of other variables are not wanted here, since only w's own are memoised.
      if (node_get_type(bit) != BIT || car(bit) != w) continue;
      // Copied in: not every compiler of the fuzz tree lets a lambda name a
      // structured binding.
      auto at = std::find_if(bits.begin(), bits.end(),
                             [bit = bit](const auto& b) { return b.first == bit; });
      if (at == bits.end()) {
        // One slot per assignment, null until filled, so a gap stays visible to the completeness
        // test.
        bits.push_back({bit, std::vector<node_ptr>(values.size(), nullptr)});
        at = bits.end() - 1;
      }
      at->second[i] = e;
    }
  }
  for (const auto& [bit, es] : bits) {
    bool complete = true;
    // A bit needs an expression from every assignment, as a case with a missing value could not be
    // built.
    for (node_ptr e : es) complete = complete && e != nullptr;
    node_ptr pre = nullptr;
    if (complete) {
      pre = failure != nullptr ? failure : es.back();
      // Built from the last condition to the first, so the first ends up outermost and keeps its
      // priority: from default e3 comes "c2 : e2; e3", then "c1 : e1; c2 : e2; e3".
      for (size_t i = conditions.size(); i-- > 0;) {
        pre = NodeMgr_find_node(nm, CASE, NodeMgr_find_node(nm, COLON, conditions[i], es[i]), pre);
      }
      // Bits are no symbols of the solver's encoding: the plain
      // normaliser shares the node.
      pre = MasterNormalizer_normalize_node(node_env_normalizer(r->concrete), pre);
      // Marked so that weakest_precondition keeps any formula built on it away from the solver's
      // encoder.
      r->wp_bitwise.insert(pre);
    }
    // Stored even when there is none, so that the same word is not worked out again for this bit.
    insert_assoc(r->wp_memo, bit, pre == nullptr ? kNone : pre);
  }
  return true;
}

// The precondition of f through the next assignments of the concrete
// machine, or null when some variable of f has none.
node_ptr weakest_precondition(Refbrox_ptr r, node_ptr f) {
  if (f == nullptr) return nullptr;
  // The memo has three outcomes: absent, known to have no precondition, or the precondition
  // itself.
  node_ptr known = static_cast<node_ptr>(find_assoc(r->wp_memo, f));
  if (known != nullptr) return known == kNone ? nullptr : known;
  SymbTable_ptr st = compile_env_symb_table(r->concrete);
  NodeMgr_ptr nm = node_env_node_mgr(r->concrete);
  node_ptr res = nullptr;
  bool none = false;
  const int kind = node_get_type(f);
  // All constant leaf kinds share the TRUE branch, since a constant is its own precondition.
  switch (node_kind_is_constant_leaf(kind) ? TRUE : kind) {
    case TRUE:
      res = f;
      break;
    case ARRAY:
    case ATOM:
    case DOT: {
      if (!SymbTable_is_symbol_var(st, f)) {
        res = f;  // a constant
        break;
      }
      node_ptr t = SexpFsm_get_var_trans(fsm_env_sexp_fsm(r->concrete), f);
      // Only a plain assignment can be substituted for the variable. With next(x) := y + 1, the
      // formula x < 3 becomes y + 1 < 3. A variable whose assignment is split into cases counts as
      // having none here.
      if (t != nullptr && node_get_type(t) == EQDEF) {
        res = BroxEnc_normalize_expr(r->enc, cdr(t));
      } else {
        none = true;
      }
      break;
    }
    case BIT: {
      // Every bit of the word is worked out (and memoised) at once.
      if (word_bit_preconditions(r, car(f))) {
        // The word's bits are now in the memo. A bit that none of its assignments mentions is
        // still absent and is recorded as having none below.
        known = static_cast<node_ptr>(find_assoc(r->wp_memo, f));
        if (known != nullptr) return known == kNone ? nullptr : known;
      }
      none = true;
      break;
    }
    default: {
      node_ptr a = car(f) == nullptr ? nullptr : weakest_precondition(r, car(f));
      node_ptr b = cdr(f) == nullptr ? nullptr : weakest_precondition(r, cdr(f));
      // Null means both "no child" and "no precondition", so the child itself is looked at to tell
      // them apart. One operand without a precondition leaves the whole term without one.
      if ((car(f) != nullptr && a == nullptr) || (cdr(f) != nullptr && b == nullptr)) {
        none = true;
      } else {
        res = NodeMgr_find_node(nm, kind, a, b);
        // The mark spreads upwards: a term over a marked operand contains bits too, so it is
        // normalised with the plain normaliser and marked in turn.
        if (r->wp_bitwise.count(a) != 0 || r->wp_bitwise.count(b) != 0) {
          if (kind != COLON) {
            res = MasterNormalizer_normalize_node(node_env_normalizer(r->concrete), res);
          }
          r->wp_bitwise.insert(res);
        } else if (kind != COLON) {
          // The alternatives of a case are no expressions of their own.
          res = BroxEnc_normalize_expr(r->enc, res);
        }
      }
    }
  }
  // Failures are stored as well, which keeps a shared subterm from being explored again.
  insert_assoc(r->wp_memo, f, none ? kNone : res);
  return none ? nullptr : res;
}

// Walks backwards from the property's atoms, one transition per pass, and collects the atoms of
// each precondition as candidates.
void refine_by_wp(Refbrox_ptr r, NodeList_ptr result) {
  // Seeded only on the first call after Refbrox_make; wp_step and wp_formulas keep the position
  // between calls.
  if (r->wp_step == 0) {
    NodeList_ptr list = NodeList_create();
    append_candidates(r, pn_normalise(r, flat(r, Prop_get_expr_core(r->prop))), list);
    // The encoder normalises the atoms: it takes no temporal operators.
    NODE_LIST_FOREACH(list, it) {
      r->wp_formulas.push_back(BroxEnc_normalize_expr(r->enc, NodeList_get_elem_at(list, it)));
    }
    NodeList_destroy(list);
  }
  // Runs length + 1 passes, so a trace of length 2 gives passes 0, 1 and 2. A further call for the
  // same trace finds nothing left to do.
  while (r->wp_step <= r->length) {
    std::vector<node_ptr> next;
    for (node_ptr f : r->wp_formulas) {
      node_ptr w = weakest_precondition(r, f);
      // A formula without a precondition drops out here, and the others go on.
      if (w == nullptr) continue;
      next.push_back(w);
      // A formula equal to its own precondition brings no new atoms but stays in the set for the
      // next pass.
      if (w != f) append_candidates(r, w, result);
    }
    r->wp_formulas = next;
    ++r->wp_step;
  }
}

// The list's expressions made untimed, in a new list.
NodeList_ptr untimed(Refbrox_ptr r, NodeList_ptr list) {
  NodeList_ptr out = NodeList_create();
  NODE_LIST_FOREACH(list, it) {
    NodeList_append(out, BroxEnc_expr_to_untimed_expr(r->enc, NodeList_get_elem_at(list, it)));
  }
  // The list passed in is consumed, so the caller must use only the returned one.
  NodeList_destroy(list);
  return out;
}

}  // namespace

void Refbrox_cfg_init(RefbroxCfg* cfg) {
  cfg->mode = REFBROX_ITP;
}

// Finds the property and sets up what outlives a single trace. The solver is created later, by
// Refbrox_make.
Refbrox_ptr Refbrox_create(const RefbroxCfg* cfg, AbstractionMgr_ptr mgr, int prop_index) {
  check_mode(cfg->mode);
  // The braces zero every field, so the encoder, memo and fairness layer start as null, which
  // later tests depend on.
  auto* r = new Refbrox_TAG{};
  r->mode = cfg->mode;
  r->mgr = mgr;
  r->concrete = AbstractionMgr_get_concrete_environment(mgr);
  r->abstract = AbstractionMgr_get_abstract_environment(mgr);
  r->prop = PropDbAccessor_get_prop_at_index(prob_env_prop_db(r->concrete), prop_index);
  r->normaliser = MasterCompilePredicateNormaliser_create(compile_env_symb_table(r->concrete));
  r->path_status = -1;
  r->cache = new_assoc();
  r->group_count = -1;
  r->fair_status = -1;
  r->selectors = BiMap_create();
  return r;
}

// Frees only what Refbrox_create made. The solver encoder, the memo and the fairness layer are
// released by Refbrox_unmake, which must come first.
void Refbrox_destroy(Refbrox_ptr self) {
  BiMap_destroy(self->selectors);
  free_assoc(self->cache);
  MasterCompilePredicateNormaliser_destroy(self->normaliser);
  delete self;
}

// Builds the solver for one abstract trace and asserts, time by time, the abstract step and the
// matching piece of the concrete model. Nothing is solved yet.
void Refbrox_make(Refbrox_ptr r, int trace_index) {
  check_mode(r->mode);
  // Names and values alternate, and a null ends each array.
  static const char* const kItp[] = {"model_generation",
                                     "true",
                                     "interpolation",
                                     "true",
                                     "theory.eq_propagation",
                                     "false",
                                     "theory.bv.eager",
                                     "false",
                                     "theory.euf.dyn_ack",
                                     "0",
                                     nullptr};
  static const char* const kWp[] = {"model_generation", "true", nullptr};
  // The eager bit-vector solver gives no unsat cores: words go lazily.
  static const char* const kUc[] = {"model_generation",
                                    "true",
                                    "unsat_core_generation",
                                    "1",
                                    "theory.bv.eager",
                                    "false",
                                    nullptr};
  const char* const* options = r->mode == REFBROX_ITP ? kItp : r->mode == REFBROX_WP ? kWp : kUc;
  r->enc = BroxEnc_create_ext(enc_env_bdd_encoder(r->concrete), r->mode == REFBROX_ITP, true,
                              const_cast<const char**>(options));
  if (r->mode == REFBROX_WP) {
    r->wp_memo = new_assoc();
    r->wp_formulas.clear();
    r->wp_step = 0;
  }
  // The model's variables must be known to the new encoder before any expression over them is
  // asserted.
  abstraction_commit_layer_class(compile_env_symb_table(r->concrete), MODEL_LAYERS_CLASS,
                                 BASE_ENC(r->enc));
  r->cex = TraceMgr_get_trace_at_index(trace_env_trace_mgr(r->abstract), trace_index);
  r->length = static_cast<int>(Trace_get_length(r->cex));
  if (r->mode == REFBROX_ITP) {
    r->groups.clear();
    // Room for one group per state and one more for the loop: a trace of length 3 needs at most 5.
    r->groups.reserve(r->length + 2);
    r->group_count = 0;
  }
  int i = 0;
  bool looped = false;
  for (TraceIter step = Trace_first_iter(r->cex); !TraceIter_is_end(step);
       step = TraceIter_get_next(step), ++i) {
    // Opened before the assertions of step i, so that group i holds just that step and the
    // transition into it.
    if (r->mode == REFBROX_ITP) new_group(r);
    make_a2c_step(r, step, i);
    assert_fragment(r, i);
    // Only the first loopback step is turned into a constraint.
    if (r->mode == REFBROX_ITP && !looped && Trace_step_is_loopback(r->cex, step)) {
      looped = true;
      // The loop condition gets its own group, separate from the step it follows. The groups
      // created later cover the remaining steps.
      new_group(r);
      NodeList_ptr vars = Brox_Bmc_Model_GetStateVars(r->enc, fsm_env_sexp_fsm(r->concrete));
      BroxEnc_assert_expr(r->enc, BroxBmc_GetLoopCondition(compile_env_symb_table(r->concrete),
                                                           vars, r->length, i));
      NodeList_destroy(vars);
    }
  }
}

// True when the concrete model can follow the abstract trace. Both statuses are kept for
// Refbrox_refinement.
bool Refbrox_genuine(Refbrox_ptr r) {
  r->path_status = BroxEnc_solve(r->enc);
  int answer = r->path_status;
  // A finite path is enough to refute an invariant, so fairness is tried only for other kinds of
  // property, and only when the path itself exists.
  if (Prop_get_type(r->prop) != Prop_Invar && r->path_status == BROX_SAT) {
    r->fair_status = check_fairness(r);
    answer = r->fair_status;
  }
  const bool genuine = answer == BROX_SAT;
  if (genuine && opt_counter_examples(node_env_options(r->concrete))) {
    // The values come from the solver's current model, so this must follow the satisfiable answer
    // with no other solve in between.
    Brox_Bmc_Utils_extract_register_trace(fsm_env_sexp_fsm(r->concrete), r->enc, 0,
                                          "REFBROX counterexample", r->length);
  }
  return genuine;
}

// Meant to be called after Refbrox_genuine has returned false, while the solver still holds that
// result. Every path returns a newly created list that nothing here keeps.
NodeList_ptr Refbrox_refinement(Refbrox_ptr r) {
  check_mode(r->mode);
  NodeList_ptr result = NodeList_create();
  brox_env env = BroxEnc_get_environment(r->enc);
  // The path itself was not refuted, so the fairness conditions are to blame, whatever the mode.
  // Those named by the failed assumptions become the new predicates.
  if (r->path_status != BROX_UNSAT) {
    size_t n = 0;
    brox_term* core = brox_get_unsat_assumptions(env, &n);
    for (size_t k = 0; core != nullptr && k < n; ++k) {
      // The solver reports the selector at time 0, while the map is keyed by the selector without
      // a time.
      node_ptr s = ExprMgr_attime_get_untimed(wff_env_expr_mgr(r->concrete),
                                              BroxEnc_term_to_timed_expr(r->enc, core[k]));
      node_ptr cond = BiMap_get(r->selectors, s);
      if (cond == nullptr) continue;
      if (node_get_type(cond) == CONS) {
        // A compassion condition contributes both its parts as separate predicates.
        NodeList_append(result, car(cond));
        NodeList_append(result, cdr(cond));
      } else {
        NodeList_append(result, cond);
      }
    }
    // The array was allocated by the solver library and is released with its own function.
    if (core != nullptr) brox_free(core);
    return result;
  }
  if (r->mode == REFBROX_UC) {
    size_t n = 0;
    brox_term* core = brox_get_unsat_core(env, &n);
    NodeList_ptr candidates = NodeList_create();
    for (size_t k = 0; core != nullptr && k < n; ++k) {
      append_candidates(r, BroxEnc_term_to_timed_expr(r->enc, core[k]), candidates);
    }
    if (core != nullptr) brox_free(core);
    ExprMgr_ptr em = wff_env_expr_mgr(r->concrete);
    NODE_LIST_FOREACH(candidates, it) {
      node_ptr c = NodeList_get_elem_at(candidates, it);
      int* interval = ExprMgr_get_time_interval(em, compile_env_symb_table(r->concrete), c);
      // A predicate describes a single state. x < 3 at time 2 has the interval 2 to 2 and is kept
      // as x < 3, whereas x at time 2 = y at time 1 spans 1 to 2 and is dropped.
      const bool one_time = interval[0] == interval[1];
      MMfree(interval);
      if (one_time)
        NodeList_append(result, pn_normalise(r, BroxEnc_expr_to_untimed_expr(r->enc, c)));
    }
    NodeList_destroy(candidates);
  } else if (r->mode == REFBROX_WP) {
    refine_by_wp(r, result);
  } else {
    // Cuts the path after each group in turn: the first i groups form one side and the rest the
    // other. With 4 groups the prefixes have 1, 2, 3 and 4 groups.
    for (int i = 1; i <= r->group_count; ++i) {
      brox_term itp = brox_get_interpolant(env, r->groups.data(), static_cast<size_t>(i));
      // A cut for which the solver gives no interpolant is skipped, and the others still count.
      if (BROX_ERROR_TERM(itp)) continue;
      append_candidates(r, BroxEnc_term_to_timed_expr(r->enc, itp), result);
    }
    // The candidates still carry times here. They are replaced by a new list without them, and
    // result is destroyed on the way.
    return untimed(r, result);
  }
  return result;
}

// Works only in weakest-precondition mode between make and unmake, as the memo exists only then;
// otherwise the answer is null.
node_ptr Refbrox_weakest_precondition(Refbrox_ptr r, node_ptr f) {
  if (r->mode != REFBROX_WP || r->wp_memo == nullptr) return nullptr;
  return weakest_precondition(r, f);
}

void Refbrox_unmake(Refbrox_ptr r) {
  check_mode(r->mode);
  // Without an encoder nothing was made, so a repeated call ends here.
  if (r->enc == nullptr) return;
  if (r->fair_layer != nullptr) {
    SymbTable_ptr st = compile_env_symb_table(r->concrete);
    for (BaseEnc_ptr e :
         {BASE_ENC(r->enc), BASE_ENC(KorvuEnv_get_value(r->concrete, ENV_BDD_ENCODER)),
          BASE_ENC(KorvuEnv_get_value(r->concrete, ENV_BOOL_ENCODER))}) {
      // Every encoder has to let go of the layer before the symbol table removes it.
      BaseEnc_remove_layer(e, REFBROX_LAYER);
    }
    SymbTable_remove_layer(st, r->fair_layer);
    r->fair_layer = nullptr;
    // Emptied but not destroyed, as the map belongs to the object and is used for the next trace.
    BiMap_clear(r->selectors);
    r->selector_order.clear();
    r->fair_status = -1;
  }
  if (r->mode == REFBROX_ITP) {
    r->groups.clear();
    r->group_count = -1;
  }
  r->path_status = -1;
  r->cex = nullptr;
  if (r->mode == REFBROX_WP) {
    // Preconditions were normalised with the encoder about to be destroyed, so the next trace
    // starts from an empty memo.
    free_assoc(r->wp_memo);
    r->wp_memo = nullptr;
    r->wp_bitwise.clear();
    r->wp_formulas.clear();
  }
  // Destroyed last, since removing the fairness layer above still needs it.
  BroxEnc_destroy(r->enc);
  r->enc = nullptr;
}

/*
 * Finds the smallest sets of failed variables under which a model reaches a failure state, by set
 * operations on BDDs, and converts them to name lists and expressions. ComputeFaultsDeps_DBDD
 * intersects the reachable states with the condition, quantifies away all but the failure bits,
 * has ComputeMinimalCutSets keep the minimal configurations and reads them off with
 * cutsets_of_bdd. That reader passes its lists through minimal_cutsets, and construct_dnf turns
 * such lists back into an expression. References are counted by hand, so an intermediate BDD is
 * freed once its successor exists.
 */
#include "fenk/core/sa/saCutSets.h"

#include <algorithm>
#include <map>

#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// The BDD of a Boolean variable and its one-bit cube, both referenced.
struct VarBits {
  bdd_ptr var;
  bdd_ptr cube;
};

VarBits bits_of(BddEnc_ptr enc, node_ptr v) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr var = BddEnc_expr_to_bdd(enc, v, nullptr);
  return VarBits{var, bdd_support(dd, var)};
}

void release(DDMgr_ptr dd, VarBits b) {
  bdd_free(dd, b.var);
  bdd_free(dd, b.cube);
}

// The cofactor of f on v = FALSE, as a function without v.
bdd_ptr low_cofactor(DDMgr_ptr dd, bdd_ptr f, VarBits b) {
  bdd_ptr not_v = bdd_not(dd, b.var);
  // Conjoining with NOT v keeps the half of f where v is false, and quantifying over the cube then
  // drops the bit. For f = (a & !b) | b and v = b the result is a.
  bdd_ptr low = bdd_and_abstract(dd, f, not_v, b.cube);
  bdd_free(dd, not_v);
  return low;
}

// Depth-first walk in which a then-edge means that the variable has failed; current holds the
// failed names from the root down and is restored on return. A variable the path skips counts as
// not failed. On an antichain no path to TRUE skips one, since two configurations would then
// differ in that variable alone.
void collect_paths(DDMgr_ptr dd, add_ptr f, const std::map<int, std::string>& names,
                   std::vector<std::string>* current, std::vector<std::vector<std::string>>* out) {
  if (add_isleaf(f) && !add_is_true(dd, f)) return;
  if (add_is_true(dd, f)) {
    std::vector<std::string> set = *current;
    std::sort(set.begin(), set.end());
    out->push_back(set);
    return;
  }
  collect_paths(dd, add_else(dd, f), names, current, out);
  // The lookup throws for an index without a name, so f may depend only on the variables given to
  // cutsets_of_bdd.
  current->push_back(names.at(add_index(dd, f)));
  collect_paths(dd, add_then(dd, f), names, current, out);
  current->pop_back();
}

}  // namespace

bdd_ptr WidenedCutSets(BddEnc_ptr enc, const std::vector<node_ptr>& vars, bdd_ptr f) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr r = bdd_dup(f);
  for (node_ptr v : vars) {
    VarBits b = bits_of(enc, v);
    bdd_ptr high = bdd_and(dd, r, b.var);
    bdd_ptr low = low_cofactor(dd, r, b);
    bdd_free(dd, r);
    // With v true, a configuration stays if r had it with or without v; with v false, only if r
    // had it without v. For variables a, b and f = {a}, the round for a changes nothing and the
    // round for b adds {a, b}.
    r = bdd_or(dd, high, low);
    bdd_free(dd, high);
    bdd_free(dd, low);
    release(dd, b);
  }
  return r;
}

bdd_ptr ComputeMinimalCutSets(BddEnc_ptr enc, bdd_ptr f, const std::vector<node_ptr>& vars) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // A configuration c of f is not minimal exactly when, for some failed v,
  // c without v is still at or above a configuration of f.
  bdd_ptr up = WidenedCutSets(enc, vars, f);
  bdd_ptr above = bdd_false(dd);
  for (node_ptr v : vars) {
    VarBits b = bits_of(enc, v);
    bdd_ptr low = low_cofactor(dd, up, b);
    // Configurations with v failed that remain in up once v is taken away. For f = {a}, {a, b}:
    // {a, b} without b is {a}, which is in up, so it is dropped; {a} without a is the empty set,
    // which is not, so {a} stays.
    bdd_ptr strict = bdd_and(dd, b.var, low);
    bdd_or_accumulate(dd, &above, strict);
    bdd_free(dd, strict);
    bdd_free(dd, low);
    release(dd, b);
  }
  bdd_ptr not_above = bdd_not(dd, above);
  bdd_ptr result = bdd_and(dd, f, not_above);
  bdd_free(dd, not_above);
  bdd_free(dd, above);
  bdd_free(dd, up);
  return result;
}

std::vector<node_ptr> get_failure_variables(KorvuEnv_ptr env, BddEnc_ptr enc,
                                            SaVarPredicate predicate) {
  auto* st = compile_env_symb_table(env);
  (void)enc;
  std::vector<node_ptr> vars;
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_VAR); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr v = SymbTable_iter_get_symbol(st, &iter);
    if (SymbTable_is_symbol_bool_var(st, v) && predicate(env, my_sprint_node(env, v).c_str())) {
      vars.push_back(v);
    }
  }
  return vars;
}

std::vector<std::vector<std::string>> cutsets_of_bdd(KorvuEnv_ptr env, BddEnc_ptr enc, bdd_ptr f,
                                                     const std::vector<node_ptr>& vars) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  std::map<int, std::string> names;
  for (node_ptr v : vars) {
    VarBits b = bits_of(enc, v);
    names[bdd_index(dd, b.cube)] = my_sprint_node(env, v);
    release(dd, b);
  }
  // An ADD has no complemented edges, so collect_paths can follow its children without tracking a
  // sign.
  add_ptr a = bdd_to_add(dd, f);
  std::vector<std::string> current;
  std::vector<std::vector<std::string>> out;
  collect_paths(dd, a, names, &current, &out);
  add_free(dd, a);
  return minimal_cutsets(out);
}

std::vector<std::vector<std::string>> minimal_cutsets(std::vector<std::vector<std::string>> sets) {
  for (auto& s : sets) std::sort(s.begin(), s.end());
  std::sort(sets.begin(), sets.end(), [](const auto& x, const auto& y) {
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  });
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  std::vector<std::vector<std::string>> out;
  for (const auto& s : sets) {
    // Sets are sorted by size: only an earlier one can be a proper subset.
    const bool covered = std::any_of(out.begin(), out.end(), [&](const auto& kept) {
      // Both ranges must be sorted, which the first loop ensures. {b}, {a, b}, {a, c} leaves {b}
      // and {a, c}; an empty set comes first and covers all the others.
      return std::includes(s.begin(), s.end(), kept.begin(), kept.end());
    });
    if (!covered) out.push_back(s);
  }
  return out;
}

std::vector<std::vector<std::string>> ComputeFaultsDeps_DBDD(KorvuEnv_ptr env, BddFsm_ptr fsm,
                                                             node_ptr condition,
                                                             SaVarPredicate predicate,
                                                             node_ptr known) {
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  StreamMgr_ptr streams = node_env_streams(env);
  const bool marks = opt_verbose_level_eq(node_env_options(env), 0);
  if (marks) {
    StreamMgr_print_output(streams, "[");
    StreamMgr_flush_streams(streams);
  }
  std::vector<node_ptr> vars = get_failure_variables(env, enc, predicate);
  bdd_ptr reach = BddFsm_get_reachable_states(fsm);
  bdd_ptr cond = BddEnc_expr_to_bdd(enc, condition, nullptr);
  bdd_ptr bad = bdd_and(dd, reach, cond);
  // Keep only the failure bits: the fault configurations of the failure
  // states (a condition may read inputs too).
  bdd_ptr state_bits = BddEnc_get_state_frozen_vars_cube(enc);
  bdd_ptr input_bits = BddEnc_get_input_vars_cube(enc);
  bdd_ptr others = bdd_cube_union(dd, state_bits, input_bits);
  bdd_free(dd, state_bits);
  bdd_free(dd, input_bits);
  for (node_ptr v : vars) {
    VarBits b = bits_of(enc, v);
    // The failure bits must leave the cube, or the quantification below would erase the very
    // configurations sought.
    bdd_ptr rest = bdd_cube_diff(dd, others, b.cube);
    bdd_free(dd, others);
    others = rest;
    release(dd, b);
  }
  bdd_ptr configs = bdd_forsome(dd, bad, others);
  if (known != nullptr) {
    bdd_ptr k = BddEnc_expr_to_bdd(enc, known, nullptr);
    // As a BDD, the known cut set a over faults a and b covers both {a} and {a, b}; the
    // minimisation below reduces it to {a} again.
    bdd_ptr both = bdd_or(dd, configs, k);
    bdd_free(dd, k);
    bdd_free(dd, configs);
    configs = both;
  }
  bdd_ptr minimal = ComputeMinimalCutSets(enc, configs, vars);
  std::vector<std::vector<std::string>> result = cutsets_of_bdd(env, enc, minimal, vars);
  for (bdd_ptr b : {minimal, configs, others, bad, cond, reach}) bdd_free(dd, b);
  if (marks) {
    for (size_t i = 0; i < result.size(); ++i) StreamMgr_print_output(streams, "+");
    StreamMgr_print_output(streams, "]\n");
    StreamMgr_flush_streams(streams);
  }
  return result;
}

node_ptr construct_dnf(KorvuEnv_ptr env, const std::vector<std::vector<std::string>>& cutsets) {
  auto* exprs = wff_env_expr_mgr(env);
  node_ptr dnf = ExprMgr_false(exprs);
  for (const auto& cs : cutsets) {
    node_ptr conj = ExprMgr_true(exprs);
    for (const std::string& v : cs) conj = ExprMgr_and(exprs, conj, get_var_from_string(env, v));
    // For {a} and {b, c} this builds (b & c) | a, ending in the initial FALSE.
    dnf = ExprMgr_or(exprs, conj, dnf);
  }
  return dnf;
}

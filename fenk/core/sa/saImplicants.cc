/*
 * Expands prime cubes into sums of explicit assignments, collects these as implicants, removes
 * redundant ones and turns the rest into a fault tree. Cubes pass through generate_tree and
 * insert_tree_set into an ordered set, which either simplification reduces to a new set. Both
 * simplifications rest on subsumed_elem, which compares variables by node identity and so needs
 * shared nodes. Diagrams made along the way are freed by the function that made them.
 */
#include "fenk/core/sa/saImplicants.h"

#include <algorithm>
#include <string>
#include <utility>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saFaultTree.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

typedef std::vector<std::pair<node_ptr, node_ptr>> Assignments;

SymbTable_ptr table_of(BddEnc_ptr enc) {
  return BaseEnc_get_symb_table(BASE_ENC(enc));
}

KorvuEnv_ptr env_of(BddEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(table_of(enc)));
}

ExprMgr_ptr exprs_of(BddEnc_ptr enc) {
  return wff_env_expr_mgr(env_of(enc));
}

// Makes the node as asked, without the simplifications an expression constructor may apply. The
// implicant form depends on this, since its outer AND with TRUE has to survive.
node_ptr raw(BddEnc_ptr enc, int kind, node_ptr l, node_ptr r) {
  return NodeMgr_find_node(node_env_node_mgr(env_of(enc)), kind, l, r);
}

// The values of a variable: FALSE then TRUE for a Boolean, the declared
// values in order for an enumeration.
std::vector<node_ptr> values_of(BddEnc_ptr enc, node_ptr var) {
  SymbTable_ptr st = table_of(enc);
  // A next-state variable has the type of the variable under its NEXT, which is the one looked up.
  node_ptr name = node_get_type(var) == NEXT ? car(var) : var;
  SymbType_ptr type = SymbTable_get_var_type(st, name);
  if (SymbType_is_boolean(type)) {
    return {ExprMgr_false(exprs_of(enc)), ExprMgr_true(exprs_of(enc))};
  }
  std::vector<node_ptr> values;
  for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
    values.push_back(car(l));
  }
  return values;
}

bool occurs_in(BddEnc_ptr enc, node_ptr var, bdd_ptr p) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  add_ptr a = BddEnc_expr_to_add(enc, var, nullptr);
  add_ptr va = add_support(dd, a);
  bdd_ptr vs = add_to_bdd(dd, va);
  bdd_ptr ps = bdd_support(dd, p);
  // The cube of the shared bits is TRUE exactly when the variable's encoding and p have no bit in
  // common, hence the negated test that follows.
  bdd_ptr common = bdd_cube_intersection(dd, vs, ps);
  const bool occurs = !bdd_is_true(dd, common);
  for (bdd_ptr b : {vs, ps, common}) bdd_free(dd, b);
  add_free(dd, va);
  add_free(dd, a);
  return occurs;
}

node_ptr equality(BddEnc_ptr enc, node_ptr var, node_ptr value) {
  return raw(enc, EQUAL, var, value);
}

// Recurses over the variables from index from, splitting p by the values of the next one that
// matters. The result is FALSE when no branch is admissible. The caller keeps ownership of p, and
// assigned is restored before returning.
node_ptr generate_tree(BddEnc_ptr enc, bdd_ptr p, Assignments* assigned,
                       const std::vector<node_ptr>& vars, size_t from, bdd_ptr bdd_c) {
  SymbTable_ptr st = table_of(enc);
  ExprMgr_ptr exprs = exprs_of(enc);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // A variable that p does not depend on is passed over instead of being split, so it stays out of
  // the implicant.
  while (from < vars.size() &&
         (!SymbTable_is_symbol_declared(st, vars[from]) || !occurs_in(enc, vars[from], p))) {
    ++from;
  }
  if (from == vars.size()) {
    if (assigned->empty()) return ExprMgr_true(exprs);
    node_ptr conj = ExprMgr_true(exprs);
    // Going backwards puts the first assigned variable outermost, so the conjunction reads in the
    // order of the variables.
    for (auto it = assigned->rbegin(); it != assigned->rend(); ++it) {
      conj = ExprMgr_and(exprs, equality(enc, it->first, it->second), conj);
    }
    // The extra AND makes even one equality arrive at insert_tree_set as an AND, since a bare
    // EQUAL would end in its invalid case.
    return raw(enc, AND, conj, ExprMgr_true(exprs));
  }
  node_ptr var = vars[from];
  node_ptr result = ExprMgr_false(exprs);
  for (node_ptr x : values_of(enc, var)) {
    bdd_ptr eq = BddEnc_expr_to_bdd(enc, equality(enc, var, x), nullptr);
    bdd_ptr q = bdd_and(dd, p, eq);
    bdd_free(dd, eq);
    // This drops both values that contradict p, where q is FALSE, and values that leave nothing in
    // common with bdd_c.
    if (bdd_intersected(dd, q, bdd_c)) {
      assigned->push_back({var, x});
      // The new branch is passed as the left side, so values tried later stand before earlier
      // ones.
      result = ExprMgr_or(exprs, generate_tree(enc, q, assigned, vars, from + 1, bdd_c), result);
      assigned->pop_back();
    }
    bdd_free(dd, q);
  }
  return result;
}

void add_once(node_ptr n, ImplicantSet* set) {
  if (std::find(set->begin(), set->end(), n) == set->end()) set->push_back(n);
}

// Numbers are compared by value, so two different nodes for 3 are equal. Other values must be the
// same node.
bool same_value(node_ptr a, node_ptr b) {
  if (a == b) return true;
  return a != nullptr && b != nullptr && node_get_type(a) == NUMBER && node_get_type(b) == NUMBER &&
         NODE_TO_INT(car(a)) == NODE_TO_INT(car(b));
}

}  // namespace

void insert_tree_set(node_ptr tree, ImplicantSet* set) {
  switch (node_get_type(tree)) {
    case FALSE:
      return;
    case TRUE:
      // Earlier members are dropped, but a conjunction inserted afterwards still joins TRUE in the
      // set. simplify_implicant_set removes it, because TRUE subsumes everything.
      set->assign(1, tree);
      return;
    case OR:
      insert_tree_set(car(tree), set);
      insert_tree_set(cdr(tree), set);
      return;
    case AND:
      add_once(tree, set);
      return;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

ImplicantSet build_primes_set(BddEnc_ptr enc, std::vector<add_ptr>* cubes,
                              const std::vector<node_ptr>& vars, add_ptr add_c, bdd_ptr bdd_c) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  ImplicantSet result;
  for (add_ptr cube : *cubes) {
    if (is_consistent_add(enc, cube, add_c)) {
      bdd_ptr p = add_to_bdd(dd, cube);
      Assignments assigned;
      insert_tree_set(generate_tree(enc, p, &assigned, vars, 0, bdd_c), &result);
      bdd_free(dd, p);
    }
    // The cube is released whether or not it was consistent. The list is cleared after the loop so
    // that the caller is not left with freed pointers.
    add_free(dd, cube);
  }
  cubes->clear();
  return result;
}

// Takes b apart first and then looks for each of its equalities in a. With a as x = 1 & y = 2 and
// b as x = 1 the answer is true; with the two exchanged it is false.
bool subsumed_elem(node_ptr a, node_ptr b) {
  switch (node_get_type(b)) {
    case TRUE:
      return true;
    case AND:
      return subsumed_elem(a, car(b)) && subsumed_elem(a, cdr(b));
    case EQUAL:
      switch (node_get_type(a)) {
        case TRUE:
          return false;
        case AND:
          return subsumed_elem(car(a), b) || subsumed_elem(cdr(a), b);
        case EQUAL:
          return car(a) == car(b) && same_value(cdr(a), cdr(b));
        default:
          UTIL_REACHED_INVALID_CODE();
      }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Each member is tested against the later ones and those already kept. From x & y, x, x & z the
// first falls to the later x and the last to the kept x, leaving x. Of two equivalent members the
// later one stays, since the earlier is already gone when it is tested.
ImplicantSet simplify_implicant_set(const ImplicantSet& set) {
  ImplicantSet kept;
  for (size_t i = 0; i < set.size(); ++i) {
    node_ptr m = set[i];
    bool drop = false;
    for (size_t j = i + 1; j < set.size() && !drop; ++j) drop = subsumed_elem(m, set[j]);
    for (node_ptr k : kept) drop = drop || subsumed_elem(m, k);
    if (!drop) kept.push_back(m);
  }
  return kept;
}

// When no single member subsumes m, m is split over its next unassigned variable and each
// admissible extension has to be subsumed. For Boolean y, m as x = 1 is covered by the two members
// x = 1 & y = FALSE and x = 1 & y = TRUE, though neither subsumes it alone. If add_c admits no
// value, nothing is left to cover and m counts as subsumed.
bool is_subsumed_order(BddEnc_ptr enc, node_ptr m, const ImplicantSet& others,
                       const std::vector<node_ptr>& vars, size_t from, add_ptr add_c) {
  for (node_ptr r : others) {
    if (subsumed_elem(m, r)) return true;
  }
  if (from >= vars.size()) return false;
  size_t i = from;
  while (i < vars.size() && retrieve_var_value(vars[i], m) != nullptr) ++i;
  if (i == vars.size()) return false;
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  for (node_ptr x : values_of(enc, vars[i])) {
    node_ptr extended = ExprMgr_and(exprs_of(enc), equality(enc, vars[i], x), m);
    add_ptr a = ImplicantTree2Add(enc, extended);
    const bool admissible = is_consistent_add(enc, a, add_c);
    add_free(dd, a);
    // One admissible extension that is not covered settles the answer. Going on from i + 1 bounds
    // the depth of the recursion by the number of variables.
    if (admissible && !is_subsumed_order(enc, extended, others, vars, i + 1, add_c)) return false;
  }
  return true;
}

ImplicantSet simplify_implicant_set_order(BddEnc_ptr enc, const ImplicantSet& set,
                                          const std::vector<node_ptr>& vars, add_ptr add_c) {
  ImplicantSet kept;
  for (size_t i = 0; i < set.size(); ++i) {
    ImplicantSet others(set.begin() + static_cast<long>(i) + 1, set.end());
    // Only kept members join the later ones. A dropped member is never used to justify dropping
    // another, so two members cannot eliminate each other.
    others.insert(others.end(), kept.begin(), kept.end());
    if (!is_subsumed_order(enc, set[i], others, vars, 0, add_c)) kept.push_back(set[i]);
  }
  return kept;
}

// The returned diagram is the caller's to free. For an AND, the operands are released once their
// conjunction exists.
add_ptr ImplicantTree2Add(BddEnc_ptr enc, node_ptr t) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  switch (node_get_type(t)) {
    case TRUE:
      return add_true(dd);
    case AND: {
      add_ptr l = ImplicantTree2Add(enc, car(t));
      add_ptr r = ImplicantTree2Add(enc, cdr(t));
      add_ptr both = add_and(dd, l, r);
      add_free(dd, l);
      add_free(dd, r);
      return both;
    }
    case EQUAL:
      return BddEnc_expr_to_add(enc, t, nullptr);
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

FaultTree_ptr PrimesSet2FaultTree(TaskInfo_ptr task, BddEnc_ptr enc, const ImplicantSet& set,
                                  const std::vector<node_ptr>& vars, node_ptr top) {
  KorvuEnv_ptr env = env_of(enc);
  SaConfigurations configs(env, vars.empty());
  for (node_ptr implicant : set) {
    FaultTreeList_ptr events = ft_list_init();
    for (node_ptr var : vars) {
      node_ptr value = retrieve_var_value(var, implicant);
      // The implicant leaves this variable open, so it gives no event. An implicant without any
      // listed variable ends up as an empty configuration and gives the root a TRUE leaf.
      if (value == nullptr) continue;
      const std::string text = my_sprint_node(env, var);
      // A FALSE value is an event here, unlike in ArrayOfStates2FaultTree: variable number 3 set
      // to FALSE becomes "NOT E3".
      const std::string prefix = node_get_type(value) == FALSE ? "NOT " : "";
      const std::string name =
          prefix + "E" + std::to_string(TRAVINE_get_number_from_history(task, text.c_str()));
      const std::string desc = prefix + TRAVINE_get_name_from_history(task, text.c_str());
      ft_list_cons(ft_make_leaf(env, name.c_str(), desc.c_str(), text.c_str(),
                                my_sprint_node(env, value).c_str()),
                   events);
    }
    configs.add(events);
  }
  return configs.root(my_sprint_node(env, top).c_str());
}

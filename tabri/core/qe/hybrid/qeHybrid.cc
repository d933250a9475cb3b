/*
 * Projects a formula over Boolean and theory variables onto a set of kept variables, leaving the
 * Boolean structure to BDDs and theory consistency to the solver. Qe_Hybrid_allsmt swaps theory
 * predicates for fresh Boolean variables in a temporary layer, builds one BDD or an array of
 * conjuncts, and walks it from the root. Where a variable stands for a predicate, the walk assumes
 * it true or false in the solver and drops conflicting branches. Kept variables are rebuilt with
 * ite, others are joined by or. Plain walks reuse finished results through a memo; backjumping
 * walks track conflict levels instead.
 */
#include "tabri/core/qe/hybrid/qeHybrid.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/BiMap.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/utils/BddArray.h"
#include "tabri/core/quendle/enc/TCCBroxEnc.h"

namespace {

// Creation, both commits and the removals find the layer by this name, so they must all use the
// same one.
const char kLayer[] = "__qehybrid_balayer__";
const char kPrefix[] = "__qehybrid_a";

// ---- the abstraction context of one projection

struct Context {
  KorvuEnv_ptr env;
  // Borrowed from the caller; the cache, the map, the encoder and the layer below are made and
  // released by Qe_Hybrid_allsmt.
  Set_t kept;
  hash_ptr cache;  // of the booleanisability test
  TCCBroxEnc_ptr tcc;
  BiMap_ptr atoms;  // normalised predicate -> abstraction variable
  SymbLayer_ptr layer;
};

// Atom callback of the abstraction. Predicates that can be turned into Booleans stay as they are
// and go straight into the BDD; the others get an abstraction variable, shared by predicates with
// the same normal form.
node_ptr predicate_to_bool(node_ptr p, void* data) {
  auto* c = static_cast<Context*>(data);
  SymbTable_ptr st = compile_env_symb_table(c->env);
  if (Compile_is_expr_booleanizable(st, p, false, c->cache)) return p;
  // Must come before the lookup: the map is keyed by the normal form, and a raw predicate could
  // miss an entry that already stands for it.
  node_ptr e = BroxEnc_normalize_expr(BROX_ENC(c->tcc), p);
  if (BiMap_domain_contains(c->atoms, e)) return BiMap_get(c->atoms, e);
  char name[sizeof(kPrefix) + 16];
  // The map only grows during an abstraction, so its size is an unused number: the first variable
  // ends in 0000000000, the third in 0000000002. Ten digits hold any non-negative 32-bit int, and
  // with the prefix and the terminator they take 23 of the 29 bytes.
  snprintf(name, sizeof(name), "%s%010d", kPrefix, BiMap_size(c->atoms));
  NodeMgr_ptr nodes = node_env_node_mgr(c->env);
  UStringMgr_ptr strings = utils_env_string_mgr(c->env);
  node_ptr atom = NodeMgr_find_node(
      nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name)), nullptr);
  node_ptr var = NodeMgr_find_node(nodes, DOT, nullptr, atom);
  // The normalised node is the one both declared and stored, so inverse lookups must be made with
  // that same node.
  var = MasterNormalizer_normalize_node(node_env_normalizer(c->env), var);
  SymbLayer_declare_state_var(c->layer, var, SymbType_create(c->env, SYMB_TYPE_BOOLEAN, nullptr));
  BiMap_put(c->atoms, e, var);
  return var;
}

// Undoes predicate_to_bool over a whole formula, so a variable without an entry is an ordinary
// Boolean and comes back unchanged.
node_ptr bool_to_predicate(node_ptr v, void* data) {
  auto* c = static_cast<Context*>(data);
  node_ptr p = BiMap_inverse_get(c->atoms, v);
  return p != nullptr ? p : v;
}

bool is_important_var(node_ptr v, void* data) {
  return Set_IsMember(static_cast<Context*>(data)->kept, v);
}

bool boolean_atom(node_ptr v, void* data) {
  auto* c = static_cast<Context*>(data);
  // The map holds current-state variables only, so for next(v) the layer has to tell whether v is
  // an abstraction variable.
  if (node_get_type(v) == NEXT) return !SymbLayer_is_variable_in_layer(c->layer, car(v));
  return !BiMap_codomain_contains(c->atoms, v);
}

// Gives null for a variable outside the map; the plain walks ask only after boolean_atom has said
// no.
node_ptr var_to_constraint(node_ptr v, void* data) {
  return BiMap_inverse_get(static_cast<Context*>(data)->atoms, v);
}

// The backjumping walks ask for a solver term at Boolean variables too, so a variable without a
// predicate stands for itself.
node_ptr backjumping_var_to_constraint(node_ptr v, void* data) {
  if (node_get_type(v) != NEXT) {
    if (node_ptr p = BiMap_inverse_get(static_cast<Context*>(data)->atoms, v)) return p;
  }
  return v;
}

// Makes the predicates known to the theory environment before a plain walk assumes them. The
// abstraction must be finished, since it fills the map.
void add_constraints(Context* c) {
  brox_tcc_env tcc = TCCBroxEnc_get_tcc_environment(c->tcc);
  BiMapIter it;
  for (BiMap_gen_iter(c->atoms, &it); !BiMap_iter_is_end(c->atoms, &it);
       BiMap_iter_next(c->atoms, &it)) {
    brox_tcc_add_constraint(
        tcc, TCCBroxEnc_expr_to_term(c->tcc, BiMap_iter_get_domain_element(c->atoms, &it)));
  }
}

// ---- the walks

// The theory literals assumed on the path from the root, one number for
// each distinct sequence: a walk from a node gives the same result
// whenever the solver holds the same literals, so the number and the node
// key a finished walk. Along every path the atoms come in level order, so
// the same set of literals is always the same sequence. Past kLimit
// sequences new ones get kUntracked, which keys nothing.
class Assumptions {
 public:
  static constexpr int kUntracked = -1;
  int current() const { return current_; }
  // Moves to the sequence extended by (term, value); returns the one left.
  int extend(size_t term, bool value) {
    const int left = current_;
    // Once the limit is hit, longer sequences stay untracked as well; restore leads back to a
    // tracked one.
    if (left == kUntracked) return left;
    const auto key = std::make_tuple(left, term, value);
    auto it = ids_.find(key);
    if (it != ids_.end()) {
      current_ = it->second;
    } else if (ids_.size() < kLimit) {
      // Numbers start at 1 because 0 means nothing assumed. From 0, assuming a true gives 1 and
      // then b false gives 2; back at 0, assuming a true finds 1 again, so results stored under it
      // can be reused.
      current_ = static_cast<int>(ids_.size()) + 1;
      ids_.emplace(key, current_);
    } else {
      current_ = kUntracked;
    }
    return left;
  }
  void restore(int id) { current_ = id; }

 private:
  static constexpr size_t kLimit = size_t{1} << 20;
  struct KeyHash {
    size_t operator()(const std::tuple<int, size_t, bool>& k) const {
      const size_t h = std::hash<size_t>()(std::get<1>(k));
      // The value sits in the lowest bit, so the two branches of one atom hash differently.
      return (h * 31 + static_cast<size_t>(std::get<0>(k))) * 2 + std::get<2>(k);
    }
  };
  std::unordered_map<std::tuple<int, size_t, bool>, int, KeyHash> ids_;
  int current_ = 0;  // nothing assumed
};

// Finished walks: (the conjuncts walked, assumed literals) -> result, for
// a single BDD one conjunct. The memo holds a reference on every conjunct
// of a key and on each result for its lifetime, so no key outlives its
// nodes. It stops learning once its keys hold kBudget conjuncts: a walk
// that meets every node under other literals finds nothing in it, and
// would otherwise keep one entry per step.
class Memo {
 public:
  explicit Memo(DDMgr_ptr dd) : dd_(dd) {}
  ~Memo() {
    for (auto& [key, result] : results_) {
      for (bdd_ptr b : key.first) bdd_free(dd_, b);
      bdd_free(dd_, result);
    }
  }
  Memo(const Memo&) = delete;
  Memo& operator=(const Memo&) = delete;

  using Key = std::pair<std::vector<bdd_ptr>, int>;

  // A new reference on the result, or null.
  bdd_ptr find(const Key& key) const {
    // Different untracked sequences share the number -1, so a hit could return a result computed
    // under other literals.
    if (key.second == Assumptions::kUntracked) return nullptr;
    auto it = results_.find(key);
    return it == results_.end() ? nullptr : bdd_dup(it->second);
  }
  void keep(Key key, bdd_ptr result) {
    // The budget counts conjuncts, not entries: 524288 of them allow 131072 keys of four
    // conjuncts. Entries already stored stay in use after that.
    if (key.second == Assumptions::kUntracked || held_ + key.first.size() > kBudget) return;
    auto [it, added] = results_.emplace(std::move(key), result);
    // References are taken for a newly stored entry only, to match the one release per entry in
    // the destructor.
    if (!added) return;
    // The key was moved into the table, so from here on it is read through the iterator.
    held_ += it->first.first.size();
    for (bdd_ptr b : it->first.first) bdd_dup(b);
    bdd_dup(result);
  }

 private:
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = static_cast<size_t>(k.second);
      // The order of the conjuncts counts, both here and in the comparison: the same conjuncts in
      // another order make another key.
      for (bdd_ptr b : k.first) h = h * 31 + std::hash<const void*>()(b);
      return h;
    }
  };
  static constexpr size_t kBudget = size_t{1} << 19;
  DDMgr_ptr dd_;
  size_t held_ = 0;
  std::unordered_map<Key, bdd_ptr, KeyHash> results_;
};

struct HybridWalk {
  BddEnc_ptr enc = nullptr;
  DDMgr_ptr dd = nullptr;
  TCCBroxEnc_ptr tcc = nullptr;
  QeHybridVarTest is_important = nullptr;
  QeHybridVarTest is_bool_atom = nullptr;
  QeHybridAtom atom = nullptr;
  void* data = nullptr;
  bool dagostino = false;
  // Set for the array walks only; the single-BDD walks need no scratch arrays.
  BddArrayStack_ptr pool = nullptr;
  // Filled together with levels by set_up_levels, for the backjumping walks.
  int deepest_important = 0;
  std::unordered_map<size_t, int> levels;  // solver term identity -> level
  // Kept up by assume and undo, and so by the plain walks only; the backjumping walks talk to the
  // solver directly.
  Assumptions assumed;
  Memo* memo = nullptr;

  brox_tcc_env env() const { return TCCBroxEnc_get_tcc_environment(tcc); }
  brox_term term_of(node_ptr name) const { return TCCBroxEnc_expr_to_term(tcc, atom(name, data)); }
  node_ptr name_of(int index) const { return BddEnc_get_var_name_from_index(enc, index); }
  // 1 consistent (errors count as consistent), 0 a conflict.
  bool consistent() const {
    brox_term culprit{nullptr};
    return brox_tcc_check(env(), 0, &culprit) != 0;
  }
  int conflict_level(brox_term culprit) const {
    // Level 0 stands for a conflict that cannot be tied to a variable: the solver named no
    // culprit, or one outside the table.
    if (culprit.repr == nullptr) return 0;
    auto it = levels.find(brox_term_id(culprit));
    return it != levels.end() ? it->second : 0;
  }
};

// Automatic reordering stays off during a walk: the walk reads levels.
class ReorderGuard {
 public:
  explicit ReorderGuard(DDMgr_ptr dd) : dd_(dd) {
    // The method in use is remembered, and reordering is switched back on only if it was on
    // before.
    on_ = dd_reordering_status(dd_, &method_) == 1;
    if (on_) dd_autodyn_disable(dd_);
  }
  ~ReorderGuard() {
    if (on_) dd_autodyn_enable(dd_, method_);
  }
  ReorderGuard(const ReorderGuard&) = delete;
  ReorderGuard& operator=(const ReorderGuard&) = delete;

 private:
  DDMgr_ptr dd_;
  int method_ = 0;
  bool on_ = false;
};

bdd_ptr child(DDMgr_ptr dd, bdd_ptr f, bool then_child) {
  bdd_ptr c = then_child ? bdd_then(dd, f) : bdd_else(dd, f);
  // A complemented edge negates the whole function, so the negation has to move to the child: if f
  // is the complement of a node whose then child is true, the then cofactor of f is false. Both
  // ways give a new reference for the caller to free.
  return bdd_iscomplement(dd, f) ? bdd_not(dd, c) : bdd_dup(c);
}

// Combines the branch results of variable v, releasing them.
bdd_ptr combine(const HybridWalk& w, int index, bool important, bdd_ptr a, bdd_ptr b) {
  bdd_ptr r;
  if (important) {
    bdd_ptr v = bdd_new_var_with_index(w.dd, index);
    r = bdd_ite(w.dd, v, a, b);
    bdd_free(w.dd, v);
  } else {
    // Joining the branches by or quantifies the variable away.
    r = bdd_or(w.dd, a, b);
  }
  bdd_free(w.dd, a);
  bdd_free(w.dd, b);
  return r;
}

// Assumes atom at value in the solver and on the path; returns what undo
// needs.
int assume(HybridWalk& w, brox_term atom, bool value) {
  // The solver and the sequence number must move together, or the memo would file results under
  // the wrong literals.
  brox_tcc_assume(w.env(), atom, value ? 1 : 0);
  return w.assumed.extend(brox_term_id(atom), value);
}

void undo(HybridWalk& w, brox_term atom, int left) {
  brox_tcc_undo(w.env(), atom);
  w.assumed.restore(left);
}

// Returns a new reference to the projection of f under the literals now assumed. Those literals
// have already passed the solver's check, so a constant needs no further one.
bdd_ptr mono_walk(HybridWalk& w, bdd_ptr f) {
  if (bdd_is_true(w.dd, f) || bdd_is_false(w.dd, f)) return bdd_dup(f);
  Memo::Key key{{f}, w.assumed.current()};
  if (bdd_ptr known = w.memo->find(key)) return known;
  const int index = bdd_index(w.dd, f);
  node_ptr n = w.name_of(index);
  bdd_ptr t = child(w.dd, f, true);
  bdd_ptr e = child(w.dd, f, false);
  bdd_ptr a;
  bdd_ptr b;
  bool important = false;
  // A plain Boolean variable means nothing to the theory, so both branches are walked under the
  // same literals.
  if (w.is_bool_atom(n, w.data)) {
    a = mono_walk(w, t);
    b = mono_walk(w, e);
    important = w.is_important(n, w.data);
  } else {
    brox_term atom = w.term_of(n);
    int left = assume(w, atom, true);
    // The test for false comes first and saves a solver call on an empty branch. A conflict makes
    // the branch false without visiting anything below it.
    a = bdd_is_false(w.dd, t) || !w.consistent() ? bdd_false(w.dd) : mono_walk(w, t);
    // The first value has to be withdrawn before the opposite one is assumed.
    undo(w, atom, left);
    left = assume(w, atom, false);
    b = bdd_is_false(w.dd, e) || !w.consistent() ? bdd_false(w.dd) : mono_walk(w, e);
    undo(w, atom, left);
  }
  bdd_free(w.dd, t);
  bdd_free(w.dd, e);
  bdd_ptr r = combine(w, index, important, a, b);
  // The memo takes references of its own, so r still belongs to the caller.
  w.memo->keep(std::move(key), r);
  return r;
}

// Inserts NOT a into arr (the d'Agostino rule: the else branch only adds
// what the then branch did not produce).
void insert_not(const HybridWalk& w, BddArray_ptr arr, bdd_ptr a) {
  bdd_ptr na = bdd_not(w.dd, a);
  BddArray_insert(arr, na);
  bdd_free(w.dd, na);
}

// The array is read as the conjunction of its elements, which is never built as one BDD: one false
// element decides it, and it is true only when all elements are.
bdd_ptr list_walk(HybridWalk& w, BddArray_ptr p) {
  if (BddArray_any_zero(p)) return bdd_false(w.dd);
  if (BddArray_all_one(p)) return bdd_true(w.dd);
  // The key holds the conjuncts as well as the literals, so a negated result added by the
  // d'Agostino rule keeps this walk apart from one without it.
  Memo::Key key{{}, w.assumed.current()};
  for (int i = BddArray_gen_iter(p); !BddArray_iter_is_end(p, i); i = BddArray_iter_next(i)) {
    key.first.push_back(BddArray_iter_get_element(p, i));
  }
  if (bdd_ptr known = w.memo->find(key)) return known;
  const int level = BddArray_level(p);
  const int index = dd_get_index_at_level(w.dd, level);
  node_ptr n = w.name_of(index);
  // Scratch arrays come from a stack to avoid an allocation per step. The nested walks push above
  // t and e and pop back before they return.
  BddArrayStack_push(w.pool);
  BddArray_ptr t = BddArrayStack_top(w.pool);
  BddArray_then_at_level(p, t, level);
  BddArrayStack_push(w.pool);
  BddArray_ptr e = BddArrayStack_top(w.pool);
  BddArray_else_at_level(p, e, level);
  bdd_ptr a;
  bdd_ptr b;
  bool important = false;
  if (w.is_bool_atom(n, w.data)) {
    a = list_walk(w, t);
    important = w.is_important(n, w.data);
    // With the variable quantified the result is a | b, and a | (e & !a) equals a | e, so nothing
    // is lost. For an important variable ite needs the else result in full, so the rule is left
    // out.
    if (!important && w.dagostino) insert_not(w, e, a);
    b = list_walk(w, e);
  } else {
    brox_term atom = w.term_of(n);
    int left = assume(w, atom, true);
    a = BddArray_any_zero(t) || !w.consistent() ? bdd_false(w.dd) : list_walk(w, t);
    undo(w, atom, left);
    left = assume(w, atom, false);
    if (BddArray_any_zero(e) || !w.consistent()) {
      b = bdd_false(w.dd);
    } else {
      // Predicate variables are always quantified here, so no test for importance is needed.
      if (w.dagostino) insert_not(w, e, a);
      b = list_walk(w, e);
    }
    undo(w, atom, left);
  }
  // Cleared in reverse order of the pushes, before each pop, so that the arrays go back to the
  // pool empty.
  BddArray_clear(e);
  BddArrayStack_pop(w.pool);
  BddArray_clear(t);
  BddArrayStack_pop(w.pool);
  bdd_ptr r = combine(w, index, important, a, b);
  w.memo->keep(std::move(key), r);
  return r;
}

// Sizes the pool by the support of the conjuncts, since a walk holds at most two arrays per
// variable on its path and the d'Agostino rule may add one conjunct per step. A support of 3 nodes
// and 4 conjuncts give 8 and 10.
BddArrayStack_ptr make_pool(DDMgr_ptr dd, BddArray_ptr f) {
  bdd_ptr support = BddArray_get_supportbdd(f);
  const int n = bdd_size(dd, support);
  bdd_free(dd, support);
  return BddArrayStack_create(dd, 2 * n + 2, 2 * n + BddArray_get_size(f));
}

// ---- backjumping

struct Result {
  // A reference the receiver must free. Null is used by check_result alone, for a walk that has to
  // go on.
  bdd_ptr bdd;
  int level;  // -1: no theory conflict decides the result
};

// Records the level of the solver terms and of the deepest kept variable. The levels are valid
// only while the order stands, so the callers create the ReorderGuard first.
void set_up_levels(HybridWalk& w) {
  const int size = dd_get_size(w.dd);
  for (int i = 1; i < size; ++i) {
    node_ptr n = w.name_of(dd_get_index_at_level(w.dd, i));
    if (n == nullptr) continue;
    // Levels rise through the loop, so the last kept variable wins. With none kept this stays 0.
    if (w.is_important(n, w.data)) w.deepest_important = i;
    // The next-state copy of an abstraction variable stands for no predicate, so it gets no term.
    if (!w.is_bool_atom(n, w.data) && node_get_type(n) == NEXT) continue;
    node_ptr a = w.atom(n, w.data);
    if (a != nullptr) w.levels[brox_term_id(TCCBroxEnc_expr_to_term(w.tcc, a))] = i;
  }
}

// Checks the literals assumed so far. A conflict gives false with the level of its culprit;
// success gives true at the end of a walk, or null when the caller still has variables to split
// on.
Result check_result(const HybridWalk& w, bool on_success_true) {
  brox_term culprit{nullptr};
  const int r = brox_tcc_check(w.env(), 0, &culprit);
  if (r != 0) return {on_success_true ? bdd_true(w.dd) : nullptr, -1};
  return {bdd_false(w.dd), w.conflict_level(culprit)};
}

// Below the last kept variable only satisfiability matters, so the solver finishes the search in
// place of the walk. It answers for the formula asserted in it, which must therefore match the
// BDDs being walked.
Result solve_result(const HybridWalk& w) {
  brox_term culprit{nullptr};
  const int r = brox_tcc_solve(w.env(), &culprit);
  if (r == 1) return {bdd_true(w.dd), -1};
  return {bdd_false(w.dd), w.conflict_level(culprit)};
}

// The branches of one variable, shared by the array and the single-BDD
// walks: walk(then_child) runs the then branch, walk_else(r1) the else
// branch (r1: the then result, for the d'Agostino rule).
template <typename WalkThen, typename WalkElse>
Result bj_branches(HybridWalk& w, int index, int d, node_ptr n, int x, WalkThen walk_then,
                   WalkElse walk_else) {
  (void)d;
  brox_term a = w.term_of(n);
  // y is what the solver already holds for the variable, 1, 0 or -1 for undecided; x is the value
  // the BDDs force on it, or free.
  const int y = brox_tcc_get_value(w.env(), a);
  const int recorded = w.conflict_level(a);
  // Level -2 marks a branch that was not walked. It lies below all real levels, so in the max at
  // the end the walked branch wins: 3 and -2 give 3.
  Result r1{bdd_false(w.dd), -2};
  Result r0{bdd_false(w.dd), -2};
  auto replace = [&](Result& slot, Result value) {
    // The slot already owns a reference to false, which has to go before the new result moves in.
    bdd_free(w.dd, slot.bdd);
    slot = value;
  };
  const bool important = w.is_important(n, w.data);
  // The solver already implies the value, so the one possible branch is walked without an
  // assumption and there is nothing to undo.
  if (y == 1 && (x == BDD_ARRAY_TRUE || x == BDD_ARRAY_FREE)) replace(r1, walk_then());
  if (y == 0 && (x == BDD_ARRAY_FALSE || x == BDD_ARRAY_FREE)) replace(r0, walk_else(nullptr));
  if (x == BDD_ARRAY_TRUE && y == -1) {
    brox_tcc_assume(w.env(), a, 1);
    replace(r1, walk_then());
    // The assumption is withdrawn if no conflict decided the result or if the conflict lies at
    // this very variable; with another conflict level it is still in place on return.
    if (r1.level == -1 || r1.level == recorded) brox_tcc_undo(w.env(), a);
  }
  if (x == BDD_ARRAY_FALSE && y == -1) {
    brox_tcc_assume(w.env(), a, 0);
    replace(r0, walk_else(nullptr));
    if (r0.level == -1 || r0.level == recorded) brox_tcc_undo(w.env(), a);
  }
  // The BDDs force one value and the solver implies the other, so no branch is possible. Both
  // slots keep their initial false.
  if ((x == BDD_ARRAY_TRUE && y == 0) || (x == BDD_ARRAY_FALSE && y == 1)) {
    r1.level = -1;
    r0.level = -1;
  }
  if (x == BDD_ARRAY_FREE && y == -1) {
    brox_tcc_assume(w.env(), a, 1);
    replace(r1, walk_then());
    brox_tcc_undo(w.env(), a);
    brox_tcc_assume(w.env(), a, 0);
    // r1 still owns its BDD here; the else walk only borrows it to exclude what the then branch
    // found.
    replace(r0, walk_else(w.dagostino && !important ? r1.bdd : nullptr));
    if (r0.level == -1 || r0.level == recorded) brox_tcc_undo(w.env(), a);
  }
  // A single branch that ended without a conflict is enough to make the whole result one without.
  const int level = r1.level == -1 || r0.level == -1 ? -1 : std::max(r1.level, r0.level);
  return {combine(w, index, important, r1.bdd, r0.bdd), level};
}

Result bj_list_walk(HybridWalk& w, BddArray_ptr p) {
  if (BddArray_any_zero(p)) return {bdd_false(w.dd), -1};
  // Literals are checked on entry here, not after each assumption as in list_walk, so even a true
  // conjunction must still pass the check.
  if (BddArray_all_one(p)) return check_result(w, true);
  Result c = check_result(w, false);
  if (c.bdd != nullptr) return c;
  const int d = BddArray_level(p);
  // No kept variable is left from this level down, so the result can only be true or false.
  if (d > w.deepest_important) return solve_result(w);
  const int index = dd_get_index_at_level(w.dd, d);
  node_ptr n = w.name_of(index);
  bdd_ptr v = bdd_new_var_with_index(w.dd, index);
  // Asks whether the conjuncts already fix the variable; the branch they rule out is then never
  // walked.
  const int x = BddArray_get_value(p, v);
  bdd_free(w.dd, v);
  // One scratch array is in use per level: the branch array is cleared and popped before the other
  // branch begins.
  auto cofactor_walk = [&](bool then_child, bdd_ptr excluded) {
    BddArrayStack_push(w.pool);
    BddArray_ptr arr = BddArrayStack_top(w.pool);
    if (then_child) {
      BddArray_then_at_level(p, arr, d);
    } else {
      BddArray_else_at_level(p, arr, d);
    }
    if (excluded != nullptr) insert_not(w, arr, excluded);
    Result r = bj_list_walk(w, arr);
    BddArray_clear(arr);
    BddArrayStack_pop(w.pool);
    return r;
  };
  return bj_branches(
      w, index, d, n, x, [&] { return cofactor_walk(true, nullptr); },
      [&](bdd_ptr excluded) { return cofactor_walk(false, excluded); });
}

Result bj_mono_walk(HybridWalk& w, bdd_ptr f) {
  if (bdd_is_false(w.dd, f)) return {bdd_false(w.dd), -1};
  if (bdd_is_true(w.dd, f)) return check_result(w, true);
  Result c = check_result(w, false);
  if (c.bdd != nullptr) return c;
  const int d = bdd_readperm(w.dd, f);
  if (d > w.deepest_important) return solve_result(w);
  const int index = bdd_index(w.dd, f);
  node_ptr n = w.name_of(index);
  bdd_ptr t = child(w.dd, f, true);
  bdd_ptr e = child(w.dd, f, false);
  // A false then child leaves false as the only value, a false else child leaves true. Both cannot
  // be false, as f itself would then be false and have returned above.
  const int x = bdd_is_false(w.dd, t)   ? BDD_ARRAY_FALSE
                : bdd_is_false(w.dd, e) ? BDD_ARRAY_TRUE
                                        : BDD_ARRAY_FREE;
  Result r = bj_branches(
      w, index, d, n, x, [&] { return bj_mono_walk(w, t); },
      [&](bdd_ptr excluded) {
        if (excluded == nullptr) return bj_mono_walk(w, e);
        bdd_ptr ne = bdd_not(w.dd, excluded);
        // One BDD has no list to insert into, so the exclusion is conjoined to the else child.
        bdd_ptr g = bdd_and(w.dd, e, ne);
        bdd_free(w.dd, ne);
        Result rr = bj_mono_walk(w, g);
        bdd_free(w.dd, g);
        return rr;
      });
  bdd_free(w.dd, t);
  bdd_free(w.dd, e);
  return r;
}

HybridWalk make_walk(BddEnc_ptr enc, TCCBroxEnc_ptr tcc, QeHybridVarTest is_important,
                     QeHybridVarTest is_bool_atom, QeHybridAtom atom, bool dagostino, void* data) {
  HybridWalk w;
  w.enc = enc;
  w.dd = BddEnc_get_dd_manager(enc);
  w.tcc = tcc;
  w.is_important = is_important;
  w.is_bool_atom = is_bool_atom;
  w.atom = atom;
  w.data = data;
  w.dagostino = dagostino;
  return w;
}

}  // namespace

bdd_ptr Qe_Hybrid_BddThAbstract(bdd_ptr f, BddEnc_ptr bdd_enc, TCCBroxEnc_ptr tcc,
                                QeHybridVarTest is_important, QeHybridVarTest is_bool_atom,
                                QeHybridAtom atom, void* data) {
  HybridWalk w = make_walk(bdd_enc, tcc, is_important, is_bool_atom, atom, false, data);
  ReorderGuard guard(w.dd);
  // Declared after the guard and so destroyed before it: the memo's references are gone when
  // reordering comes back on. The result carries its own reference and outlives the memo.
  Memo memo(w.dd);
  w.memo = &memo;
  return mono_walk(w, f);
}

bdd_ptr Qe_Hybrid_BddListThAbstract(BddArray_ptr f, BddEnc_ptr bdd_enc, TCCBroxEnc_ptr tcc,
                                    QeHybridVarTest is_important, QeHybridVarTest is_bool_atom,
                                    QeHybridAtom atom, bool dagostino, void* data) {
  HybridWalk w = make_walk(bdd_enc, tcc, is_important, is_bool_atom, atom, dagostino, data);
  ReorderGuard guard(w.dd);
  // Must exist before the walk, which takes its branch arrays from it; f itself is only read and
  // stays the caller's.
  w.pool = make_pool(w.dd, f);
  Memo memo(w.dd);
  w.memo = &memo;
  bdd_ptr r = list_walk(w, f);
  BddArrayStack_destroy(w.pool);
  return r;
}

bdd_ptr Qe_Hybrid_BddListThAbstract_backjumping(BddArray_ptr f, BddEnc_ptr bdd_enc,
                                                TCCBroxEnc_ptr tcc, QeHybridVarTest is_important,
                                                QeHybridVarTest is_bool_atom, QeHybridAtom atom,
                                                bool dagostino, void* data) {
  HybridWalk w = make_walk(bdd_enc, tcc, is_important, is_bool_atom, atom, dagostino, data);
  brox_term culprit{nullptr};
  // If the asserted formula has no model, the projection is false and no levels or pool are
  // needed.
  if (brox_tcc_solve(w.env(), &culprit) == 0) return bdd_false(w.dd);
  ReorderGuard guard(w.dd);
  w.pool = make_pool(w.dd, f);
  set_up_levels(w);
  Result r = bj_list_walk(w, f);
  BddArrayStack_destroy(w.pool);
  return r.bdd;
}

bdd_ptr Qe_Hybrid_BddThAbstract_backjumping(bdd_ptr f, BddEnc_ptr bdd_enc, TCCBroxEnc_ptr tcc,
                                            QeHybridVarTest is_important,
                                            QeHybridVarTest is_bool_atom, QeHybridAtom atom,
                                            bool dagostino, void* data) {
  HybridWalk w = make_walk(bdd_enc, tcc, is_important, is_bool_atom, atom, dagostino, data);
  brox_term culprit{nullptr};
  if (brox_tcc_solve(w.env(), &culprit) == 0) return bdd_false(w.dd);
  ReorderGuard guard(w.dd);
  // Follows the guard, because the table maps terms to positions in the current order.
  set_up_levels(w);
  return bj_mono_walk(w, f).bdd;
}

bdd_ptr Qe_Hybrid_allsmt(QeHybridOptions opts, KorvuEnv_ptr env, Set_t kept, node_ptr formula) {
  BaseEnc_ptr bool_enc = BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER));
  BddEnc_ptr bdd_enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc);
  SymbTable_ptr st = compile_env_symb_table(env);
  TCCBroxEnc_ptr tcc = TCCBroxEnc_create(bdd_enc, false);
  qe_commit_language(env, BASE_ENC(tcc));
  Context c{env, kept,           new_assoc(),
            tcc, BiMap_create(), SymbTable_create_layer(st, kLayer, SYMB_LAYER_POS_DEFAULT)};
  bdd_ptr result = nullptr;
  // Errors raised while normalising, abstracting or walking are caught here, so the clean-up below
  // runs on failure too.
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
    node_ptr normalised = MasterCompilePredicateNormaliser_normalise_expr(pn, formula, true);
    MasterCompilePredicateNormaliser_destroy(pn);
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    node_ptr abstracted =
        Qe_Hybrid_boolean_abstraction(normalised, exprs, st, exprs, st, predicate_to_bool, &c);
    // The layer can be committed only now that the abstraction has declared its variables, and has
    // to be before BDDs over them are built.
    BaseEnc_commit_layer(bool_enc, kLayer);
    BaseEnc_commit_layer(BASE_ENC(bdd_enc), kLayer);
    if (opts.partitioning) {
      BddArray_ptr parts = BddArray_create_from_expr(bdd_enc, abstracted);
      if (opts.threshold_enabled) {
        BddArray_ptr clustered = BddArray_apply_threshold(parts, opts.threshold_value);
        BddArray_destroy(parts);
        parts = clustered;
      }
      // The backjumping walk lets the solver decide whole subproblems, so it gets the formula
      // itself, with the predicates put back for their variables. The plain walk only tests sets
      // of literals, and the predicates alone are enough.
      if (opts.backjumping) {
        node_ptr refined =
            Qe_Hybrid_refinement(abstracted, exprs, st, exprs, st, bool_to_predicate, &c);
        brox_tcc_assert_formula(TCCBroxEnc_get_tcc_environment(tcc),
                                TCCBroxEnc_expr_to_term(tcc, refined));
        result = Qe_Hybrid_BddListThAbstract_backjumping(
            parts, bdd_enc, tcc, is_important_var, boolean_atom, backjumping_var_to_constraint,
            opts.dagostino, &c);
      } else {
        add_constraints(&c);
        result = Qe_Hybrid_BddListThAbstract(parts, bdd_enc, tcc, is_important_var, boolean_atom,
                                             var_to_constraint, opts.dagostino, &c);
      }
      BddArray_destroy(parts);
    } else {
      // The single-BDD path runs the plain walk whatever the backjumping and dagostino options
      // say.
      bdd_ptr f = BddEnc_expr_to_bdd(bdd_enc, abstracted, nullptr);
      add_constraints(&c);
      result = Qe_Hybrid_BddThAbstract(f, bdd_enc, tcc, is_important_var, boolean_atom,
                                       var_to_constraint, &c);
      bdd_free(dd, f);
    }
  });
  // Encoders let go of the layer before the symbol table drops it, in the reverse order of the
  // commits.
  TCCBroxEnc_destroy(tcc);
  // An error may have struck before the commits, so the layer is removed only where it arrived.
  if (BaseEnc_layer_occurs(BASE_ENC(bdd_enc), kLayer))
    BaseEnc_remove_layer(BASE_ENC(bdd_enc), kLayer);
  if (BaseEnc_layer_occurs(bool_enc, kLayer)) BaseEnc_remove_layer(bool_enc, kLayer);
  SymbTable_remove_layer(st, c.layer);
  BiMap_destroy(c.atoms);
  free_assoc(c.cache);
  // The failure is passed on only after everything made here has been released.
  if (!completed) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return result;
}

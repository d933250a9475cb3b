// Operations of the wrapper built out of several package calls.

#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/ddInt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/node/node_env.h"

namespace {

// Switches automatic reordering off for its lifetime and back on with the
// noted method, also when an error unwinds through it.
class ReorderingPause {
 public:
  explicit ReorderingPause(DDMgr_ptr dd) : dd_(dd) {
    was_on_ = dd_reordering_status(dd, &method_) == 1;
    // If reordering is already off, nothing is switched here or on destruction, so a pause nested
    // in another does not turn reordering back on early.
    if (was_on_) dd_autodyn_disable(dd);
  }
  ~ReorderingPause() {
    if (was_on_) dd_autodyn_enable(dd_, method_);
  }
  ReorderingPause(const ReorderingPause&) = delete;
  ReorderingPause& operator=(const ReorderingPause&) = delete;

 private:
  DDMgr_ptr dd_;
  int method_ = 0;
  bool was_on_ = false;
};

}  // namespace

// The path's literals are gathered top-down and conjoined bottom-up: each
// conjunction then puts one literal above the cube built so far, where
// conjoining top-down walked the whole cube for every literal.
bdd_ptr bdd_get_one_sparse_sat(DDMgr_ptr dd, bdd_ptr b) {
  ReorderingPause pause(dd);
  // Constants have no children to descend into; the duplicate gives the caller its own reference,
  // as on the path that builds a cube.
  if (bdd_is_true(dd, b) || bdd_is_false(dd, b)) return bdd_dup(b);
  std::vector<std::pair<int, bool>> literals;  // (DD index, positive)
  bdd_ptr current = b;
  for (;;) {
    bdd_ptr t = bdd_then(dd, current);
    bdd_ptr e = bdd_else(dd, current);
    // The children are read as stored, so a complement on the parent has to be pushed down to
    // them. For "not x" the stored children are true and false; negated, they become false and
    // true, which yields the literal x = false.
    if (bdd_iscomplement(dd, current)) {
      t = Bdp_Not(t);
      e = Bdp_Not(e);
    }
    const int index = bdd_index(dd, current);
    if (bdd_is_true(dd, t)) {
      literals.emplace_back(index, true);
      break;
    }
    if (bdd_is_true(dd, e)) {
      literals.emplace_back(index, false);
      break;
    }
    // Neither child is true here, and the two children of a node differ, so at least one is
    // non-constant. Descending into it keeps current non-constant, which the next round relies on.
    const bool positive = !bdd_is_false(dd, t);
    literals.emplace_back(index, positive);
    current = positive ? t : e;
  }
  bdd_ptr cube = bdd_true(dd);
  for (auto it = literals.rbegin(); it != literals.rend(); ++it) {
    bdd_ptr v = bdd_new_var_with_index(dd, it->first);
    bdd_ptr literal = it->second ? bdd_dup(v) : bdd_not(dd, v);
    bdd_free(dd, v);
    bdd_ptr r = bdd_and(dd, literal, cube);
    bdd_free(dd, literal);
    bdd_free(dd, cube);
    cube = r;
  }
  return cube;
}

// Expands the largest cube of lower into a prime of upper; lower must imply upper, or the cube may
// not lie inside upper.
bdd_ptr bdd_compute_prime_low(DDMgr_ptr dd, bdd_ptr upper, bdd_ptr lower) {
  int length = 0;
  bdd_ptr c = bdd_largest_cube(dd, lower, &length);
  bdd_ptr p = bdd_make_prime(dd, c, upper);
  bdd_free(dd, c);
  return p;
}

array_t* bdd_compute_primes_low(DDMgr_ptr dd, bdd_ptr upper, bdd_ptr lower) {
  array_t* result = array_alloc(bdd_ptr, 0);
  bdd_ptr rest = bdd_dup(lower);
  while (!bdd_is_false(dd, rest)) {
    bdd_ptr p = bdd_compute_prime_low(dd, upper, rest);
    array_insert_last(bdd_ptr, result, p);
    // Removing the whole prime shrinks rest at each round, so the loop ends. With both bounds x or
    // y, taking x first leaves y and not x, whose cube then expands to the prime y.
    bdd_ptr not_p = bdd_not(dd, p);
    bdd_ptr next = bdd_and(dd, rest, not_p);
    bdd_free(dd, not_p);
    bdd_free(dd, rest);
    rest = next;
  }
  bdd_free(dd, rest);
  return result;
}

array_t* bdd_compute_primes(DDMgr_ptr dd, bdd_ptr b) {
  // Gives a set of primes that together cover b, not necessarily all its primes; a false b gives
  // an empty array.
  return bdd_compute_primes_low(dd, b, b);
}

bdd_ptr bdd_between(DDMgr_ptr dd, bdd_ptr f_min, bdd_ptr f_max) {
  bdd_ptr care = bdd_imply(dd, f_min, f_max);
  bdd_ptr r = Bdp_bddRestrict(DDMgr_get_dd_manager(dd), f_min, care);
  if (r != nullptr) Bdp_Ref(r);
  bdd_free(dd, care);
  if (r == nullptr) dd_fail(dd, "bdd_minimize: result = NULL");
  // On equal sizes f_max is returned.
  if (bdd_size(dd, r) < bdd_size(dd, f_max)) return r;
  bdd_free(dd, r);
  return bdd_dup(f_max);
}

bdd_ptr add_to_bdd_strict_threshold(DDMgr_ptr dd, add_ptr a, int k) {
  NodeMgr_ptr nodes = node_env_node_mgr(DDMgr_get_environment(dd));
  add_ptr leaf = add_leaf(dd, NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(k), nullptr));
  // The comparison is strict: with k = 3, a leaf 3 maps to false and a leaf 4 to true.
  add_ptr g = add_apply(dd, node_gt, a, leaf);
  add_free(dd, leaf);
  bdd_ptr r = add_to_bdd(dd, g);
  add_free(dd, g);
  return r;
}

int calculate_bdd_value(DDMgr_ptr dd, bdd_ptr b, int* values) {
  // Holds the parity of complement marks met on the path. For "not x" with x = 1 it starts odd and
  // stays so, giving 0.
  bool odd = bdd_iscomplement(dd, b);
  bdd_ptr node = b;
  while (!bdd_isleaf(node)) {
    // values is indexed by DD index, not by level, and needs an entry for each variable tested on
    // the path.
    bdd_ptr child = values[bdd_index(dd, node)] != 0 ? bdd_then(dd, node) : bdd_else(dd, node);
    if (bdd_iscomplement(dd, child)) odd = !odd;
    node = child;
  }
  return odd ? 0 : 1;
}

int bdd_pick_all_terms(DDMgr_ptr dd, bdd_ptr b, bdd_ptr* vars, int n, bdd_ptr* result, int size) {
  BdpManager* mgr = DDMgr_get_dd_manager(dd);
  int failed = 0;
  if (bdd_is_true(dd, b)) {
    // The package wants a non-constant function: split on the first variable.
    bdd_ptr not_v = bdd_not(dd, vars[0]);
    // Each half of result receives the terms of one phase of vars[0], so n must be at least 1. For
    // n = 3 and size = 8, slots 0 to 3 have it true and slots 4 to 7 false.
    failed = Bdp_PickAllTerms(mgr, vars[0], vars, n, result, size / 2) != 0 ||
             Bdp_PickAllTerms(mgr, not_v, vars, n, result + size / 2, size - size / 2) != 0;
    bdd_free(dd, not_v);
  } else {
    failed = Bdp_PickAllTerms(mgr, b, vars, n, result, size) != 0;
  }
  if (failed) {
    StreamMgr_ptr streams = node_env_streams(DDMgr_get_environment(dd));
    StreamMgr_print_error(streams, "Error from Bdp_PickAllTerms.\n");
    return 1;
  }
  return 0;
}

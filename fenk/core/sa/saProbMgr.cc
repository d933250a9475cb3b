/*
 * Collects cut sets as they are reported, keeps their union as decision diagrams and bounds the
 * top event's probability with exact rationals. Adding a cut set only extends the running sets;
 * the two bound functions value them through one shared diagram walk. Variables are tied together
 * by position: list entry i has diagram index i + 2 and probability entry i. Functions that return
 * an add_ptr hand over a reference, to be freed before the manager is destroyed.
 */
#include "fenk/core/sa/saProbMgr.h"

#include <utility>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/invalid_code.h"

struct SaProbMgr_TAG {
  DDMgr_ptr dd;
  std::vector<mpq_class> probs;  // variable index i uses entry i - 2
  std::unordered_map<node_ptr, int> index;
  std::vector<add_ptr> vars;
  std::unordered_map<node_ptr, node_ptr> latent_of;
  add_ptr lower;   // the union of the cut sets found
  add_ptr latent;  // the union of their all-latent variants
  // False fits the initial state, since an empty lower set has probability 0. Adding a cut set
  // raises the flag and sa_prob_mgr_lower_bound clears it.
  bool lower_stale = false;
  double lower_bound = 0;
};

namespace {

add_ptr var_add(SaProbMgr_ptr self, node_ptr v) {
  auto it = self->index.find(v);
  if (it == self->index.end()) UTIL_REACHED_INVALID_CODE();
  return add_dup(self->vars[static_cast<size_t>(it->second - 2)]);
}

add_ptr conjunction(SaProbMgr_ptr self, const std::vector<node_ptr>& literals) {
  add_ptr cube = add_true(self->dd);
  for (node_ptr l : literals) {
    add_ptr v = var_add(self, l);
    add_and_accumulate(self->dd, &cube, v);
    add_free(self->dd, v);
  }
  return cube;
}

void accumulate(SaProbMgr_ptr self, add_ptr* set, const std::vector<node_ptr>& literals) {
  add_ptr cube = conjunction(self, literals);
  add_or_accumulate(self->dd, set, cube);
  add_free(self->dd, cube);
}

// At least t of the variables true, built from the last variable up.
add_ptr at_least(SaProbMgr_ptr self, int t) {
  DDMgr_ptr dd = self->dd;
  const int n = static_cast<int>(self->vars.size());
  // row[j]: at least j of the variables from i on.
  std::vector<add_ptr> row(static_cast<size_t>(t) + 1);
  for (int j = 0; j <= t; ++j) row[j] = j == 0 ? add_true(dd) : add_false(dd);
  for (int i = n - 1; i >= 0; --i) {
    // j runs downwards so that row[j - 1] still describes the variables after i; upwards, one
    // variable would be counted several times. With t = 2 and variables a, b, c, row[2] is false
    // after c, b & c after b, and a ? (b | c) : (b & c) after a.
    for (int j = t; j >= 1; --j) {
      add_ptr next = add_ifthenelse(dd, self->vars[i], row[j - 1], row[j]);
      add_free(dd, row[j]);
      row[j] = next;
    }
  }
  for (int j = 0; j < t; ++j) add_free(dd, row[j]);
  return row[t];
}

}  // namespace

SaProbMgr_ptr sa_prob_mgr_create(KorvuEnv_ptr env, const std::vector<node_ptr>& vars,
                                 const std::vector<mpq_class>& probs,
                                 const std::unordered_map<node_ptr, node_ptr>& latent_of) {
  auto* self = new SaProbMgr_TAG;
  self->dd = DDMgr_create(env);
  self->probs = probs;
  self->latent_of = latent_of;
  for (size_t i = 0; i < vars.size(); ++i) {
    self->index.emplace(vars[i], static_cast<int>(i) + 2);
    self->vars.push_back(add_new_var_with_index(self->dd, static_cast<int>(i) + 2));
  }
  self->lower = add_false(self->dd);
  self->latent = add_false(self->dd);
  return self;
}

void sa_prob_mgr_destroy(SaProbMgr_ptr self) {
  if (self == nullptr) return;
  for (add_ptr v : self->vars) add_free(self->dd, v);
  add_free(self->dd, self->lower);
  add_free(self->dd, self->latent);
  DDMgr_destroy(self->dd);
  delete self;
}

add_ptr prob_mgr_node_to_add(SaProbMgr_ptr self, node_ptr root) {
  DDMgr_ptr dd = self->dd;
  std::unordered_map<node_ptr, add_ptr> memo;
  std::vector<std::pair<node_ptr, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [e, expanded] = stack.back();
    stack.pop_back();
    if (memo.count(e) != 0) continue;
    // Variables are looked up before the node type, so a listed expression is a leaf whatever its
    // own structure.
    if (self->index.count(e) != 0) {
      memo[e] = var_add(self, e);
      continue;
    }
    const int kind = node_get_type(e);
    if (kind != AND && kind != OR) UTIL_REACHED_INVALID_CODE();
    if (!expanded) {
      stack.push_back({e, true});
      stack.push_back({cdr(e), false});
      stack.push_back({car(e), false});
      continue;
    }
    memo[e] = kind == AND ? add_and(dd, memo.at(car(e)), memo.at(cdr(e)))
                          : add_or(dd, memo.at(car(e)), memo.at(cdr(e)));
  }
  // The result takes its own reference before the loop below releases the memo's.
  add_ptr result = add_dup(memo.at(root));
  for (auto& [e, a] : memo) add_free(dd, a);
  return result;
}

mpq_class prob_mgr_get_probability(SaProbMgr_ptr self, add_ptr f) {
  DDMgr_ptr dd = self->dd;
  std::unordered_map<add_ptr, mpq_class> memo;
  std::vector<std::pair<add_ptr, bool>> stack{{f, false}};
  while (!stack.empty()) {
    auto [n, expanded] = stack.back();
    stack.pop_back();
    if (memo.count(n) != 0) continue;
    if (add_is_true(dd, n) || add_is_false(dd, n)) {
      memo.emplace(n, mpq_class(add_is_true(dd, n) ? 1 : 0));
      continue;
    }
    add_ptr t = add_then(dd, n);
    add_ptr e = add_else(dd, n);
    if (!expanded) {
      stack.push_back({n, true});
      stack.push_back({t, false});
      stack.push_back({e, false});
      continue;
    }
    const mpq_class& p = self->probs[static_cast<size_t>(add_index(dd, n) - 2)];
    // For a | b with probabilities 1/4 and 1/2, the node of a gets 1/4 * 1 + 3/4 * 1/2 = 5/8.
    memo.emplace(n, mpq_class(p * memo.at(t) + (1 - p) * memo.at(e)));
  }
  return memo.at(f);
}

void sa_prob_mgr_add_cutset(SaProbMgr_ptr self, const std::vector<node_ptr>& literals) {
  std::vector<size_t> latent;
  for (size_t i = 0; i < literals.size(); ++i) {
    if (self->latent_of.count(literals[i]) != 0) latent.push_back(i);
  }
  self->lower_stale = true;
  const size_t variants = size_t{1} << latent.size();
  for (size_t mask = 0; mask < variants; ++mask) {
    std::vector<node_ptr> variant = literals;
    for (size_t b = 0; b < latent.size(); ++b) {
      if ((mask >> b) & 1) variant[latent[b]] = self->latent_of.at(literals[latent[b]]);
    }
    // Two literals that both have latent parameters give masks 0 to 3, and only mask 3 goes to the
    // latent set. If just one has a parameter, both variants go to the lower set. An empty cut set
    // has one variant, the constant true, which makes the lower bound 1.
    const bool all_latent =
        !literals.empty() && latent.size() == literals.size() && mask == variants - 1;
    accumulate(self, all_latent ? &self->latent : &self->lower, variant);
  }
}

double sa_prob_mgr_lower_bound(SaProbMgr_ptr self) {
  if (self->lower_stale) {
    self->lower_bound = prob_mgr_get_probability(self, self->lower).get_d();
    self->lower_stale = false;
  }
  return self->lower_bound;
}

double sa_prob_mgr_upper_bound(SaProbMgr_ptr self, int k) {
  DDMgr_ptr dd = self->dd;
  const int n = static_cast<int>(self->vars.size());
  // With k = -1 no count restricts the rest. With k + 1 above the number of variables no
  // configuration is left, so both bounds meet.
  add_ptr rest = k < 0 ? add_true(dd) : k + 1 > n ? add_false(dd) : at_least(self, k + 1);
  add_ptr known = add_or(dd, self->lower, self->latent);
  add_ptr outside = add_not(dd, known);
  add_and_accumulate(dd, &rest, outside);
  // The rest excludes the lower set, so the two are disjoint and their probabilities add up
  // exactly. Rounding happens once, on return.
  const mpq_class upper =
      prob_mgr_get_probability(self, self->lower) + prob_mgr_get_probability(self, rest);
  add_free(dd, outside);
  add_free(dd, known);
  add_free(dd, rest);
  return upper.get_d();
}

// Interpolant lemmas from two consecutive conflict cycles of the graph: a
// run of edges both cycles share, and two different paths between the same
// pair of nodes, each imply one difference constraint between their ends;
// each implication becomes a clause queued for the search.
#include <algorithm>

#include "smtsolver/dl/Graph.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/LinearTerm.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::dl {

bool Graph::is_told_cycle(const std::vector<int>& cycle) const {
  for (size_t k = 0; k < cycle.size(); ++k) {
    const int a = cycle[k];
    const int b = cycle[(k + 1) % cycle.size()];
    if (!edges_.contains(a) || !edges_.contains(b)) return false;
    if (edges_.at(a).to != edges_.at(b).from) return false;
  }
  return true;
}

bool Graph::is_path(const std::vector<int>& edges, int from, int to,
                    const la::DNumber& most) const {
  if (edges.empty()) return false;
  int at = from;
  la::DNumber sum;
  for (int id : edges) {
    const Edge& e = edges_.at(id);
    if (e.from != at) return false;
    sum += e.weight;
    at = e.to;
  }
  return at == to && la::cmp(sum, most) <= 0;
}

void Graph::do_search_lemmas() {
  if (prev_conflict_.empty() || settings_.dl_lemma_mode == 0) return;
  // Choice: a previous cycle whose edges were retracted since (or whose ids
  // now name other edges) is no cycle of the graph any more; it is not
  // compared, so no lemma is built from a missing literal or a broken path.
  if (!is_told_cycle(prev_conflict_)) return;
  std::vector<int> a = cur_conflict_;
  std::vector<int> b = prev_conflict_;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  size_t common = 0;
  for (size_t x = 0, y = 0; x < a.size() && y < b.size();) {
    if (a[x] < b[y]) {
      ++x;
    } else if (b[y] < a[x]) {
      ++y;
    } else {
      ++common;
      ++x;
      ++y;
    }
  }
  const size_t l1 = cur_conflict_.size();
  const size_t l2 = prev_conflict_.size();
  const float ratio = static_cast<float>(common) / static_cast<float>(std::max(l1, l2));
  if (ratio < settings_.dl_lemma_threshold) return;
  ++num_searches_;
  size_t i = 0;
  size_t j = 0;
  PairMap m;
  // Choice: without a divergence node the two cycles are the same cycle
  // (found twice without a pop between); it holds nothing new to learn.
  const int start = do_synch_conflicts(l1, l2, i, j, m);
  if (start < 0) return;
  const bool want_short = (settings_.dl_lemma_mode & 1) != 0;
  const bool want_long = (settings_.dl_lemma_mode & 2) != 0;
  bool run_open = false;
  int run_from = -1;
  int run_to = -1;
  la::DNumber run_sum;
  std::vector<int> run;
  int div_from = -1;
  la::DNumber sum1;
  la::DNumber sum2;
  std::vector<int> path1;
  std::vector<int> path2;
  bool wait1 = false;
  bool wait2 = false;
  size_t s1 = 0;
  size_t s2 = 0;
  auto both = [&m](int n) {
    if (!m.contains(n)) return false;
    const std::pair<int, int>& p = m.at(n);
    return p.first != 0 && p.second != 0;
  };
  while (s1 < l1 && s2 < l2) {
    const int e1 = cur_conflict_[(s1 + i) % l1];
    const int e2 = prev_conflict_[(s2 + j) % l2];
    const Edge& g1 = edges_.at(e1);
    if (e1 == e2) {
      if (!run_open) {
        run_open = true;
        run_from = g1.from;
        run_sum = la::DNumber();
        run.clear();
      }
      run_to = g1.to;
      run_sum += g1.weight;
      run.push_back(e1);
      ++s1;
      ++s2;
      continue;
    }
    if (run_open) {
      run_open = false;
      if (want_long) do_learn_long_interpolant_lemmas(run_from, run_to, run_sum, run);
    }
    const Edge& g2 = edges_.at(e2);
    if (div_from < 0) div_from = g1.from;
    if (!wait1) {
      sum1 += g1.weight;
      path1.push_back(e1);
    }
    if (!wait2) {
      sum2 += g2.weight;
      path2.push_back(e2);
    }
    if (g1.to == g2.to) {
      if (want_short) {
        do_learn_short_interpolant_lemmas(div_from, g2.to, la::cmp(sum1, sum2) > 0 ? sum1 : sum2,
                                          path1, path2);
      }
      sum1 = la::DNumber();
      sum2 = la::DNumber();
      path1.clear();
      path2.clear();
      div_from = -1;
      wait1 = wait2 = false;
      ++s1;
      ++s2;
      continue;
    }
    if (!wait1 && both(g1.to)) wait1 = true;
    if (!wait2 && both(g2.to)) wait2 = true;
    // Choice: when both sides wait at different nodes neither can move on,
    // so the walk ends there.
    if (wait1 && wait2) break;
    if (!wait1) ++s1;
    if (!wait2) ++s2;
  }
  if (run_open && want_long) do_learn_long_interpolant_lemmas(run_from, run_to, run_sum, run);
}

int Graph::do_synch_conflicts(size_t l1, size_t l2, size_t& i, size_t& j, PairMap& m) {
  for (int e : cur_conflict_) m[edges_.at(e).from].first = e;
  int d = -1;
  for (int q : prev_conflict_) {
    const int from = edges_.at(q).from;
    std::pair<int, int>& p = m[from];
    p.second = q;
    if (p.first != 0 && p.first != q) d = from;
  }
  if (d < 0) return -1;
  const std::pair<int, int> at = m.at(d);
  auto pos = [](const std::vector<int>& v, int e, size_t none) {
    auto it = std::find(v.begin(), v.end(), e);
    return it == v.end() ? none : static_cast<size_t>(it - v.begin());
  };
  i = pos(cur_conflict_, at.first, l1);
  j = pos(prev_conflict_, at.second, l2);
  return d;
}

const Term_* Graph::do_make_edge_term(int from, int to, const la::DNumber& w) {
  const Term_* xu = from == 0 ? manager_->make_number(0) : mapper_->term(from);
  const Term_* xv = to == 0 ? manager_->make_number(0) : mapper_->term(to);
  if (xu == nullptr || xv == nullptr) return nullptr;
  const Term_* rhs = manager_->make_plus(xu, manager_->make_number(w.value()));
  // Path sums have no positive infinitesimal part (strict edges carry -δ);
  // only a negative one makes the bound strict.
  if (w.delta().sign() >= 0) return manager_->make_leq(xv, rhs);
  return manager_->make_not(manager_->make_leq(rhs, xv));
}

const Term_* Graph::negated_constraint(int edge) {
  const TheoryLit l = mapper_->constraint_to_lit(edge / 2);
  if (l.empty()) return nullptr;
  // The complement directly: a double negation would reach the search as
  // a literal over a `not` term.
  return l.negative() ? l.atom() : manager_->make_not(l.atom());
}

const Term_* Graph::do_make_not_and_constraints(const std::vector<int>& edges) {
  const Term_* out = nullptr;
  for (int e : edges) {
    const Term_* n = negated_constraint(e);
    if (n == nullptr) return nullptr;
    out = out == nullptr ? n : manager_->make_or(out, n);
  }
  return out;
}

void Graph::queue_lemma(int from, int to, const la::DNumber& w, const std::vector<int>& edges,
                        uint64_t& count, uint64_t& dups) {
  // Every lemma is checked to be the implication of a path of told edges,
  // whatever way the walk reached it, so that only valid clauses are queued.
  if (!is_path(edges, from, to, w)) return;
  const Term_* e = do_make_edge_term(from, to, w);
  if (e == nullptr || e == manager_->true_term) return;
  std::vector<const Term_*> disjuncts;
  const Term_* clause = nullptr;
  for (int id : edges) {
    const Term_* n = negated_constraint(id);
    if (n == nullptr) return;
    disjuncts.push_back(n);
    clause = clause == nullptr ? n : manager_->make_or(clause, n);
  }
  // A path that is itself a negative cycle implies false: the clause is
  // the negated path alone.
  if (e != manager_->false_term) {
    disjuncts.push_back(e);
    clause = manager_->make_or(clause, e);
  }
  const bool dedup = settings_.dl_check_duplicates;
  if (dedup && learned_.contains(clause)) {
    ++dups;
    return;
  }
  lemmas_.emplace_back(clause, std::move(disjuncts));
  ++count;
  if (dedup) learned_[clause] = clause;
}

void Graph::do_learn_long_interpolant_lemmas(int from, int to, const la::DNumber& sum,
                                             const std::vector<int>& edges) {
  if (edges.size() < 2) return;
  if (logger_ != nullptr) {
    log() << "DL(graph) - "
          << "found long interpolant: x" << from << " -[" << sum.to_str() << "]-> x" << to
          << endlog;
  }
  queue_lemma(from, to, sum, edges, num_long_lemmas_, num_dup_long_lemmas_);
}

void Graph::do_learn_short_interpolant_lemmas(int from, int to, const la::DNumber& bound,
                                              const std::vector<int>& p1,
                                              const std::vector<int>& p2) {
  if (logger_ != nullptr) {
    log() << "DL(graph) - "
          << "found short interpolant: x" << from << " -[" << bound.to_str() << "]-> x" << to
          << endlog;
  }
  queue_lemma(from, to, bound, p1, num_short_lemmas_, num_dup_short_lemmas_);
  queue_lemma(from, to, bound, p2, num_short_lemmas_, num_dup_short_lemmas_);
}

}  // namespace brox::dl

// The constraint graph of the difference-logic solver. A difference
// constraint x_v - x_u <= w is the edge u -> v of weight w (node 0 is the
// constant zero); the graph keeps a potential per node that satisfies every
// active edge, relaxes incrementally from each newly activated edge, and
// reports the negative cycle it closes as the conflict. Consecutive conflict
// cycles that overlap yield interpolant lemmas (GraphLemmas.cc). Weights are
// delta-rationals, so strict edges are decided exactly.
#ifndef SMTSOLVER_DL_GRAPH_H
#define SMTSOLVER_DL_GRAPH_H

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/VarMap.h"

namespace brox {
class Logger;
class TermManager;
class Term_;
std::string get_term_id(const Term_* t);
namespace la {
class LinearTermMapper;
}
}  // namespace brox

namespace brox::dl {

class Edge {
 public:
  Edge() = default;
  Edge(int32_t from, int32_t to, const la::DNumber& weight, int32_t id)
      : from(from), to(to), weight(weight), id(id) {}
  Edge(const Edge&) = default;
  Edge& operator=(const Edge&) = default;
  virtual ~Edge() = default;
  std::string to_str() const;

  int32_t from = -1;
  int32_t to = -1;
  la::DNumber weight;
  int32_t id = -1;
};

std::ostream& operator<<(std::ostream& out, const Edge& e);

class Node {
 public:
  Node() = default;
  Node(const Node&) = default;
  Node& operator=(const Node&) = default;
  virtual ~Node() = default;
  void tell_edge(int e) { notified.push_back(e); }
  void retract_edge(int e);
  void push_edge(int e);
  void pop_edge(int e);

  std::vector<int32_t> pushed;
  std::vector<int32_t> notified;
  int32_t pred_edge = -1;
};

// Steering of the lemma search. No option sets them, so they keep these
// defaults; tests change them through `lemma_settings`.
struct LemmaSettings {
  // Bit 0: learn short interpolant lemmas; bit 1: long ones; 0: no search.
  int dl_lemma_mode = 3;
  // Least overlap of two consecutive conflict cycles that starts a search.
  float dl_lemma_threshold = 0.5f;
  // Queue a lemma clause only once, counting repeats.
  bool dl_check_duplicates = false;
};

class Graph {
 public:
  // A queued lemma: the clause and its disjuncts in clause order.
  using Lemma = std::pair<const Term_*, std::vector<const Term_*>>;
  using Stats = std::vector<std::pair<std::string, std::string>>;

  // Nothing of the three is owned.
  Graph(Configuration::Theory::La* config, la::LinearTermMapper* mapper, TermManager* mgr);
  ~Graph() = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  void set_logger(Logger* l) { logger_ = l; }
  LemmaSettings& lemma_settings() { return settings_; }
  void tell_edge(int c, const Edge& e) { do_tell_edge(2 * c, e); }
  void tell_bi_edge(int c, const Edge& e1, const Edge& e2) {
    do_tell_edge(2 * c, e1);
    do_tell_edge(2 * c + 1, e2);
  }
  void do_tell_edge(int id, const Edge& e);
  bool push_edge(int c);
  bool pop_edge(int c);
  bool retract_edge(int c);
  // An id that was never told stops the program (an internal error).
  Edge get_edge(int id) const;
  // 1 when the active edges are consistent, 0 on a conflict.
  int check(bool approx);
  bool get_conflict_set(std::vector<int>& out);
  void* get_conflict_proof() const { return nullptr; }
  bool has_lemmas() const { return !lemmas_.empty(); }
  Lemma get_next_lemma();
  bool has_negative_cycle(const la::VarMap<la::DNumber, true, true>& potentials) const;
  bool var_is_known(int n) const {
    return cur_beta_.contains(n) && saved_beta_.contains(n) && nodes_.contains(n);
  }
  void reset(bool full);
  // Null when an end has no term (no lemma can be built over it).
  const Term_* do_make_edge_term(int from, int to, const la::DNumber& w);
  // Null for an empty list or an edge whose constraint has no literal.
  const Term_* do_make_not_and_constraints(const std::vector<int>& edges);

  void print_stats(std::ostream& out) const;
  void get_stats(Stats& out) const;
  void dump_debug_status(std::ostream& out) const;
  void dump_conflict_sets();
  void dump_edge_list(const std::vector<int>& ids, std::ostream& out, bool verbose) const;

  // Read access for tests and the solver's dump.
  const std::vector<int>& cur_conflict() const { return cur_conflict_; }
  const std::vector<int>& prev_conflict() const { return prev_conflict_; }
  const std::vector<int>& unchecked() const { return unchecked_; }
  const Node& node(int n) const { return nodes_.at(n); }
  const la::DNumber& saved_beta(int n) const { return saved_beta_.at(n); }
  bool has_edge(int id) const { return edges_.contains(id); }
  uint64_t num_conflicts() const { return num_conflicts_; }
  uint64_t num_searches() const { return num_searches_; }

 private:
  using PairMap = la::VarMap<std::pair<int, int>, true, true>;

  bool do_check_edge(int e);
  void do_store_conflict_set(int p, int u, int s);
  void do_search_lemmas();
  int do_synch_conflicts(size_t l1, size_t l2, size_t& i, size_t& j, PairMap& m);
  void do_learn_long_interpolant_lemmas(int from, int to, const la::DNumber& sum,
                                        const std::vector<int>& edges);
  void do_learn_short_interpolant_lemmas(int from, int to, const la::DNumber& bound,
                                         const std::vector<int>& p1, const std::vector<int>& p2);
  bool is_told_cycle(const std::vector<int>& cycle) const;
  bool is_path(const std::vector<int>& edges, int from, int to, const la::DNumber& most) const;
  const Term_* negated_constraint(int edge);
  void queue_lemma(int from, int to, const la::DNumber& w, const std::vector<int>& edges,
                   uint64_t& count, uint64_t& dups);
  Logger& log();

  std::vector<int> unchecked_;
  la::VarMap<Edge, true, true> edges_;
  la::VarMap<Node, true, true> nodes_;
  la::VarMap<la::DNumber, true, true> cur_beta_;
  la::VarMap<la::DNumber, true, true> saved_beta_;
  std::vector<int> cur_conflict_;
  std::vector<int> prev_conflict_;
  std::vector<int> conflict_buf_;
  std::deque<Lemma> lemmas_;
  hsh::HashMap<const Term_*, const Term_*> learned_;
  Configuration::Theory::La* config_;
  // Choice: the three lemma-search settings live here rather than in the
  // shared configuration record, since nothing outside the graph reads them.
  LemmaSettings settings_;
  la::LinearTermMapper* mapper_;
  TermManager* manager_;
  Logger* logger_ = nullptr;
  int32_t log_level_ = 2;
  uint64_t num_conflicts_ = 0;
  uint64_t num_searches_ = 0;
  uint64_t num_short_lemmas_ = 0;
  uint64_t num_long_lemmas_ = 0;
  uint64_t num_dup_short_lemmas_ = 0;
  uint64_t num_dup_long_lemmas_ = 0;
  // Scratch of the relaxation, kept so that a check allocates nothing once
  // the buffers have grown.
  std::deque<int> queue_;
  std::vector<int> changed_;
};

}  // namespace brox::dl

#endif

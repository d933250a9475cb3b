// The graph's conversions into clauses, instantiated for the graph-level
// word clausifier's record: the only user, whose literals and sink they need.
#include <utility>

#include "smtsolver/bv/AigClauseSink.h"
#include "smtsolver/operations/AigManager.h"

namespace brox {

namespace {

using bv::AigClauseSink;
using bv::BvLit;
using bv::ClauseSink;

uint64_t node_of(uint64_t lit) {
  return AigClauseSink::node_of(lit);
}

bool is_and(uint64_t node) {
  return AigManager::aig_node(node)->right != 0;
}

// One for every graph: the covers never change.
const AigManager::SopTable& sop_table() {
  static const AigManager::SopTable table;
  return table;
}

AigManager::Cut trivial_cut(uint64_t node) {
  return AigManager::Cut{0xaaaa, 1, 1u << (node % 32), {node, 0, 0, 0}};
}

// Parents within the part of the cone that still needs literals: nodes that
// have one are inputs of this conversion, so the walk stops there.
void count_parents(const AigClauseSink& out, uint64_t root, AigManager::FanoutMap& parents) {
  hsh::HashSet<uint64_t> visited;
  parents[node_of(root)] = 0;
  std::vector<uint64_t> stack{node_of(root)};
  while (!stack.empty()) {
    const uint64_t n = stack.back();
    stack.pop_back();
    if (!is_and(n) || out.has_lit(n) || visited.contains(n)) continue;
    visited.insert(n);
    const AigManager::Aig_* node = AigManager::aig_node(n);
    for (const uint64_t c : {node->left, node->right}) {
      ++parents[node_of(c)];
      stack.push_back(node_of(c));
    }
  }
}

// Nodes that stand for a function of three literals: a multiplexer as the
// graph builds it, m = ~(s & x) & ~(~s & y), that is m = ~ite(s, x, y)
// (an exclusive or when y = ~x), and the carry of a full adder,
// m = ~(a & b) & ~(h & c) with h = a ^ b, that is m = ~maj(a, b, c).
// Tseitin over the AND nodes gives each of them and its two inner nodes a
// literal: three variables and nine clauses for an exclusive or, and the
// carry a literal for a & b and for h & c. Stated over the three literals,
// the multiplexer takes one variable and four clauses and the carry one and
// six, as a clause-level adder has them; an inner node gets a literal only
// where something else reads it. Word circuits are made mostly of these
// (adders, multipliers, shifters, dividers), and on wide products and
// quotients the search over the smaller encoding needs far fewer conflicts.
struct Gate3 {
  bool majority;
  // s, x, y of the multiplexer; a, b, c of the carry.
  uint64_t in[3];
};

bool two_negated_ands(uint64_t m) {
  const AigManager::Aig_* node = AigManager::aig_node(m);
  return is_and(m) && AigManager::aig_is_negated(node->left) &&
         AigManager::aig_is_negated(node->right) && is_and(node_of(node->left)) &&
         is_and(node_of(node->right));
}

bool as_mux(uint64_t m, Gate3& out) {
  if (!two_negated_ands(m)) return false;
  const AigManager::Aig_* g1 = AigManager::aig_node(AigManager::aig_node(m)->left);
  const AigManager::Aig_* g2 = AigManager::aig_node(AigManager::aig_node(m)->right);
  const uint64_t p[2] = {g1->left, g1->right};
  const uint64_t q[2] = {g2->left, g2->right};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      if (p[i] != AigManager::aig_not(q[j])) continue;
      out = Gate3{false, {p[i], p[1 - i], q[1 - j]}};
      return true;
    }
  }
  return false;
}

// Whether the literal h is a ^ b.
bool is_xor_of(uint64_t h, uint64_t a, uint64_t b) {
  Gate3 mux{};
  if (AigManager::aig_is_negated(h) || !as_mux(node_of(h), mux) ||
      mux.in[2] != AigManager::aig_not(mux.in[1])) {
    return false;
  }
  // h = s ^ x, which is a ^ b when the pairs are made of the same nodes
  // with an even number of complements between them.
  const uint64_t s = mux.in[0];
  const uint64_t x = mux.in[1];
  const bool same = node_of(s) == node_of(a) && node_of(x) == node_of(b);
  const bool swapped = node_of(s) == node_of(b) && node_of(x) == node_of(a);
  if (!same && !swapped) return false;
  return (AigManager::aig_is_negated(s) != AigManager::aig_is_negated(x)) ==
         (AigManager::aig_is_negated(a) != AigManager::aig_is_negated(b));
}

bool as_majority(uint64_t m, Gate3& out) {
  if (!two_negated_ands(m)) return false;
  const AigManager::Aig_* g[2] = {AigManager::aig_node(AigManager::aig_node(m)->left),
                                  AigManager::aig_node(AigManager::aig_node(m)->right)};
  for (int i = 0; i < 2; ++i) {
    const AigManager::Aig_* ab = g[i];
    const AigManager::Aig_* hc = g[1 - i];
    for (const auto& [h, c] : {std::pair{hc->left, hc->right}, std::pair{hc->right, hc->left}}) {
      if (!is_xor_of(h, ab->left, ab->right)) continue;
      out = Gate3{true, {ab->left, ab->right, c}};
      return true;
    }
  }
  return false;
}

bool as_gate3(uint64_t m, Gate3& out) {
  return as_majority(m, out) || as_mux(m, out);
}

}  // namespace

template <class Sink>
void AigManager::aig2cnf_tseitin(uint64_t root, Sink& out) {
  FanoutMap parents;
  count_parents(out, root, parents);
  auto parents_of = [&parents](uint64_t n) {
    const auto it = parents.find(n);
    return it == parents.end() ? 0 : it->second;
  };
  std::vector<uint64_t> todo{root};
  std::vector<uint64_t> leaves;
  std::vector<uint64_t> work;
  ClauseSink* sink = out.sink;
  while (!todo.empty()) {
    const uint64_t m = node_of(todo.back());
    if (out.has_lit(m)) {
      todo.pop_back();
      continue;
    }
    if (!is_and(m)) {
      out.give_lit(m);
      continue;
    }
    const Aig_* node = aig_node(m);
    Gate3 gate{};
    if (as_gate3(m, gate)) {
      bool ready = true;
      for (const uint64_t y : gate.in) {
        if (!out.has_lit(node_of(y))) {
          todo.push_back(y);
          ready = false;
        }
      }
      if (!ready) continue;
      const BvLit l = out.give_lit(m);
      const BvLit p = out.lit_of(gate.in[0]);
      const BvLit q = out.lit_of(gate.in[1]);
      const BvLit r = out.lit_of(gate.in[2]);
      if (gate.majority) {
        // ~l <-> maj(p, q, r).
        sink->add({-p, -q, -l});
        sink->add({-p, -r, -l});
        sink->add({-q, -r, -l});
        sink->add({p, q, l});
        sink->add({p, r, l});
        sink->add({q, r, l});
      } else {
        // ~l <-> ite(p, q, r).
        sink->add({-p, -q, -l});
        sink->add({-p, q, l});
        sink->add({p, -r, -l});
        sink->add({p, r, l});
      }
      continue;
    }
    work.assign({node->left, node->right});
    bool ready = true;
    while (!work.empty()) {
      const uint64_t y = work.back();
      work.pop_back();
      const uint64_t k = node_of(y);
      if (out.has_lit(k)) continue;
      if (is_and(k) && !aig_is_negated(y) && parents_of(k) < 2 && !as_gate3(k, gate)) {
        work.push_back(aig_node(k)->left);
        work.push_back(aig_node(k)->right);
      } else {
        todo.push_back(y);
        ready = false;
      }
    }
    if (!ready) continue;
    leaves.clear();
    work.assign(1, m);
    while (!work.empty()) {
      const uint64_t y = work.back();
      work.pop_back();
      const uint64_t k = node_of(y);
      if (!out.has_lit(k) && !aig_is_negated(y) && is_and(k) &&
          (y == m || (parents_of(k) <= 1 && !as_gate3(k, gate)))) {
        work.push_back(aig_node(k)->left);
        work.push_back(aig_node(k)->right);
      } else {
        leaves.push_back(y);
      }
    }
    const BvLit l = out.give_lit(m);
    for (const uint64_t y : leaves) sink->add({-l, out.lit_of(y)});
    sink->clause.assign(1, l);
    for (const uint64_t y : leaves) sink->clause.push_back(-out.lit_of(y));
    sink->add_clause();
  }
  out.result = out.lit_of(root);
}

template <class Sink>
void AigManager::aig2cnf_ls(uint64_t root, Sink& out, size_t max_cuts, bool filter) {
  const SopTable& sop = sop_table();
  FanoutMap parents;
  count_parents(out, root, parents);
  const size_t count = parents.size();
  if (max_cuts == 0) {
    max_cuts = count <= 100000 ? 10 : count <= 500000 ? 8 : count <= 1000000 ? 5 : 4;
  }
  CutMap cuts;
  cuts[node_of(aig_true())] = {Cut{0xffff, 0, 0, {0, 0, 0, 0}}};
  std::vector<uint64_t> stack{node_of(root)};
  while (!stack.empty()) {
    const uint64_t n = stack.back();
    if (cuts.contains(n)) {
      stack.pop_back();
      continue;
    }
    if (!is_and(n) || out.has_lit(n)) {
      stack.pop_back();
      cuts[n] = {trivial_cut(n)};
      continue;
    }
    const Aig_* node = aig_node(n);
    const uint64_t a = node_of(node->left);
    const uint64_t b = node_of(node->right);
    bool pushed = false;
    for (const uint64_t c : {a, b}) {
      if (!cuts.contains(c)) {
        stack.push_back(c);
        pushed = true;
      }
    }
    if (pushed) continue;
    stack.pop_back();
    // Room for every cut the list may take at once: grown cut by cut, a
    // list was reallocated up to four times, the most allocations of a
    // conversion.
    CutList list;
    list.reserve(max_cuts);
    list.push_back(trivial_cut(n));
    const CutList& ca = cuts.find(a)->second;
    const CutList& cb = cuts.find(b)->second;
    for (size_t i = 0; i < ca.size() && list.size() < max_cuts; ++i) {
      for (size_t j = 0; j < cb.size() && list.size() < max_cuts; ++j) {
        Cut merged{};
        if (!merge_cuts(ca[i], cb[j], merged)) continue;
        if (filter && filter_cut(merged, list)) continue;
        merged.truth_table = cut_compute_truth_table(merged, ca[i], aig_is_negated(node->left),
                                                     cb[j], aig_is_negated(node->right));
        if (filter && cut_minimize_support(merged, true)) filter_cut(merged, list);
        list.push_back(merged);
      }
    }
    cuts[n] = std::move(list);
  }
  compute_best_cuts(stack, root, cuts, parents, sop);
  std::vector<uint64_t> mapping;
  get_nodes_in_mapping(stack, root, cuts, parents, mapping);
  ClauseSink* sink = out.sink;
  for (size_t i = mapping.size(); i-- > 0;) {
    const uint64_t n = mapping[i];
    if (out.has_lit(n)) continue;
    const BvLit l = out.give_lit(n);
    const Cut& cut = cuts.find(n)->second.front();
    if (cut.size == 0) {
      sink->add({cut.truth_table != 0 ? l : -l});
      continue;
    }
    for (const bool complement : {true, false}) {
      const uint16_t table =
          complement ? static_cast<uint16_t>(cut.truth_table ^ 0xffff) : cut.truth_table;
      for (const uint8_t cube : sop[table]) {
        sink->clause.assign(1, complement ? -l : l);
        unsigned code = cube;
        for (int pos = 3; pos >= 0; --pos) {
          const unsigned digit = code % 3;
          code /= 3;
          if (digit == 2 || pos >= cut.size) continue;
          const uint64_t leaf = cut.leaves[pos];
          if (!out.has_lit(leaf)) out.give_lit(leaf);
          const BvLit x = out.lit_of(leaf);
          sink->clause.push_back(digit == 1 ? -x : x);
        }
        sink->add_clause();
      }
    }
  }
  if (!out.has_lit(node_of(root))) out.give_lit(node_of(root));
  out.result = out.lit_of(root);
}

template void AigManager::aig2cnf_tseitin<AigClauseSink>(uint64_t, AigClauseSink&);
template void AigManager::aig2cnf_ls<AigClauseSink>(uint64_t, AigClauseSink&, size_t, bool);

}  // namespace brox

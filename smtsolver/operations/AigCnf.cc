// Cut-based mapping of and-inverter graphs onto clauses: every node kept in
// the mapping stands for a function of at most four other nodes, written as
// the clauses of precomputed covers of that function and its complement.
#include <algorithm>
#include <bit>

#include "smtsolver/foundation/Sort.h"
#include "smtsolver/operations/AigManager.h"

namespace brox {

namespace {

using Cut = AigManager::Cut;

uint64_t node_word(uint64_t lit) {
  return lit & ~uint64_t{1};
}

uint64_t node_id(uint64_t word) {
  return AigManager::aig_node(word)->id;
}

// Exchanges truth-table variables k and k + 1.
uint16_t swap_vars(uint16_t t, int k) {
  static constexpr uint16_t keep[3] = {0x9999, 0xC3C3, 0xF00F};
  static constexpr uint16_t up[3] = {0x4444, 0x3030, 0x0F00};
  static constexpr uint16_t down[3] = {0x2222, 0x0C0C, 0x00F0};
  const int shift = 1 << k;
  return static_cast<uint16_t>((t & keep[k]) | ((t << shift) & up[k]) | ((t >> shift) & down[k]));
}

// Whether the leaves of `small` are among those of `big`.
bool leaves_subset(const Cut& small, const Cut& big) {
  if ((small.signature & ~big.signature) != 0) return false;
  for (int i = 0; i < small.size; ++i) {
    bool found = false;
    for (int j = 0; j < big.size && !found; ++j) found = big.leaves[j] == small.leaves[i];
    if (!found) return false;
  }
  return true;
}

// The table of a child cut, its variables moved to the positions its leaves
// take in the merged cut.
uint16_t spread(const Cut& merged, const Cut& child, bool neg) {
  uint16_t t = neg ? static_cast<uint16_t>(child.truth_table ^ 0xFFFF) : child.truth_table;
  unsigned mask = 0;
  for (int i = 0, j = 0; i < merged.size && j < child.size; ++i) {
    if (node_id(merged.leaves[i]) <= node_id(child.leaves[j])) {
      mask |= 1u << i;
      ++j;
    }
  }
  int p = child.size - 1;
  for (int v = 3; v >= 0; --v) {
    if ((mask & (1u << v)) == 0) continue;
    for (int k = p; k < v; ++k) t = swap_vars(t, k);
    --p;
  }
  return t;
}

// Minterms of each cube code (digit 0 the negated leaf, 1 the leaf, 2
// absent), and the codes of the cubes one leaf wider: the leaf's digit
// made 2.
struct CubeMasks {
  uint16_t mask[81];
  uint8_t wider[81][4];
  uint8_t widths[81];
  CubeMasks() {
    static constexpr int place[4] = {27, 9, 3, 1};
    for (int c = 0; c < 81; ++c) {
      const int digit[4] = {c / 27, c / 9 % 3, c / 3 % 3, c % 3};
      uint16_t m = 0;
      for (int i = 0; i < 16; ++i) {
        bool in = true;
        for (int k = 0; k < 4; ++k) in = in && (digit[k] == 2 || digit[k] == ((i >> k) & 1));
        if (in) m = static_cast<uint16_t>(m | (1u << i));
      }
      mask[c] = m;
      widths[c] = 0;
      for (int k = 0; k < 4; ++k) {
        if (digit[k] != 2)
          wider[c][widths[c]++] = static_cast<uint8_t>(c + (2 - digit[k]) * place[k]);
      }
    }
  }
};

// Branch and bound for a smallest set of primes covering T: branch on the
// uncovered minterm with the fewest primes, never keep a set as large as the
// best one found. A minterm's primes do not change during the search, so
// they are listed once per function: each node of the search then costs a
// scan of the open minterms and of one list.
struct CoverSearch {
  uint16_t t;
  int count;
  uint16_t mask[81];
  uint8_t code[81];
  int best_size;
  uint8_t best[16];
  uint8_t chosen[16];
  uint8_t hits[16];
  uint8_t primes_of[16][81];

  void index_minterms() {
    std::fill(hits, hits + 16, uint8_t{0});
    for (int p = 0; p < count; ++p) {
      for (unsigned rest = mask[p]; rest != 0; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        primes_of[i][hits[i]++] = static_cast<uint8_t>(p);
      }
    }
  }

  void run(uint16_t covered, int depth) {
    if (covered == t) {
      best_size = depth;
      std::copy(chosen, chosen + depth, best);
      return;
    }
    if (depth + 1 >= best_size) return;
    const unsigned open = t & ~covered;
    int minterm = -1;
    int fewest = 82;
    for (unsigned rest = open; rest != 0; rest &= rest - 1) {
      const int i = std::countr_zero(rest);
      if (hits[i] < fewest) {
        fewest = hits[i];
        minterm = i;
      }
    }
    for (int k = 0; k < fewest; ++k) {
      const uint8_t p = primes_of[minterm][k];
      chosen[depth] = p;
      run(static_cast<uint16_t>(covered | mask[p]), depth + 1);
    }
  }
};

// A smallest cover of T by prime cubes. Primes never mention a leaf T does
// not depend on, and a smallest cover has no redundant cube.
void cover_of(uint16_t t, const CubeMasks& cm, std::vector<uint8_t>& out) {
  CoverSearch s;
  s.t = t;
  s.count = 0;
  for (int c = 0; c < 81; ++c) {
    if ((cm.mask[c] & ~t) != 0) continue;
    bool prime = true;
    for (int k = 0; k < cm.widths[c] && prime; ++k) prime = (cm.mask[cm.wider[c][k]] & ~t) != 0;
    if (!prime) continue;
    s.mask[s.count] = cm.mask[c];
    s.code[s.count++] = static_cast<uint8_t>(c);
  }
  // A function of four inputs never needs more than eight cubes.
  s.best_size = 9;
  s.index_minterms();
  s.run(0, 0);
  for (int i = 0; i < s.best_size; ++i) out.push_back(s.code[s.best[i]]);
}

}  // namespace

void AigManager::find_parents(std::vector<uint64_t>& stack, uint64_t root,
                              FanoutMap& fanout) const {
  hsh::HashSet<uint64_t> visited;
  stack.push_back(root);
  fanout[node_word(root)] = 0;
  while (!stack.empty()) {
    const uint64_t n = node_word(stack.back());
    stack.pop_back();
    const Aig_* node = aig_node(n);
    if (node->right == 0 || visited.contains(n)) continue;
    visited.insert(n);
    stack.push_back(node->left);
    stack.push_back(node->right);
    ++fanout[node_word(node->left)];
    ++fanout[node_word(node->right)];
  }
}

bool AigManager::merge_cuts(const Cut& a, const Cut& b, Cut& out) {
  const Cut& x = b.size > a.size ? b : a;
  const Cut& y = b.size > a.size ? a : b;
  if (x.size == 4) {
    if (y.size == 4) {
      if (x.signature != y.signature) return false;
      for (int i = 0; i < 4; ++i) {
        if (x.leaves[i] != y.leaves[i]) return false;
      }
    } else if (!leaves_subset(y, x)) {
      return false;
    }
    for (int i = 0; i < 4; ++i) out.leaves[i] = x.leaves[i];
    out.size = 4;
  } else {
    int i = 0;
    int j = 0;
    int k = 0;
    while (i < x.size || j < y.size) {
      if (k == 4) return false;
      if (j == y.size || (i < x.size && node_id(x.leaves[i]) > node_id(y.leaves[j]))) {
        out.leaves[k++] = x.leaves[i++];
      } else if (i == x.size || node_id(y.leaves[j]) > node_id(x.leaves[i])) {
        out.leaves[k++] = y.leaves[j++];
      } else {
        out.leaves[k++] = x.leaves[i++];
        ++j;
      }
    }
    out.size = static_cast<int16_t>(k);
  }
  out.signature = a.signature | b.signature;
  return true;
}

bool AigManager::filter_cut(const Cut& cut, CutList& cuts) {
  for (size_t i = 0; i < cuts.size();) {
    const Cut& d = cuts[i];
    if (d.size > cut.size) {
      if (leaves_subset(cut, d)) {
        cuts[i] = cuts.back();
        cuts.pop_back();
        continue;
      }
    } else if (leaves_subset(d, cut)) {
      return true;
    }
    ++i;
  }
  return false;
}

uint16_t AigManager::cut_compute_truth_table(const Cut& merged, const Cut& a, bool neg_a,
                                             const Cut& b, bool neg_b) {
  return spread(merged, a, neg_a) & spread(merged, b, neg_b);
}

bool AigManager::cut_minimize_support(Cut& cut, bool allow_empty) {
  static constexpr uint16_t m0[4] = {0x5555, 0x3333, 0x0F0F, 0x00FF};
  static constexpr uint16_t m1[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};
  if (cut.size == 0) return false;
  uint16_t t = cut.truth_table;
  unsigned support = 0;
  for (int i = 0; i < cut.size; ++i) {
    if ((t & m0[i]) != ((t & m1[i]) >> (1 << i))) support |= 1u << i;
  }
  const int count = std::popcount(support);
  if (count == cut.size || (count == 0 && !allow_empty)) return false;
  int pos = 0;
  for (int j = 0; j < 4; ++j) {
    if ((support & (1u << j)) == 0) continue;
    for (int k = j; k > pos; --k) t = swap_vars(t, k - 1);
    cut.leaves[pos++] = cut.leaves[j];
  }
  cut.truth_table = t;
  cut.size = static_cast<int16_t>(count);
  cut.signature = 0;
  for (int i = 0; i < count; ++i) cut.signature |= 1u << (cut.leaves[i] % 32);
  return true;
}

// The covers are computed rather than decoded from stored text: the result
// has the same form, and each search is short. The constant false has the
// empty cover.
void AigManager::SopTable::fill(size_t t) const {
  static const CubeMasks masks;
  if (t != 0) cover_of(static_cast<uint16_t>(t), masks, covers[t]);
  known[t] = true;
}

void AigManager::compute_best_cuts(std::vector<uint64_t>& stack, uint64_t root, CutMap& cuts,
                                   const FanoutMap& fanout, const SopTable& sop) const {
  hsh::HashMap<uint64_t, uint32_t> cost;
  auto fanout_of = [&fanout](uint64_t n) {
    const auto it = fanout.find(n);
    return it == fanout.end() ? 0 : it->second;
  };
  stack.push_back(node_word(root));
  while (!stack.empty()) {
    const uint64_t n = stack.back();
    if (cost.contains(n)) {
      stack.pop_back();
      continue;
    }
    const Aig_* node = aig_node(n);
    if (node->right == 0 || cuts[n].size() == 1) {
      cost[n] = 0;
      stack.pop_back();
      continue;
    }
    bool pushed = false;
    for (const uint64_t child : {node_word(node->left), node_word(node->right)}) {
      if (!cost.contains(child)) {
        stack.push_back(child);
        pushed = true;
      }
    }
    if (pushed) continue;
    stack.pop_back();
    CutList& list = cuts[n];
    size_t best = 0;
    uint32_t best_cost = 0;
    int64_t best_fanout = 0;
    for (size_t i = 1; i < list.size(); ++i) {
      const Cut& c = list[i];
      uint32_t area = 10 * static_cast<uint32_t>(sop[c.truth_table].size() +
                                                 sop[c.truth_table ^ 0xFFFF].size());
      int64_t fanout_sum = 0;
      for (int k = 0; k < c.size; ++k) {
        const int32_t refs = fanout_of(c.leaves[k]);
        area += cost[c.leaves[k]] / static_cast<uint32_t>(refs > 0 ? refs : 1);
        fanout_sum += refs;
      }
      if (best == 0 || area < best_cost || (area == best_cost && fanout_sum > best_fanout)) {
        best = i;
        best_cost = area;
        best_fanout = fanout_sum;
      }
    }
    // A list without any cut besides the trivial one leaves nothing to
    // choose; the node then costs nothing, like a leaf of the mapping.
    if (best != 0) std::swap(list[0], list[best]);
    cost[n] = best_cost;
  }
}

void AigManager::get_nodes_in_mapping(std::vector<uint64_t>& stack, uint64_t root,
                                      const CutMap& cuts, const FanoutMap& /*fanout*/,
                                      std::vector<uint64_t>& out) const {
  hsh::HashSet<uint64_t> visited;
  stack.push_back(node_word(root));
  while (!stack.empty()) {
    const uint64_t n = stack.back();
    stack.pop_back();
    if (aig_node(n)->right == 0 || visited.contains(n)) continue;
    visited.insert(n);
    out.push_back(n);
    const auto it = cuts.find(n);
    if (it == cuts.end() || it->second.empty()) continue;
    const Cut& best = it->second.front();
    for (int k = 0; k < best.size; ++k) stack.push_back(best.leaves[k]);
  }
  sortimpl::sort(out.data(), out.size(), RevAigId_lt());
}

}  // namespace brox

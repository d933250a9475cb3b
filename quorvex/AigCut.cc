// Cuts of at most four leaves for the cut-based CNF encoding, and the
// sum-of-products covers of four-input functions.
#include <algorithm>

#include "quorvex/AigManager.h"

namespace quorvex {

namespace {

const uint16_t kLow[4] = {0x5555, 0x3333, 0x0F0F, 0x00FF};
const uint16_t kHigh[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};

// Exchanges variables i and i + 1 of a table.
uint16_t swap_adjacent(unsigned d, int i) {
  switch (i) {
    case 0:
      return uint16_t((d & 0x9999) | ((d << 1) & 0x4444) | ((d >> 1) & 0x2222));
    case 1:
      return uint16_t((d & 0xC3C3) | ((d << 2) & 0x3030) | ((d >> 2) & 0x0C0C));
    default:
      return uint16_t((d & 0xF00F) | ((d << 4) & 0x0F00) | ((d >> 4) & 0x00F0));
  }
}

// The signature bit of a leaf. Node ids spread better than addresses, whose
// low bits are fixed by alignment; the bit is only a quick inclusion test.
inline uint32_t sig_bit(literal l) {
  return uint32_t(1) << (aig_id(l) % 32);
}

bool leaves_within(const AigManager::Cut& small, const AigManager::Cut& big) {
  if ((small.sig & ~big.sig) != 0) return false;
  for (int i = 0; i < small.size; ++i)
    if (std::find(big.leaves, big.leaves + big.size, small.leaves[i]) == big.leaves + big.size)
      return false;
  return true;
}

// Moves the variables of a child table to the positions of its leaves in
// the merged cut, highest first.
unsigned place(unsigned t, const AigManager::Cut& child, const AigManager::Cut& merged) {
  for (int i = child.size - 1; i >= 0; --i) {
    int pos =
        int(std::find(merged.leaves, merged.leaves + merged.size, child.leaves[i]) - merged.leaves);
    for (int j = i; j < pos; ++j) t = swap_adjacent(t, j);
  }
  return t;
}

}  // namespace

AigManager::Cut AigManager::trivial_cut(literal node) {
  Cut c{};
  if (aig_node(node)->left == 0 && aig_node(node)->right == 0) {
    c.truth = 0xFFFF;
    return c;
  }
  c.truth = 0xAAAA;
  c.size = 1;
  c.leaves[0] = aig_plain(node);
  c.sig = sig_bit(node);
  return c;
}

bool AigManager::merge_cuts(const Cut& a, const Cut& b, Cut& out) {
  int i = 0, j = 0, n = 0;
  while (i < a.size || j < b.size) {
    literal next;
    if (j == b.size || (i < a.size && aig_id(a.leaves[i]) > aig_id(b.leaves[j]))) {
      next = a.leaves[i++];
    } else if (i == a.size || aig_id(b.leaves[j]) > aig_id(a.leaves[i])) {
      next = b.leaves[j++];
    } else {
      next = a.leaves[i++];
      ++j;
    }
    if (n == 4) return false;
    out.leaves[n++] = next;
  }
  out.size = int16_t(n);
  out.sig = a.sig | b.sig;
  out.truth = 0;
  return true;
}

bool AigManager::filter_cut(const Cut& c, std::vector<Cut>& list) {
  for (size_t k = 0; k < list.size();) {
    const Cut& r = list[k];
    if (r.size > c.size && leaves_within(c, r)) {
      list[k] = list.back();
      list.pop_back();
      continue;
    }
    if (r.size <= c.size && leaves_within(r, c)) return true;
    ++k;
  }
  return false;
}

uint16_t AigManager::cut_compute_truth_table(const Cut& m, const Cut& a, bool neg_a, const Cut& b,
                                             bool neg_b) {
  const unsigned ta = place(neg_a ? a.truth ^ 0xFFFFu : a.truth, a, m);
  const unsigned tb = place(neg_b ? b.truth ^ 0xFFFFu : b.truth, b, m);
  return uint16_t(ta & tb);
}

bool AigManager::cut_minimize_support(Cut& c, bool allow_constant) {
  unsigned t = c.truth;
  int support[4], n = 0;
  for (int i = 0; i < c.size; ++i)
    if ((t & kLow[i]) != ((t & kHigh[i]) >> (1 << i))) support[n++] = i;
  if (n == c.size || (n == 0 && !allow_constant)) return false;
  for (int k = 0; k < n; ++k) {
    for (int j = support[k]; j > k; --j) t = swap_adjacent(t, j - 1);
    c.leaves[k] = c.leaves[support[k]];
  }
  c.truth = uint16_t(t);
  c.size = int16_t(n);
  c.sig = 0;
  for (int k = 0; k < n; ++k) c.sig |= sig_bit(c.leaves[k]);
  return true;
}

uint32_t AigManager::get_area_flow_cost(const Cut& c, AigIdMap<int>& refs, AigIdMap<uint32_t>& flow,
                                        const CoverTable& covers, uint32_t& leaf_refs) {
  uint32_t cost = 10 * uint32_t(covers.size(c.truth) + covers.size(c.truth ^ 0xFFFFu));
  leaf_refs = 0;
  for (int i = 0; i < c.size; ++i) {
    const uint64_t id = aig_id(c.leaves[i]);
    const int r = refs[id];
    cost += flow[id] / uint32_t(r > 0 ? r : 1);
    leaf_refs += uint32_t(r);
  }
  return cost;
}

CoverTable::CoverTable() : start_(65536, UINT32_MAX), count_(65536, 0) {
  for (int code = 0; code < 81; ++code) {
    int d[4] = {code / 27, code / 9 % 3, code / 3 % 3, code % 3};
    unsigned m = 0xFFFF;
    for (int j = 0; j < 4; ++j) {
      if (d[j] == 2) continue;
      m &= d[j] == 1 ? kHigh[j] : kLow[j];
    }
    mask_[code] = uint16_t(m);
  }
  // A cover has at most one product per minterm.
  codes_.reserve(65536 * 16);
}

// Covers from prime implicants, chosen greedily by the number of minterms
// still uncovered (ties: the lower code). Computed rather than stored: the
// table only has to hold valid covers.
std::pair<uint32_t, uint32_t> CoverTable::entry(unsigned t) const {
  if (start_[t] != UINT32_MAX) return {start_[t], count_[t]};
  static const int kPow[4] = {27, 9, 3, 1};
  int primes[81], nprimes = 0;
  for (int code = 0; code < 81; ++code) {
    if (mask_[code] & ~t) continue;
    bool prime = true;
    for (int j = 0; j < 4 && prime; ++j) {
      const int dj = code / kPow[j] % 3;
      if (dj == 2) continue;
      if (!(mask_[code + (2 - dj) * kPow[j]] & ~t)) prime = false;
    }
    if (prime) primes[nprimes++] = code;
  }
  const uint32_t first = uint32_t(codes_.size());
  unsigned uncovered = t;
  while (uncovered) {
    int best = -1, best_gain = 0;
    for (int i = 0; i < nprimes; ++i) {
      const int gain = __builtin_popcount(mask_[primes[i]] & uncovered);
      if (gain > best_gain) best = primes[i], best_gain = gain;
    }
    codes_.push_back(uint8_t(best));
    uncovered &= ~unsigned(mask_[best]);
  }
  start_[t] = first;
  count_[t] = uint8_t(codes_.size() - first);
  return {first, count_[t]};
}

const CoverTable& AigManager::covers() {
  // The same for every manager, one per process; entries are filled in as
  // they are first read.
  static const CoverTable table;
  covers_ = &table;
  return *covers_;
}

}  // namespace quorvex

#include "quorvex/AigCollapse.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace quorvex {

namespace {

// Edges stay below 2^27, so that a node's key fits one 64-bit word.
constexpr size_t kMaxNodes = size_t(1) << 25;
constexpr uint32_t kTerminalVar = std::numeric_limits<uint32_t>::max() >> 10;

}  // namespace

AigCollapse::AigCollapse(AigManager* m, size_t cache_slots) : manager(m) {
  and_cache.forget_past(cache_slots);
}

namespace {

// The AND nodes of the roots' cone, each counted once: first_visit(x) says
// whether the walk meets the plain AND literal x for the first time.
template <class FirstVisit>
uint64_t count_cone_ands(const std::vector<literal>& roots, FirstVisit&& first_visit) {
  std::vector<literal> stack;
  for (literal r : roots) stack.push_back(aig_plain(r));
  uint64_t n = 0;
  while (!stack.empty()) {
    const literal x = stack.back();
    stack.pop_back();
    if (!aig_is_and(x) || !first_visit(x)) continue;
    ++n;
    stack.push_back(aig_plain(aig_node(x)->left));
    stack.push_back(aig_plain(aig_node(x)->right));
  }
  return n;
}

}  // namespace

uint64_t AigCollapse::cone_ands(const std::vector<literal>& roots) {
  std::unordered_set<literal> seen;
  return count_cone_ands(roots, [&](literal x) { return seen.insert(x).second; });
}

namespace {

size_t slot(uint64_t key, size_t mask) {
  key ^= key >> 29;
  key *= 0xbf58476d1ce4e5b9ULL;
  return size_t(key ^ (key >> 32)) & mask;
}

}  // namespace

// Memory beyond this many slots is given back after its formula.
constexpr size_t kKeptSlots = size_t(1) << 21;
constexpr size_t kMinSlots = 1024;

void AigCollapse::Table::reset(size_t size) {
  // assign would keep the capacity of a table that grew large.
  std::vector<Slot>(size, Slot{0, 0, 0}).swap(slots);
  epoch = 1;
  cap = size;
}

void AigCollapse::Table::next_epoch() {
  if (++epoch == 0) {
    std::fill(slots.begin(), slots.end(), Slot{0, 0, 0});
    epoch = 1;
  }
}

void AigCollapse::Table::clear() {
  if (slots.empty() || slots.size() > kKeptSlots) {
    reset(kMinSlots);
  } else {
    // A table that grew large for one formula does not stay large for the
    // next ones: probes over a small part of the slots stay in the cache.
    if (cap > 4 * used + kMinSlots) cap = kMinSlots;
    next_epoch();
  }
  used = 0;
}

void AigCollapse::Table::grow() {
  std::vector<Slot> live;
  live.reserve(used);
  for (size_t i = 0; i < cap; ++i)
    if (slots[i].stamp == epoch) live.push_back(slots[i]);
  if (2 * cap > slots.size()) {
    reset(2 * cap);
  } else {
    cap *= 2;
    next_epoch();
  }
  const size_t mask = cap - 1;
  for (Slot o : live) {
    size_t s = slot(o.key, mask);
    while (slots[s].stamp == epoch) s = (s + 1) & mask;
    o.stamp = epoch;
    slots[s] = o;
  }
}

uint32_t AigCollapse::Table::find_or_insert(uint64_t key, uint32_t value, bool& fresh) {
  if (2 * (used + 1) > cap) {
    if (cap >= limit) {
      next_epoch();
      used = 0;
    } else {
      grow();
    }
  }
  const size_t mask = cap - 1;
  size_t s = slot(key, mask);
  while (slots[s].stamp == epoch && slots[s].key != key) s = (s + 1) & mask;
  Slot& x = slots[s];
  fresh = x.stamp != epoch;
  if (fresh) {
    x = Slot{key, value, epoch};
    ++used;
  }
  return x.value;
}

bool AigCollapse::Table::find(uint64_t key, uint32_t& value) const {
  const size_t mask = cap - 1;
  size_t s = slot(key, mask);
  while (slots[s].stamp == epoch) {
    if (slots[s].key == key) {
      value = slots[s].value;
      return true;
    }
    s = (s + 1) & mask;
  }
  return false;
}

void AigCollapse::start(size_t limit) {
  nodes.assign(1, Node{kTerminalVar, one, one});
  leaves.clear();
  leaf_edge.clear();
  unique.clear();
  and_cache.clear();
  node_limit = std::min(limit, kMaxNodes);
  overflow = false;
}

AigCollapse::Edge AigCollapse::make(uint32_t var, Edge h, Edge l) {
  if (h == l) return h;
  const Edge flip = h & 1;
  h ^= flip;
  l ^= flip;
  const uint64_t key = (uint64_t(var) << 54) | (uint64_t(h) << 27) | uint64_t(l);
  bool fresh;
  const uint32_t index = unique.find_or_insert(key, uint32_t(nodes.size()), fresh);
  if (fresh) {
    if (nodes.size() >= node_limit) overflow = true;
    nodes.push_back(Node{var, h, l});
  }
  return (Edge(index) << 1) | flip;
}

AigCollapse::Edge AigCollapse::variable(literal var) {
  const literal v = aig_plain(var);
  auto it = leaf_edge.find(v);
  if (it == leaf_edge.end()) {
    if (leaves.size() >= max_leaves) {
      overflow = true;
      return one;
    }
    it = leaf_edge.emplace(v, make(uint32_t(leaves.size()), one, zero)).first;
    leaves.push_back(v);
  }
  return it->second ^ Edge(var & 1);
}

AigCollapse::Edge AigCollapse::conjoin(Edge f, Edge g) {
  return overflow ? one : conjoin_rec(f, g);
}

// The recursion is as deep as the number of variables, which max_leaves
// bounds.
AigCollapse::Edge AigCollapse::conjoin_rec(Edge f, Edge g) {
  if (f == zero || g == zero || f == (g ^ 1)) return zero;
  if (f == one || f == g) return g;
  if (g == one) return f;
  if (overflow) return one;
  if (f > g) std::swap(f, g);
  const uint64_t key = (uint64_t(f) << 32) | g;
  Edge cached;
  if (and_cache.find(key, cached)) return cached;
  const uint32_t v = std::min(top(f), top(g));
  const Edge fh = top(f) == v ? hi(f) : f, fl = top(f) == v ? lo(f) : f;
  const Edge gh = top(g) == v ? hi(g) : g, gl = top(g) == v ? lo(g) : g;
  const Edge h = conjoin_rec(fh, gh);
  const Edge l = conjoin_rec(fl, gl);
  const Edge r = make(v, h, l);
  bool fresh;
  and_cache.find_or_insert(key, r, fresh);
  return r;
}

std::vector<literal> AigCollapse::formulas(const std::vector<Edge>& edges) {
  // The nodes below the edges, built bottom-up: a node's children always
  // have smaller indices.
  std::vector<char> used(nodes.size(), 0);
  std::vector<uint32_t> todo;
  for (Edge e : edges) todo.push_back(e >> 1);
  while (!todo.empty()) {
    const uint32_t i = todo.back();
    todo.pop_back();
    if (i == 0 || used[i]) continue;
    used[i] = 1;
    todo.push_back(nodes[i].hi >> 1);
    todo.push_back(nodes[i].lo >> 1);
  }
  std::vector<literal> built(nodes.size(), 0);
  built[0] = manager->aig_true();
  auto lit = [&](Edge e) { return built[e >> 1] ^ literal(e & 1); };
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (!used[i]) continue;
    const literal v = leaves[nodes[i].var];
    const literal h = lit(nodes[i].hi), l = lit(nodes[i].lo);
    built[i] = manager->aig_or(manager->aig_and(v, h), manager->aig_and(AigManager::aig_not(v), l));
  }
  std::vector<literal> out;
  for (Edge e : edges) out.push_back(lit(e));
  return out;
}

literal AigCollapse::collapse(literal root) {
  std::vector<literal> roots{root};
  collapse(roots);
  return roots[0];
}

void AigCollapse::next_walk() {
  const size_t ids = size_t(manager->next_id());
  if (walk_mark.size() < ids) {
    walk_mark.resize(ids, 0);
    node_edge.resize(ids, one);
  }
  if (++walk == 0) {
    std::fill(walk_mark.begin(), walk_mark.end(), 0);
    walk = 1;
  }
}

uint64_t AigCollapse::result_ands(const std::vector<literal>& roots) {
  next_walk();
  return count_cone_ands(roots, [this](literal x) {
    uint32_t& mark = walk_mark[aig_id(x)];
    if (mark == walk) return false;
    mark = walk;
    return true;
  });
}

void AigCollapse::collapse(std::vector<literal>& roots) {
  diagram_formulas(roots, true);
}

bool AigCollapse::rebuild(std::vector<literal>& roots) {
  return diagram_formulas(roots, false);
}

bool AigCollapse::diagram_formulas(std::vector<literal>& roots, bool only_if_smaller) {
  // The cone, children before parents; the variables get their places in
  // the order a depth-first walk meets them, which keeps neighbours in the
  // graph close in the order and the diagrams small.
  next_walk();
  auto done = [this](literal n) { return walk_mark[aig_id(n)] == walk; };
  std::vector<literal> order, vars;
  std::vector<literal> stack;
  for (literal r : roots) stack.push_back(aig_plain(r));
  while (!stack.empty()) {
    const literal n = stack.back();
    if (done(n)) {
      stack.pop_back();
      continue;
    }
    if (aig_is_and(n)) {
      const literal l = aig_plain(aig_node(n)->left), r = aig_plain(aig_node(n)->right);
      const size_t size = stack.size();
      if (!done(r)) stack.push_back(r);
      if (!done(l)) stack.push_back(l);
      if (stack.size() != size) continue;
      order.push_back(n);
    } else if (n != manager->aig_true()) {
      vars.push_back(n);
    }
    stack.pop_back();
    walk_mark[aig_id(n)] = walk;
  }
  const uint64_t ands = order.size();
  nodes_in += ands;
  nodes_out += ands;
  // A handful of nodes is not worth a diagram.
  if (vars.size() > max_leaves || (only_if_smaller && ands < 8)) return false;

  // Intermediate diagrams may be larger than the final one. Every node of
  // the cone is marked by the walk above, so its edge below is its own.
  start(64 * ands + vars.size() + 1);
  auto edge = [this](literal n) -> Edge& { return node_edge[aig_id(n)]; };
  edge(manager->aig_true()) = one;
  for (literal v : vars) edge(v) = variable(v);
  for (literal n : order) {
    const literal l = aig_node(n)->left, r = aig_node(n)->right;
    edge(n) = conjoin(edge(aig_plain(l)) ^ Edge(l & 1), edge(aig_plain(r)) ^ Edge(r & 1));
    if (overflow) return false;
  }
  std::vector<Edge> root_edges;
  for (literal r : roots) root_edges.push_back(edge(aig_plain(r)) ^ Edge(r & 1));
  std::vector<literal> result = formulas(root_edges);
  const uint64_t after = result_ands(result);
  if (only_if_smaller && after >= ands) return false;
  roots.swap(result);
  nodes_out += after;
  nodes_out -= ands;
  return true;
}

}  // namespace quorvex

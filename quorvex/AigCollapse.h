// Collapsing of formulas over few variables: a formula is rebuilt from its
// reduced ordered decision diagram (complemented edges, one if-then-else per
// diagram node) when that is smaller than the formula. The interpolation
// engines collapse their interpolants: an interpolant follows its refutation
// step by step, so its graph grows with the proof while the set of states it
// stands for often has a small diagram, and every later query clausifies it
// again.
#ifndef QUORVEX_AIGCOLLAPSE_H
#define QUORVEX_AIGCOLLAPSE_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "quorvex/AigManager.h"

namespace quorvex {

class AigCollapse {
 public:
  // The conjunctions remembered take at most cache_slots slots (16 bytes
  // each, half of them in use): unbounded, the cache of one diagram of a
  // million nodes took hundreds of megabytes. Forgotten conjunctions are
  // computed again; the results do not depend on the bound.
  static constexpr size_t default_cache_slots = size_t(1) << 21;

  // The manager is not owned; results are built in it.
  explicit AigCollapse(AigManager* manager, size_t cache_slots = default_cache_slots);

  // Replaces each root by an equivalent literal of the same manager with
  // fewer AND nodes in the cone of all roots together, or leaves the roots
  // as they are: when the diagram would have more nodes than their cone has
  // AND nodes, or when they have more than max_leaves variables.
  void collapse(std::vector<literal>& roots);
  literal collapse(literal root);
  // Replaces every root by its diagram's formula, also where that is not
  // smaller: formulas of one diagram share their nodes, and a later cone
  // over them stays as small as the diagram however large the roots' own
  // cones were. Leaves the roots as they are, and returns false, when the
  // diagram grows past a bound proportional to their cone or they have
  // more than max_leaves variables.
  bool rebuild(std::vector<literal>& roots);
  AigManager* target() const { return manager; }

  static constexpr size_t max_leaves = 1024;

  // The AND nodes in the cone of the roots together.
  static uint64_t cone_ands(const std::vector<literal>& roots);

  // Over all calls: AND nodes of the cones given and returned.
  uint64_t nodes_in = 0, nodes_out = 0;

 private:
  // A diagram edge: node index times two, plus one when complemented.
  // Node 0 is the terminal; edge 0 is true and edge 1 false.
  typedef uint32_t Edge;
  static constexpr Edge one = 0, zero = 1;
  struct Node {
    uint32_t var;  // position in the variable order; the terminal's is largest
    Edge hi, lo;   // hi is never complemented
  };

  // An empty diagram that may grow to about node_limit nodes; every edge is
  // meaningless once it overflowed.
  void start(size_t node_limit);
  // A variable's place in the order is its first use.
  Edge variable(literal var);
  Edge conjoin(Edge f, Edge g);
  // The formulas of the edges, built in the manager.
  std::vector<literal> formulas(const std::vector<Edge>& edges);
  Edge make(uint32_t var, Edge hi, Edge lo);
  Edge conjoin_rec(Edge f, Edge g);
  uint32_t top(Edge e) const { return nodes[e >> 1].var; }
  Edge hi(Edge e) const { return nodes[e >> 1].hi ^ (e & 1); }
  Edge lo(Edge e) const { return nodes[e >> 1].lo ^ (e & 1); }

  AigManager* manager;
  std::vector<Node> nodes;
  std::vector<literal> leaves;  // by place in the order
  std::unordered_map<literal, Edge> leaf_edge;
  // Open addressing from a nonzero 64-bit key to a 32-bit value; the
  // diagrams are rebuilt for every formula, so clearing must be cheap: a
  // slot is in use only when its stamp is the current one, and the slots
  // (up to a bound) stay allocated for the next formulas, which use the
  // first cap of them.
  class Table {
   public:
    void clear();
    // The value of key, inserting value when the key is new (fresh is then
    // set).
    uint32_t find_or_insert(uint64_t key, uint32_t value, bool& fresh);
    bool find(uint64_t key, uint32_t& value) const;
    // A cache: past this many slots the table forgets its keys instead of
    // growing.
    void forget_past(size_t slots) { limit = slots; }

   private:
    void grow();
    void reset(size_t size);
    void next_epoch();
    struct Slot {
      uint64_t key;
      uint32_t value, stamp;
    };
    std::vector<Slot> slots;
    uint32_t epoch = 1;
    size_t cap = 0;  // a power of two, at most the slots' number
    size_t used = 0;
    size_t limit = SIZE_MAX;
  };

  Table unique;     // (var, hi, lo) to node
  Table and_cache;  // (f, g) to their conjunction
  // By AIG node id, valid where the mark is the current walk's: the walks
  // over a cone visit every node once without a hash set.
  std::vector<uint32_t> walk_mark;
  std::vector<Edge> node_edge;
  uint32_t walk = 0;
  void next_walk();
  uint64_t result_ands(const std::vector<literal>& roots);
  // collapse and rebuild: the diagram's formulas of the roots, or false.
  bool diagram_formulas(std::vector<literal>& roots, bool only_if_smaller);
  size_t node_limit = 0;
  bool overflow = false;
};

}  // namespace quorvex

#endif

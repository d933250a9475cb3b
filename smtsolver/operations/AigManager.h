// And-inverter graphs: two-input AND nodes over variables and one constant
// node, every edge possibly complemented. Nodes are hash-consed, so two
// literals denote the same graph exactly when they are the same word. A
// literal is the address of its node record with bit 0 as the complement
// flag; records are pointer-aligned, so that bit is always free. AND nodes
// made through aig_and first go through local one- and two-level rewriting.
#ifndef SMTSOLVER_OPERATIONS_AIGMANAGER_H
#define SMTSOLVER_OPERATIONS_AIGMANAGER_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class AigManager {
 public:
  // One node: AND nodes hold their operand literals (the one whose node was
  // created first in `left`); a leaf has `right` 0 and its variable index in
  // `left`, the constant node being the leaf of index 0.
  struct Aig_ {
    uint64_t id;
    uint64_t left;
    uint64_t right;
  };

  // Hash and equality of the node store: structure only, never the id.
  struct AigStore_HashEq {
    uint64_t operator()(const Aig_& n) const { return (n.right << 32) + n.left; }
    bool operator()(const Aig_& a, const Aig_& b) const {
      return a.left == b.left && a.right == b.right;
    }
  };

  // Covers of the four-input functions, indexed by truth table: the cube
  // codes of each cover, one byte per cube. Each cover is searched for when
  // it is first asked for: a conversion needs few of the 65,536, and
  // searching them all took a sanitized process longer than most of its
  // conversions. Not for concurrent use (a lookup may fill its entry).
  class SopTable {
   public:
    SopTable() : covers(65536), known(65536, false) {}
    const std::vector<uint8_t>& operator[](size_t t) const {
      if (!known[t]) fill(t);
      return covers[t];
    }
    static constexpr size_t size() { return 65536; }

   private:
    void fill(size_t t) const;
    mutable std::vector<std::vector<uint8_t>> covers;
    mutable std::vector<bool> known;
  };

  // A cut of at most four leaf nodes and the function of its node over them:
  // bit i of the table is the value when leaf k has bit k of i. Leaves are
  // node words ordered by decreasing id; the signature has bit (w mod 32) of
  // every leaf word, a quick reject for subset tests.
  struct Cut {
    uint16_t truth_table;
    int16_t size;
    uint32_t signature;
    uint64_t leaves[4];
  };
  using CutList = std::vector<Cut>;
  using CutMap = hsh::HashMap<uint64_t, CutList>;
  using FanoutMap = hsh::HashMap<uint64_t, int32_t>;

  // Orders node words by decreasing id.
  struct RevAigId_lt {
    bool operator()(uint64_t a, uint64_t b) const { return aig_node(a)->id > aig_node(b)->id; }
  };

  AigManager();
  ~AigManager();
  AigManager(const AigManager&) = delete;
  AigManager& operator=(const AigManager&) = delete;

  Aig_* insert(const Aig_* prototype);

  uint64_t aig_true() const { return true_lit; }
  uint64_t aig_false() const { return false_lit; }
  static uint64_t aig_not(uint64_t a) { return a ^ 1; }
  uint64_t aig_var(int32_t index);
  uint64_t aig_nosimpl_and(uint64_t a, uint64_t b);
  uint64_t aig_and(uint64_t a, uint64_t b);

  uint64_t simplify_1(uint64_t a, uint64_t b) const;
  uint64_t simplify_2(uint64_t a, uint64_t b) const;
  bool simplify_3(uint64_t& a, uint64_t& b) const;

  // The operand view the rewriting rules read: for an AND node its two
  // operands (whatever the literal's own flag); for a leaf the literal itself
  // and an absent second component (literal 0, null node, flag false).
  static void aig_get_components(uint64_t lit, bool& neg, Aig_*& node, uint64_t& c0, Aig_*& n0,
                                 bool& neg0, uint64_t& c1, Aig_*& n1, bool& neg1);

  static Aig_* aig_node(uint64_t lit) { return reinterpret_cast<Aig_*>(lit & ~uint64_t{1}); }
  static bool aig_is_negated(uint64_t lit) { return (lit & 1) != 0; }
  static bool aig_is_leaf(uint64_t lit) { return aig_node(lit)->right == 0; }

  // Text forms of the graph below a literal: nested prefix text for
  // debugging, and an ASCII AIGER file with one output and no latches.
  std::string aig2str(uint64_t lit) const;
  void aig2aiger(uint64_t lit, std::ostream& out) const;

  // Cut-based mapping onto clauses: fan-out counts, the operations on cuts,
  // the table of covers, the best cut per node and the nodes of the mapping.
  void find_parents(std::vector<uint64_t>& stack, uint64_t root, FanoutMap& fanout) const;
  static bool merge_cuts(const Cut& a, const Cut& b, Cut& out);
  static bool filter_cut(const Cut& cut, CutList& cuts);
  static uint16_t cut_compute_truth_table(const Cut& merged, const Cut& a, bool neg_a, const Cut& b,
                                          bool neg_b);
  static bool cut_minimize_support(Cut& cut, bool allow_empty);
  void compute_best_cuts(std::vector<uint64_t>& stack, uint64_t root, CutMap& cuts,
                         const FanoutMap& fanout, const SopTable& sop) const;
  void get_nodes_in_mapping(std::vector<uint64_t>& stack, uint64_t root, const CutMap& cuts,
                            const FanoutMap& fanout, std::vector<uint64_t>& out) const;

  // Conversions of the cone of a root into clauses, for the graph-level word
  // clausifier's record (bv::AigClauseSink, which gives each converted node
  // its literal and takes the clauses); both set the record's result to the
  // root's literal. Tseitin: each maximal tree of single-parent,
  // uncomplemented AND nodes is one multi-input AND. Cut-based: each node of
  // the mapping stands for the covers of its best cut of at most four
  // inputs; max_cuts 0 sizes the cut lists by the cone, and filter enables
  // the dominance filter and the support reduction of the cuts.
  template <class Sink>
  void aig2cnf_tseitin(uint64_t root, Sink& out);
  template <class Sink>
  void aig2cnf_ls(uint64_t root, Sink& out, size_t max_cuts, bool filter);

  // Size of the node store, for callers that size tables by it.
  size_t node_count() const { return node_store.size(); }
  size_t bucket_count() const { return node_store.bucket_count(); }

 private:
  using NodeStore = hsh::HashSet<Aig_, AigStore_HashEq, AigStore_HashEq>;

  uint64_t make_and_node(uint64_t a, uint64_t b);

  NodeStore node_store;
  uint64_t next_id = 1;
  uint64_t true_lit = 0;
  uint64_t false_lit = 0;
  SopTable* sop_data = nullptr;
};

}  // namespace brox

#endif

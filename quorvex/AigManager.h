// And-inverter graphs: a hash-consing store of AND nodes over variables with
// one- and two-level rewriting, substitution, copying between managers and
// text dumps.
#ifndef QUORVEX_AIGMANAGER_H
#define QUORVEX_AIGMANAGER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorvex {

// An AIG literal: the address of a node record with bit 0 as the complement
// flag; 0 means "no literal".
typedef uint64_t literal;

// A node: the constant (left = right = 0), a variable (left = index,
// right = 0) or an AND (left, right = operand literals, left of smaller id).
struct Aig_ {
  uint64_t id;
  uint64_t left;
  uint64_t right;
};

inline Aig_* aig_node(literal l) {
  return reinterpret_cast<Aig_*>(uintptr_t(l & ~literal(1)));
}
inline literal aig_plain(literal l) {
  return l & ~literal(1);
}
inline bool aig_sign(literal l) {
  return (l & 1) != 0;
}
inline bool aig_is_and(literal l) {
  return aig_node(l)->right != 0;
}
inline uint64_t aig_id(literal l) {
  return aig_node(l)->id;
}
// Variable index of a variable node (0 for the constant).
inline int aig_var_index(literal l) {
  return int(int64_t(aig_node(l)->left));
}

// Orders literals by node id; the complement bit plays no part.
inline bool aig_lt(literal a, literal b) {
  return aig_id(a) < aig_id(b);
}
struct AigLess {
  bool operator()(literal a, literal b) const { return aig_lt(a, b); }
};

// Unique-table hash and equality on the (left, right) key; the id takes no
// part.
struct AigStore_HashEq {
  size_t operator()(const Aig_* n) const { return size_t(n->left + (n->right << 32)); }
  bool operator()(const Aig_* a, const Aig_* b) const {
    return a->left == b->left && a->right == b->right;
  }
};

// A growable array indexed by node id; any access extends it with default
// values up to that id.
template <class T>
class AigIdMap {
 public:
  T& operator[](uint64_t id) {
    if (id >= data_.size()) data_.resize(id + 1);
    return data_[id];
  }
  size_t size() const { return data_.size(); }
  void clear() { data_.clear(); }

 private:
  std::vector<T> data_;
};

// Sum-of-products covers of every four-input function: entry t lists
// product codes d0*27 + d1*9 + d2*3 + d3 (digit 1: leaf plain, 0:
// complemented, 2: absent), each product implying t and mentioning only
// leaves t depends on.
// An entry is computed at its first use: a whole table costs about as much as
// a small model checking run, and a run reads few entries.
class CoverTable {
 public:
  CoverTable();

  size_t size(unsigned t) const { return entry(t).second; }
  const uint8_t* begin(unsigned t) const { return codes_.data() + entry(t).first; }
  const uint8_t* end(unsigned t) const {
    const std::pair<uint32_t, uint32_t> e = entry(t);
    return codes_.data() + e.first + e.second;
  }

 private:
  // The first code of entry t and their number.
  std::pair<uint32_t, uint32_t> entry(unsigned t) const;

  uint16_t mask_[81];  // the minterms of each product code
  // Entry t is codes_[start_[t], start_[t] + count_[t]); start_ is
  // UINT32_MAX until then. codes_ never reallocates, so pointers into it
  // stay valid while later entries are added.
  mutable std::vector<uint32_t> start_;
  mutable std::vector<uint8_t> count_;
  mutable std::vector<uint8_t> codes_;
};

// Substitution and import memo: node (plain literal) to literal.
typedef std::unordered_map<literal, literal> AigMap;

class AigManager {
 public:
  // Per-traversal node marks, cleared through the ids of the touched nodes:
  // a list cleared at the start of the next traversal may name nodes freed
  // since.
  struct SeenMap {
    std::vector<uint8_t> marks;
    std::vector<uint64_t> touched;

    uint8_t get(literal node) const {
      const uint64_t id = aig_id(node);
      return id < marks.size() ? marks[id] : 0;
    }
    void set(literal node, uint8_t mark) {
      const uint64_t id = aig_id(node);
      if (id >= marks.size()) marks.resize(id + 1);
      if (marks[id] == 0) touched.push_back(id);
      marks[id] = mark;
    }
  };

  // A cut of at most four leaves (plain literals, descending id) with the
  // truth table of the node over them.
  struct Cut {
    uint16_t truth;
    int16_t size;
    uint32_t sig;
    literal leaves[4];
  };
  struct RevAigId_lt {
    bool operator()(literal a, literal b) const { return aig_id(a) > aig_id(b); }
  };

  // Scratch area of the CNF conversions, reused from call to call.
  struct CnfData_ {
    AigIdMap<int> refs;
    std::vector<literal> stack;
    std::vector<literal> work;
    std::vector<literal> conjuncts;
    SeenMap seen;
    AigIdMap<std::vector<Cut>> cuts;
    AigIdMap<uint32_t> flow;

    // Both arguments are unused; parent counts are overwritten per pass.
    void reset(uint64_t, bool);
  };
  typedef CnfData_* CnfData;

  AigManager();
  ~AigManager();
  AigManager(const AigManager&) = delete;
  AigManager& operator=(const AigManager&) = delete;

  static literal aig_not(literal a) { return a ^ 1; }
  literal aig_true() const { return true_; }
  literal aig_false() const { return false_; }

  literal aig_var(int32_t index);
  literal aig_and(literal a, literal b);
  // Built from aig_and: not (not a and not b), and (a and b) or (not a and
  // not b).
  literal aig_or(literal a, literal b) { return aig_not(aig_and(aig_not(a), aig_not(b))); }
  literal aig_iff(literal a, literal b) {
    return aig_or(aig_and(a, b), aig_and(aig_not(a), aig_not(b)));
  }
  literal aig_nosimpl_and(literal a, literal b);
  literal insert(const Aig_& record);

  static void aig_get_components(literal a, bool& neg, Aig_*& node, literal& l, Aig_*& lnode,
                                 bool& lneg, literal& r, Aig_*& rnode, bool& rneg);
  literal simplify_1(literal a, literal b) const;
  literal simplify_2(literal a, literal b) const;
  bool simplify_3(literal& a, literal& b) const;

  std::string aig2str(literal a) const;
  void aig2aiger(literal a, std::ostream& out) const;
  void aig2aiger(literal a) const;

  literal apply_subst(literal a, AigMap& subst);
  literal apply_subst(literal a, AigMap& subst, std::vector<literal>& stack);
  literal do_apply_subst(literal a, AigMap& subst, std::vector<literal>& stack, bool simplify);

  literal import(literal a, AigManager* other);
  literal import(literal a, AigManager* other, AigMap& cache);

  CnfData new_CnfData() { return new CnfData_(); }
  void delete_CnfData(CnfData data) { delete data; }

  // Conversion passes of CnfConv, generic over its clause adapter (which
  // also answers get_label(node)); defined in AigCnf.h.
  template <class Sink>
  void find_parents(std::vector<literal>& stack, literal root, AigIdMap<int>& refs, SeenMap& seen,
                    Sink& sink);
  template <class Sink>
  bool do_collapse(literal node, Sink& sink, std::vector<literal>& stack,
                   std::vector<literal>& work, AigIdMap<int>& refs);
  template <class Sink>
  void aig2cnf(literal a, Sink& sink, CnfData data);

  // The cut-based encoding and its passes.
  template <class Sink, class Leaf, class Node>
  void post_order(std::vector<literal>& stack, literal root, uint8_t mark, SeenMap& seen,
                  Sink& sink, Leaf leaf, Node node);
  template <class Sink>
  void aig2cnf_ls(literal a, Sink& sink, CnfData data, int cut_limit, bool filter);
  template <class Sink>
  void find_cuts(std::vector<literal>& stack, literal root, AigIdMap<std::vector<Cut>>& cuts,
                 AigIdMap<int>& refs, int cut_limit, bool filter, SeenMap& seen, Sink& sink);
  template <class Sink>
  void compute_best_cuts(std::vector<literal>& stack, literal root,
                         AigIdMap<std::vector<Cut>>& cuts, AigIdMap<int>& refs,
                         const CoverTable& covers, AigIdMap<uint32_t>& flow, SeenMap& seen,
                         Sink& sink);
  template <class Sink>
  void get_nodes_in_mapping(std::vector<literal>& stack, literal root,
                            AigIdMap<std::vector<Cut>>& cuts, AigIdMap<int>& refs,
                            std::vector<literal>& nodes, SeenMap& seen, Sink& sink);
  static bool merge_cuts(const Cut& a, const Cut& b, Cut& out);
  static bool filter_cut(const Cut& c, std::vector<Cut>& list);
  static uint16_t cut_compute_truth_table(const Cut& m, const Cut& a, bool neg_a, const Cut& b,
                                          bool neg_b);
  static bool cut_minimize_support(Cut& c, bool allow_constant);
  static uint32_t get_area_flow_cost(const Cut& c, AigIdMap<int>& refs, AigIdMap<uint32_t>& flow,
                                     const CoverTable& covers, uint32_t& leaf_refs);
  static Cut trivial_cut(literal node);
  // The covers, built on first use.
  const CoverTable& covers();

  // Node records are allocated in chunks of this many.
  static const size_t kRecordChunk = 4096;

  // Visits the plain literal of every AND node, in ascending id.
  class AndIterator {
   public:
    AndIterator(const AigManager* m, size_t pos) : m_(m), pos_(pos) { skip(); }
    literal operator*() const { return m_->node_at(pos_); }
    AndIterator& operator++() {
      ++pos_;
      skip();
      return *this;
    }
    bool operator!=(const AndIterator& o) const { return pos_ != o.pos_; }
    bool operator==(const AndIterator& o) const { return pos_ == o.pos_; }

   private:
    void skip() {
      while (pos_ < m_->count_ && m_->record(pos_)->right == 0) ++pos_;
    }
    const AigManager* m_;
    size_t pos_;
  };
  AndIterator and_begin() const { return AndIterator(this, 0); }
  AndIterator and_end() const { return AndIterator(this, count_); }

  // The nodes in use.
  size_t num_nodes() const { return count_; }
  // The plain literal of the n-th node in use by ascending id (from 0; the
  // constant is first). Without a collection, the node made n-th.
  literal node_at(size_t n) const { return literal(uintptr_t(record(n))); }
  // The place in that order of the first node of id at least `id`
  // (num_nodes() when there is none).
  size_t first_from_id(uint64_t id) const;
  uint64_t next_id() const { return next_id_; }
  // The plain literals of all AND nodes, in ascending id.
  std::vector<literal> and_nodes() const;

  // Collection of the nodes no caller uses. A caller that knows every
  // literal it still needs names them as roots; whatever the roots reach,
  // and every node of id below `floor` (a next_id() value from before the
  // caller began making nodes others may hold), keeps its record, address
  // and id. The other nodes are freed, and their records made again under
  // fresh ids, which are never handed out twice: tables by node id stay
  // valid for the nodes that survive, and an entry for a freed id is never
  // met again. Tables by literal must drop the freed nodes, which `forget`
  // does, called after the marking and before the freeing while survives()
  // answers. Returns the number of nodes freed.
  size_t collect(const std::vector<literal>& roots, uint64_t floor,
                 const std::function<void()>& forget = nullptr);
  // Inside collect's forget: whether the node of l is kept.
  bool survives(literal l) const;
  // Whether the nodes in use have grown by a factor kCollectGrowth since the
  // last collection, and are at least kCollectMin: the point where a caller that
  // can name its roots collects. Below the minimum a run keeps its nodes.
  bool collection_due() const {
    return count_ >= collect_min_ && count_ >= collect_growth_ * kept_;
  }
  static constexpr size_t kCollectMin = size_t(1) << 16;
  static constexpr size_t kCollectGrowth = 2;
  // Other thresholds: growth 1 with minimum 0 makes every chance a
  // collection, so that small graphs collect as large ones do.
  void set_collection_due(size_t min_nodes, size_t growth) {
    collect_min_ = min_nodes;
    collect_growth_ = growth;
  }
  // The nodes freed by all collections so far.
  uint64_t num_freed() const { return freed_; }

 private:
  Aig_* alloc_record();
  // The n-th node in use by ascending id: its place in the chunks until a
  // collection reuses places.
  const Aig_* record(size_t n) const {
    return collected_ ? order_[n] : &chunks_[n / kRecordChunk][n % kRecordChunk];
  }
  // Places every node in use in a table of `slots` slots.
  void fill_table(size_t slots);

  // The unique table: open addressing with linear probing over a power of
  // two slots, at most half of them used. Each slot keeps its key's mixed
  // hash, so that a probe reads a record only when the hashes match. The graphs of the
  // interpolation engines ask millions of lookups, most of them for nodes that exist: a chained set
  // spends them chasing pointers and dividing by its bucket count.
  struct Slot {
    Aig_* node;
    uint64_t hash;
  };
  std::vector<Slot> table_;
  void grow_table();
  uint64_t next_id_;
  literal true_;
  literal false_;
  const CoverTable* covers_;
  // Records live in fixed chunks so that addresses never move.
  std::vector<std::unique_ptr<Aig_[]>> chunks_;
  size_t chunk_used_;
  size_t count_;
  // Once a collection has freed records, which wait in free_ to be made
  // again: the records in use by ascending id, which is the order they were
  // made in. Managers that never collect keep no such list.
  bool collected_;
  std::vector<Aig_*> order_;
  std::vector<Aig_*> free_;
  // Nodes in use after the last collection.
  size_t kept_;
  size_t collect_min_, collect_growth_;
  uint64_t freed_;
  // During a collection: the floor, and a mark per id from it.
  uint64_t gc_floor_;
  std::vector<bool> gc_marks_;
};

}  // namespace quorvex

#endif

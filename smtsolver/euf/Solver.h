// The congruence-closure engine: an incremental, backtrackable e-graph over
// the terms of one term manager. It decides conjunctions of equalities,
// disequalities and Boolean atoms over uninterpreted functions, records the
// first conflict, reports derived equalities to a listener, queues implied
// atoms, and explains every equality with the asserted atoms behind it (and,
// with proofs on, an equality proof).
//
// Terms are nodes in curried form: f(a1..an) is the cell CONS(S_f, L) with L
// the argument list CONS(a1, CONS(a2, ... nil)); cells are hash-consed and
// two cells whose car and cdr lie in the same classes are congruent. Every
// change is a cell on an undo trail, whose size is the engine's clock;
// checkpoints divide it into levels.
#ifndef SMTSOLVER_EUF_SOLVER_H
#define SMTSOLVER_EUF_SOLVER_H

#include <cstdint>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/ObjectPool.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class Logger;
class TermManager;

namespace euf {

class EqProof;
class EqConflict;
struct NeqEntry;
struct AtomEntry;

class EqNode {
 public:
  enum NodeKind { TERM = 0, SYMB = 1, CONS = 2 };

  explicit EqNode(int32_t id);
  EqNode(int32_t id, EqNode* car, EqNode* cdr, NodeKind kind);
  void init(int32_t id, const Term_* term, EqNode* car, EqNode* cdr, NodeKind kind);

  NodeKind kind() const { return static_cast<NodeKind>((bits >> 1) & 3); }
  uint32_t class_size() const { return bits >> 3; }
  void set_class_size(uint32_t n) { bits = (bits & 7) | (n << 3); }
  uint32_t uses() const { return use_count >> 1; }
  bool marked() const { return (use_count & 1) != 0; }
  void set_mark(bool m) { use_count = (use_count & ~1u) | (m ? 1u : 0u); }
  std::string to_str() const;

  static EqNode nil_node;

  int32_t id;
  int32_t creation_id;
  uint32_t bits;            // bit 0 made, bits 1-2 kind, bits 3-31 class size
  uint32_t atom_count = 0;  // at a representative: the entries of `atom_list`
  EqNode* root;
  EqNode* next_in_class;
  EqNode* sig_holder;
  EqNode* use_list = nullptr;
  uint32_t use_count = 0;  // bit 0 the walk mark, bits 1-31 the uses
  EqNode* car = nullptr;
  EqNode* cdr = nullptr;
  EqNode* car_use_link = nullptr;
  EqNode* cdr_use_link = nullptr;
  const Term_* term = nullptr;  // TERM nodes
  int64_t symbol_key = 0;       // SYMB nodes: the symbol id, or minus an ite term's id
  EqNode* proof_parent = nullptr;
  NeqEntry* neq_list = nullptr;
  // At a representative: the leaf equality atoms with an argument in the
  // class, one entry per argument (circular, spliced by merges).
  AtomEntry* atom_list = nullptr;
};

std::ostream& operator<<(std::ostream& out, const EqNode* n);

struct NeqEntry {
  EqNode* other;
  const Term_* atom;
  NeqEntry* next;
};

// A leaf equality atom seen from the class of one of its arguments: `other`
// is the node of the other argument.
struct AtomEntry {
  EqNode* atom;
  EqNode* other;
  AtomEntry* next;
};

// The circular lists of entries kept at class representatives (disequality
// and leaf-atom entries). A merge splices the absorbed class's list into the
// kept one by exchanging the two entries' links, and undoing it exchanges
// them back; the absorbed class keeps its pointer.
template <class Entry>
void splice_entries(Entry*& kept, Entry* absorbed) {
  if (absorbed == nullptr) return;
  if (kept != nullptr) {
    std::swap(kept->next, absorbed->next);
  } else {
    kept = absorbed;
  }
}

template <class Entry>
void unsplice_entries(Entry*& kept, Entry* absorbed) {
  if (kept == absorbed) {
    kept = nullptr;
  } else if (absorbed != nullptr) {
    std::swap(kept->next, absorbed->next);
  }
}

// Told that a = b was derived; `position` is the trail size plus one.
class EqPropagator {
 public:
  virtual ~EqPropagator() = default;
  virtual bool propagate(const Term_* a, const Term_* b, uint64_t position) = 0;
};

// Chooses the representative of a merge: may exchange the two so that `a`
// is the one kept.
class EqRootSelector {
 public:
  virtual ~EqRootSelector() = default;
  virtual void operator()(EqNode*& a, EqNode*& b) = 0;
};

class Solver {
 public:
  struct pending_eq {
    EqNode* first;
    EqNode* second;
  };
  // An implied atom: top bit of the word the negation, the rest the trail
  // size at the end of the assertion that implied it.
  struct Impl {
    const Term_* atom;
    uint64_t word;
    bool negated() const { return (word >> 63) != 0; }
    uint64_t position() const { return word & ~(uint64_t(1) << 63); }
  };
  struct Stats {
    uint64_t nodes_created = 0;
    uint64_t nodes_deleted = 0;
    uint64_t asserted_eqs = 0;
    uint64_t asserted_neqs = 0;
    uint64_t merges = 0;
    uint64_t merges_undone = 0;
    uint64_t atoms_retold = 0;
  };
  // A pair of terms ordered by term id, the key of the hypothesis tables.
  struct TermPair {
    const Term_* first;
    const Term_* second;
    bool operator==(const TermPair&) const = default;
    uint64_t hash() const { return hsh::combine(first->get_shape(), second->get_shape()); }
  };
  struct NodePair {
    EqNode* first;
    EqNode* second;
    bool operator==(const NodePair&) const = default;
    uint64_t hash() const {
      return (static_cast<uint64_t>(static_cast<uint32_t>(first->creation_id)) << 32) |
             static_cast<uint32_t>(second->creation_id);
    }
  };

  enum CellKind : uint8_t {
    CHECKPOINT = 0,
    SYMBOL = 1,
    CONS_CELL = 2,
    TELL = 3,
    MERGE = 4,
    EQ = 5,
    NEQ = 6,
    PROOF = 7,
    CONSTR = 8,
    ATOM = 9,
    LEAF_FALSE = 10
  };
  struct Cell {
    uint8_t kind;
    uint64_t payload1;
    uint64_t payload2;
    uint64_t payload3;
    uint64_t payload4;
  };

  // Cells live in linked blocks that are never freed before the engine, so
  // pushing and popping stop allocating once the trail has reached its
  // largest size.
  class UndoStack {
   public:
    static constexpr int32_t BLOCK_CELLS = 1622;
    struct Block {
      Block* next_block;
      Block* prev_block;
      Cell cells[BLOCK_CELLS];
    };
    UndoStack();
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;
    // Every change of the engine pushes a cell: the common case is inline.
    void push(uint8_t kind, uint64_t p1, uint64_t p2, uint64_t p3, uint64_t p4) {
      if (used >= BLOCK_CELLS) next_block();
      current_block->cells[used++] = Cell{kind, p1, p2, p3, p4};
      ++size;
    }
    Cell& top() { return current_block->cells[used - 1]; }
    void drop_top() {
      --used;
      if (used == 0 && current_block->prev_block != nullptr) {
        current_block = current_block->prev_block;
        used = BLOCK_CELLS;
      }
      --size;
    }
    void next_block();
    Cell& at(uint64_t i);

    Block* first_block;
    Block* current_block;
    uint64_t size = 0;
    int32_t used = 0;
  };

  // Iterates the members of one class; the end iterator is (null, null).
  class class_iterator {
   public:
    class_iterator(EqNode* cur, EqNode* first) : cur(cur), first(first) {}
    const Term_* operator*() const { return cur->term; }
    class_iterator& operator++() {
      cur = cur->next_in_class;
      if (cur == first) cur = nullptr;
      return *this;
    }
    bool operator==(const class_iterator& o) const { return cur == o.cur; }

   private:
    EqNode* cur;
    EqNode* first;
  };

  using TermSet = hsh::HashSet<const Term_*>;

  explicit Solver(TermManager* mgr);
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  ~Solver();

  TermManager* get_manager() const { return manager; }
  void set_eq_propagator(EqPropagator* p) { eq_propagator = p; }
  EqPropagator* get_eq_propagator() const { return eq_propagator; }
  void set_logger(Logger* l) { logger = l; }
  // The logger on section "EUF_SOLVER" at the level, the prefix written when
  // the message shows.
  Logger& log(int32_t level);

  // ---- assertion ----
  // The atom must have been told.
  void push_constraint(const Term_* atom, bool positive);
  // Both terms must have nodes; asserts their interface equality.
  void push_constraint(const Term_* a, const Term_* b, bool positive);
  bool check() const { return consistent; }
  // With keep_told, an atom popped by a backtrack is told again at once at
  // the level the backtrack reached. One not kept waits, without a node,
  // until it is told again or the engine is back at the backtrack points'
  // base level, where it is told once for good: an atom told high up in a
  // search that then backjumps one level at a time would otherwise be told
  // again at every one of those levels.
  EqNode* tell_atom(const Term_* atom, bool kept = true);
  void retract_atom(const Term_* atom);

  // ---- queries ----
  // Null when the term has no node.
  EqNode* find_node(const Term_* t) const {
    const uint64_t id = t->get_id();
    return id < term_nodes.size() ? term_nodes[id] : nullptr;
  }
  const Term_* get_representative(const Term_* t) const;
  void get_congruence_class(const Term_* t, TermList& out) const;
  class_iterator congruence_class_begin(const Term_* t) const;
  class_iterator congruence_class_end(const Term_*) const { return {nullptr, nullptr}; }
  void get_all_representatives(TermList* out) const;
  bool unmergeable_terms(const Term_* a, const Term_* b);
  bool collect_disequalities(const Term_* a, const Term_* b, TermList& out) const;
  bool get_node_symbol_id(const Term_* t, int64_t& out) const;
  bool equivalent_symbol_nodes(const Term_* a, const Term_* b) const;
  // A sort no other solver interprets: equalities over it are EUF's alone.
  bool is_uninterpreted_sort(const DataType* sort) const;
  void debug_dump();

  // ---- trail ----
  void push_checkpoint();
  void backtrack(uint64_t n);
  void backtrack_at(uint64_t position);
  void reset();
  void set_backtrack_keep_told_checkpoint_limit(uint64_t limit);
  uint64_t trail_size() const { return undo.size; }
  uint64_t get_checkpoint_depth() const { return checkpoint_depth; }

  // ---- explanations (atoms of the reason in `out`; proofs are new
  // references, null with proofs off) ----
  EqProof* get_conflict(TermList& out, bool& first_negated);
  bool get_next_implied(const Term_** atom, bool* negated, uint64_t* position);
  EqProof* get_implied_reason(const Term_* atom, bool negated, TermList& out, bool& first_negated);
  EqProof* get_implied_reason(const Term_* atom, uint64_t position, bool negated, TermList& out,
                              bool& first_negated);
  EqProof* get_congruence_reason(const Term_* a, const Term_* b, TermList& out);
  EqProof* get_proof(const TermList& literals);
  EqProof* get_real_proof(EqConflict* c);
  EqProof* explain_by_trans(EqNode* a, EqNode* b, TermSet& hyps);
  EqProof* explain_by_congr(EqNode* a, EqNode* b, TermSet& hyps);
  // When the last conflict is an equality asserted false between members of
  // one class: the proof-forest path between its two arguments, from the
  // first, as its nodes' terms in `nodes` and, per edge, its asserted atom or
  // null for a congruence in `edges`. False, with both left empty, for every
  // other kind of conflict.
  bool conflict_equality_path(TermList& nodes, TermList& edges);
  // The equality asserted false in that conflict.
  const Term_* get_conflict_atom() const { return conflict_atom; }

  // ---- settings, set by the owner ----
  int32_t deduction_level = 2;
  bool proofs_enabled = false;
  bool keep_told = false;
  bool record_congruences = false;
  // Equalities over uninterpreted sorts as leaves: such an atom is no
  // application of its own (no argument cells, never congruent to another
  // atom) but is implied true when its arguments' classes merge and false
  // when a disequality separates them. Without it every merge drags the
  // argument cells and atoms over the class's members along. Set before the
  // first atom is told.
  bool leaf_equalities = false;
  // The integer and rational forms of +, *, <= and = as one function to
  // congruence: the integer form is the rational one on integers. Set on the
  // interpolator's own engines only, before the first atom is told.
  bool sort_forms_congruent = false;
  EqRootSelector* root_selector = nullptr;
  Stats stats;

  // Read by dynamic Ackermann expansion after an explanation.
  std::vector<std::pair<const Term_*, const Term_*>> congruence_pairs;
  bool congruence_without_hyps = false;
  const TermSet& get_hyps() const { return hyps; }

 private:
  friend class EqNode;

  [[noreturn]] static void missing_node();
  // Takes the signatures of q's uses that hold their own out of the table.
  void unhash_uses(EqNode* q);
  EqNode* node_of_term(const Term_* t, bool create);
  EqNode* get_symbol_node(const Term_* t, bool create);
  int64_t symbol_key_of(const Term_* t) const;
  EqNode* new_node();
  EqNode* cons(EqNode* car, EqNode* cdr, const Term_* term);
  bool assert_eq(EqNode* a, EqNode* b, const Term_* reason);
  bool assert_neq(EqNode* a, EqNode* b, const Term_* reason);
  void merge(EqNode* a, EqNode* b);
  void select_new_root(EqNode*& a, EqNode*& b);
  bool unmergeable(EqNode* x, EqNode* y);
  void try_deductions(EqNode* x, EqNode* y);
  bool is_leaf_equality(const Term_* t) const;
  void add_atom_entries(EqNode* atom, EqNode* x, EqNode* y);
  void leaf_deductions(EqNode* r, EqNode* s);
  void leaf_false_between(EqNode* p, EqNode* q, const Term_* reason);
  void imply_leaf(EqNode* atom, const Term_* reason);
  const Term_* separating_atom(EqNode* p, EqNode* q) const;
  void add_proof_edge(EqNode* x, EqNode* y);
  EqNode* true_node_get();
  EqNode* false_node_get();
  bool is_numeral(const Term_* t) const;
  EqProof* args_proof(const Term_* p, EqNode* x, EqNode* y, EqNode* u, EqNode* v);
  EqProof* implied_false_proof(const Term_* p, EqNode* a, EqNode* n, const Term_* negative,
                               bool& by_args);
  bool is_equality(const Term_* atom) const;
  bool is_order_atom(const Term_* atom) const;
  void record_conflict(EqNode* left, EqNode* right, const Term_* atom);
  static TermPair term_key(const Term_* a, const Term_* b) {
    return a->get_id() <= b->get_id() ? TermPair{a, b} : TermPair{b, a};
  }
  static uint64_t int_key(int32_t a, int32_t b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
  }
  EqNode*& use_link(EqNode* cell, const EqNode* rep) const {
    return rep->kind() == EqNode::CONS ? cell->cdr_use_link : cell->car_use_link;
  }

  void backtrack_one(bool keep);
  void undo_cons(EqNode* car, EqNode* cdr);
  void undo_merge(EqNode* a, EqNode* b, EqNode* q);
  void retell();

  void reset_explanation();
  EqProof* explain_edge(EqNode* x, EqNode* y, TermSet& hyps);
  EqProof* conflict_proof(TermList* out, bool& first_negated);

  TermManager* manager;
  Logger* logger = nullptr;
  EqPropagator* eq_propagator = nullptr;
  MemoryPool<sizeof(EqNode)> node_pool;
  MemoryPool<sizeof(NeqEntry)> neq_pool;
  MemoryPool<sizeof(AtomEntry)> atom_pool;
  int32_t node_counter = 0;
  std::vector<pending_eq> pending;
  std::vector<EqNode*> term_nodes;
  hsh::HashMap<uint64_t, EqNode*> lookup_table;
  hsh::HashMap<uint64_t, EqNode*> cons_table;
  hsh::HashMap<TermPair, EqProof*, Hasher<TermPair>> hyp_cache;
  hsh::HashMap<TermPair, const Term_*, Hasher<TermPair>> edge_reasons;
  hsh::HashMap<int64_t, EqNode*> symbol_nodes;
  // Leaf equalities implied false on this branch, with the disequality atom
  // that separated their arguments; each entry leaves with its trail cell.
  struct LeafReason {
    const Term_* atom;
    bool crossed;  // the atom's first argument was in the class of the implied one's second
  };
  hsh::HashMap<const Term_*, LeafReason> leaf_false_reasons;
  UndoStack undo;
  bool consistent = true;
  EqNode* conflict_left = nullptr;
  EqNode* conflict_right = nullptr;
  const Term_* conflict_atom = nullptr;
  bool conflict_numeric = false;
  EqNode* numeric_left_root = nullptr;
  EqNode* numeric_right_root = nullptr;
  const Term_* numeric_left_term = nullptr;
  const Term_* numeric_right_term = nullptr;
  // Implied atoms, read from implied_head on; emptied once all are read,
  // so the vector's room is reused.
  std::vector<Impl> implied;
  size_t implied_head = 0;
  void clear_implied() {
    implied.clear();
    implied_head = 0;
  }
  EqNode* true_node = nullptr;
  EqNode* false_node = nullptr;
  TermSet hyps;
  hsh::HashMap<NodePair, EqProof*, Hasher<NodePair>> explain_cache;
  bool retracting = false;
  // What a retraction pops above the retracted atom's tell and makes again.
  struct Redo {
    enum Kind : uint8_t { LEVEL, TELL, DEFERRED_TELL, CONSTRAINT } kind;
    const Term_* term;  // the told atom, or the constraint's atom
    bool positive;      // the constraint's polarity
  };
  void note_redo(const Cell& c, const Term_* retracted, std::vector<Redo>& redo);
  void redo_popped(const std::vector<Redo>& redo);
  uint64_t checkpoint_depth = 0;
  uint64_t keep_told_limit = 0;
  std::vector<uint64_t> told_pending;
  TermSet deferred_tells;
  std::vector<uint64_t> replay_constraints;
};

}  // namespace euf
}  // namespace brox

#endif

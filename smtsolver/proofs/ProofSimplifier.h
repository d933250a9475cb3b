// Compression of resolution proofs by recycling pivots with intersection:
// the proof is taken apart into binary resolutions, every node learns which
// literals are resolved away on every path from it to the root, a premise
// whose pivot is among them is cut, and what is left is rebuilt into
// one-step resolution chains. The result proves a subset of the root's
// clause from the same leaves or fewer. Nodes of the input proof are never
// changed.
#ifndef SMTSOLVER_PROOFS_PROOFSIMPLIFIER_H
#define SMTSOLVER_PROOFS_PROOFSIMPLIFIER_H

#include <cstdint>
#include <iostream>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox::proof {

// A sorted set of literals shared between copies until one of them changes
// (copy on write); null stands for the empty set.
class ProofLitSet {
 public:
  using iterator = std::vector<dpll::Lit>::const_iterator;

  ProofLitSet() = default;
  ProofLitSet(const ProofLitSet& other);
  ProofLitSet& operator=(const ProofLitSet& other);
  ~ProofLitSet() { drop(); }

  void insert(dpll::Lit l);
  // Union.
  void insert(const ProofLitSet& other);
  void erase(dpll::Lit l);
  // Keeps the literals that are in `other` or equal to `keep`.
  void intersect(const ProofLitSet& other, dpll::Lit keep);
  bool find(dpll::Lit l) const;
  // As find; `pos` receives the lower bound of `l` unless the set is null.
  bool do_find(dpll::Lit l, iterator* pos) const;
  bool empty() const { return repr == nullptr || repr->lits.empty(); }
  void clear() { drop(); }
  void swap(ProofLitSet& other) { std::swap(repr, other.repr); }
  // True when a representation of its own had to be made.
  bool detach_repr();

  const std::vector<dpll::Lit>& lits() const;
  // Sets sharing this one's representation, this one included (0 for null).
  uint64_t shared_count() const { return repr == nullptr ? 0 : repr->refs; }

 private:
  struct Repr {
    std::vector<dpll::Lit> lits;
    uint64_t refs = 1;
  };
  void drop();

  Repr* repr = nullptr;
};

class ProofSimplifier {
 public:
  // A resolution of two premises on the positive literal `pivot`: `first`
  // holds its negation, `second` the literal itself. Each link owns one
  // reference on its premise; null once cut.
  class BinRes : public Proof {
   public:
    ~BinRes() override;
    dpll::Lit pivot = 0;
    Proof* first = nullptr;
    Proof* second = nullptr;
    uint32_t parents = 0;
  };

  enum SimplStatus { SIMPL_CHECK_PIVOT, SIMPL_CHECK_NEG_PIVOT, SIMPL_PROPAGATE, SIMPL_ERASE };

  ProofSimplifier() = default;
  ProofSimplifier(const ProofSimplifier&) = delete;
  ProofSimplifier& operator=(const ProofSimplifier&) = delete;
  ~ProofSimplifier() { reset(); }

  // The simplified proof with one reference for the caller, who keeps its
  // own reference on `proof`. Throws "unknown proof node" when a rebuilt
  // leaf is neither a clause hypothesis nor a theory lemma.
  Proof* simplify(Proof* proof);
  // Writes the proof as nested (res ...) and (leaf ...) lines.
  static void debug_dump(const Proof* proof, std::ostream& out = std::cout);

  BinRes* make_bin(Proof* proof);
  bool do_simplify(BinRes* root);
  Proof* rebuild_proof(BinRes* root);
  void reset();
  void clear_lit_sets() { lit_sets.clear(); }
  BinRes* new_binres(Proof* first, dpll::Lit pivot, Proof* second);

 private:
  // The binary form of a converted node: a BinRes, or the leaf itself.
  Proof* form_of(Proof* p) const;
  void receive(Proof* premise, const ProofLitSet& set, dpll::Lit l);
  void cut(BinRes* node, bool first_premise);
  void do_erase_begin();
  void init_lit_set(Proof* leaf);
  // mode -1: the first premise only, 1: the second only, 0: both.
  void update_lit_set(BinRes* node, int mode);
  static void debug_dump_rec(const Proof* p, int indent, std::ostream& out);

  hsh::HashMap<Proof*, uint32_t> counts;
  std::vector<Proof*> to_process;
  std::vector<Proof*> created;
  hsh::HashMap<Proof*, ProofLitSet> lit_sets;
  // Every converted node to its binary form; a leaf maps to itself.
  hsh::HashMap<Proof*, Proof*> bin_map;
  hsh::HashMap<Proof*, Proof*> rebuilt;
  std::vector<SimplStatus> statuses;
  bool changed = false;
};

}  // namespace brox::proof

#endif

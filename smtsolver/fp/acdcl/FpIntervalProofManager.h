// Builds the proofs of one check of the interval search, driven by the
// engine's conflict analysis and by redundancy removal in learnt clauses.
// Lemmas are hash-consed by their literal sequences, so a propagation step
// that recurs in many conflicts is one node. Proof nodes outlive the manager
// through their reference counts.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALPROOFMANAGER_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALPROOFMANAGER_H

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/fp/acdcl/FpIntervalProof.h"

namespace brox {

class TermManager;

namespace fp {

class FpBoundElement;
class FpConstraint;
class FpIntervalDomain;
class FpTLitConstraint;

class FpIntervalProofManager {
 public:
  using Step = FpIntervalRes::Step;
  using Elements = std::vector<const FpBoundElement*>;

  FpIntervalProofManager(TermManager* tm, FpIntervalDomain* domain) : tm(tm), domain(domain) {}
  ~FpIntervalProofManager();
  FpIntervalProofManager(const FpIntervalProofManager&) = delete;
  FpIntervalProofManager& operator=(const FpIntervalProofManager&) = delete;

  // Starts the proof of a new conflict, dropping any unfinished one.
  void begin_proof();
  // The steps that resolve `explained` (bottom: the conflict itself) at a
  // trail position, where `kept` stood, by `reason` and `explanation`.
  void add_res_proof(uint64_t position, const FpBoundElement* const& kept,
                     const FpBoundElement* const& explained, const FpConstraint& reason,
                     const Elements& explanation);
  // The need for `weaker` at the position is met by `stronger`.
  void add_marking_proof(uint64_t position, const FpBoundElement* const& stronger,
                         const FpBoundElement* const& weaker);
  // The proof of the conflict's clause; it stays current (owned here).
  FpIntervalProof* end_proof();
  // The current clause names `kept` in place of `dropped`, which implies it.
  void notify_redundant(const FpBoundElement* dropped, const FpBoundElement* kept);
  // Records the proof of a newly added constraint: a hypothesis for a
  // literal, the current proof for a learnt clause.
  void set_proof(const FpConstraint& c);
  // Null when none was recorded; no reference is added.
  FpIntervalProof* get_proof(const FpConstraint* c) const;
  void set_unsat_proof();
  // No reference is added.
  FpIntervalProof* get_unsat_proof() const { return unsat_proof; }

  FpBoundLit make_pivot_lit(const FpBoundElement* const& e, bool negated) const;
  // Hash-consed lemmas; each call hands one reference to the caller.
  FpIntervalLemma* new_tlemma(const FpBoundElement* const& conclusion, const Elements& explanation,
                              const FpTLitConstraint* c);
  FpIntervalLemma* new_tlemma(const FpBoundElement* const& stronger,
                              const FpBoundElement* const& weaker);
  // Adopts the references to first and proof.
  static FpIntervalRes* new_res(FpIntervalProof* first, FpBoundLit pivot, FpIntervalProof* proof);

  static void debug_dump_proof(const FpIntervalProof* p, std::ostream& out, int indent);
  static void debug_dump_proof(const FpIntervalProof* p);
  static void debug_sort_for_check(std::vector<FpBoundLit>& v);
  // Re-derives the clause of p and compares it with expected (null: the
  // empty clause); a difference or an invalid step is printed on standard
  // output and gives false.
  static bool debug_check_unsat_proof(const FpIntervalProof* p, std::vector<FpBoundLit>* expected);

  struct Lemma_hash_eq {
    uint64_t operator()(const FpIntervalLemma* l) const;
    bool operator()(const FpIntervalLemma* a, const FpIntervalLemma* b) const;
  };

 private:
  FpIntervalLemma* intern(FpIntervalLemma* l);
  void release_chain(std::vector<Step>& steps);

  TermManager* tm;
  FpIntervalDomain* domain;
  std::vector<Step> chain;
  hsh::HashMap<uint64_t, std::vector<Step>> marking_steps;
  hsh::HashSet<FpIntervalLemma*> marking_lemmas;
  hsh::HashMap<const FpConstraint*, FpIntervalProof*> constraint_proofs;
  FpIntervalProof* current = nullptr;
  FpIntervalProof* unsat_proof = nullptr;
  hsh::HashSet<FpIntervalLemma*, Lemma_hash_eq, Lemma_hash_eq> lemmas;
};

}  // namespace fp
}  // namespace brox

#endif

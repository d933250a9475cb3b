// Keeps the EUF model of finite sorts (bit-vectors, rounding modes) within
// their sizes. The congruence closure treats every sort as unbounded, so a
// complete Boolean model may leave more classes of a sort than it has
// values. After such a model is accepted, `check` first tries to merge the
// classes as the other solvers' values say; when that is inconsistent it
// queues lemmas that make the search respect the sort's size. Lemmas are
// fetched like a theory solver's and are never retracted. Nothing passed in
// is owned; errors are CardinalityChecker::error.
#ifndef SMTSOLVER_EUF_CARDINALITYCHECKER_H
#define SMTSOLVER_EUF_CARDINALITYCHECKER_H

#include <cstdint>
#include <deque>
#include <vector>

#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class DataType;
class QNumber;

namespace euf {
class Solver;
}

class CardinalityChecker : public TheorySolver {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // Hash and equality of sorts for the per-check occurrence map: basic
  // sorts by their hash, compound sorts component by component.
  struct OccMap_hash_eq {
    uint64_t operator()(const DataType* t) const;
    bool operator()(const DataType* a, const DataType* b) const;
  };

  explicit CardinalityChecker(euf::Solver* euf);

  const char* get_name() const override { return "CARDINALITY"; }
  void add_theory_solver(TheorySolver* s) { solvers.push_back(s); }
  // True when lemmas were queued. The theory check of the base class stays
  // visible beside it: this one takes no approximation flag.
  using TheorySolver::check;
  bool check();
  // The first value a registered solver gives, or the term itself.
  const Term_* get_value(const Term_* t);
  void begin_build_model();
  void end_build_model();
  // The bit-vector numerals 0 .. n-1 of a bit-vector sort, nothing otherwise.
  void create_numbers(const DataType* sort, int32_t n, TermList& out);
  int64_t get_instantiation_limit() const { return instantiation_limit; }

  bool has_lemmas() override { return !lemma_queue.empty(); }
  LemmaInfo get_lemma(LitList& out) override;
  proof::Proof* get_lemma_proof(void* handle) override;
  void retract_lemma(void* handle) override;
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override;

 private:
  using OccMap = hsh::HashMap<const DataType*, uint64_t, OccMap_hash_eq, OccMap_hash_eq>;

  Logger& log(int level);
  bool over_full(const DataType* sort, uint64_t count, QNumber* size) const;
  bool do_check_fix_euf_model(const TermList& reps, const std::vector<const DataType*>& sorts,
                              const OccMap& occ);
  bool do_check_generate_lemmas(const TermList& reps, const std::vector<const DataType*>& sorts,
                                const OccMap& occ);

  euf::Solver* euf;
  std::vector<TheorySolver*> solvers;
  hsh::HashSet<const Term_*> forced_terms;
  int64_t instantiation_limit = 256;
  std::deque<LitList> lemma_queue;
  bool repair_active = false;
  std::vector<const Term_*> merging_equalities;
};

}  // namespace brox

#endif

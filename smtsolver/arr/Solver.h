// The array engine of lazy axiom instantiation. It decides nothing by
// itself: the congruence-closure solver of EUF holds the equalities between
// array terms, and this engine adds array axioms (write, constant-array,
// read-over-write and extensionality lemmas) as theory lemmas when a
// complete check shows them violated. It registers the array terms of the
// atoms it is told, in counted sets so that each retraction undoes one tell,
// and computes the bowtie relation (congruence classes joined through
// writes) that chooses the extensionality candidates.
// The equalities of read-over-write, constant-array and extensionality
// lemmas that equate an element with a read or another element are made as
// interface equalities, left unnormalised: the congruence solver must merge
// their sides once they hold. Normalised, 2*x = read(a, i) is the arithmetic
// atom 2*x - read(a, i) = 0, which it never merges, and the same satisfied
// lemma would come back at every complete check.
#ifndef SMTSOLVER_ARR_SOLVER_H
#define SMTSOLVER_ARR_SOLVER_H

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/arr/ConstBasePaths.h"
#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/HashMultiSet.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class Logger;
class PolarityChecker;
class TermManager;
class TerminationTest;

namespace euf {
class Solver;
}
namespace proof {
class Proof;
}

namespace arr {

class ModelBuilder;
class ModelComputer;

// Kept beside ArraySolverLOD, another decision procedure over the same terms: what the two share
// (model values, constant arrays joined through writes) is in ModelBuilder and ConstBasePaths.
class Solver {
 public:
  using TermMultiSet = HashMultiSet<const Term_*>;

  struct WriteEdge {
    const Term_* from = nullptr;
    const Term_* write = nullptr;
    bool down = false;
  };

  struct Lemma {
    std::vector<TheoryLit> lits;
    proof::Proof* proof = nullptr;
    const Term_* key = nullptr;
  };

  struct ExtLemma {
    const Term_* first = nullptr;
    const Term_* second = nullptr;
    bool operator==(const ExtLemma&) const = default;
    uint64_t hash() const {
      const uint64_t a = first != nullptr ? first->get_shape() : 0;
      const uint64_t b = second != nullptr ? second->get_shape() : 0;
      return hsh::combine(a, b);
    }
  };
  struct ExtLemmaHash {
    size_t operator()(const ExtLemma& e) const { return static_cast<size_t>(e.hash()); }
    bool operator()(const ExtLemma& a, const ExtLemma& b) const { return a == b; }
  };

  class ArrTermVisitor {
   public:
    ArrTermVisitor(Solver* s, bool tell) : solver(s), tell(tell) {}
    VisitResult visit(const Term_* t, bool pre);
    bool result = false;

   private:
    Solver* solver;
    bool tell;
  };

  // Nothing is owned but the logger made here.
  Solver(Configuration::Theory::Arr* config, TermManager* mgr, euf::Solver* congruence);
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  ~Solver();

  void set_logger(Logger* l);
  void set_termination_test(const TerminationTest* t) { termination_test = t; }
  void set_polarity_checker(const PolarityChecker* pc) { polarity_checker = pc; }
  void set_classifier(itp::AtomClassifier* c) { classifier = c; }
  void set_only_local_lemmas(bool yes) { only_local_lemmas = yes; }
  void set_ready(bool yes) { ready = yes; }
  void set_model_computer(ModelComputer* mc) { model_computer = mc; }

  // ---- terms and relations ----
  bool tell_atom(const Term_* atom);
  bool retract_atom(const Term_* atom);
  bool do_tell_term(const Term_* t);
  bool do_remove_term(const Term_* t);
  bool add_read(const Term_* array, const Term_* read);
  bool remove_read(const Term_* array, const Term_* read);
  bool add_write(const Term_* base, const Term_* write);
  bool remove_write(const Term_* base, const Term_* write);
  void compute_bowtie_relation();
  const Term_* bowtie_representative(const Term_* t) const;
  // The element of x at k: the value of a constant array, else read(x, k)
  // made as written.
  const Term_* element(const Term_* x, const Term_* k);
  void debug_dump();

  // ---- lemmas ----
  bool check(bool approx);
  bool has_lemmas() const { return !lemma_queue.empty(); }
  TheorySolver::LemmaInfo get_lemma(std::vector<TheoryLit>& out);
  void retract_lemma(const Term_* key);
  // The caller takes over the reference.
  proof::Proof* get_last_lemma_proof();
  bool generate_write_lemmas();
  bool generate_const_lemmas();
  // Constant arrays of different elements joined through writes.
  bool generate_const_path_lemmas();
  template <typename LocalOk>
  bool queue_cover_lemmas(const Term_* p, const Term_* t, const Term_* y, const LocalOk& local_ok);
  bool generate_row_lemmas();
  // Array values in different classes that are one array.
  bool generate_value_lemmas();
  Lemma write_lemma(const Term_* w, const Term_* i);
  Lemma const_lemma(const Term_* p, const Term_* q);
  bool check_propagate_read(const Term_* read);
  bool add_row_lemma(const Term_* x, const Term_* e, const Term_* read);
  bool are_local_compatible(const Term_* p, const Term_* q, const Term_*& p2, const Term_*& q2);

  // ---- extensionality ----
  bool generate_ext_lemmas();
  bool generate_ext_lemmas(hsh::HashSet<ExtLemma, ExtLemmaHash, ExtLemmaHash>& candidates,
                           bool across);
  Lemma ext_lemma(const ExtLemma& pair);
  bool ext_lemma_says_nothing(const ExtLemma& pair);
  bool find_witness(const Term_* a, const Term_* b);
  bool have_different_elem(const TermList& a_reads, const TermList& b_reads, const Term_* d);
  bool occurs_in_class(const Term_* d, const Term_* t);
  bool can_ignore_ext_lemma(const Term_* a, const Term_* b);
  bool only_loose_disequalities(const Term_* a, const Term_* b);
  bool check_ext_arg_condition(const Term_* a, const Term_* b);
  // Whether a and b must differ for two applications of one function in
  // different classes, argument test or not.
  bool must_differ_as_arguments(const Term_* a, const Term_* b);

  // ---- models ----
  bool equal_in_model(const Term_* a, const Term_* b) const;
  void build_abstract_model();
  void build_model();
  const Term_* get_model_value(const Term_* t);

  TheorySolver::Stats get_stats() const;

  // Read by tests.
  const TermMultiSet& get_array_terms() const { return array_terms; }
  const hsh::HashMap<const Term_*, const Term_*>& get_const_base() const { return const_base; }
  const hsh::HashMap<const Term_*, hsh::HashMap<const Term_*, int32_t>>& get_fun_arg_arrays()
      const {
    return fun_arg_arrays;
  }
  const std::deque<Lemma>& get_lemma_queue() const { return lemma_queue; }

 private:
  Logger& log(int32_t level);
  const Term_* rep(const Term_* t) const;
  void members(const Term_* t, TermList& out) const;
  void explain(const Term_* a, const Term_* b);
  bool compatible(const Term_* a, const Term_* b) const;
  void queue(Lemma&& l);
  // Queues each clause, valid on its own, as a lemma whose proof is the
  // clause; returns how many.
  uint64_t queue_valid_clauses(std::vector<std::vector<TheoryLit>>& clauses);
  bool is_array_sort(const DataType* s) const;
  bool walk_atom(const Term_* atom, bool tell);

  Configuration::Theory::Arr* config;
  TermManager* manager;
  euf::Solver* congruence;
  Logger* logger;
  bool owns_logger = true;
  const TerminationTest* termination_test = nullptr;
  ModelComputer* model_computer = nullptr;
  itp::AtomClassifier* classifier = nullptr;
  const PolarityChecker* polarity_checker = nullptr;
  ModelBuilder* model_builder = nullptr;
  bool only_local_lemmas = false;
  bool ready = false;
  // The marks of the walks over told and retracted atoms.
  ReusedTermMarks walk_marks;

  TermMultiSet array_terms;
  TermMultiSet write_terms;
  hsh::HashMap<const Term_*, TermMultiSet> reads_by_array;
  hsh::HashSet<const Term_*> all_reads;
  hsh::HashMap<const Term_*, TermMultiSet> writes_by_base;
  hsh::HashMap<const Term_*, hsh::HashMap<const Term_*, int32_t>> fun_arg_arrays;
  // The applications with an array argument, once per tell.
  TermMultiSet fun_arg_apps;
  TermMultiSet const_arrays;
  hsh::HashMap<const Term_*, const Term_*> const_base;
  hsh::HashMap<const Term_*, const Term_*> bowtie;

  std::deque<Lemma> lemma_queue;
  proof::Proof* last_lemma_proof = nullptr;
  hsh::HashSet<const Term_*> write_lemma_done;
  std::deque<const Term_*> read_queue;
  // During one pass of read propagation, the reads of each array by the
  // class of their index.
  struct TermPairHash {
    size_t operator()(const std::pair<const Term_*, const Term_*>& p) const {
      return static_cast<size_t>(hsh::combine(p.first != nullptr ? p.first->get_shape() : 0,
                                              p.second != nullptr ? p.second->get_shape() : 0));
    }
  };
  hsh::HashMap<std::pair<const Term_*, const Term_*>, TermList, TermPairHash> reads_by_index;
  bool reads_indexed = false;
  TermList class_members;
  hsh::HashMap<const Term_*, WriteEdge> visited;
  TermList reason_eqs;
  TermList index_eqs;
  hsh::HashSet<ExtLemma, ExtLemmaHash, ExtLemmaHash> instantiated_ext;
  // The pairs of the extensionality lemmas whose equality folds to false,
  // by witness: the key of their lemma.
  hsh::HashMap<const Term_*, ExtLemma> folded_ext_witnesses;
  // The array values compared and found different.
  ValuePairs values_apart;
  hsh::HashMap<const Term_*, hsh::HashMap<const Term_*, int32_t>> fun_arg_classes;
  // Within one pass over pairs, whether a term occurs in a class, by the
  // term and the class representative: the classes do not change during a
  // pass, and the witness tests of many pairs ask about the same classes.
  hsh::HashMap<std::pair<const Term_*, const Term_*>, bool, TermPairHash> occurs_memo;
  bool memo_occurs = false;
  uint64_t write_lemma_count = 0;
  uint64_t row_lemma_count = 0;
  uint64_t ext_lemma_count = 0;
  uint64_t const_lemma_count = 0;
};

}  // namespace arr
}  // namespace brox

#endif

// The lemmas-on-demand array engine. Write lemmas and extensionality lemmas
// (with a witness index per equality between arrays) are prepared as soon
// as their terms are told; at a complete check the candidate model of the
// other theories is taken, every read is propagated through the writes and
// the asserted equalities between arrays, and a clash (two reads meeting at
// one array with equal index values and different values, or a read of a
// constant array differing from its element) becomes a refinement lemma
// explained by the conditions along the two propagation paths.
#ifndef SMTSOLVER_ARR_ARRAYSOLVERLOD_H
#define SMTSOLVER_ARR_ARRAYSOLVERLOD_H

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/arr/ConstBasePaths.h"
#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class EufSolverInterface;
class Logger;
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

// Kept beside arr::Solver, another decision procedure over the same terms: what the two share
// (model values, constant arrays joined through writes) is in ModelBuilder and ConstBasePaths.
class ArraySolverLOD {
 public:
  enum Kind { DOWN = 0, UP = 1, EQ = 2, INIT = 3 };
  struct ToCheck {
    const Term_* read = nullptr;
    const Term_* current = nullptr;
    const Term_* previous = nullptr;
    int kind = DOWN;
    std::string to_str() const;
  };
  enum ArrVisitMode { ADD = 0, REMOVE = 1 };
  class ArrTermVisitor {
   public:
    ArrTermVisitor(ArraySolverLOD* s, ArrVisitMode mode, const Term_* context)
        : solver(s), mode(mode), context(context) {}
    VisitResult visit(const Term_* t, bool pre);
    bool result = false;

   private:
    ArraySolverLOD* solver;
    ArrVisitMode mode;
    const Term_* context;
  };

  // The EUF interface is borrowed; with EUF disabled the engine makes its own.
  ArraySolverLOD(Configuration::Theory::Arr* config, TermManager* mgr, EufSolverInterface* euf);
  ArraySolverLOD(const ArraySolverLOD&) = delete;
  ArraySolverLOD& operator=(const ArraySolverLOD&) = delete;
  ~ArraySolverLOD();

  void set_logger(Logger* l);
  void set_termination_test(const TerminationTest* t) { termination_test = t; }
  void set_model_computer(ModelComputer* mc) { model_computer = mc; }
  void set_classifier(itp::AtomClassifier* c) { classifier = c; }
  void set_only_local_lemmas(bool yes) { only_local_lemmas = yes; }

  TheorySolver::TellAnswer tell_atom(const Term_* atom);
  void retract_atom(const Term_* atom);
  bool assume(TheoryLit l);
  void new_decision_level();
  void cancel_until(int32_t level);
  void push_backtrack_point();
  void pop_backtrack_point();
  const Term_* make_witness_index(const DataType* index_sort, const Term_* eq);
  void assign_term_levels(const TermList& reads);
  // Reads by level, reads without a level (-1) last, then by term id.
  bool term_level_lt(const Term_* x, const Term_* y) const;

  bool check(bool approx);
  void get_conflict(std::vector<TheoryLit>& out);
  bool has_lemmas() const {
    return !refinement_lemmas.empty() || !pending_write_lemmas.empty() ||
           !pending_ext_lemmas.empty();
  }
  TheorySolver::LemmaInfo get_lemma(std::vector<TheoryLit>& out);
  // The caller takes over the reference; null with proofs off.
  proof::Proof* get_lemma_proof(void* handle);
  void set_lemma_proof(proof::Proof* p);
  // A write or extensionality lemma taken back by the search (learnt in a
  // popped backtrack point, or dropped from its clause database) while its
  // term is still registered is queued again: the complete check never
  // finds the written cell or the witness by itself.
  void retract_lemma(void* handle);
  TheorySolver::Stats get_stats() const;
  void build_model();
  const Term_* get_model_value(const Term_* t);
  const Term_* compute_model_value(const Term_* t);

  // Read by tests.
  const hsh::HashMap<const Term_*, const Term_*>& get_const_base() const { return const_base; }
  const std::vector<TheoryLit>& get_trail() const { return trail; }
  size_t num_pending_write_lemmas() const { return pending_write_lemmas.size(); }
  size_t num_pending_ext_lemmas() const { return pending_ext_lemmas.size(); }
  bool is_read_registered(const Term_* r) const { return read_contexts.contains(r); }
  bool is_write_registered(const Term_* w) const { return write_contexts.contains(w); }

 private:
  friend class ArrTermVisitor;
  // The tests' probe of the conflict explanation: no classifier made of
  // symbol groups gives an index literal that needs a model value.
  friend struct LodConflictProbe;
  Logger& log(int32_t level);
  bool is_array_sort(const DataType* s) const;
  bool is_array_equality(const Term_* t) const;
  bool register_term(const Term_* t, const Term_* context);
  void remove_term(const Term_* t, const Term_* context);
  bool walk_atom(const Term_* atom, ArrVisitMode mode);
  const Term_* witness_read(const Term_* x, const Term_* w);
  euf::Solver* congruence() const;
  bool check_queue();
  // Equality steps from the read item's array to the other members of its
  // EUF class that the engine's own congruence closure does not join.
  void push_congruent_arrays(const ToCheck& x);
  euf::Solver* equality_solver(const Term_* a, const Term_* b) const;
  // Constant arrays of different elements joined through writes.
  void add_const_path_lemmas();
  bool has_array_argument(const Term_* t) const;
  void add_function_argument_equalities();
  // Array values in different classes that are one array.
  void add_value_equalities();
  void conflict_init_status(const Term_* x, const Term_* y);
  void conflict_add_reason(ToCheck x, const Term_* i, const Term_* i2);
  void conflict_add_index_disequality(const Term_* j, const Term_* i, const Term_* i2);
  void conflict_add_array_equalities(const TermList& eqs);
  void conflict_add_index_equality(const Term_* p, const Term_* q);
  // The groups of a conflict literal, as the classifier sees the term.
  std::vector<int32_t> groups_of(const Term_* t);
  size_t count_local(const std::vector<int32_t>& groups) const;
  // Narrows `local_groups` to the given groups; false when none is left.
  bool intersect(std::vector<int32_t>& groups, hsh::HashSet<int32_t>& set);
  // j = (model value of i) in place of the index literal e.
  const Term_* local_by_value(const Term_* j, const Term_* i, const Term_* e);
  void take_conflict();
  void take_read_conflict();
  void queue_refinement(std::vector<TheoryLit>&& clause);
  void append(TheoryLit l);

  Configuration::Theory::Arr* config;
  TermManager* manager;
  ModelComputer* model_computer = nullptr;
  Logger* logger;
  bool owns_logger = true;
  const TerminationTest* termination_test = nullptr;
  EufSolverInterface* euf;
  bool owns_euf = false;
  Configuration* own_config;
  euf::Solver* array_cc;
  hsh::HashMap<const Term_*, hsh::HashSet<const Term_*>> read_contexts;
  hsh::HashMap<const Term_*, const Term_*> write_contexts;
  hsh::HashMap<const Term_*, hsh::HashSet<const Term_*>> parent_writes;
  hsh::HashMap<const Term_*, uint32_t> const_arrays;
  // The array values compared and found different.
  ValuePairs values_apart;
  // Applications of uninterpreted functions to arrays: reference counts.
  hsh::HashMap<const Term_*, uint32_t> fun_arg_apps;
  hsh::HashMap<const Term_*, const Term_*> const_base;
  hsh::HashSet<const Term_*> array_equalities;
  hsh::HashMap<const Term_*, const Term_*> witness_reads;
  hsh::HashSet<const Term_*> known_atoms;
  // The marks of the walks over told and retracted atoms.
  ReusedTermMarks walk_marks;
  hsh::HashSet<const Term_*> used_index_equalities;
  std::vector<const Term_*> pending_write_lemmas;
  std::vector<std::pair<const Term_*, const Term_*>> pending_ext_lemmas;
  // The write lemmas (write, null) and extensionality lemmas (read
  // equality, equality between arrays) handed out, by lemma handle.
  hsh::HashMap<uint64_t, std::pair<const Term_*, const Term_*>> handed_out;
  std::deque<std::vector<TheoryLit>> refinement_lemmas;
  struct ClauseHash {
    uint64_t operator()(const std::vector<uint64_t>& c) const;
  };
  // The read and constant-path clauses of the current complete check. One
  // read meets the same clash along several paths whose explanations
  // coincide; the search gains nothing from a second copy of a clause.
  hsh::HashSet<std::vector<uint64_t>, ClauseHash> check_clauses;
  std::vector<TheoryLit> trail;
  uint32_t num_levels = 0;
  std::deque<ToCheck> to_check;
  hsh::HashMap<const Term_*, hsh::HashMap<const Term_*, ToCheck>> propagated_reads;
  TermList read_order;
  hsh::HashMap<const Term_*, int32_t> term_levels;
  hsh::HashMap<const Term_*, const Term_*> model_cache;
  std::vector<bool> model_marks;
  std::vector<TheoryLit> conflict_clause;
  bool euf_conflict = false;
  // 0 not local, 1 local to `local_groups`, 2 local after index literals
  // were replaced by model values.
  int local_status = 0;
  hsh::HashSet<int32_t> local_groups;
  uint64_t next_lemma_id = 1;
  ModelBuilder* model_builder = nullptr;
  itp::AtomClassifier* classifier = nullptr;
  bool only_local_lemmas = false;
  proof::Proof* last_lemma_proof = nullptr;
  uint64_t write_lemma_count = 0;
  uint64_t ext_lemma_count = 0;
  uint64_t refinement_lemma_count = 0;
  uint64_t euf_conflict_count = 0;
};

}  // namespace arr
}  // namespace brox

#endif

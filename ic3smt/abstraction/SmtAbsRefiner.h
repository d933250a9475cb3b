// The store behind the refinement of the implicit predicate abstraction:
// the formulas a refinement works on (initial states, concrete and abstract
// transition relation, property), the predicates with their equivalence
// formula next(p) <-> abstract(next(p)), and the concrete counterexample of
// the last refinement. It computes the initial predicates (the atoms of the
// property and of the initial formula, the model's predicates and those
// handed in). Its own refine always fails; a strategy derives from it.
// Failures are Prover::error (code -5) or pass through from the term
// manager, the unroller and the solver.
#ifndef IC3SMT_ABSTRACTION_SMTABSREFINER_H
#define IC3SMT_ABSTRACTION_SMTABSREFINER_H

#include <memory>
#include <vector>

#include "ic3smt/core/Common.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox::ic3 {

class ModelManager;
class OptionsManager;
class SmtAbstractor;
class Unroller;

using TermSet = hsh::HashSet<const Term_*>;

// next(p) <-> abstract(next(p)), an equality for a non-Boolean p.
const Term_* predicate_equivalence(SmtAbstractor* abstractor, const Term_* p);

class SmtAbsRefiner {
 public:
  // Both borrowed.
  SmtAbsRefiner(SmtAbstractor* abstractor, OptionsManager* options);
  virtual ~SmtAbsRefiner();
  SmtAbsRefiner(const SmtAbsRefiner&) = delete;
  SmtAbsRefiner& operator=(const SmtAbsRefiner&) = delete;

  virtual void initialize(const Term_* property);
  // Computed on the first call only; later calls return what the last
  // predicate-adding operation left.
  virtual const TermList& get_initial_predicates();
  // True when the trace was spurious and new predicates were found; false
  // when it is real (the concrete trace is then stored).
  virtual bool refine(const CubeList& trace);
  // -1 with a trace, -2 (the output untouched) without.
  virtual int get_counterexample_trace(CubeList& out);
  // Whether the trace is a path of the concrete model from the initial
  // states.
  virtual bool debug_check_concrete_bug(const CubeList& trace);

  void set_init(const Term_* f) { init = f; }
  void set_trans(const Term_* f);
  void set_property(const Term_* f) { property = f; }
  const Term_* get_init() const { return init; }
  const Term_* get_trans() const { return trans; }
  const Term_* get_property() const { return property; }
  const Term_* get_predicate_eqs() const { return predicate_eqs; }

  void add_new_predicates();
  const TermList& get_new_predicates() const { return new_predicates; }
  const TermList& get_all_predicates() const { return all_predicates; }
  bool read_initial_predicates(TermList& v);
  void set_predicates(const TermList& v);
  // The caller passes predicates not yet in the store.
  void add_predicates(const TermList& v);
  void add_initial_predicates(const TermList& v);

  // Distinct atoms of t, Boolean variables included, not entering atoms.
  static uint32_t count_atoms(ModelManager* model, const Term_* t);

  bool abstract_bool_vars = true;

 protected:
  // Appends the members of `candidates` that are no predicate yet to
  // `new_predicates`, in term order.
  void take_new_candidates();

  SmtAbstractor* abstractor;
  ModelManager* model;
  TermManager* tm;
  std::unique_ptr<Unroller> unroller;
  OptionsManager* options;
  const Term_* init = nullptr;
  const Term_* trans = nullptr;
  const Term_* property = nullptr;
  const Term_* abstract_trans = nullptr;
  const Term_* predicate_eqs = nullptr;
  TermList all_predicates;
  TermList new_predicates;
  TermList initial_predicates;
  TermSet known_predicates;
  TermSet candidates;
  CubeList cex_trace;
  bool initial_done = false;
};

}  // namespace brox::ic3

#endif

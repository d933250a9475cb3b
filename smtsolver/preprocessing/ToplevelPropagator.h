// Removes definitions from asserted formulas: top-level conjuncts that a
// registered recogniser accepts as "x is t" become substitutions, ordered by
// their dependencies (circular ones dropped), applied to the formula,
// entered in the substitution map and recorded on the rewrite stack; until
// an iteration changes nothing or the limit is reached.
#ifndef SMTSOLVER_PREPROCESSING_TOPLEVELPROPAGATOR_H
#define SMTSOLVER_PREPROCESSING_TOPLEVELPROPAGATOR_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

class ToplevelPropagator {
 public:
  using TermMap = hsh::HashMap<const Term_*, const Term_*>;
  using TermSet = hsh::HashSet<const Term_*>;

  struct TermPair {
    const Term_* lhs;
    const Term_* rhs;
    bool keep;  // the definition also stays in the formula as an equation
  };

  // A recogniser: accepts a conjunct as a definition lhs := rhs.
  class subst_check_fun {
   public:
    virtual ~subst_check_fun() = default;
    virtual bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                            const Term_** lhs, const Term_** rhs);
    // The form the propagator calls; the base clears *keep and asks the
    // five-argument form.
    virtual bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                            const Term_** lhs, const Term_** rhs, bool* keep);
    // An expensive recogniser runs only in the first iteration of a call.
    virtual bool is_expensive() const { return false; }
    virtual std::string get_signature() { return "subst_check_fun"; }
  };

  // With model_generation, a definition whose value may divide by zero stays
  // in the formula; with standard, the standard recognisers are registered.
  ToplevelPropagator(TermManager* mgr, RewriteStack* stack, bool model_generation, bool standard);
  virtual ~ToplevelPropagator();
  ToplevelPropagator(const ToplevelPropagator&) = delete;
  ToplevelPropagator& operator=(const ToplevelPropagator&) = delete;

  // Takes ownership of f.
  void register_substitution(SymbolTag::tag tag, subst_check_fun* f);
  void set_logger(Logger* l);
  void set_termination_test(TerminationTest* t) { termination_test = t; }

  // The propagated formula; a limit of 0 or less runs to the fixpoint.
  const Term_* operator()(const Term_* formula, int limit);

  const Term_* perform_substitutions(const Term_* t, const TermMap& map);
  const Term_* perform_substitutions_fixpoint(const Term_* t, const TermMap& map);
  bool occurs(const Term_* x, const Term_* t, bool deep);
  void set_protected(const Term_* t) { protected_set.insert(t); }
  bool is_protected(const Term_* t) const { return protected_set.contains(t); }
  // What recognisers consult: the protected set as the candidate search began.
  bool is_protected_snapshot(const Term_* t) const { return protected_snapshot.contains(t); }
  bool is_substituted(const Term_* t) const { return subst_map.contains(t); }
  const Term_* get_substitution(const Term_* t);
  const TermMap& get_iteration_map() const { return iteration_map; }
  void notify_introduced_var(const Term_* v) { call_seen.insert(v); }
  // Counts the constants of a formula the search got apart from the
  // propagated ones (an assumption) as seen.
  void note_seen(const Term_* t) { find_consts(t, seen); }
  void undo_subst(const Term_* t) { subst_map.erase(t); }
  const Term_* get_subst_value(const Term_* t) const { return subst_map.find(t)->second; }
  bool has_partial_functions(const Term_* t);
  void find_consts(const Term_* t, TermSet& out);
  bool as_constant(const Term_* t) const;
  Logger& log(int level);

 private:
  bool is_substitution(const Term_* t, const Term_** lhs, const Term_** rhs, bool* keep);
  void find_candidate_substitutions(const Term_* formula);
  void compute_subst_dependencies();
  void prepare_substitution_map();
  const Term_* define(const Term_* x, const Term_* v);
  void report_overwrite(const Term_* x);

  TermManager* mgr;
  RewriteStack* rewrite_stack;
  bool model_generation;
  Logger* logger;
  bool own_logger = true;
  TerminationTest* termination_test = nullptr;
  hsh::HashMap<SymbolTag::tag, std::vector<subst_check_fun*>> recognisers;
  TermMap subst_map;
  TermMap iteration_map;
  TermMap memo;
  TermSet protected_set;
  TermSet protected_snapshot;
  // Constants of every formula propagated so far, popped ones included: the
  // search keeps the atoms of a popped formula and may still decide them, so
  // a constant they mention that is substituted later keeps its definition
  // in the formula, or the theories could join it to other terms against
  // the value its substitution gives it in the model.
  TermSet seen;
  TermSet call_seen;
  std::vector<std::pair<const Term_*, const Term_*>> equations;
  std::vector<TermPair> candidates;
  std::vector<const Term_*> conjuncts;
  TermSet looked_at;
  TermSet lhs_set;
  hsh::HashMap<const Term_*, TermSet> dependencies;
  hsh::HashMap<const Term_*, uint64_t> finish;
  TermSet erased;
  // Left sides whose rewrite steps wait for their entry in the substitution
  // map, so that an interrupted iteration records none.
  std::vector<const Term_*> pending_steps;
  bool first_iteration = false;
  bool occurs_suspended = false;
  hsh::HashMap<const Term_*, std::pair<uint64_t, uint64_t>> leaf_ranges;
};

// The step recorded for a substituted left side: its value is read from the
// propagator when asked, and a pop takes the substitution out again.
class ToplevelpropRewriteStep : public RewriteStep {
 public:
  ToplevelpropRewriteStep(ToplevelPropagator* prop, const Term_* lhs) : prop(prop), lhs(lhs) {}
  void undo() override { prop->undo_subst(lhs); }
  const Term_* src() const override { return lhs; }
  const Term_* dst() const override { return prop->get_subst_value(lhs); }
  RewriteStep* new_copy() const override { return new ToplevelpropRewriteStep(*this); }
  bool is_adhoc() const override { return false; }

 private:
  ToplevelPropagator* prop;
  const Term_* lhs;
};

}  // namespace brox

#endif

// The clause sink of the CNF generator when interpolation is on: every call
// goes on to the DPLL clause sink unchanged, and each clause it keeps and
// each atom a literal mentions is recorded in the classifier's current
// group. Nothing is owned; the classifier's `dpll` must be set. Errors of the
// classifier (no current group) and of the DPLL sink pass through.
#ifndef SMTSOLVER_PROOFS_ATOMCLASSIFIERSINK_H
#define SMTSOLVER_PROOFS_ATOMCLASSIFIERSINK_H

#include "smtsolver/dpll/CNFGenerator.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::itp {

class AtomClassifierSink {
 public:
  AtomClassifierSink(TermManager* manager, AtomClassifier* classifier, DpllClauseSink* dpll_sink)
      : manager(manager), classifier(classifier), dpll_sink(dpll_sink) {}

  void begin_clause(bool b) { dpll_sink->begin_clause(b); }

  dpll::Clause* end_clause() {
    dpll::Clause* c = dpll_sink->end_clause();
    if (c != nullptr) classifier->add_clause(c, -1);
    return c;
  }

  int32_t create_label(const Term_* t) { return dpll_sink->create_label(t); }

  void add_literal(const Term_* t, bool negated) {
    const Term_* atom = t;
    while (atom->get_symbol() == manager->not_symbol) atom = atom->get_child(0);
    const int32_t group = classifier->current_group;
    // A new atom is put in the group before the DPLL sink makes its
    // variable, so that whatever runs while the variable is made sees it.
    const bool fresh = classifier->dpll->proxy_var(atom) == -1;
    if (fresh) classifier->pre_add_atom(classifier->dpll->next_var(), -1);
    dpll_sink->add_literal(t, negated);
    const int32_t var = classifier->dpll->proxy_var(atom);
    if (!fresh && classifier->has_atom(var, group)) {
      classifier->hold_lemma_atom(var, group);
      return;
    }
    classifier->add_atom(var, -1);
  }

 private:
  TermManager* manager;
  AtomClassifier* classifier;
  DpllClauseSink* dpll_sink;
};

}  // namespace brox::itp

#endif

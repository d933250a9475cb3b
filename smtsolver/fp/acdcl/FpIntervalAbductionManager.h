// Explanations for the interval search's conflict analysis: the bounds
// that, with a constraint, imply an element (or, for the domain's bottom,
// contradict the constraint). When generalization is on, an explanation is
// made weaker than the trail: by search over the values the trail recorded
// when the constraint is a literal, syntactically when it is a clause. Every
// step of the search is confirmed by interval propagation, so the result is
// still an explanation.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALABDUCTIONMANAGER_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALABDUCTIONMANAGER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/fp/acdcl/FpIcp.h"
#include "smtsolver/fp/acdcl/FpIntervalSearchFrame.h"

namespace brox {

class Logger;
class TermManager;

namespace fp {

class FpBoundsTrail;
class FpIntervalChoiceHeuristic;

class FpIntervalAbductionManager {
 public:
  struct stats {
    uint64_t calls = 0;
    uint64_t search_attempts = 0;
    uint64_t search_generalizations = 0;
    uint64_t syntactic_generalizations = 0;
    double generalization_time = 0;
  };
  using TermSet = hsh::HashSet<const Term_*>;
  using Frames = std::vector<FpIntervalSearchFrame>;

  // single_limit 0 means unlimited.
  FpIntervalAbductionManager(Logger* logger, FpIntervalDomain& domain, int generalization,
                             bool generalize_final, bool cheap, int single_limit, bool unfair);

  void set_stats(stats& s) { counters = &s; }
  void set_rounding_value(const Term_* t, IEEEFloat::rounding_mode m) {
    icp.set_rounding_value(t, m);
  }
  // Appends to out the explanation of element by reason (new domain
  // elements, the caller's). The trail must hold the intervals the element
  // was derived from; last is not consulted.
  void abduce(FpIntervalChoiceHeuristic& choice, FpBoundsTrail& trail, size_t last,
              const FpBoundElement* const& element, const FpConstraint& reason, bool final,
              std::vector<const FpBoundElement*>& out);
  void generalize(FpIntervalChoiceHeuristic& choice, bool skip_check);
  // The terms c depends on; held by the manager.
  const TermSet& get_dependencies(const FpConstraint* c);
  void generalize_syntactically();
  // Tightens elem by b, logging the change in undo.
  void push_bound(FpValueElement& elem, const FpBoundElement& b);
  // Undoes push_bound back to (and including) the last null marker.
  void undo_to_marker(FpValueElement& elem);

  void generalize_with_search(FpIntervalChoiceHeuristic& choice, bool skip_check);
  void try_relaxing(FpValueElement& work, Frames& frames, size_t i);
  IEEEFloat pick_mid(FpIntervalSearchFrame& f);
  bool debug_is_conflict(const Frames& frames, FpValueElement& work);
  bool debug_is_generalization(const Frames& frames, const FpValueElement& elem) const;

  Logger* logger;
  FpIntervalDomain& domain;
  TermManager* tm;
  int generalization;
  bool generalize_final;
  int propagation_rounds = 1;
  bool cheap;
  int single_limit;
  bool unfair;
  FpIcp icp;
  FpValueElement abduced;
  const FpConstraint* reason = nullptr;
  const FpBoundElement* explained = nullptr;
  stats* counters;
  stats own_stats;

 private:
  // Whether the bounds of all frames but skip (none when skip is past the
  // end) still conflict with reason on work; work is restored.
  bool still_conflicts(const Frames& frames, size_t skip, FpValueElement& work);
  void heapify(Frames& frames, size_t n) const;

  hsh::HashMap<const Term_*, TermSet> dependency_cache;
  TermSet bound_terms;
  std::vector<const Term_*> undo;
};

}  // namespace fp
}  // namespace brox

#endif

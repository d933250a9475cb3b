// The parameter values a counterexample shows to be bad. With Boolean
// parameters (or none) the bad region is read off the parameter literals of
// the counterexample's first cube; otherwise every other variable is
// projected away, of the first cube by Fourier-Motzkin or of an unrolling
// of the trace by quantifier elimination. Each extraction answers the
// blocking constraint (the negation of the bad region; false when every
// value is bad) and conjoins it to the region. Terms belong to the model's
// term manager; the model and options are borrowed.
#ifndef IC3SMT_PARAM_PARAMREGIONEXTRACTOR_H
#define IC3SMT_PARAM_PARAMREGIONEXTRACTOR_H

#include <memory>
#include <vector>

#include "ic3smt/core/IC3State.h"
#include "ic3smt/core/Unroller.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {
class TermManager;
}

namespace brox::ic3 {

class ModelManager;
class OptionsManager;

class ParamRegionExtractor {
 public:
  ParamRegionExtractor(ModelManager* model, OptionsManager* options);

  // Throws brox::Exception when monotonic parameters are asked for and a
  // parameter is not Boolean.
  void initialize(const Term_* property, const TermList& params);
  // Null when the trace gave no region (a cut-short or unsatisfiable
  // elimination); never null from the first cube.
  const Term_* extract_region(const CubeList& trace, bool from_cube);
  const Term_* extract_sat_region(const CubeList& trace);
  const Term_* extract_smt_region(const Cube& cube);
  const Term_* extract_smt_region(const CubeList& trace);
  // current: the conjunction of the constraints so far; otherwise the final
  // region, simplified as the options ask.
  const Term_* get_region(bool current);

  bool is_bool_params() const { return bool_params; }
  // Every variable of t once, in depth-first order.
  void get_vars(const Term_* t, TermList& out);
  const Term_* cube2term(const Cube& cube);
  // Null when the formula is unsatisfiable or a projection took more pivot
  // steps than "ic3param.param_blktrace_maxpiv" allows (when positive).
  const Term_* do_exist_elim(const Term_* formula, const TermList& eliminate);

 private:
  void add(const Term_* constraint);
  TermList non_params(TermList vars);

  ModelManager* model;
  OptionsManager* options;
  TermManager* terms;
  Unroller unroller;
  hsh::HashSet<const Term_*> params;
  const Term_* property = nullptr;
  const Term_* region;
  const Term_* final_region = nullptr;
  bool bool_params = true;
  bool monotonic;
  std::vector<FrameCube> bool_region_clauses;
};

// Shorter clauses first, then by the literals' atoms (negative before
// positive on the same atom).
bool preg_lt(const FrameCube& a, const FrameCube& b);

}  // namespace brox::ic3

#endif

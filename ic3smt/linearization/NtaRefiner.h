// The transcendental part of the linearization refinement: the exponential
// and sine applications of the linearized model, their initial axioms, and
// for a spurious model the tangent, secant and monotonicity lemmas built
// from rational bounds of e^c and sin c at the model points, the shift
// lemmas of the shifted sine twins and ever tighter bounds of pi. Series
// precisions grow after a pass that found nothing. Owned by its refiner.
#ifndef IC3SMT_LINEARIZATION_NTAREFINER_H
#define IC3SMT_LINEARIZATION_NTAREFINER_H

#include <functional>
#include <set>
#include <utility>

#include "ic3smt/linearization/ExpAxioms.h"
#include "ic3smt/linearization/PiAxioms.h"
#include "ic3smt/linearization/SinAxioms.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/na/Enclosures.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/terms/TermBank.h"

namespace brox::ic3 {

class LinearizationRefiner;
class OptionsManager;

// Where the search for bounds of pi stops for a model value v: the first
// precision from 5 up whose Machin interval leaves v strictly outside or,
// with at_ends, outside or at an end. `each` hears every precision tried.
struct MachinStop {
  unsigned precision;
  QBounds bounds;
};
MachinStop machin_stop(na::PowerSeriesApproximator& approximator, const QNumber& v, bool at_ends,
                       const std::function<void(unsigned, const QBounds&)>& each = nullptr);

// Rational bounds of a logarithm, certified by the exponential's series.
using na::log_bounds;

class NtaRefiner {
 public:
  // The point data of one application at one step.
  struct FData {
    const Term_* fterm = nullptr;
    QNumber point;
    QNumber value;
    QBounds bounds;
    QBounds der_bounds;
    uint64_t step = 0;
  };

  // Borrowed; built by the refiner once its abstractor is set.
  NtaRefiner(Logger* logger, OptionsManager* options, LinearizationRefiner* refiner);

  void init();
  void repopulate_f_terms();
  bool requires_refinement() const;
  void add_starting_lemma(uint64_t k);
  // False only when the model is not transcendental.
  bool smt_refine(uint64_t k);
  void print_stats();

  FData get_fterm_data(const Term_* t, uint64_t j);
  bool is_tan_conflict(const FData& d) const;
  bool is_sec_conflict(const FData& d) const;
  bool is_monotone_conflict(const Term_* a, const Term_* b);
  bool smt_refine_tangent(const Term_* t, uint64_t j);
  bool smt_refine_secant(const Term_* t, uint64_t j);
  bool smt_refine_exp_lin(uint64_t k);
  bool smt_refine_sin_lin(uint64_t k);
  bool smt_refine_monotone(const Symbol* f, uint64_t k);
  // Tangents and chords of the logarithm at the model's arguments: log is
  // concave, so its tangent at y0 bounds it from above for every y > 0 and
  // a chord between two points from below between them.
  bool smt_refine_log(uint64_t k);

  QNumber get_pi_num();
  void smt_refine_pi();
  QNumber get_pi_lb();
  QNumber get_pi_ub();
  bool is_sin_shift_conflict(const Term_* pt, const Term_* qt, QNumber* k);
  bool smt_refine_sin_shift(const Term_* p, const Term_* q, uint64_t j);
  // Some subterm of t is a variable of `vars`.
  bool contains_shift_vars(const Term_* t, const hsh::HashSet<const Term_*>& vars);
  // True when no value within universal bounds of the exponentials, sines,
  // cosines, tangents and pi falsifies the Boolean assignment under the
  // model (main: the refinement model, else the multiplication search's).
  bool try_check_sat(uint64_t k, bool main);

  // The value of a term over the true exp, sin, log or pi (main as in
  // LinearizationRefiner::get_model_value), for which the model has none of
  // its own and would make one up: true or false, or a numeral, where the
  // enclosures of the true functions at the model's values of the
  // variables settle it. Otherwise, or where a part of it is an abstract
  // application or variable, a refinement failure.
  const Term_* true_value(const Term_* t, bool main);

  uint32_t get_exp_precision() const { return exp_precision; }
  uint32_t get_trig_precision() const { return trig_precision; }

 private:
  bool transcendental() const;
  bool occurs(const Term_* t, uint64_t j);
  QBounds bounds_at(const Symbol* f, const QNumber& c, bool derivative);
  const Term_* pi0();
  // machin_stop at the model's pi, ends included, each precision logged.
  QBounds logged_machin_bounds(const char* name, bool lower);

  Logger* logger;
  OptionsManager* options;
  LinearizationRefiner* lin_refiner;
  ExpAxioms exp_axioms;
  SinAxioms sin_axioms;
  PiAxioms pi_axioms;
  na::PowerSeriesApproximator approximator;
  uint32_t exp_precision = 1;
  uint32_t trig_precision = 1;
  bool pi_refinement_needed = false;
  bool has_pi = false;
  hsh::HashSet<const Term_*> path_fterms;
  hsh::HashSet<const Term_*> assignment_fterms;
  TermList fexps;
  // The logarithm applications of the linearized model.
  TermList flogs;
  // Its cos and tan applications.
  TermList ftrigs;
  // Sine applications with their shifted twins, in term-id order.
  std::vector<std::pair<const Term_*, const Term_*>> fsins;
  hsh::HashMap<const Term_*, FData> fdata_cache;
  hsh::HashMap<const Term_*, std::set<QNumber>> secant_points;
  hsh::HashMap<const Term_*, hsh::HashSet<QNumber, Hasher<QNumber>>> approx_points;
  uint32_t exp_tangent_lemmas_cnt = 0;
  uint32_t exp_secant_lemmas_cnt = 0;
  uint32_t exp_mono_lemmas_cnt = 0;
  uint32_t sin_shift_lemmas_cnt = 0;
  uint32_t sin_mono_lemmas_cnt = 0;
  uint32_t sin_tangent_lemmas_cnt = 0;
  uint32_t sin_secant_lemmas_cnt = 0;
};

}  // namespace brox::ic3

#endif

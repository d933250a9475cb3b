// The one view of incremental linearization on its abstraction: builds the
// linearized transition system of a model (the transcendental abstraction
// first, then the non-linear one over its result, so the products of the
// tan axioms are abstracted too), maps terms in both directions and lists
// the uninterpreted applications the refiners work on. A model with neither
// feature gets a copy of itself. The model and options are borrowed; the
// linearized system is owned.
#ifndef IC3SMT_LINEARIZATION_LINEARIZATIONABSTRACTOR_H
#define IC3SMT_LINEARIZATION_LINEARIZATIONABSTRACTOR_H

#include <memory>

#include "ic3smt/linearization/NraAbstractor.h"
#include "ic3smt/linearization/NtaAbstractor.h"

namespace brox::ic3 {

class LinearizationAbstractor {
 public:
  LinearizationAbstractor(Logger* logger, ModelManager* model, OptionsManager* options);
  ~LinearizationAbstractor();
  LinearizationAbstractor(const LinearizationAbstractor&) = delete;
  LinearizationAbstractor& operator=(const LinearizationAbstractor&) = delete;

  // Builds the linearized system of the model's current contents; p is the
  // formula of the property being proved. Raises `Exception` naming the
  // first term neither abstraction handles (an uninterpreted function of
  // numbers or a non-linear operator other than product, division, exp,
  // log, sin, cos, tan and pi): such a term would otherwise stand for any
  // value and make every answer unsound.
  void init(const Term_* p);
  const Term_* abstract(const Term_* t);
  const Term_* conc(const Term_* t);
  // conc, with the integer product variables replaced by their products:
  // the caller's view of a formula over the linearized model.
  const Term_* conc_formula(const Term_* t);
  TermList get_fmuls(const Term_* t);
  TermList get_fexps(const Term_* t);
  TermList get_fsins(const Term_* t);
  // The sizes of the abstraction, at levels 5 and 3 of section "IC3".
  void print_ts_stats();

  // Null before the first init.
  const TransitionSystem* get_abstract_ts() const { return abstract_ts.get(); }
  NraAbstractor& get_nra() { return nra; }
  ModelManager* get_model() const { return model_manager; }
  NtaAbstractor& get_nta() { return nta; }

 private:
  bool is_linear() const;
  void check_supported(const TransitionSystem& ts);

  Logger* logger;
  ModelManager* model_manager;
  std::unique_ptr<TransitionSystem> abstract_ts;
  OptionsManager* options;
  const Term_* property = nullptr;
  NraAbstractor nra;
  NtaAbstractor nta;
};

}  // namespace brox::ic3

#endif

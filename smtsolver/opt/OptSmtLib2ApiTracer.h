// The SMT-LIB 2 trace of an optimizing environment: the plain tracer's
// commands, plus minimize, maximize, minmax, maxmin, assert-soft,
// load-objective-model and get-objectives. The environment silences the
// plain commands (`trace_ignore`) while it runs its own steps, so that the
// trace repeats the user's calls rather than their encoding; the
// optimization commands are written whatever the silence says.
#ifndef SMTSOLVER_OPT_OPTSMTLIB2APITRACER_H
#define SMTSOLVER_OPT_OPTSMTLIB2APITRACER_H

#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/smtlib/SmtLib2ApiTracer.h"

namespace brox {

class OptSmtLib2ApiTracer : public SmtLib2ApiTracer {
 public:
  using SmtLib2ApiTracer::SmtLib2ApiTracer;

  void trace_type_declaration(const DataType* sort) override;
  void trace_symbol_declaration(const Symbol* symbol) override;
  void trace_push_backtrack_point() override;
  void trace_pop_backtrack_point() override;
  void trace_assert_formula(const Term_* formula) override;
  void trace_check() override;
  void trace_check_allsat(const std::vector<const Term_*>& important) override;
  void trace_check_with_assumptions(const std::vector<TheoryLit>& assumptions) override;
  void trace_reset_assertions() override;
  void trace_new_interpolation_group() override;
  void trace_set_interpolation_group(int group) override;
  void trace_get_interpolant(const std::vector<int>& a_groups) override;
  void trace_get_unsat_core() override;
  void trace_get_unsat_assumptions() override;
  void trace_get_model() override;
  void trace_get_model_value(const Term_* t) override;

  void trace_make_minimize(opt::OptSearch* search, const Term_* term, const std::string& id,
                           bool is_signed) override;
  void trace_make_maximize(opt::OptSearch* search, const Term_* term, const std::string& id,
                           bool is_signed) override;
  void trace_make_minmax(opt::OptSearch* search, const std::vector<const Term_*>& terms,
                         const std::string& id, bool is_signed) override;
  void trace_make_maxmin(opt::OptSearch* search, const std::vector<const Term_*>& terms,
                         const std::string& id, bool is_signed) override;
  // A null weight writes no weight.
  void trace_assert_soft_formula(const Term_* formula, const Term_* weight,
                                 const std::string& id) override;
  void trace_load_objective_model(int index) override;
  void trace_load_objective_model(opt::OptSearch*) override {}
  void trace_get_objectives() override;
  void trace_ignore(bool ignore) override { enabled = !ignore; }

 private:
  // "(command t1 t2 ... [:signed] [:id I])"; every term is followed by a
  // space when `spaced`.
  void objective(const char* command, const std::vector<const Term_*>& terms, bool spaced,
                 const std::string& id, bool is_signed);

  // The text standing for t (printed whole when `printed`), with what it
  // needs written first whether silenced or not.
  std::string prepare_always(const Term_* t, bool printed);

  bool enabled = true;
};

}  // namespace brox

#endif

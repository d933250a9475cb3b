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

#include "smtsolver/opt/OptTracerSilence.h"
#include "smtsolver/smtlib/SmtLib2ApiTracer.h"

namespace brox {

class OptSmtLib2ApiTracer : public SilencedTracer<SmtLib2ApiTracer> {
 public:
  using SilencedTracer::SilencedTracer;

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

 private:
  // "(command t1 t2 ... [:signed] [:id I])"; every term is followed by a
  // space when `spaced`.
  void objective(const char* command, const std::vector<const Term_*>& terms, bool spaced,
                 const std::string& id, bool is_signed);

  // The text standing for t (printed whole when `printed`), with what it
  // needs written first whether silenced or not.
  std::string prepare_always(const Term_* t, bool printed);
};

}  // namespace brox

#endif

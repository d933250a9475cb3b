// The C-program trace of an optimizing environment: the plain tracer's
// program, created with the optimizing environment's creator, plus the
// objective and soft-formula calls. Plain calls are silenced while the
// environment runs its own steps; the optimization calls are written
// whatever the silence says.
#ifndef SMTSOLVER_OPT_OPTCAPITRACER_H
#define SMTSOLVER_OPT_OPTCAPITRACER_H

#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/opt/OptTracerSilence.h"
#include "smtsolver/smtlib/CApiTracer.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class OptCApiTracer : public SilencedTracer<CApiTracer> {
 public:
  // Writes the program header with this tracer's include lines and
  // environment creator, then the declaration of the objectives' term
  // array.
  OptCApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out, bool dump_config);

  std::string do_get_quendle_include() override;
  std::string do_get_make_env() override;

  void trace_make_minimize(opt::OptSearch* search, const Term_* term, const std::string& id,
                           bool is_signed) override;
  void trace_make_maximize(opt::OptSearch* search, const Term_* term, const std::string& id,
                           bool is_signed) override;
  void trace_make_minmax(opt::OptSearch* search, const std::vector<const Term_*>& terms,
                         const std::string& id, bool is_signed) override;
  void trace_make_maxmin(opt::OptSearch* search, const std::vector<const Term_*>& terms,
                         const std::string& id, bool is_signed) override;
  void trace_assert_optsearch(opt::OptSearch* search) override;
  void trace_destroy_optsearch(opt::OptSearch* search) override;
  // A null weight is passed as NULL, an empty identifier as NULL.
  void trace_assert_soft_formula(const Term_* formula, const Term_* weight,
                                 const std::string& id) override;
  void trace_load_objective_model(int) override {}
  void trace_load_objective_model(opt::OptSearch* search) override;
  void trace_get_objectives() override {}

 private:
  // The C variable of an objective, one per objective made: new_label at
  // its making, get_label after.
  std::string new_label(const opt::OptSearch* search);
  std::string get_label(const opt::OptSearch* search);
  void null_comment(const char* operation, const char* what);
  void single(const char* operation, const char* maker, opt::OptSearch* search, const Term_* term,
              bool is_signed);
  void list(const char* operation, const char* maker, opt::OptSearch* search,
            const std::vector<const Term_*>& terms, bool is_signed);
  void objective_result(const std::string& label, const std::string& call);

  hsh::HashMap<const opt::OptSearch*, std::string> labels;
  uint64_t num_labels = 0;
};

}  // namespace brox

#endif

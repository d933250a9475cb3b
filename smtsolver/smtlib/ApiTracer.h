// What an environment reports to a recorder of the calls made on it, so
// that the calls can be replayed later. The environment calls one operation
// per traced call, in the order the calls arrive, and owns the tracer; the
// tracer writes to a stream it does not own and never queries the
// environment. A trace repeats the calls, never their answers.
#ifndef SMTSOLVER_SMTLIB_APITRACER_H
#define SMTSOLVER_SMTLIB_APITRACER_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"

namespace brox {

class Configuration;
class DataType;
class Symbol;
class TermManager;
class Term_;

namespace opt {
class OptSearch;
}

class ApiTracer {
 public:
  // None of the arguments is owned; the configuration is the environment's
  // own copy.
  ApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out)
      : configuration(config), manager(mgr), out(out) {}
  ApiTracer(const ApiTracer&) = delete;
  ApiTracer& operator=(const ApiTracer&) = delete;
  virtual ~ApiTracer() = default;

  virtual void trace_type_declaration(const DataType* sort) = 0;
  virtual void trace_symbol_declaration(const Symbol* symbol) = 0;
  virtual void trace_push_backtrack_point() = 0;
  virtual void trace_pop_backtrack_point() = 0;
  virtual void trace_assert_formula(const Term_* formula) = 0;
  virtual void trace_check() = 0;
  virtual void trace_check_allsat(const std::vector<const Term_*>& important) = 0;
  virtual void trace_check_with_assumptions(const std::vector<TheoryLit>& assumptions) = 0;
  virtual void trace_reset_assertions() = 0;
  virtual void trace_new_interpolation_group() = 0;
  virtual void trace_set_interpolation_group(int group) = 0;
  virtual void trace_get_interpolant(const std::vector<int>& a_groups) = 0;
  virtual void trace_get_unsat_core() = 0;
  virtual void trace_get_unsat_assumptions() = 0;
  virtual void trace_get_model() = 0;
  virtual void trace_get_model_value(const Term_* t) = 0;

  // The optimisation layer's own tracers write these; plain tracers ignore
  // them.
  virtual void trace_make_minimize(opt::OptSearch*, const Term_*, const std::string&, bool) {}
  virtual void trace_make_maximize(opt::OptSearch*, const Term_*, const std::string&, bool) {}
  virtual void trace_make_minmax(opt::OptSearch*, const std::vector<const Term_*>&,
                                 const std::string&, bool) {}
  virtual void trace_make_maxmin(opt::OptSearch*, const std::vector<const Term_*>&,
                                 const std::string&, bool) {}
  virtual void trace_assert_optsearch(opt::OptSearch*) {}
  virtual void trace_destroy_optsearch(opt::OptSearch*) {}
  virtual void trace_assert_soft_formula(const Term_*, const Term_*, const std::string&) {}
  virtual void trace_load_objective_model(int) {}
  virtual void trace_load_objective_model(opt::OptSearch*) {}
  virtual void trace_get_objectives() {}
  // Plain tracers record every call; only the optimisation layer's tracers
  // drop the calls between trace_ignore(true) and trace_ignore(false).
  virtual void trace_ignore(bool) {}

 protected:
  const Configuration* configuration;
  TermManager* manager;
  std::ostream* out;
};

// Writes every option of the configuration through `line` (name, value as
// text, double quotes escaped), leaving out the tracing options themselves
// so that a replay is not traced again. The tracers differ only in the
// statement each line becomes.
using TraceOptionLine =
    std::function<void(std::ostream& out, const std::string& name, const std::string& value)>;
void write_traced_options(const Configuration& config, std::ostream& out,
                          const TraceOptionLine& line);

namespace str {
// A copy of `text` with every `c` replaced by the whole of `replacement`;
// the tracers use it to escape double quotes of configuration values.
std::string replace(char c, const std::string& replacement, const std::string& text);
}  // namespace str

}  // namespace brox

#endif

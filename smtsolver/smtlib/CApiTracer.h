// The calls made on an environment written as a C program that repeats
// them through the flat interface ("quendle.h"). The header and the
// configuration function are written at construction, one block of
// statements per traced call inside `main`, and the end of `main` at
// destruction; so the program is complete once the environment is gone.
// Every term, declaration and sort gets one C variable for the whole
// program ("t<id>", "d<id>", "tp<n>"), whatever the traced pops say.
#ifndef SMTSOLVER_SMTLIB_CAPITRACER_H
#define SMTSOLVER_SMTLIB_CAPITRACER_H

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/smtlib/ApiTracer.h"

namespace brox {

class CApiTracer : public ApiTracer {
 public:
  // Writes the program header at once; the configuration's options go into
  // `set_config` with dump_config.
  CApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out, bool dump_config);
  // Writes the end of `main`; the stream is not closed.
  ~CApiTracer() override;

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

  // The include lines of the flat interface and the statement that creates
  // the environment, each with its line break.
  virtual std::string do_get_quendle_include();
  virtual std::string do_get_make_env();

  // The statements that build t and its subterms without a variable yet.
  void do_print_formula(const Term_* t);

 protected:
  // For a derived tracer whose header hooks differ: nothing is written
  // until it calls print_header from its own constructor, where its
  // overrides of the hooks are in force.
  struct DeferredHeader {};
  CApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out, DeferredHeader);

  // The configuration's options go into `set_config` when config is given.
  void print_header(const Configuration* config);
  void print_footer();

  // The name of the sort's variable; the statements of sorts without one
  // wait in `pending_types`.
  std::string do_get_type(const DataType* sort);
  // The opening of the expression that builds a term headed by s; may add
  // auxiliary lines and pending sort lines.
  std::string do_get_str(const Symbol* s);

  void flush() { out->flush(); }

 private:
  std::string name_of_ready_type(const DataType* sort) const;
  // The statement of sort s, or empty when a component still has no name
  // (those are pushed on `type_work`).
  std::vector<std::string> type_statements(const DataType* s, const std::string& name);
  std::string declaration(const Symbol* s);
  void write_pending_types();
  void line(const std::string& text) { *out << "    " << text << "\n"; }

  hsh::HashSet<const Symbol*> declared;
  hsh::HashMap<const DataType*, std::string> type_names;
  int type_counter = 1;
  hsh::HashSet<const Term_*> built;

  // Working storage reused from call to call.
  std::vector<const Term_*> work;
  std::vector<std::pair<const Term_*, std::string>> statements;
  std::vector<std::string> aux_lines;
  // Sort statements and declarations, written before the statements of
  // the terms of a call.
  std::vector<std::string> pending_types;
  std::vector<const DataType*> type_work;
};

}  // namespace brox

#endif

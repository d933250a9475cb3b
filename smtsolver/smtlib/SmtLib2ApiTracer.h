// The calls made on an environment written as an SMT-LIB 2 script that
// repeats them. Symbols and sorts are declared on first use. With global
// declarations every distinct subterm gets a define-fun once for the whole
// trace and formulas are written by their labels; with scoped declarations
// declarations follow the traced pushes and pops and formulas are written
// whole, with let bindings.
#ifndef SMTSOLVER_SMTLIB_SMTLIB2APITRACER_H
#define SMTSOLVER_SMTLIB_SMTLIB2APITRACER_H

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/smtlib/ApiTracer.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"

namespace brox {

class SmtLib2ApiTracer : public ApiTracer {
 public:
  // Writes the header at once: a comment line, the creation time, the
  // global-declarations option in global mode and, with dump_config, the
  // configuration's options.
  SmtLib2ApiTracer(const Configuration* config, TermManager* mgr, std::ostream* out, bool global,
                   bool dump_config);

  void trace_type_declaration(const DataType* sort) override;
  void trace_symbol_declaration(const Symbol* symbol) override;
  void trace_push_backtrack_point() override;
  void trace_pop_backtrack_point() override;
  void trace_assert_formula(const Term_* formula) override;
  void trace_check() override;
  void trace_check_allsat(const std::vector<const Term_*>& important) override;
  void trace_check_with_assumptions(const std::vector<TheoryLit>& assumptions) override;
  void trace_reset_assertions() override;
  void trace_new_interpolation_group() override {}
  void trace_set_interpolation_group(int group) override;
  void trace_get_interpolant(const std::vector<int>& a_groups) override;
  void trace_get_unsat_core() override;
  void trace_get_unsat_assumptions() override;
  void trace_get_model() override;
  void trace_get_model_value(const Term_* t) override;

  // The term's label (printer.defines_prefix, or ".", then its id) on os,
  // or on the trace when os is null.
  std::ostream& outlabel(const Term_* t, std::ostream* os = nullptr);
  void find_symbols_and_types_to_declare(const Term_* t, TermPrinter::SymbolSet& symbols,
                                         TermPrinter::TypeSet& types);
  void do_print_new_declarations(const Term_* t);
  // The define-fun commands t still needs (global mode).
  void do_print_formula(const Term_* t);
  void do_print_config(const Configuration& config);

 protected:
  // Declarations of t's symbols and sorts, then (global mode) its
  // definitions; the text that stands for t.
  std::string prepare(const Term_* t);
  void flush() { out->flush(); }

  SmtLib2TermPrinter printer;
  bool global;
  TermPrinter::SymbolSet declared_symbols;
  TermPrinter::TypeSet declared_types;
  // Scoped mode: declarations in order, a null entry per traced push.
  std::vector<const Symbol*> symbol_stack;
  std::vector<const DataType*> type_stack;
  int current_group = -1;
  hsh::HashSet<const Term_*> defined;
  // Working storage reused from call to call.
  TermPrinter::SymbolSet new_symbols;
  TermPrinter::TypeSet new_types;
  hsh::HashSet<const Term_*> visited;
  std::vector<const Term_*> work;
  std::vector<const DataType*> sort_work;
  std::vector<std::pair<const Term_*, std::string>> pending;
};

}  // namespace brox

#endif

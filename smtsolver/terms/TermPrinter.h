// The skeleton of every printed document (start, sort and symbol
// declarations, definitions of subterms, the formula, end) and the printing
// of shared terms: each distinct subterm is completed once, and a subterm that
// gets a label is defined once and referred to by it. Subclasses give the
// syntax.
#ifndef SMTSOLVER_TERMS_TERMPRINTER_H
#define SMTSOLVER_TERMS_TERMPRINTER_H

#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/FreeVariableVisitorCallback.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

class TermPrinter {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // Symbols by id; simple sorts before compound ones, simple ones by id,
  // compound ones by size and then component-wise.
  struct sym_ty_lt {
    bool operator()(const Symbol* a, const Symbol* b) const { return a->get_id() < b->get_id(); }
    bool operator()(const DataType* a, const DataType* b) const;
  };
  using SymbolSet = std::set<const Symbol*, sym_ty_lt>;
  using TypeSet = std::set<const DataType*, sym_ty_lt>;
  using TextCache = hsh::HashMap<const Term_*, std::string>;

  // Neither pointer is owned; options may be null.
  TermPrinter(TermManager* manager, const Configuration::Printer* options);
  virtual ~TermPrinter() = default;
  TermPrinter(const TermPrinter&) = delete;
  TermPrinter& operator=(const TermPrinter&) = delete;

  void print_formula(std::ostream& out, const Term_* t);
  void print_term(std::ostream& out, const Term_* t, bool newlines) {
    print_single_term(out, t, newlines);
  }
  // Writes the definitions t needs that cache does not hold yet; returns
  // the text that stands for t.
  std::string do_print_term(std::ostream& out, const Term_* t, TextCache& cache);
  static void collect_symbols_and_types(TermManager* mgr, const Term_* t, SymbolSet& symbols,
                                        TypeSet& types);

  virtual void print_type_declaration(std::ostream& out, const DataType* t) = 0;
  virtual void print_symbol_declaration(std::ostream& out, const Symbol* s) = 0;
  virtual void print_single_term(std::ostream& out, const Term_* t, bool newlines) = 0;
  virtual void get_define_label(const Term_* t, std::string& label) = 0;
  virtual void print_label_application(std::ostream& out, const std::string& label, const Term_* t,
                                       const std::vector<const Symbol*>& vars) = 0;
  virtual void print_term_and_children(std::ostream& out, const Term_* t,
                                       const std::vector<std::string>& children) = 0;
  virtual void print_define_section_start(std::ostream&) {}
  virtual void print_define_section_end(std::ostream&) {}
  virtual void print_define_start(std::ostream& out, const std::string& label, const Term_* t) = 0;
  virtual void print_define_end(std::ostream& out, const Term_* t) = 0;
  virtual void print_start(std::ostream&) {}
  virtual void print_end(std::ostream&) {}
  virtual void print_formula_term(std::ostream& out, const std::string& text, const Term_* t) = 0;

 protected:
  class VisitorCallback {
   public:
    VisitorCallback(TermPrinter* printer, std::ostream& out, TextCache& cache)
        : printer(printer), out(out), cache(cache) {}
    VisitResult visit(const Term_* t, bool preorder);

   private:
    TermPrinter* printer;
    std::ostream& out;
    TextCache& cache;
    std::vector<std::string> child_texts;
    std::ostringstream buffer;
    std::string label;
  };

  const std::vector<const Symbol*>& free_variables_of(const Term_* t) const;

  TermManager* manager;
  const Configuration::Printer* options;
  hsh::HashMap<const Term_*, std::vector<const Symbol*>> free_vars;
  FreeVariableVisitorCallback::Map free_var_sets;
  // Visit marks of the printer's walks, cleared after each: a walk costs the
  // size of its term, not of the term manager.
  std::vector<bool> marks;
};

}  // namespace brox

#endif

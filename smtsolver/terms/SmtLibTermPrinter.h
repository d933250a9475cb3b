// SMT-LIB 1 and 2 text: names of symbols, sorts and numerals, documents with
// let bindings or define-fun commands, single terms, tracer assertions, and
// single expressions that bind only the subterms they repeat.
#ifndef SMTSOLVER_TERMS_SMTLIBTERMPRINTER_H
#define SMTSOLVER_TERMS_SMTLIBTERMPRINTER_H

#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermPrinter.h"

namespace brox {

class SmtLibTermPrinter : public TermPrinter {
 public:
  SmtLibTermPrinter(bool smtlib1, TermManager* manager, const Configuration::Printer* options,
                    const std::string& logic, const std::string& status);

  bool is_interpreted(const Symbol* s) const;

  // Names (the texts that spell symbols, sorts, numerals and user names).
  std::string to_smtlib(const Symbol* s);
  std::string to_smtlib(const DataType* t);
  std::string to_smtlib(const QNumber& q) const;
  std::string to_smtlib(const std::string& name) const;
  static std::string to_smtlib_bin(const QNumber& bits, uint64_t width);
  static std::string to_smtlib_hex(const QNumber& bits, uint64_t width);

  // One expression; with share, subterms referenced often enough are bound
  // first.
  void print_atom(std::ostream& out, const Term_* t, bool share);

  void print_type_declaration(std::ostream& out, const DataType* t) override;
  void print_symbol_declaration(std::ostream& out, const Symbol* s) override;
  void print_single_term(std::ostream& out, const Term_* t, bool newlines) override;
  void get_define_label(const Term_* t, std::string& label) override;
  void print_label_application(std::ostream& out, const std::string& label, const Term_* t,
                               const std::vector<const Symbol*>& vars) override;
  void print_term_and_children(std::ostream& out, const Term_* t,
                               const std::vector<std::string>& children) override;
  void print_define_section_start(std::ostream& out) override;
  void print_define_start(std::ostream& out, const std::string& label, const Term_* t) override;
  void print_define_end(std::ostream& out, const Term_* t) override;
  void print_start(std::ostream& out) override;
  void print_end(std::ostream& out) override;
  void print_formula_term(std::ostream& out, const std::string& text, const Term_* t) override;

 protected:
  using LabelMap = hsh::HashMap<const Term_*, std::string>;

  void do_print_atom(const Term_* t, std::string& out, LabelMap& labels);
  bool is_uninterpreted_sort(const DataType* t) const;
  bool needs_to_real(const Symbol* s, uint64_t i, const Term_* arg) const;
  // What one expression's text needs of a head symbol: its name, whether it
  // binds a variable (of which sort), is a congruence, or takes some Real
  // argument (needs_to_real can hold only then). Remembered until the
  // expression is written: symbols may be freed between expressions.
  struct Head {
    std::string text;
    const DataType* bound = nullptr;
    bool quantifier = false;
    bool congruence = false;
    bool real_arguments = false;
  };
  const Head& head_of(const Symbol* s);
  // The quoted name of a user symbol, renamed where a reader would take it
  // for one of its constants.
  std::string user_symbol_name(const Symbol* s) const;
  std::string indexed_name(const Symbol* s, SymbolTag::tag tag);
  std::string numeral_name(const Symbol* s);
  [[noreturn]] void cannot_print(const Symbol* s) const;
  void write_binding(std::ostream& out, const Term_* t, LabelMap& labels);
  void build_label(const Term_* t, std::string& label);

  bool smtlib1;
  std::string logic;
  std::string status;
  int open_bindings = 0;
  hsh::HashMap<const Symbol*, std::string> symbol_names;
  hsh::HashMap<SymbolTag::tag, std::string> tag_names;
  hsh::HashMap<const DataType*, std::string> sort_names;
  int next_sort_index = 0;
  bool term_only = false;
  bool newlines = true;
  // By term identifier, the subterms referenced once so far in a count of
  // shared subterms; all clear between counts.
  std::vector<bool> referenced;
  hsh::HashMap<const Symbol*, Head> expression_heads;
};

class SmtLib1TermPrinter : public SmtLibTermPrinter {
 public:
  SmtLib1TermPrinter(TermManager* manager, const Configuration::Printer* options,
                     const std::string& logic, const std::string& status)
      : SmtLibTermPrinter(true, manager, options, logic, status) {}
};

class SmtLib2TermPrinter : public SmtLibTermPrinter {
 public:
  using Annotations = hsh::HashMap<const Term_*, std::vector<std::pair<std::string, std::string>>>;

  // The annotation map is not owned and may be null.
  SmtLib2TermPrinter(TermManager* manager, const Configuration::Printer* options,
                     const std::string& logic, const std::string& status, bool use_defines,
                     const Annotations* annotations = nullptr);

  void print_free_variable_list(std::ostream& out, const Term_* t,
                                const std::vector<const Symbol*>& vars);
  void apitracer_print_term(std::ostream& out, const Term_* t, const std::string& annotation);
  void print_terms(std::ostream& out, const TermList& terms);

  void get_define_label(const Term_* t, std::string& label) override;
  void print_label_application(std::ostream& out, const std::string& label, const Term_* t,
                               const std::vector<const Symbol*>& vars) override;
  void print_term_and_children(std::ostream& out, const Term_* t,
                               const std::vector<std::string>& children) override;
  void print_define_section_start(std::ostream& out) override;
  void print_define_start(std::ostream& out, const std::string& label, const Term_* t) override;
  void print_define_end(std::ostream& out, const Term_* t) override;
  void print_end(std::ostream& out) override;
  void print_formula_term(std::ostream& out, const std::string& text, const Term_* t) override;

 private:
  bool framed() const { return !term_only || tracer_mode; }

  bool use_defines;
  bool tracer_mode = false;
  std::string assertion_annotation;
  TextCache tracer_cache;
  const Annotations* annotations;
};

}  // namespace brox

#endif

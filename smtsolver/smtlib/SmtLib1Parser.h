// The SMT-LIB 1 benchmark reader: one benchmark becomes its :formula
// conjoined with its :assumption formulas, after its extra sorts, functions
// and predicates are declared in the term manager. Names, operators,
// numerals and let/flet bindings are resolved by the term builder in
// SMT-LIB 1 mode. Every error of the reader and of the builder is a
// ParserInterface::error ending in " (line: N)"; errors of the term manager
// in declarations and sort constructors pass through unchanged.
#ifndef SMTSOLVER_SMTLIB_SMTLIB1PARSER_H
#define SMTSOLVER_SMTLIB_SMTLIB1PARSER_H

#include <string>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/smtlib/ParserInterface.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class DataType;
class SmtLibTermParser;

class SmtLib1Parser : public ParserInterface {
 public:
  explicit SmtLib1Parser(TermManager* mgr);
  ~SmtLib1Parser() override;
  SmtLib1Parser(const SmtLib1Parser&) = delete;
  SmtLib1Parser& operator=(const SmtLib1Parser&) = delete;

  // The formula (true without one) conjoined with each assumption in
  // reading order.
  const Term_* parse(std::istream& in) override;
  std::string get_logic() const override { return logic; }
  int get_status() const override { return status; }

  void reset();

  // Called by the grammar's actions.
  void handle_logic(const std::string& name);
  void handle_status(const std::string& name);
  void handle_attribute(const std::string& name, const std::string& value);
  void handle_extrasort(const std::string& name);
  void handle_declaration(const std::string& name, const DataType* sort);
  void handle_assumption(const Term_* t);
  void handle_formula(const Term_* t);
  [[noreturn]] void handle_error(const std::string& message);
  void push_define_namespace();
  void pop_define_namespace();
  void define_symbol(const std::string& name, const Term_* t);
  const DataType* make_bool_sort();
  const DataType* make_sort(const std::string& name);
  // Widths as written: one that no sort accepts is refused with its text.
  const DataType* make_sort(const std::string& name, const std::string& width);
  const DataType* make_sort(const std::string& name, const std::string& index_width,
                            const std::string& element_width);
  const DataType* make_sort(const TypeList& sorts);
  const Term_* make_term(const std::string& name);
  const Term_* make_term(const std::string& name, const TermList& args);
  const Term_* make_term(const std::string& name, const QNumber& index, const TermList& args);
  const Term_* make_term(const std::string& name, const QNumber& first, const QNumber& second,
                         const TermList& args);
  const Term_* make_number_term(const std::string& text);
  const Term_* make_number_term(const std::string& digits, size_t width, unsigned base);
  [[noreturn]] void raise_error(const std::string& message) const;

 private:
  const Term_* build(const std::string& name, const TermList& args);

  hsh::HashMap<std::string, const DataType*> sort_table;
  SmtLibTermParser* term_parser;
  TermList assumptions;
  const Term_* formula = nullptr;
  std::string logic;
  int status = 0;
  std::vector<QNumber> indices;
  TermList no_args;
  // The scanner of the parse under way; null outside parse.
  void* scanner = nullptr;
};

}  // namespace brox

#endif

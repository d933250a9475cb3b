// The SMT-LIB 2 reader of Horn problems: the solver's script reader, which
// behaves as usual until "(set-logic HORN)"; from then on declared functions
// must be relations, every bound variable is a generated .x{n} constant,
// universal quantifiers stay explicit terms and every assertion becomes one
// Horn clause. Users read the Horn flag, the clauses and the map from each
// generated variable to the constant that carries the script's name for it.
// Terms live in the term manager given at construction, which must allow
// Boolean function arguments (the quantifier terms take the body as one).
// Failures are brox::Exception; a quantifier left in a constraint is
// Smt2HornParser::error.
#ifndef IC3SMT_HORN_SMT2HORNPARSER_H
#define IC3SMT_HORN_SMT2HORNPARSER_H

#include <string>
#include <vector>

#include "ic3smt/horn/HornClause.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"

namespace brox::ic3 {

class Smt2HornParser : public SmtLib2Parser {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  explicit Smt2HornParser(TermManager* mgr);
  ~Smt2HornParser() override = default;

  void set_logic(const std::string& name) override;
  void declare_function(const std::string& name, const DataType* sort) override;
  void assert_formula(const Term_* t) override;
  void push_let_namespace(bool define_fun) override;
  void pop_let_namespace(bool define_fun) override;
  const Term_* make_fresh_variable(const DataType* sort) override;
  const Term_* make_named_variable(const std::string& name, const DataType* sort) override;
  const Term_* make_forall_term(const TermList& vars, const Term_* body) override;
  const Term_* make_exists_term(const TermList& vars, const Term_* body) override;
  void define_let_binding(const std::string& name, const Term_* value, bool define_fun) override;
  // Every failure to build a term (an unknown symbol, an ill-sorted
  // application) carries the line it was met on.
  using SmtLib2Parser::make_term;
  const Term_* make_term(const std::string& name, const DataType* sort, const Indices& indices,
                         const TermList& args) override;

  const Term_* new_variable(const DataType* sort, const std::string* name = nullptr);
  const Term_* make_equal(const Term_* a, const Term_* b);
  const Term_* make_forall(const Term_* v, const Term_* body);
  const Symbol* make_forall_symbol(const DataType* sort);
  void make_horn_clause(const Term_* formula, HornClause& out);
  const Term_* split_forall(const Term_* formula) const;
  bool is_forall(const Symbol* s) const { return forall_set.contains(s); }
  bool is_relation(const Symbol* s) const { return relations.contains(s); }

  bool is_horn() const { return horn_mode; }
  const HornClauseList& get_clauses() const { return clauses; }
  const HornTermMap& get_var_names() const { return var_names; }

 private:
  // The script's name for a bound variable, kept for the variable-name map.
  void record_name(const std::string& name, const Term_* var);

  bool horn_mode = false;
  hsh::HashSet<const Symbol*> relations;
  HornTermSet variables;
  HornClauseList clauses;
  std::string buffer;
  int32_t fresh_counter = 1;
  hsh::HashMap<const DataType*, const Symbol*> forall_symbols;
  hsh::HashSet<const Symbol*> forall_set;
  bool binder = false;
  hsh::HashMap<std::string, const Term_*> binding_names;
  HornTermMap var_names;
  TermList lit_stack;
  std::vector<bool> lit_polarity;
  TermList args;
  HornTermSet used;
};

}  // namespace brox::ic3

#endif

// The SMT-LIB 2 script reader. The grammar reads one command at a time and
// calls one operation of SmtLib2AbstractParser per command, term, sort and
// scope; SmtLib2Parser declares sorts and symbols, keeps definitions and
// scopes through its term builder, and records assertions, named terms and
// annotations. Derived readers replace the operations they carry out (push,
// pop, check-sat, ...); every operation is called through the virtual table.
#ifndef SMTSOLVER_SMTLIB_SMTLIB2PARSER_H
#define SMTSOLVER_SMTLIB_SMTLIB2PARSER_H

#include <cstddef>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/opt/OptAttributes.h"
#include "smtsolver/smtlib/ParserInterface.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class SmtLibTermParser;

// The operations the grammar calls, with no state of their own. They are all pure virtual, so a
// reader must supply each one, and a new operation added here breaks every concrete reader until
// it is implemented. Overloads share a name: a class that overrides one form hides the others for
// callers using that class's own type, though not for calls through this interface.
class SmtLib2AbstractParser {
 public:
  using Attribute = std::pair<std::string, std::string>;
  using Attributes = std::vector<Attribute>;
  using Texts = std::vector<std::string>;
  using Indices = std::vector<QNumber>;

  // A sort template: the body refers to its parameters through the
  // placeholder sorts "1" to "n".
  class ParametricDataType {
   public:
    // Needed because parametric_sorts[name] builds an empty entry before the real one is assigned.
    // Such an entry has no body and must not be instantiated.
    ParametricDataType() = default;
    ParametricDataType(TermManager* mgr, const DataType* body, size_t arity)
        : mgr(mgr), body(body), arity(arity) {}
    // Returns the body with each sort found in subst replaced by its image. The arity is not
    // compared with subst, so the caller must check the argument count first.
    const DataType* instantiate(const hsh::HashMap<const DataType*, const DataType*>& subst) const;
    const DataType* get_body() const { return body; }
    size_t get_arity() const { return arity; }

   private:
    // Borrowed, and must outlive the template: instantiate builds the new sorts through it.
    TermManager* mgr = nullptr;
    const DataType* body = nullptr;
    // 0 marks a plain abbreviation, whose body make_sort returns without substitution.
    size_t arity = 0;
  };

  // Lets a reader be deleted through a pointer to this interface.
  virtual ~SmtLib2AbstractParser() = default;

  virtual void set_logic(const std::string& name) = 0;
  // An arity of 0 declares a plain sort; a larger one also declares a template that takes that
  // many arguments.
  virtual void declare_sort(const std::string& name, size_t arity) = 0;
  virtual void define_sort(const std::string& name, const TypeList& params,
                           const DataType* body) = 0;
  virtual void declare_function(const std::string& name, const DataType* sort) = 0;
  virtual void define_function(const std::string& name, const DataType* sort,
                               const Term_* body) = 0;
  virtual void define_function(const std::string& name, const TermList& params,
                               const DataType* sort, const Term_* body) = 0;
  virtual void push(int n) = 0;
  virtual void pop(int n) = 0;
  virtual void assert_formula(const Term_* t) = 0;
  // Refuses an asserted term that is not a formula.
  virtual void check_formula(const Term_* t) = 0;
  virtual void check_sat() = 0;
  virtual void get_assertions() = 0;
  virtual void get_unsat_core() = 0;
  virtual void get_proof() = 0;
  virtual void set_option(const std::string& key, const std::string& value) = 0;
  virtual void set_option(const std::string& key, int value) = 0;
  virtual void set_option(const std::string& key, double value) = 0;
  virtual void get_info(const std::string& key) = 0;
  virtual void set_info(const std::string& key, const std::string& value) = 0;
  virtual void get_assignment() = 0;
  virtual void get_model() = 0;
  virtual void get_value(const Texts& items) = 0;
  virtual void exit() = 0;
  virtual void get_interpolant(const Texts& groups) = 0;
  virtual void check_allsat(const TermList& terms) = 0;
  virtual void check_sat_assumptions(const TermList& terms) = 0;
  virtual void get_unsat_assumptions() = 0;
  virtual void reset_assertions() = 0;
  virtual void generic_command(const std::string& name) = 0;
  virtual void generic_command(const std::string& name, const Texts& args) = 0;
  virtual void handle_error(const char* message) = 0;
  virtual void push_let_namespace(bool define_fun) = 0;
  virtual void pop_let_namespace(bool define_fun) = 0;
  virtual void push_bound_variable(const std::string& name, const Term_* var) = 0;
  virtual void pop_bound_variables(unsigned count) = 0;
  // The shorter forms stand for an empty index list, an empty argument list or both; sort is
  // passed along in every form.
  virtual const Term_* make_term(const std::string& name, const DataType* sort) = 0;
  virtual const Term_* make_term(const std::string& name, const DataType* sort,
                                 const Indices& indices) = 0;
  virtual const Term_* make_term(const std::string& name, const DataType* sort,
                                 const TermList& args) = 0;
  virtual const Term_* make_term(const std::string& name, const DataType* sort,
                                 const Indices& indices, const TermList& args) = 0;
  virtual const Term_* make_number_term(const std::string& text) = 0;
  // Unlike the form above, which reads text in base 10, this one is told the width and the base of
  // the digits.
  virtual const Term_* make_number_term(const std::string& digits, size_t width, unsigned base) = 0;
  virtual const Term_* make_fresh_variable(const DataType* sort) = 0;
  virtual const Term_* make_named_variable(const std::string& name, const DataType* sort) = 0;
  virtual const Term_* make_forall_term(const TermList& vars, const Term_* body) = 0;
  virtual const Term_* make_exists_term(const TermList& vars, const Term_* body) = 0;
  virtual void annotate_term(const Term_* t, const Attributes& attributes) = 0;
  virtual void define_let_binding(const std::string& name, const Term_* value, bool define_fun) = 0;
  virtual const DataType* make_sort(const std::string& name) = 0;
  virtual const DataType* make_sort(const std::string& name, const Indices& indices) = 0;
  virtual const DataType* make_parametric_sort(const std::string& name, const TypeList& args) = 0;
  // The last sort is the result and those before it are the arguments.
  virtual const DataType* make_function_sort(const TypeList& sorts) = 0;
  virtual void internal_set_parsed_terms(const TermList& terms) = 0;
  virtual void push_minimize(const Term_* t, const opt::OptAttributes& attrs) = 0;
  virtual void push_maximize(const Term_* t, const opt::OptAttributes& attrs) = 0;
  virtual void push_minmax(const TermList& terms, const opt::OptAttributes& attrs) = 0;
  virtual void push_maxmin(const TermList& terms, const opt::OptAttributes& attrs) = 0;
  virtual void assert_soft_formula(const Term_* t, const opt::OptAttributes& attrs) = 0;
  virtual void get_objectives() = 0;
  virtual void load_objective_model(const std::string& value) = 0;
};

// The basic reader: it collects what a script asserts and solves nothing. Commands that only query
// or configure a solver are accepted and ignored, so a full script can still be read for its
// assertions, while commands whose loss would change the meaning of the result raise an error. A
// derived reader overrides these to act on them. Terms and sorts belong to the term manager; what
// the reader owns is its term builder and its tables.
class SmtLib2Parser : public SmtLib2AbstractParser, public ParserInterface {
 public:
  // The term is borrowed from the term manager.
  struct NamedTerm {
    std::string name;
    const Term_* term;
  };

  // With record_named, (! t :named n) also records (n, t) in the named list.
  SmtLib2Parser(TermManager* mgr, bool record_named = false);
  ~SmtLib2Parser() override;

  // The conjunction of the script's assertions (the one assertion itself,
  // true for none).
  const Term_* parse(std::istream& in) override;
  // The assertions in script order, as separate terms; parse joins them.
  const TermList& parse_list(std::istream& in);
  // Stays empty unless record_named was set. The list is not cleared between parses, so names from
  // an earlier script come first.
  const std::vector<NamedTerm>& parse_named(std::istream& in);
  // Attributes are kept in the order they were given.
  const Attributes* get_annotations(const Term_* t) const;
  // Replaces the contents of out with the annotated terms, ordered by term id.
  void get_annotated_terms(TermList& out) const;
  // Empty until a set-logic command has been read.
  std::string get_logic() const override { return logic; }
  // This reader ignores set-info, so a status given in the script is not reported and the result
  // is 0 for every script.
  int get_status() const override { return 0; }

  // Static, so that a table can be filled without a reader.
  static void init_builtin_sorts(hsh::HashMap<std::string, const DataType*>& table,
                                 TermManager* mgr);
  // The reader keeps ownership, so the pointer must not outlive it.
  SmtLibTermParser* get_term_parser() const { return term_parser; }
  // Sees other's sorts and definitions: for terms of a running script that a
  // second reader parses (get-value), since one reader parses at a time.
  void copy_scope(const SmtLib2Parser& other);

  // Accepted once per reader: the first call closes logic_open, and a new parse does not open it
  // again.
  void set_logic(const std::string& name) override;
  void declare_sort(const std::string& name, size_t arity) override;
  void define_sort(const std::string& name, const TypeList& params, const DataType* body) override;
  void declare_function(const std::string& name, const DataType* sort) override;
  void define_function(const std::string& name, const DataType* sort, const Term_* body) override;
  void define_function(const std::string& name, const TermList& params, const DataType* sort,
                       const Term_* body) override;
  // Refused rather than ignored: assertions is a flat list without levels, so after a skipped pop
  // it would still hold formulas that the script had withdrawn.
  void push(int) override { unsupported("push"); }
  void pop(int) override { unsupported("pop"); }
  // Stores t without looking at its sort; that check is the separate call to check_formula.
  void assert_formula(const Term_* t) override { assertions.push_back(t); }
  void check_formula(const Term_* t) override;
  // Accepted without an answer, like the other ignored commands: no output is written and no state
  // changes.
  void check_sat() override { ignored("check-sat"); }
  void get_assertions() override { ignored("get-assertions"); }
  void get_unsat_core() override { ignored("get-unsat-core"); }
  void get_proof() override { ignored("get-proof"); }
  void set_option(const std::string&, const std::string&) override { ignored("set-option"); }
  void set_option(const std::string&, int) override { ignored("set-option"); }
  void set_option(const std::string&, double) override { ignored("set-option"); }
  void get_info(const std::string&) override { ignored("get-info"); }
  void set_info(const std::string&, const std::string&) override { ignored("set-info"); }
  void get_assignment() override { ignored("get-assignment"); }
  void get_model() override { ignored("get-model"); }
  void get_value(const Texts&) override { ignored("get-value"); }
  // Only sets the flag. The command being read is finished first, and parse_list then stops before
  // the next one.
  void exit() override { exit_flag = true; }
  void get_interpolant(const Texts&) override { ignored("get-interpolant"); }
  void check_allsat(const TermList&) override { ignored("check-allsat"); }
  void check_sat_assumptions(const TermList&) override { ignored("check-sat-assumptions"); }
  void get_unsat_assumptions() override { ignored("get-unsat-assumptions"); }
  void reset_assertions() override { ignored("reset-assertions"); }
  // Raises an error with the name of the command, so a misspelt or unknown command is never
  // skipped silently.
  void generic_command(const std::string& name) override { unsupported(name); }
  void generic_command(const std::string& name, const Texts&) override { unsupported(name); }
  void handle_error(const char* message) override;
  void push_let_namespace(bool define_fun) override;
  void pop_let_namespace(bool define_fun) override;
  void push_bound_variable(const std::string& name, const Term_* var) override;
  void pop_bound_variables(unsigned count) override;
  const Term_* make_term(const std::string& name, const DataType* sort) override;
  const Term_* make_term(const std::string& name, const DataType* sort,
                         const Indices& indices) override;
  const Term_* make_term(const std::string& name, const DataType* sort,
                         const TermList& args) override;
  // The three shorter forms and make_quantified all lead here through virtual calls, so a reader
  // that overrides this one sees all of those terms.
  const Term_* make_term(const std::string& name, const DataType* sort, const Indices& indices,
                         const TermList& args) override;
  const Term_* make_number_term(const std::string& text) override;
  const Term_* make_number_term(const std::string& digits, size_t width, unsigned base) override;
  const Term_* make_fresh_variable(const DataType* sort) override;
  const Term_* make_named_variable(const std::string& name, const DataType* sort) override;
  const Term_* make_forall_term(const TermList& vars, const Term_* body) override;
  const Term_* make_exists_term(const TermList& vars, const Term_* body) override;
  void annotate_term(const Term_* t, const Attributes& attributes) override;
  void define_let_binding(const std::string& name, const Term_* value, bool define_fun) override;
  const DataType* make_sort(const std::string& name) override;
  const DataType* make_sort(const std::string& name, const Indices& indices) override;
  const DataType* make_parametric_sort(const std::string& name, const TypeList& args) override;
  const DataType* make_function_sort(const TypeList& sorts) override;
  // Replaces the whole list, so assertions collected earlier in the same parse are dropped from
  // the result.
  void internal_set_parsed_terms(const TermList& terms) override { assertions = terms; }
  // Objectives have no place in a list of assertions, so the optimisation commands raise an error
  // instead of being lost.
  void push_minimize(const Term_*, const opt::OptAttributes&) override { unsupported("minimize"); }
  void push_maximize(const Term_*, const opt::OptAttributes&) override { unsupported("maximize"); }
  void push_minmax(const TermList&, const opt::OptAttributes&) override { unsupported("minmax"); }
  void push_maxmin(const TermList&, const opt::OptAttributes&) override { unsupported("maxmin"); }
  void assert_soft_formula(const Term_*, const opt::OptAttributes&) override {
    unsupported("assert-soft");
  }
  void get_objectives() override { unsupported("get-objectives"); }
  void load_objective_model(const std::string&) override { unsupported("load-objective-model"); }

  // Throws e, with " (line: N)" added to its text during a parse.
  [[noreturn]] void raise(const Exception& e) const;
  // Does not return, so an override that calls it needs no further handling.
  [[noreturn]] void unsupported(const std::string& name) const;
  // Does nothing. The argument names the command at the place where it is ignored.
  void ignored(const char*) const {}

 protected:
  // Also closes the scope of vars, which must be the bound variables pushed last.
  const Term_* make_quantified(const char* quantifier, const TermList& vars, const Term_* body);
  // The sort named by the decimal number i. With create unset it is only looked up, so it must
  // have been made before by declare_sort or define_sort.
  const DataType* placeholder(size_t i, bool create);

  // Owned: made in the constructor and deleted in the destructor.
  SmtLibTermParser* term_parser;
  // Built-in names only; declared and defined sorts are kept elsewhere. It is searched first, so
  // these names win over a script's own.
  hsh::HashMap<std::string, const DataType*> sort_table;
  bool record_named;
  // Set by exit and cleared when the next parse starts.
  bool exit_flag = false;
  // True until the first set-logic.
  bool logic_open = true;
  std::string logic;
  // Emptied at the start of each parse, and returned by reference from parse_list.
  TermList assertions;
  std::vector<NamedTerm> named_terms;
  // Templates from declare-sort with a positive arity, and every define-sort, including those
  // without parameters.
  hsh::HashMap<std::string, ParametricDataType> parametric_sorts;
  // Simple sorts that declarations made during the current command.
  TypeList fresh_sorts;
  hsh::HashMap<const Term_*, Attributes> annotations;
  // This and no_args are the empty lists that the short make_term forms pass on. They are cleared
  // before each use and must stay empty while the call runs.
  Indices no_indices;
  TermList no_args;
  // Reused by placeholder to turn numbers into names; its old text is dropped on each call.
  std::ostringstream name_stream;
  // Set only while a parse runs, and null otherwise. It belongs to the parse's scan object, so it
  // must not be destroyed through this pointer.
  void* scanner = nullptr;
};

}  // namespace brox

#endif

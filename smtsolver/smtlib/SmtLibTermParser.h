// Turns a recognised name (with an optional sort qualifier, indices and
// arguments) into a term: let bindings and definitions first, then bound
// variables, declared symbols, true and false, and the built-in operators,
// each served by a handler object. Also makes numerals and the variables of
// definitions and quantifiers. One builder per reader; it keeps the name
// tables the text accumulates.
#ifndef SMTSOLVER_SMTLIB_SMTLIBTERMPARSER_H
#define SMTSOLVER_SMTLIB_SMTLIBTERMPARSER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

class SmtLibTermParser {
 public:
  using Indices = std::vector<QNumber>;

  // The most copies (_ repeat n) makes: each copy is a term of its own.
  static constexpr uint64_t max_repeat_count = 65536;

  // An operator handler: the plain call serves operators without indices,
  // the indexed call indexed ones; the other returns null. The requested sort
  // may be null. Check failures throw ParserInterface::error.
  class SymbolHandler {
   public:
    virtual ~SymbolHandler() = default;
    virtual const Term_* operator()(TermManager* mgr, const std::string& name, const DataType* sort,
                                    const TermList& args) const;
    virtual const Term_* operator()(TermManager* mgr, const std::string& name, const DataType* sort,
                                    const Indices& indices, const TermList& args) const;

   protected:
    size_t check_arity(const std::string& name, size_t n, const TermList& args, bool exact) const;
    size_t check_idx_arity(const std::string& name, size_t n, const Indices& indices) const;
    int check_idx_int(const std::string& name, const Indices& indices, size_t i) const;
  };

  SmtLibTermParser(TermManager* mgr, bool smtlib1);
  ~SmtLibTermParser();
  SmtLibTermParser(const SmtLibTermParser&) = delete;
  SmtLibTermParser& operator=(const SmtLibTermParser&) = delete;

  bool is_builtin(const std::string& name) const;
  // The name is no operator from now on.
  void remove_handler(const std::string& name);
  // The handler of a built-in operator, null for any other name.
  const SymbolHandler* get_handler(const std::string& name) const;
  const Term_* get_binding(const std::string& name) const;
  const Term_* do_get_binding(const std::string& name, const TermList** params) const;
  const Term_* get_bound_variable(const std::string& name) const;

  void push_let_namespace(bool flag);
  void define_let_binding(const std::string& name, const Term_* t, bool skip);
  void pop_let_namespace(bool recycle);

  void define_binding(const std::string& name, const Term_* t);
  void define_binding(const std::string& name, const TermList& params, const Term_* t);
  void undefine_binding(const std::string& name);
  // Takes over other's definitions (define-fun and :named names), replacing
  // this parser's own: a second reader parsing a term of a running script
  // must resolve the script's defined names.
  void copy_definitions(const SmtLibTermParser& other);

  const Term_* make_term(const std::string& name, const DataType* sort, const Indices& indices,
                         const TermList& args);
  const Term_* make_number_term(const std::string& text, unsigned base);
  const Term_* make_number_term(const std::string& digits, size_t width, unsigned base);
  const Term_* make_fresh_variable(const DataType* sort);
  const Term_* make_named_variable(const std::string& name, const DataType* sort);

  void push_bound_variable(const std::string& name, const Term_* t);
  void pop_bound_variables(unsigned count);

  void collect_terms_to_keep(TermList& out) const;
  [[noreturn]] static void raise_error(const std::string& msg);

 private:
  void init_symbol_handlers(bool smtlib1);
  void init_bv_handlers(bool smtlib1);
  void init_fp_handlers();
  void add_handler(const char* name, SymbolHandler* h);

  TermManager* mgr;
  hsh::HashMap<std::string, SymbolHandler*> handlers;
  // Let bindings: per name its stack of terms, innermost last; the names of
  // the open namespaces in binding order, each namespace starting at its
  // recorded position.
  hsh::HashMap<std::string, TermList> let_table;
  std::vector<std::string> let_names;
  std::vector<size_t> let_namespaces;
  hsh::HashMap<std::string, const Term_*> definitions;
  // Only definitions made with a parameter list (possibly empty) have one.
  hsh::HashMap<std::string, TermList> definition_params;
  hsh::HashSet<const Term_*> fresh_vars;
  TermList fresh_var_pool;
  hsh::HashMap<const Term_*, const Term_*> subst_cache;
  std::string bv_digits;
  std::vector<std::pair<std::string, const Term_*>> bound_vars;
};

}  // namespace brox

#endif

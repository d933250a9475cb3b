/*
 * Resolves names to terms for an SMT-LIB reader and throws a parser error for a name it cannot
 * resolve. In make_term, indexed names go to a handler or the bvN numeral form, while other names
 * pass through do_get_binding, the bound variables, the handlers and the manager's signature. Let
 * scopes and bound variables are stacks, so their push and pop calls must nest. Handlers are owned
 * through raw pointers in one table; collect_terms_to_keep lists the terms held in the let,
 * definition and fresh variable tables.
 */
#include "smtsolver/smtlib/SmtLibTermParser.h"

#include <gmpxx.h>

#include <cctype>
#include <limits>

#include "smtsolver/smtlib/ParserInterface.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

std::string quoted(const std::string& name) {
  return "`" + name + "'";
}

}  // namespace

// Reached when a handler serves only the indexed form; make_term turns the null into an unknown
// symbol error.
const Term_* SmtLibTermParser::SymbolHandler::operator()(TermManager*, const std::string&,
                                                         const DataType*, const TermList&) const {
  return nullptr;
}

const Term_* SmtLibTermParser::SymbolHandler::operator()(TermManager*, const std::string&,
                                                         const DataType*, const Indices&,
                                                         const TermList&) const {
  return nullptr;
}

// With exact false, n is a minimum: for n = 2, three arguments pass and 3 is returned, while one
// argument throws.
size_t SmtLibTermParser::SymbolHandler::check_arity(const std::string& name, size_t n,
                                                    const TermList& args, bool exact) const {
  const size_t k = args.size();
  if ((exact && k != n) || (!exact && k < n)) {
    raise_error("ERROR: " + name + " takes " + (exact ? "exactly " : "at least ") +
                std::to_string(n) + " arguments (" + std::to_string(k) + " given)");
  }
  return k;
}

size_t SmtLibTermParser::SymbolHandler::check_idx_arity(const std::string& name, size_t n,
                                                        const Indices& indices) const {
  if (indices.size() != n) {
    raise_error("ERROR: " + name + " takes exactly " + std::to_string(n) + " index arguments (" +
                std::to_string(indices.size()) + " given)");
  }
  return indices.size();
}

// Reads indices[i] without a bounds test, so i must be below the index count, which
// check_idx_arity can establish first. Fractions and values outside the signed 32-bit range throw:
// 2147483647 passes, 2147483648 does not.
int SmtLibTermParser::SymbolHandler::check_idx_int(const std::string& name, const Indices& indices,
                                                   size_t i) const {
  const QNumber& v = indices[i];
  const QNumber lo(static_cast<int64_t>(std::numeric_limits<int32_t>::min()));
  const QNumber hi(static_cast<int64_t>(std::numeric_limits<int32_t>::max()));
  if (!v.is_integer() || v < lo || hi < v) {
    raise_error("ERROR: " + std::to_string(i) + "-th index value of " + name +
                " must be a native integer (" + v.to_str() + " given)");
  }
  return static_cast<int>(v.to_mpq().get_num().get_si());
}

// Does not return, which is why methods with a result, such as make_term, may end in a call to it.
void SmtLibTermParser::raise_error(const std::string& msg) {
  throw ParserInterface::error(msg);
}

SmtLibTermParser::SmtLibTermParser(TermManager* mgr, bool smtlib1) : mgr(mgr) {
  try {
    init_symbol_handlers(smtlib1);
    // The reader's own constants, put in place whatever the manager has
    // declared: a user symbol of one of these names must not stop every
    // read in its manager (the printers write such a symbol renamed).
    const TermList none;
    // Each constant gets an empty parameter list, so make_term takes its substitution branch for
    // it, not the branch for plain definitions.
    auto predefine = [this, &none](const char* name, const Term_* t) {
      definitions[name] = t;
      definition_params[name] = none;
    };
    if (smtlib1) {
      predefine("bit0", mgr->make_bv_number(0, 1));
      predefine("bit1", mgr->make_bv_number(1, 1));
      // SMT-LIB 1 has no name of its own for pi, yet the writers spell the
      // constant "pi" there too; a benchmark that declares a pi takes the
      // name over (SmtLib1Parser::handle_declaration).
      predefine("pi", mgr->make_pi());
    } else {
      const Term_* rne = mgr->make_fprounding_even();
      const Term_* rtz = mgr->make_fprounding_zero();
      const Term_* rtp = mgr->make_fprounding_plus_inf();
      const Term_* rtn = mgr->make_fprounding_minus_inf();
      predefine("roundNearestTiesToEven", rne);
      predefine("RNE", rne);
      predefine("roundTowardZero", rtz);
      predefine("RTZ", rtz);
      predefine("roundTowardPositive", rtp);
      predefine("RTP", rtp);
      predefine("roundTowardNegative", rtn);
      predefine("RTN", rtn);
      predefine("pi", mgr->make_pi());
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so the handlers added so far are
    // freed here.
    for (auto& entry : handlers) delete entry.second;
    throw;
  }
}

SmtLibTermParser::~SmtLibTermParser() {
  for (auto& entry : handlers) delete entry.second;
}

// The table takes ownership of h, which is deleted by remove_handler or together with the parser.
void SmtLibTermParser::add_handler(const char* name, SymbolHandler* h) {
  handlers[name] = h;
}

void SmtLibTermParser::remove_handler(const std::string& name) {
  auto h = handlers.find(name);
  if (h == handlers.end()) return;
  delete h->second;
  handlers.erase(h);
}

bool SmtLibTermParser::is_builtin(const std::string& name) const {
  return handlers.contains(name);
}

const SmtLibTermParser::SymbolHandler* SmtLibTermParser::get_handler(
    const std::string& name) const {
  auto h = handlers.find(name);
  return h == handlers.end() ? nullptr : h->second;
}

// A let binding wins over a definition of the same name. A let hit, a miss and a definition
// without a parameter list all leave *params null; otherwise it points into definition_params and
// is good only while that entry stays in place.
const Term_* SmtLibTermParser::do_get_binding(const std::string& name,
                                              const TermList** params) const {
  if (params != nullptr) *params = nullptr;
  auto let = let_table.find(name);
  // The stack has at least one term here, since pop_let_namespace erases an entry when its last
  // term goes.
  if (let != let_table.end()) return let->second.back();
  auto def = definitions.find(name);
  if (def == definitions.end()) return nullptr;
  if (params != nullptr) {
    auto p = definition_params.find(name);
    if (p != definition_params.end()) *params = &p->second;
  }
  return def->second;
}

const Term_* SmtLibTermParser::get_binding(const std::string& name) const {
  return do_get_binding(name, nullptr);
}

// Searches from the innermost binding outwards. Null can mean that there is no entry, or that the
// innermost one was pushed with a null term.
const Term_* SmtLibTermParser::get_bound_variable(const std::string& name) const {
  for (auto it = bound_vars.rbegin(); it != bound_vars.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return nullptr;
}

void SmtLibTermParser::push_let_namespace(bool) {
  let_namespaces.push_back(let_names.size());
}

// A let binding hides a declared symbol or a definition of its name until
// its namespace closes, as SMT-LIB scoping has it; only two bindings of one
// name in one namespace clash.
void SmtLibTermParser::define_let_binding(const std::string& name, const Term_* t, bool) {
  if (let_namespaces.empty()) raise_error("parse error");
  // Only names from the current start position on are compared. With names x, y and starts 0, 2, a
  // new x is accepted and hides the outer one; another x after that throws.
  for (size_t i = let_namespaces.back(); i < let_names.size(); ++i) {
    if (let_names[i] == name) raise_error("symbol " + quoted(name) + " already defined");
  }
  let_names.push_back(name);
  let_table[name].push_back(t);
}

void SmtLibTermParser::pop_let_namespace(bool recycle) {
  // Every close must match an open; a stray one is the caller's error.
  if (let_namespaces.empty()) raise_error("no let namespace to close");
  // With names x, y, x and starts 0, 2, closing removes the last x and its term, and the outer x
  // is again on top of its stack in let_table.
  const size_t start = let_namespaces.back();
  while (let_names.size() > start) {
    auto entry = let_table.find(let_names.back());
    const Term_* t = entry->second.back();
    entry->second.pop_back();
    if (entry->second.empty()) let_table.erase(entry);
    let_names.pop_back();
    // Only variables this parser got from make_fresh_variable go back to the pool; another term
    // whose symbol name starts with a quote is left alone.
    if (recycle && t->get_symbol()->get_name()[0] == '\'' && fresh_vars.contains(t)) {
      fresh_var_pool.push_back(t);
    }
  }
  let_namespaces.pop_back();
}

void SmtLibTermParser::define_binding(const std::string& name, const Term_* t) {
  if (mgr->signature->get_symbol(name.c_str()) != nullptr || get_binding(name) != nullptr) {
    raise_error("symbol " + quoted(name) + " already defined");
  }
  definitions[name] = t;
}

void SmtLibTermParser::define_binding(const std::string& name, const TermList& params,
                                      const Term_* t) {
  // Runs first, so that a name clash throws before any parameters are recorded.
  define_binding(name, t);
  definition_params[name] = params;
}

void SmtLibTermParser::undefine_binding(const std::string& name) {
  if (!definitions.erase(name)) raise_error("symbol " + quoted(name) + " is not defined");
  definition_params.erase(name);
}

// Let bindings, bound variables and handlers stay this parser's own. The entries are term
// pointers, and a constant predefined by the constructor survives only if other defines it too.
void SmtLibTermParser::copy_definitions(const SmtLibTermParser& other) {
  definitions = other.definitions;
  definition_params = other.definition_params;
}

const Term_* SmtLibTermParser::make_term(const std::string& name, const DataType* sort,
                                         const Indices& indices, const TermList& args) {
  if (!indices.empty()) {
    auto h = handlers.find(name);
    if (h != handlers.end()) {
      const Term_* t = (*h->second)(mgr, name, sort, indices, args);
      if (t == nullptr) raise_error("unknown indexed symbol: " + name);
      return t;
    }
    // (_ bvN w): the numeral N of width w.
    if (args.empty() && indices.size() == 1 && name.size() > 2 && name.compare(0, 2, "bv") == 0) {
      // (_ bv5 8) arrives as name bv5 with index 8 and gives the digits 5 at width 8. The width
      // must be whole, positive and at most 2147483647 before it is narrowed; otherwise the error
      // below is raised.
      const QNumber& w = indices[0];
      if (w.is_integer() && QNumber(0) < w &&
          !(QNumber(static_cast<int64_t>(std::numeric_limits<int32_t>::max())) < w)) {
        bv_digits.assign(name, 2, std::string::npos);
        return make_number_term(bv_digits, w.to_mpq().get_num().get_ui(), 10);
      }
    }
    raise_error("unknown indexed symbol: " + name);
  }

  const TermList* params = nullptr;
  if (const Term_* t = do_get_binding(name, &params)) {
    if (sort != nullptr && sort != t->get_type()) {
      raise_error("bad type requested for symbol " + quoted(name));
    }
    if (params != nullptr) {
      // The cache holds results for one argument list, so nothing from an earlier call may remain,
      // and it is emptied on the exception path too. For a parameter x and an argument 3, the
      // result is the body with 3 in place of x.
      subst_cache.clear();
      try {
        const Term_* r = mgr->substitute(t, *params, args, subst_cache, mgr->subst_bits);
        subst_cache.clear();
        return r;
      } catch (...) {
        subst_cache.clear();
        throw;
      }
    }
    if (!args.empty()) raise_error("wrong number of arguments for symbol " + quoted(name));
    return t;
  }
  for (auto it = bound_vars.rbegin(); it != bound_vars.rend(); ++it) {
    if (it->first != name) continue;
    // A null term in the innermost entry ends the search: outer variables of the name stay hidden,
    // and the lookup goes on to operators and declared symbols.
    if (it->second != nullptr) return it->second;
    break;
  }
  // An operator applied is the operator even where the manager holds a
  // symbol of its name: such a symbol comes from elsewhere (the flat
  // interface), as a script cannot declare it, and the printers write it
  // renamed. An SMT-LIB 1 benchmark that declares one takes the name over
  // (remove_handler).
  auto h = handlers.find(name);
  // A name without arguments skips its handler and is looked up as a declared constant, then as
  // true or false.
  if (!args.empty() && h != handlers.end()) {
    const Term_* t = (*h->second)(mgr, name, sort, args);
    if (t == nullptr) raise_error("unknown symbol: " + name);
    return t;
  }
  const Symbol* s = mgr->signature->get_symbol(name.c_str());
  if (args.empty()) {
    if (s != nullptr) {
      if (sort != nullptr && sort != s->get_output_type()) {
        raise_error("bad type requested for symbol " + quoted(name));
      }
      if (s->get_arity() != 0) raise_error("symbol " + quoted(name) + " has non-zero arity");
      return mgr->make_constant(s);
    }
    if (name == "true") return mgr->true_term;
    if (name == "false") return mgr->false_term;
    raise_error("unknown symbol: " + name);
  }
  if (s != nullptr) {
    if (sort != nullptr && sort != s->get_output_type()) {
      raise_error("bad type requested for symbol " + quoted(name));
    }
    return mgr->make_uninterpreted_function(s, args);
  }
  raise_error("unknown symbol: " + name);
}

const Term_* SmtLibTermParser::make_number_term(const std::string& text, unsigned base) {
  if (base != 10) raise_error("only base-10 numbers implemented");
  QNumber q;
  q.from_str(text);
  return mgr->make_number(q);
}

const Term_* SmtLibTermParser::make_number_term(const std::string& digits, size_t width,
                                                unsigned base) {
  QNumber value;
  if (base == 16 || base == 2) {
    // The digits are checked here because the GMP constructor skips white space and throws
    // std::invalid_argument for a bad digit, not the parser's error. In base 16, ff passes and
    // becomes 255.
    for (char c : digits) {
      const bool ok =
          base == 2 ? (c == '0' || c == '1') : std::isxdigit(static_cast<unsigned char>(c)) != 0;
      if (!ok) {
        raise_error("bad value for number in base " + std::to_string(base) + ": " + digits);
      }
    }
    if (!digits.empty()) value = QNumber(mpq_class(mpz_class(digits, static_cast<int>(base))));
  } else if (base == 10) {
    if (!digits.empty()) value.from_str(digits);
  } else {
    raise_error("unsupported base for number: " + std::to_string(base));
  }
  return mgr->make_bv_number(value, width);
}

const Term_* SmtLibTermParser::make_fresh_variable(const DataType* sort) {
  for (size_t i = 0; i < fresh_var_pool.size(); ++i) {
    const Term_* v = fresh_var_pool[i];
    if (v->get_type() != sort) continue;
    // Swapping with the last element makes the removal constant time; the pool's order carries no
    // meaning.
    std::swap(fresh_var_pool[i], fresh_var_pool.back());
    fresh_var_pool.pop_back();
    return v;
  }
  const Term_* v = mgr->make_fresh_variable(sort);
  // The variable stays in fresh_vars even while pooled or reused, which is how pop_let_namespace
  // recognises it.
  fresh_vars.insert(v);
  return v;
}

const Term_* SmtLibTermParser::make_named_variable(const std::string& name, const DataType* sort) {
  return mgr->make_named_variable(name, sort);
}

void SmtLibTermParser::push_bound_variable(const std::string& name, const Term_* t) {
  bound_vars.emplace_back(name, t);
}

void SmtLibTermParser::pop_bound_variables(unsigned count) {
  // Checked first because the subtraction below is unsigned and would wrap.
  if (bound_vars.size() < count) raise_error("pop_bound_variables: not enough variables to pop");
  bound_vars.resize(bound_vars.size() - count);
}

// Pooled variables are also in fresh_vars, so out can receive duplicates. Let terms hidden by
// inner ones are listed too, because closing the inner namespace makes them visible again.
void SmtLibTermParser::collect_terms_to_keep(TermList& out) const {
  for (const Term_* t : fresh_vars) out.push_back(t);
  for (const Term_* t : fresh_var_pool) out.push_back(t);
  for (const auto& entry : let_table) {
    for (const Term_* t : entry.second) out.push_back(t);
  }
  for (const auto& entry : definitions) out.push_back(entry.second);
  for (const auto& entry : definition_params) {
    for (const Term_* t : entry.second) out.push_back(t);
  }
}

}  // namespace brox

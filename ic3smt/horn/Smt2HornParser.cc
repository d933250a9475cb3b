/*
 * Turns assertions of a Horn script into clauses while the base class does the reading. Once the
 * logic is HORN, declared symbols are recorded as relations and bound variables become generated
 * constants, and both sets decide how an assertion is split. make_horn_clause strips the outer
 * quantifiers, sorts the literals into head, body and constraint, and gives the atoms pairwise
 * distinct variables as arguments. The script's names are collected alongside, in a map from
 * variables to named constants.
 */
#include "ic3smt/horn/Smt2HornParser.h"

#include <algorithm>

#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TypeUniverse.h"

namespace brox::ic3 {

Smt2HornParser::Smt2HornParser(TermManager* mgr) : SmtLib2Parser(mgr, true) {}

// The mode is never switched off again. Functions declared before this command are not in
// relations, so their applications count as part of the constraint.
void Smt2HornParser::set_logic(const std::string& name) {
  SmtLib2Parser::set_logic(name);
  if (logic == "HORN") horn_mode = true;
}

// The base class declares the symbol first, as the lookup below needs it in the signature. A
// predicate over Int passes, while a function from Int to Int is refused.
void Smt2HornParser::declare_function(const std::string& name, const DataType* sort) {
  SmtLib2Parser::declare_function(name, sort);
  if (!horn_mode) return;
  const Symbol* s = mgr->signature->get_symbol(name.c_str());
  if (s == nullptr || s->get_output_type() != mgr->bool_type) {
    throw Exception("non-Boolean function declared: " + name);
  }
  relations.insert(s);
}

// binder is on from the opening of a definition's namespace until a let opens inside it or the
// definition ends. Parameters thus get their names recorded, and let bindings do not.
void Smt2HornParser::push_let_namespace(bool define_fun) {
  if (horn_mode) binder = define_fun;
  SmtLib2Parser::push_let_namespace(define_fun);
}

void Smt2HornParser::pop_let_namespace(bool define_fun) {
  if (horn_mode && define_fun) binder = false;
  SmtLib2Parser::pop_let_namespace(define_fun);
}

// Variables with the same script name and type share one named constant. If x was first seen as an
// Int, a later Bool x maps to itself and keeps its generated name.
void Smt2HornParser::record_name(const std::string& name, const Term_* var) {
  auto it = binding_names.find(name);
  if (it != binding_names.end()) {
    var_names[var] = it->second->get_type() == var->get_type() ? it->second : var;
    return;
  }
  // The constant carries the name between bars, which no script can spell:
  // a later free use of the name must stay an unknown symbol rather than
  // meet this constant.
  const Term_* named = mgr->make_constant(mgr->make_symbol("|" + name + "|", var->get_type()));
  binding_names[name] = named;
  var_names[var] = named;
}

void Smt2HornParser::define_let_binding(const std::string& name, const Term_* value,
                                        bool define_fun) {
  if (horn_mode && binder) record_name(name, value);
  SmtLib2Parser::define_let_binding(name, value, define_fun);
}

const Term_* Smt2HornParser::make_term(const std::string& name, const DataType* sort,
                                       const Indices& indices, const TermList& args) {
  try {
    return SmtLib2Parser::make_term(name, sort, indices, args);
  } catch (const Exception& e) {
    raise(e);
  }
}

const Term_* Smt2HornParser::make_fresh_variable(const DataType* sort) {
  if (!horn_mode) return SmtLib2Parser::make_fresh_variable(sort);
  return new_variable(sort);
}

// The grammar binds a quantifier's variables by name; in Horn mode each gets
// a generated constant, and the name is recorded as for any binder.
const Term_* Smt2HornParser::make_named_variable(const std::string& name, const DataType* sort) {
  if (!horn_mode) return SmtLib2Parser::make_named_variable(name, sort);
  const Term_* v = new_variable(sort);
  record_name(name, v);
  return v;
}

// Membership in variables is what lets make_horn_clause leave an argument in place. A given name
// is used as it is and does not advance the counter.
const Term_* Smt2HornParser::new_variable(const DataType* sort, const std::string* name) {
  buffer.clear();
  if (name != nullptr) {
    buffer = *name;
  } else {
    buffer = ".x{" + std::to_string(fresh_counter++) + "}";
  }
  const Term_* v = mgr->make_constant(mgr->make_symbol(buffer, sort));
  variables.insert(v);
  return v;
}

const Term_* Smt2HornParser::make_equal(const Term_* a, const Term_* b) {
  // Equality between Booleans is built as an equivalence.
  return a->get_type() == mgr->bool_type ? mgr->make_iff(a, b) : mgr->make_equal(a, b);
}

// There is one symbol for each sort of bound variable, taking the variable and the Boolean body.
// Registering it in forall_set is how is_forall later recognises the term.
const Symbol* Smt2HornParser::make_forall_symbol(const DataType* sort) {
  auto it = forall_symbols.find(sort);
  if (it != forall_symbols.end()) return it->second;
  const DataType* fs = mgr->get_function_type({sort, mgr->bool_type}, mgr->bool_type);
  const Symbol* s = mgr->make_symbol(".{forall}_" + sort->to_str(), fs);
  forall_symbols[sort] = s;
  forall_set.insert(s);
  return s;
}

const Term_* Smt2HornParser::make_forall(const Term_* v, const Term_* body) {
  return mgr->make_term(make_forall_symbol(v->get_type()), {v, body});
}

const Term_* Smt2HornParser::make_forall_term(const TermList& vars, const Term_* body) {
  if (!horn_mode) return SmtLib2Parser::make_forall_term(vars, body);
  const Term_* acc = body;
  // Wrapping from the last variable inwards out puts the first one outermost: x and y give
  // forall(x, forall(y, body)). An empty list returns the body itself.
  for (size_t i = vars.size(); i-- > 0;) {
    variables.insert(vars[i]);
    acc = make_forall(vars[i], acc);
  }
  // Names bound by this quantifier end with it, as everywhere else.
  pop_bound_variables(static_cast<unsigned>(vars.size()));
  return acc;
}

// Going through make_forall_term also ends the bound names, so they must not be popped here again.
const Term_* Smt2HornParser::make_exists_term(const TermList& vars, const Term_* body) {
  if (!horn_mode) return SmtLib2Parser::make_exists_term(vars, body);
  return mgr->make_not(make_forall_term(vars, mgr->make_not(body)));
}

void Smt2HornParser::assert_formula(const Term_* t) {
  if (!horn_mode) {
    SmtLib2Parser::assert_formula(t);
    return;
  }
  clauses.emplace_back();
  make_horn_clause(t, clauses.back());
}

// Child 0 is the bound variable and child 1 the body. The prefix can be dropped because the
// variables are generated constants, read as universally quantified in a clause.
const Term_* Smt2HornParser::split_forall(const Term_* formula) const {
  while (formula->get_arity() == 2 && is_forall(formula->get_symbol())) {
    formula = formula->get_child(1);
  }
  return formula;
}

// Treats the formula as a disjunction of literals. With x as .x{1} and no other variable made yet,
// "p(x) and x > 0 imply q(x + 1)" gives the body p(.x{1}), the head q(.x{2}) and the constraint
// .x{1} > 0 and .x{2} = .x{1} + 1.
void Smt2HornParser::make_horn_clause(const Term_* formula, HornClause& out) {
  if (formula->get_type() != mgr->bool_type) {
    raise(Exception("make_horn_clause: term is not of Bool type"));
  }
  const Term_* matrix = split_forall(formula);
  // An earlier call that raised an error may have left literals behind.
  lit_stack.clear();
  lit_polarity.clear();
  if (matrix->get_symbol() == mgr->not_symbol) {
    lit_stack.push_back(matrix->get_child(0));
    lit_polarity.push_back(false);
  } else {
    lit_stack.push_back(matrix);
    lit_polarity.push_back(true);
  }
  out.constraint = mgr->true_term;
  out.head = nullptr;
  out.body.clear();
  while (!lit_stack.empty()) {
    const Term_* t = lit_stack.back();
    const bool pos = lit_polarity.back();
    lit_stack.pop_back();
    lit_polarity.pop_back();
    const Symbol* s = t->get_symbol();
    // By De Morgan a negated conjunction is a disjunction of negated parts, so it splits like a
    // plain "or". A conjunction with positive polarity does not split and is taken as one literal.
    if ((s == mgr->and_symbol && !pos) || (s == mgr->or_symbol && pos)) {
      lit_stack.push_back(t->get_child(0));
      lit_polarity.push_back(pos);
      lit_stack.push_back(t->get_child(1));
      lit_polarity.push_back(pos);
    } else if (s == mgr->not_symbol) {
      lit_stack.push_back(t->get_child(0));
      lit_polarity.push_back(!pos);
    } else if (is_relation(s)) {
      if (!pos) {
        out.body.push_back(t);
      } else if (out.head != nullptr) {
        raise(Exception("make_horn_clause: clause is not horn"));
      } else {
        out.head = t;
      }
    } else {
      // Other literals wait in body with their sign applied; the loop below moves them into the
      // constraint, negated because they pass to the left of the implication.
      out.body.push_back(pos ? t : mgr->make_not(t));
    }
  }
  size_t kept = 0;
  for (const Term_* t : out.body) {
    if (is_relation(t->get_symbol())) {
      out.body[kept++] = t;
    } else {
      out.constraint = mgr->make_and(out.constraint, mgr->make_not(t));
    }
  }
  out.body.resize(kept);
  used.clear();
  auto normalise = [&](const Term_*& app) {
    bool changed = false;
    args.clear();
    for (uint64_t i = 0; i < app->get_arity(); ++i) {
      const Term_* a = app->get_child(i);
      // A variable stays only at its first use in the whole clause. For p(x) implying q(x), the
      // body keeps .x{1} and the head gets a new variable with an equation to .x{1}.
      // HornRewriter's resolution relies on such distinct head arguments.
      if (variables.contains(a) && used.insert(a).second) {
        args.push_back(a);
        continue;
      }
      const Term_* v = new_variable(a->get_type());
      out.constraint = mgr->make_and(out.constraint, make_equal(v, a));
      args.push_back(v);
      changed = true;
    }
    if (changed) app = mgr->make_term(app->get_symbol(), args);
  };
  for (const Term_*& app : out.body) normalise(app);
  if (out.head != nullptr) normalise(out.head);
  // Sorting has to wait until here, since normalising replaces atoms by new terms.
  std::sort(out.body.begin(), out.body.end(), symbol_term_lt);
  HornTermSet seen;
  TermList stack{out.constraint};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    // Shared subterms are visited once, which keeps the walk linear in the number of distinct
    // terms. Quantifiers inside atom arguments are found too, as normalising moved those arguments
    // into the constraint.
    if (!seen.insert(u).second) continue;
    if (is_forall(u->get_symbol()) || mgr->is_quantifier(u->get_symbol())) {
      throw error("quantifiers found in the constraint part of a clause");
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
}

}  // namespace brox::ic3

// Boolean, arithmetic and quantifier terms, and numerals.
#include "smtsolver/terms/TermManager.h"

namespace brox {

// The scratch list is filled in place: it keeps its storage, and assigning an
// initializer list would cost more than a connective's whole simplification.
const Term_* TermManager::apply(const Symbol* s, const char* context, const Term_* a) {
  tmp_args.resize(1);
  tmp_args[0] = a;
  // The context names the operation in type errors, so it must be set before make_term runs;
  // otherwise an error would carry the name of an earlier operation.
  typecheck_context = context;
  return make_term(s, tmp_args);
}

const Term_* TermManager::apply(const Symbol* s, const char* context, const Term_* a,
                                const Term_* b) {
  // Resizing to the exact count also drops a third argument left behind by an earlier ternary
  // call.
  tmp_args.resize(2);
  tmp_args[0] = a;
  tmp_args[1] = b;
  typecheck_context = context;
  return make_term(s, tmp_args);
}

const Term_* TermManager::apply(const Symbol* s, const char* context, const Term_* a,
                                const Term_* b, const Term_* c) {
  tmp_args.resize(3);
  tmp_args[0] = a;
  tmp_args[1] = b;
  tmp_args[2] = c;
  typecheck_context = context;
  return make_term(s, tmp_args);
}

// Chooses between the Int and Real versions of an operation. One Real operand is enough to select
// the Real version, where the Int operand is accepted as a subtype.
bool TermManager::both_int(const Term_* a, const Term_* b) const {
  return a->get_type() == int_type && b->get_type() == int_type;
}

const Term_* TermManager::make_and(const Term_* a, const Term_* b) {
  return apply(and_symbol, "make_and", a, b);
}

const Term_* TermManager::make_or(const Term_* a, const Term_* b) {
  return apply(or_symbol, "make_or", a, b);
}

const Term_* TermManager::make_not(const Term_* a) {
  return apply(not_symbol, "make_not", a);
}

const Term_* TermManager::make_iff(const Term_* a, const Term_* b) {
  return apply(iff_symbol, "make_iff", a, b);
}

// For arithmetic operands both types decide the symbol: Int with Int takes int_equal_symbol, Int
// with Real takes rat_equal_symbol. For other sorts the symbol follows the first operand alone. A
// Bool first operand throws in make_equality_symbol.
const Term_* TermManager::make_equal(const Term_* a, const Term_* b) {
  const DataType* ta = a->get_type();
  const Symbol* s;
  if (universe->is_subtype(ta, rat_type)) {
    s = both_int(a, b) ? int_equal_symbol : rat_equal_symbol;
  } else {
    s = make_equality_symbol(ta);
  }
  return apply(s, "make_equal", a, b);
}

const Term_* TermManager::make_term_ite(const Term_* c, const Term_* t, const Term_* e) {
  const DataType* branch = t->get_type();
  // Mixed branches are widened: an Int then-branch with a Real else-branch gives the Real ite.
  // Looking at the first branch alone would pick the Int symbol, which does not fit the other one.
  if (universe->is_subtype(branch, rat_type)) branch = both_int(t, e) ? int_type : rat_type;
  return apply(make_term_ite_symbol(branch), "make_term_ite", c, t, e);
}

const Term_* TermManager::make_leq(const Term_* a, const Term_* b) {
  return apply(both_int(a, b) ? int_leq_symbol : rat_leq_symbol, "make_leq", a, b);
}

const Term_* TermManager::make_plus(const Term_* a, const Term_* b) {
  return apply(both_int(a, b) ? int_plus_symbol : rat_plus_symbol, "make_plus", a, b);
}

const Term_* TermManager::make_times(const Term_* a, const Term_* b) {
  return apply(both_int(a, b) ? int_times_symbol : rat_times_symbol, "make_times", a, b);
}

// Division has no Int version: two Int operands also get the rational symbol, unlike in make_plus
// and make_times.
const Term_* TermManager::make_divide(const Term_* a, const Term_* b) {
  return apply(rat_divide_symbol, "make_divide", a, b);
}

const Term_* TermManager::make_floor(const Term_* a) {
  return apply(floor_symbol, "make_floor", a);
}

const Term_* TermManager::make_pi() {
  tmp_args.clear();
  return make_term(pi_symbol, tmp_args);
}

const Term_* TermManager::make_exp(const Term_* a) {
  return apply(exp_symbol, "make_exp", a);
}

const Term_* TermManager::make_sin(const Term_* a) {
  return apply(sin_symbol, "make_sin", a);
}

const Term_* TermManager::make_log(const Term_* a) {
  return apply(log_symbol, "make_log", a);
}

const Term_* TermManager::make_asin(const Term_* a) {
  return apply(asin_symbol, "make_asin", a);
}

const Term_* TermManager::make_pow(const Term_* base, const Term_* exponent) {
  return apply(pow_symbol, "make_pow", base, exponent);
}

// The modulus selects the symbol, so the term has just the two operands as children. An invalid
// modulus throws before a term is built.
const Term_* TermManager::make_int_modular_congruence(const QNumber& modulus, const Term_* a,
                                                      const Term_* b) {
  return apply(make_int_modular_congruence_symbol(modulus), "make_int_modular_congruence", a, b);
}

const Term_* TermManager::make_constant(const Symbol* s) {
  // The scratch list still holds the arguments of the previous operation, and a constant must be
  // built with none.
  tmp_args.clear();
  typecheck_context = "make_constant";
  return make_term(s, tmp_args);
}

// The caller's list is handed on directly and tmp_args is not touched.
const Term_* TermManager::make_uninterpreted_function(const Symbol* s, const TermList& args) {
  typecheck_context = "make_uninterpreted_function";
  return make_term(s, args);
}

// The cache is asked by value first. On a miss the numeral's text names its symbol, which is found
// or created, and then the value and the term are recorded, so that is_interpreted and is_constant
// can tell a numeral from a user symbol.
const Term_* TermManager::make_number(const QNumber& q) {
  auto cached = number_cache.find(&q);
  if (cached != number_cache.end()) return cached->second;
  const std::string text = q.to_str();
  const Symbol* s = signature->get_symbol(text.c_str());
  if (s == nullptr) {
    // A slash in the text means a proper fraction: 1/2 gets the Real sort, while 3 gets Int and
    // can still be used where a Real is expected.
    const DataType* sort = text.find('/') != std::string::npos ? rat_type : int_type;
    s = signature->add_symbol(text.c_str(), sort);
  } else if (!universe->is_subtype(s->get_type(), rat_type)) {
    // An existing symbol with this text is taken over if it is Int or Real. With another sort, the
    // number could not be used in arithmetic.
    throw error("a symbol for " + text +
                " already exists, but it has the wrong type: " + s->get_type()->to_str());
  }
  // The cache is keyed by pointer, so the key must be the copy stored in number_values. The
  // address of q would dangle once the caller's number is gone. The stored copy must therefore
  // stay at its address for as long as the cache is used.
  QNumber& value = number_values[s];
  value = q;
  const Term_* t = term_bank->make_term(s, nullptr);
  number_cache[&value] = t;
  return t;
}

const Term_* TermManager::make_number(int32_t n) {
  return make_number(QNumber(static_cast<int64_t>(n)));
}

// The context is set here and not in make_quantifier, which serves both quantifiers and could not
// name the right one by itself.
const Term_* TermManager::make_forall(const Term_* var, const Term_* body) {
  typecheck_context = "make_forall";
  return make_quantifier(SymbolTag::FORALL, var, body);
}

const Term_* TermManager::make_exists(const Term_* var, const Term_* body) {
  typecheck_context = "make_exists";
  return make_quantifier(SymbolTag::EXISTS, var, body);
}

// A quantified formula is an ordinary binary term with the variable as child 0 and the body as
// child 1. The first child must be a quoted variable, so a constant cannot be bound directly;
// existentially_quantify replaces constants by variables first.
const Term_* TermManager::make_quantifier(SymbolTag::tag tag, const Term_* var, const Term_* body) {
  if (!is_variable(var->get_symbol())) {
    throw error("type error. term " + var->to_shallow_str() + " is not a variable");
  }
  const Symbol* s = make_quantifier_symbol(tag, var->get_type());
  tmp_args.assign({var, body});
  return make_term(s, tmp_args);
}

}  // namespace brox

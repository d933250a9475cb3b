/*
 * Builds the fixed part of a solver instance, its base sorts, standard symbols and two Boolean
 * constants, and runs the path by which a term comes into being. A request enters at make_term:
 * typecheck holds the arguments against the symbol's sort and throws on a mismatch, the simplifier
 * may supply a replacement, and otherwise the term bank returns the one shared object. The
 * universe has to exist before the signature, and both before the standard symbols.
 */
#include "smtsolver/terms/TermManager.h"

namespace brox {

// A destructor does not run for an object whose constructor threw, so the handler frees what was
// made so far. The three pointers start as null, which makes deleting one not yet reached
// harmless.
TermManager::TermManager() {
  try {
    universe = new TypeUniverse();
    signature = new Signature(universe);
    term_bank = new TermBank();
    initialize_standard_signature();
  } catch (...) {
    delete term_bank;
    delete signature;
    delete universe;
    throw;
  }
}

// Terms refer to symbols and symbols to sorts, so they go in that order; the
// caches only release their own storage afterwards.
TermManager::~TermManager() {
  delete term_bank;
  term_bank = nullptr;
  delete signature;
  signature = nullptr;
  delete universe;
  universe = nullptr;
}

// Wraps the name in backquotes, so that and is entered as `and`, and records the tag twice, in the
// map and on the symbol.
const Symbol* TermManager::add_interpreted_symbol(const char* base_name, const DataType* sort,
                                                  SymbolTag::tag tag) {
  name_stream.str("");
  name_stream << '`' << base_name << '`';
  const std::string name = name_stream.str();
  Symbol* s = signature->add_symbol(name.c_str(), sort);
  interpreted_tags[s] = tag;
  s->set_tag(tag);
  return s;
}

void TermManager::initialize_standard_signature() {
  bool_type = universe->make_type("Bool");
  rat_type = universe->make_type("Real");
  int_type = universe->make_type("Int");
  array_type = universe->make_type("Array");
  bv_type = universe->make_type("BitVec");
  fprounding_type = universe->make_type("FPRounding");
  fp_type = universe->make_type("FP");
  universe->set_subtype(rat_type, int_type);

  // Component 0 of a function sort is the application marker, then come the arguments and last the
  // result. The list is edited step by step, so the order of the pushes matters: marker, Bool,
  // Bool types the negation, and one more Bool makes the binary sort.
  const DataType* marker = universe->get_application_type();
  tmp_types.assign({marker});
  true_symbol = add_interpreted_symbol("true", bool_type, SymbolTag::TRUE);
  false_symbol = add_interpreted_symbol("false", bool_type, SymbolTag::FALSE);
  true_term = term_bank->make_term(true_symbol, nullptr);
  false_term = term_bank->make_term(false_symbol, nullptr);

  tmp_types.push_back(bool_type);
  tmp_types.push_back(bool_type);
  not_symbol = add_interpreted_symbol("not", universe->make_type(tmp_types), SymbolTag::NOT);
  tmp_types.push_back(bool_type);
  const DataType* bool2 = universe->make_type(tmp_types);
  and_symbol = add_interpreted_symbol("and", bool2, SymbolTag::AND);
  or_symbol = add_interpreted_symbol("or", bool2, SymbolTag::OR);
  iff_symbol = add_interpreted_symbol("iff", bool2, SymbolTag::IFF);

  tmp_types.assign({marker, rat_type, rat_type, rat_type});
  const DataType* rat2 = universe->make_type(tmp_types);
  rat_plus_symbol = add_interpreted_symbol("+_rat", rat2, SymbolTag::PLUS);
  rat_times_symbol = add_interpreted_symbol("*_rat", rat2, SymbolTag::TIMES);
  rat_divide_symbol = add_interpreted_symbol("/_rat", rat2, SymbolTag::DIVIDE);
  tmp_types.back() = bool_type;
  rat_leq_symbol = add_interpreted_symbol("<=_rat", universe->make_type(tmp_types), SymbolTag::LEQ);
  rat_equal_symbol = make_equality_symbol(rat_type);

  tmp_types.assign({marker, int_type, int_type, int_type});
  const DataType* int2 = universe->make_type(tmp_types);
  int_plus_symbol = add_interpreted_symbol("+_int", int2, SymbolTag::PLUS);
  int_times_symbol = add_interpreted_symbol("*_int", int2, SymbolTag::TIMES);
  tmp_types.back() = bool_type;
  int_leq_symbol = add_interpreted_symbol("<=_int", universe->make_type(tmp_types), SymbolTag::LEQ);
  int_equal_symbol = make_equality_symbol(int_type);

  // One list serves three sorts in turn: Real to Int for floor, Real to Real once the last entry
  // is replaced, and Real, Real to Real after the push for pow.
  tmp_types.assign({marker, rat_type, int_type});
  floor_symbol = add_interpreted_symbol("floor", universe->make_type(tmp_types), SymbolTag::FLOOR);
  pi_symbol = add_interpreted_symbol("pi", rat_type, SymbolTag::PI);
  tmp_types.back() = rat_type;
  const DataType* rat1 = universe->make_type(tmp_types);
  exp_symbol = add_interpreted_symbol("exp", rat1, SymbolTag::EXP);
  sin_symbol = add_interpreted_symbol("sin", rat1, SymbolTag::SIN);
  log_symbol = add_interpreted_symbol("log", rat1, SymbolTag::LOG);
  asin_symbol = add_interpreted_symbol("asin", rat1, SymbolTag::ASIN);
  tmp_types.push_back(rat_type);
  pow_symbol = add_interpreted_symbol("pow", universe->make_type(tmp_types), SymbolTag::POW);

  // These carry the tag UNKNOWN, so get_tag cannot tell them apart; the is_fprounding tests
  // compare addresses instead.
  fprounding_even_symbol =
      add_interpreted_symbol("fprounding_even", fprounding_type, SymbolTag::UNKNOWN);
  fprounding_zero_symbol =
      add_interpreted_symbol("fprounding_zero", fprounding_type, SymbolTag::UNKNOWN);
  fprounding_plus_inf_symbol =
      add_interpreted_symbol("fprounding_plus_inf", fprounding_type, SymbolTag::UNKNOWN);
  fprounding_minus_inf_symbol =
      add_interpreted_symbol("fprounding_minus_inf", fprounding_type, SymbolTag::UNKNOWN);
}

const Term_* TermManager::make_term(const Symbol* symbol, const TermList& args) {
  typecheck(symbol, args);
  if (simplify_enabled && simplifier != nullptr) {
    // A null result means that the simplifier had nothing to offer, and the term is built as
    // asked.
    if (const Term_* t = (*simplifier)(symbol, args)) return t;
  }
  return do_make_term(symbol, args);
}

// Goes past the type check and the simplifier. The bank is given no argument count and has to rely
// on the symbol's arity, so args must have exactly that many entries.
const Term_* TermManager::do_make_term(const Symbol* symbol, const TermList& args) {
  return term_bank->make_term(symbol, args.empty() ? nullptr : args.data());
}

void TermManager::typecheck(const Symbol* symbol, const TermList& args) {
  if (!typecheck_enabled) return;
  if (args.size() != symbol->get_arity()) {
    typecheck_context = "";
    throw error(std::string("wrong arity for symbol ") + symbol->get_name() + ". expected " +
                std::to_string(symbol->get_arity()) + ", got " + std::to_string(args.size()));
  }
  // A context set by the caller takes precedence over the symbol's name in the error text. It is
  // held in a local because the member is emptied next.
  const char* context = *typecheck_context != '\0' ? typecheck_context : symbol->get_name();
  // Emptied before the checks, so that a failure leaves no stale name behind.
  typecheck_context = "";
  const DataType* sort = symbol->get_type();
  // Argument i is compared with component i + 1, since component 0 is the marker: the first
  // argument of <=_int is held against the Int at index 1.
  for (size_t i = 0; i < args.size(); ++i) typecheck(args[i], sort->get_component(i + 1), context);
}

void TermManager::typecheck(const Term_* term, const DataType* expected,
                            const char* context) const {
  const DataType* actual = term->get_type();
  if (universe->is_subtype(actual, expected)) return;
  throw error("type error. term " + term->to_shallow_str() + " has type " + actual->to_str() +
              ", but " + expected->to_str() + " was expected. (" + context + ")");
}

}  // namespace brox

// Symbol creation and classification: user symbols, bound variables, and the
// interpreted symbols derived per sort or per modulus.
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// The first character of a name carries its class: a backquote marks an interpreted symbol and a
// quote marks a variable. The classification methods below rest on this.
bool starts_with(const Symbol* s, char c) {
  return s->get_name()[0] == c;
}

}  // namespace

// The two reserved first characters are refused because a symbol is classified by them: a nullary
// symbol entered here as 'x would afterwards pass is_variable instead of is_constant.
const Symbol* TermManager::make_symbol(const std::string& name, const DataType* sort) {
  if (name.empty()) throw error("Empty name for symbol");
  if (name[0] == '`' || name[0] == '\'') {
    throw error(std::string("Symbols can't start with the \"") + name[0] + "\" character");
  }
  return signature->add_symbol(name.c_str(), sort);
}

std::string TermManager::get_unused_symbol_name(const std::string& name) {
  return signature->unused_name(name);
}

const Symbol* TermManager::make_unique_symbol(const std::string& name, const DataType* sort) {
  return make_symbol(get_unused_symbol_name(name), sort);
}

namespace {

// The name without origin's identifier, then origin's shape.
uint64_t origin_shape(std::string name, const Term_* origin) {
  // Names that differ just in their origin's identifier get the same name part: k_57 made for term
  // 57 and k_91 made for term 91 both reduce to k_. The first occurrence of the digits is erased,
  // and a name without them is used whole.
  const std::string id = std::to_string(origin->get_id());
  const size_t at = name.find(id);
  if (at != std::string::npos) name.erase(at, id.size());
  return hsh::combine(Symbol::shape_of_name(name.c_str()), origin->get_shape());
}

}  // namespace

const Symbol* TermManager::make_symbol(const std::string& name, const DataType* sort,
                                       const Term_* origin) {
  // Only a symbol made by this call, which no term has yet.
  const uint64_t next = signature->next_symbol_id();
  // The next identifier was read before this call, so a symbol that already existed has a smaller
  // one and keeps the shape it had.
  const Symbol* s = make_symbol(name, sort);
  if (s->get_id() >= next) const_cast<Symbol*>(s)->set_shape(origin_shape(name, origin));
  return s;
}

const Symbol* TermManager::make_unique_symbol(const std::string& name, const DataType* sort,
                                              const Term_* origin) {
  // The shape is computed from the unused name chosen here, not from the name that was passed in.
  return make_symbol(get_unused_symbol_name(name), sort, origin);
}

// Goes straight to the signature because make_symbol refuses the leading quote that variable names
// carry. The caller must supply that quote.
const Symbol* TermManager::make_variable_symbol(const std::string& name, const DataType* sort) {
  return signature->add_symbol(name.c_str(), sort);
}

// Fresh variables are named '0, '1, '2 and so on. The counter moves before the checks, so a call
// that throws still uses up its number.
const Term_* TermManager::make_fresh_variable(const DataType* sort) {
  const std::string name = "'" + std::to_string(fresh_var_counter++);
  // A clash must be an error: taking over the existing symbol would give a variable that may
  // already occur in other terms.
  if (signature->get_symbol(name.c_str()) != nullptr) {
    throw error("impossible to create variable " + name +
                ", because there's already a symbol with the same name");
  }
  if (is_function_type(sort)) throw error("Higher-order variables are not supported");
  return term_bank->make_term(make_variable_symbol(name, sort), nullptr);
}

// A leading digit is refused because such names belong to make_fresh_variable: a variable named 7
// would become '7 and collide with the counter later on.
const Term_* TermManager::make_named_variable(const std::string& name, const DataType* sort) {
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
    throw error("Variable names can't start with a number");
  }
  if (is_function_type(sort)) throw error("Higher-order variables are not supported");
  // The quote is added before the search, so the name tested for being unused is the one that is
  // entered. For x the search starts from 'x, which leaves a constant x untouched.
  const std::string unused = get_unused_symbol_name("'" + name);
  return term_bank->make_term(make_variable_symbol(unused, sort), nullptr);
}

// The two arithmetic sorts get fixed short texts for use in symbol names; other sorts use their
// own printed form.
std::string TermManager::sort_text(const DataType* t) const {
  if (t == rat_type) return "rat";
  if (t == int_type) return "int";
  return t->to_str();
}

// The symbol's type arrives through tmp_types, which the caller must fill just before the call.
// For the prefix "=_" and the key Int the text is "=_int". The cache finds the symbol by sort,
// while the set answers whether a given symbol is of this kind, so both must be updated.
const Symbol* TermManager::make_derived_symbol(SortMap& cache, SymbolSet& set, const char* prefix,
                                               const DataType* key, SymbolTag::tag tag) {
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const std::string text = prefix + sort_text(key);
  const Symbol* s = add_interpreted_symbol(text.c_str(), universe->make_type(tmp_types), tag);
  set.insert(s);
  cache[key] = s;
  return s;
}

// Bool is refused here; make_iff builds the equivalence of two formulas. The cache is tested
// before tmp_types is filled, so a repeated request leaves the scratch list alone.
const Symbol* TermManager::make_equality_symbol(const DataType* sort) {
  if (sort == bool_type) throw error("Equality arguments can't be Boolean");
  if (auto it = equality_symbols.find(sort); it != equality_symbols.end()) return it->second;
  tmp_types.assign({universe->get_application_type(), sort, sort, bool_type});
  return make_derived_symbol(equality_symbols, equality_symbol_set, "=_", sort, SymbolTag::EQ);
}

const Symbol* TermManager::make_term_ite_symbol(const DataType* sort) {
  if (sort == bool_type) throw error("Term-ITE arguments can't be Boolean");
  if (auto it = term_ite_symbols.find(sort); it != term_ite_symbols.end()) return it->second;
  // The components are the head, the condition, the two branches and the result. is_term_ite reads
  // the branch sort from index 2, so this order must not change alone.
  tmp_types.assign({universe->get_application_type(), bool_type, sort, sort, sort});
  return make_derived_symbol(term_ite_symbols, term_ite_symbol_set, "ite_", sort, SymbolTag::ITE);
}

// A quantifier is a binary function from the variable's sort and a Bool body to Bool. A tag other
// than FORALL is handled as EXISTS.
const Symbol* TermManager::make_quantifier_symbol(SymbolTag::tag tag, const DataType* sort) {
  const bool forall = tag == SymbolTag::FORALL;
  SortMap& cache = forall ? forall_symbols : exists_symbols;
  if (auto it = cache.find(sort); it != cache.end()) return it->second;
  tmp_types.assign({universe->get_application_type(), sort, bool_type, bool_type});
  return make_derived_symbol(cache, forall ? forall_symbol_set : exists_symbol_set,
                             forall ? "forall_" : "exists_", sort, tag);
}

const Symbol* TermManager::make_forall_symbol(const DataType* sort) {
  return make_quantifier_symbol(SymbolTag::FORALL, sort);
}

const Symbol* TermManager::make_exists_symbol(const DataType* sort) {
  return make_quantifier_symbol(SymbolTag::EXISTS, sort);
}

// The modulus is part of the symbol and not an argument, so each modulus has its own symbol: 5
// gives int_mod_congr_5, taking two Ints to Bool. Zero, negative and fractional moduli throw
// before they can enter the cache, which is why the cache may be asked first.
const Symbol* TermManager::make_int_modular_congruence_symbol(const QNumber& modulus) {
  auto it = int_mod_congr_symbols.find(modulus);
  if (it != int_mod_congr_symbols.end()) return it->second;
  if (modulus.sign() <= 0 || !modulus.is_integer()) {
    throw Exception("invalid modulus in make_int_modular_congruence_symbol: ") << modulus;
  }
  name_stream.str("");
  name_stream << "int_mod_congr_" << modulus;
  const std::string text = name_stream.str();
  tmp_types.assign({universe->get_application_type(), int_type, int_type, bool_type});
  const Symbol* s = add_interpreted_symbol(text.c_str(), universe->make_type(tmp_types),
                                           SymbolTag::INT_MOD_CONGR);
  // One map recovers the modulus from the symbol for is_int_modular_congruence, the other finds
  // the symbol by modulus.
  int_mod_congr_moduli[s] = modulus;
  int_mod_congr_symbols[modulus] = s;
  return s;
}

bool TermManager::is_term_ite(const Symbol* s, const DataType** sort) const {
  if (!term_ite_symbol_set.contains(s)) return false;
  // Index 2 is the first branch, after the head at 0 and the Bool condition at 1.
  if (sort != nullptr) *sort = s->get_type()->get_component(2);
  return true;
}

bool TermManager::is_int_modular_congruence(const Symbol* s, QNumber* modulus) const {
  auto it = int_mod_congr_moduli.find(s);
  if (it == int_mod_congr_moduli.end()) return false;
  if (modulus != nullptr) *modulus = it->second;
  return true;
}

bool TermManager::is_forall(const Symbol* s, const DataType** sort) const {
  if (!forall_symbol_set.contains(s)) return false;
  // Index 1 is the sort of the bound variable, right after the head.
  if (sort != nullptr) *sort = s->get_type()->get_component(1);
  return true;
}

bool TermManager::is_exists(const Symbol* s, const DataType** sort) const {
  if (!exists_symbol_set.contains(s)) return false;
  if (sort != nullptr) *sort = s->get_type()->get_component(1);
  return true;
}

bool TermManager::is_quantifier(SymbolTag::tag tag, const Symbol* s, const DataType** sort) const {
  return tag == SymbolTag::FORALL ? is_forall(s, sort) : is_exists(s, sort);
}

// At most one of the two tests writes sort, and on false it keeps its former value.
bool TermManager::is_quantifier(const Symbol* s, const DataType** sort) const {
  return is_forall(s, sort) || is_exists(s, sort);
}

// Numerals carry no backquote, so they are recognised by their entry in number_values instead.
bool TermManager::is_interpreted(const Symbol* s) const {
  if (s->get_arity() == 0 && number_values.contains(s)) return true;
  return starts_with(s, '`');
}

bool TermManager::is_uninterpreted_function(const Symbol* s) const {
  return s->get_arity() >= 1 && !starts_with(s, '`');
}

// What remains after numerals, interpreted symbols and variables are ruled out: x is a constant,
// 'x is not. A symbol whose name is a number stops being a constant once make_number has entered
// it in number_values.
bool TermManager::is_constant(const Symbol* s) const {
  return s->get_arity() == 0 && !number_values.contains(s) && !starts_with(s, '`') &&
         !starts_with(s, '\'');
}

bool TermManager::is_variable(const Symbol* s) const {
  return s->get_arity() == 0 && starts_with(s, '\'');
}

}  // namespace brox

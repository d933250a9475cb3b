// Conversions between the integers and the bit-vectors: one symbol per
// bit-vector width for each direction, the bit-vector read as a signed or as
// an unsigned number.
#include <string>

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// A sort whose width the manager never recorded (not made by get_bv_type)
// has no width to pick a symbol by, so it is refused like any other sort.
uint64_t bv_width_or_error(const TermManager& tm, const Term_* t) {
  const DataType* sort = t->get_type();
  if (!sort->is_simple() && sort->get_num_components() == 2 &&
      sort->get_component(0) == tm.bv_type) {
    auto it = tm.type_widths.find(sort->get_component(1));
    if (it != tm.type_widths.end()) return it->second;
  }
  throw TermManager::error("type error. term " + t->to_shallow_str() + " is not a bit vector");
}

}  // namespace

const Symbol* TermManager::make_int_to_bv_symbol(uint64_t w) {
  auto it = int_to_bv_symbols.find(w);
  if (it != int_to_bv_symbols.end()) return it->second;
  // Obtaining a sort reuses tmp_types, so the sort comes before the list.
  const DataType* result = get_bv_type(w);
  tmp_types.assign({universe->get_application_type(), int_type, result});
  const DataType* sort = universe->make_type(tmp_types);
  name_stream.str("");
  name_stream << "int2bv_" << w;
  // add_interpreted_symbol writes into name_stream itself.
  const std::string name = name_stream.str();
  const Symbol* s = add_interpreted_symbol(name.c_str(), sort, SymbolTag::INT_TO_BV);
  int_to_bv_widths[s] = w;
  int_to_bv_symbols[w] = s;
  return s;
}

const Symbol* TermManager::make_int_from_sbv_symbol(uint64_t w) {
  return make_bv_symbol("sbv2int", SymbolTag::INT_FROM_SBV, w, 1, int_from_sbv_widths,
                        int_from_sbv_symbols, int_type);
}

const Symbol* TermManager::make_int_from_ubv_symbol(uint64_t w) {
  return make_bv_symbol("ubv2int", SymbolTag::INT_FROM_UBV, w, 1, int_from_ubv_widths,
                        int_from_ubv_symbols, int_type);
}

// The operand is left to the type check of the term creation entry.
const Term_* TermManager::make_int_to_bv(uint64_t w, const Term_* t) {
  return apply(make_int_to_bv_symbol(w), "make_int_to_bv", t);
}

const Term_* TermManager::make_int_from_sbv(const Term_* t) {
  return apply(make_int_from_sbv_symbol(bv_width_or_error(*this, t)), "make_int_fromsbv", t);
}

const Term_* TermManager::make_int_from_ubv(const Term_* t) {
  return apply(make_int_from_ubv_symbol(bv_width_or_error(*this, t)), "make_int_fromubv", t);
}

bool TermManager::is_int_to_bv(const Symbol* s, uint64_t* w) const {
  return is_bv_symbol(s, int_to_bv_widths, w);
}

bool TermManager::is_int_from_sbv(const Symbol* s, uint64_t* w) const {
  return is_bv_symbol(s, int_from_sbv_widths, w);
}

bool TermManager::is_int_from_ubv(const Symbol* s, uint64_t* w) const {
  return is_bv_symbol(s, int_from_ubv_widths, w);
}

}  // namespace brox

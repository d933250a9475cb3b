// Array operators of the term manager: read, write and constant array, one
// symbol per pair of index and element sort.
#include <string>

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// An array sort has three components: array_type, the index sort at 1 and the element sort at 2.
// The makers and recognisers below rely on these positions.
bool is_array_sort(const TermManager& tm, const DataType* sort) {
  return !sort->is_simple() && sort->get_num_components() == 3 &&
         sort->get_component(0) == tm.array_type;
}

// Lets the term makers read components 1 and 2 without further tests: a term of another sort ends
// in an exception here.
const DataType* array_sort_of(const TermManager& tm, const Term_* a) {
  const DataType* sort = a->get_type();
  if (!is_array_sort(tm, sort)) {
    throw TermManager::error("type error. term " + a->to_shallow_str() + " is not an array");
  }
  return sort;
}

}  // namespace

// Returns the same symbol for the same pair of sorts: the first request builds and stores it,
// later ones find it in array_read_symbols. The write and constant makers below work the same way
// with their own maps.
const Symbol* TermManager::make_array_read_symbol(const DataType* index, const DataType* element) {
  const ArrIndex key{index, element};
  auto it = array_read_symbols.find(key);
  if (it != array_read_symbols.end()) return it->second;
  // Obtaining the array sort reuses tmp_types, so it comes before the list.
  const DataType* array = get_array_type(index, element);
  // A function sort is listed as the application type, then the argument sorts, then the result.
  // Here a read takes an array and an index and gives an element.
  tmp_types.assign({universe->get_application_type(), array, index, element});
  const DataType* sort = universe->make_type(tmp_types);
  const std::string name = "read_" + sort_text(index) + "_" + sort_text(element);
  const Symbol* s = add_interpreted_symbol(name.c_str(), sort, SymbolTag::ARRAY_READ);
  array_read_symbols[key] = s;
  return s;
}

const Symbol* TermManager::make_array_write_symbol(const DataType* index, const DataType* element) {
  const ArrIndex key{index, element};
  auto it = array_write_symbols.find(key);
  if (it != array_write_symbols.end()) return it->second;
  const DataType* array = get_array_type(index, element);
  // A write takes array, index and element and gives an array, so the array sort appears both as
  // first argument and as result.
  tmp_types.assign({universe->get_application_type(), array, index, element, array});
  const DataType* sort = universe->make_type(tmp_types);
  const std::string name = "write_" + sort_text(index) + "_" + sort_text(element);
  const Symbol* s = add_interpreted_symbol(name.c_str(), sort, SymbolTag::ARRAY_WRITE);
  array_write_symbols[key] = s;
  return s;
}

const Symbol* TermManager::make_array_const_symbol(const DataType* index, const DataType* element) {
  const ArrIndex key{index, element};
  auto it = array_const_symbols.find(key);
  if (it != array_const_symbols.end()) return it->second;
  const DataType* array = get_array_type(index, element);
  // The element is the sole argument, so the index sort shows up just inside the result sort.
  tmp_types.assign({universe->get_application_type(), element, array});
  const DataType* sort = universe->make_type(tmp_types);
  // The index sort has to be part of the name: constant arrays with equal elements but different
  // index sorts take the same argument and would otherwise share a name.
  const std::string name = "const_" + sort_text(index) + "_" + sort_text(element);
  const Symbol* s = add_interpreted_symbol(name.c_str(), sort, SymbolTag::ARRAY_CONST);
  array_const_symbols[key] = s;
  return s;
}

// The symbol is chosen from the sort of a alone; the sort of i plays no part in that choice.
const Term_* TermManager::make_array_read(const Term_* a, const Term_* i) {
  const DataType* sort = array_sort_of(*this, a);
  const Symbol* s = make_array_read_symbol(sort->get_component(1), sort->get_component(2));
  return apply(s, "make_array_read", a, i);
}

const Term_* TermManager::make_array_write(const Term_* a, const Term_* i, const Term_* v) {
  const DataType* sort = array_sort_of(*this, a);
  const Symbol* s = make_array_write_symbol(sort->get_component(1), sort->get_component(2));
  return apply(s, "make_array_write", a, i, v);
}

// The caller passes the array sort because v fixes the element sort but says nothing about the
// index sort.
const Term_* TermManager::make_array_const(const DataType* array_sort, const Term_* v) {
  // Tested before the components are read, since the caller may pass a sort of another shape.
  if (!is_array_sort(*this, array_sort)) {
    throw error("type error. type " + array_sort->to_str() + " is not an array");
  }
  const Symbol* s =
      make_array_const_symbol(array_sort->get_component(1), array_sort->get_component(2));
  return apply(s, "make_array_const", v);
}

namespace {

// The array sort of a read or write symbol is its first argument sort, that
// of a constant-array symbol its result sort.
bool recognise_array(const TermManager& tm, const Symbol* s, SymbolTag::tag tag,
                     const DataType** index, const DataType** element) {
  // On a mismatch the outputs are left untouched, so callers may read them only after a true
  // result.
  if (tm.get_tag(s) != tag) return false;
  // Component 0 of a function sort is the application type, so component 1 is the first argument.
  // For a constant array that argument is the element, hence the result sort is used there.
  const DataType* array =
      tag == SymbolTag::ARRAY_CONST ? s->get_output_type() : s->get_type()->get_component(1);
  if (index != nullptr) *index = array->get_component(1);
  if (element != nullptr) *element = array->get_component(2);
  return true;
}

}  // namespace

bool TermManager::is_array_read(const Symbol* s, const DataType** index,
                                const DataType** element) const {
  return recognise_array(*this, s, SymbolTag::ARRAY_READ, index, element);
}

bool TermManager::is_array_write(const Symbol* s, const DataType** index,
                                 const DataType** element) const {
  return recognise_array(*this, s, SymbolTag::ARRAY_WRITE, index, element);
}

bool TermManager::is_array_const(const Symbol* s, const DataType** index,
                                 const DataType** element) const {
  return recognise_array(*this, s, SymbolTag::ARRAY_CONST, index, element);
}

}  // namespace brox

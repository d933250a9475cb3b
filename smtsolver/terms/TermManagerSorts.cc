// Sorts of the term manager: built-in, bit-vector, floating-point, array,
// function, compound and named sorts, and the queries on them.
#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

// A width becomes a simple sort named by its decimal digits, so width 32 gives the sort "32". Both
// maps are filled together: width_types finds the sort again on the next call, and type_widths
// lets get_width_from_type turn the sort back into its number.
const DataType* TermManager::get_type_from_width(uint64_t width) {
  auto it = width_types.find(width);
  if (it != width_types.end()) return it->second;
  // name_stream is shared by several methods and keeps its old text. Without the reset, asking for
  // 32 after 8 would build the name "832".
  name_stream.str("");
  name_stream << width;
  const DataType* t = universe->make_type(name_stream.str());
  width_types[width] = t;
  type_widths[t] = width;
  return t;
}

// Widths are kept in 32 bits by the bit-vector engines; a wider sort would
// wrap there into another width, and width 0 has no values at all.
const DataType* TermManager::get_bv_type(uint64_t width) {
  if (width == 0 || width > max_sort_index) {
    throw error("Unknown indexed sort BitVec " + std::to_string(width));
  }
  const DataType* w = get_type_from_width(width);
  // A bit-vector sort is the pair of bv_type and the width sort. is_finite_domain_type relies on
  // this layout when it reads component 1 as the width.
  tmp_types.assign({bv_type, w});
  return universe->make_type(tmp_types);
}

// A sort that is no width sort gives 0, which no caller can mistake for a
// bit-vector width.
uint64_t TermManager::get_width_from_type(const DataType* width_sort) const {
  auto it = type_widths.find(width_sort);
  return it == type_widths.end() ? 0 : it->second;
}

// Gives null for a sort that is not a pair headed by fp_type, or whose second component was not
// registered by get_fp_type. The result points into type_formats, so the caller must not free it.
const TermManager::Format* TermManager::get_fp_format(const DataType* sort) const {
  if (sort->is_simple() || sort->get_num_components() != 2 || sort->get_component(0) != fp_type) {
    return nullptr;
  }
  auto it = type_formats.find(sort->get_component(1));
  return it == type_formats.end() ? nullptr : &it->second;
}

// mant_width leaves out the hidden bit, while the error text shows the index with it: (8, 23) is
// the sort with indices 8 and 24. The bound on mant_width is therefore one tighter than the bound
// on exp_width.
const DataType* TermManager::get_fp_type(uint64_t exp_width, uint64_t mant_width) {
  // The significand index counts the hidden bit: it is mant_width + 1.
  if (exp_width == 0 || exp_width > max_sort_index || mant_width >= max_sort_index) {
    throw error("Unknown indexed sort FloatingPoint " + std::to_string(exp_width) + " " +
                std::to_string(mant_width + 1));
  }
  // The lower limit of 2 applies just while type checking is on; the range check above holds in
  // either mode.
  if (typecheck_enabled && (exp_width < 2 || mant_width < 2)) {
    throw error("too small exponent and/or mantissa width for FP numbers: " +
                std::to_string(exp_width) + ", " + std::to_string(mant_width) + " (min is 2, 2)");
  }
  const Format f(exp_width, mant_width);
  const DataType* format_sort;
  auto it = format_types.find(f);
  if (it != format_types.end()) {
    format_sort = it->second;
  } else {
    name_stream.str("");
    // The colon keeps different pairs apart: (1, 12) and (11, 2) would otherwise both be named
    // "112". It also keeps a format sort distinct from a width sort, whose name is digits alone.
    name_stream << exp_width << ':' << mant_width;
    format_sort = universe->make_type(name_stream.str());
    // The two maps are inverses and must be filled together: format_types finds the sort for a
    // format, type_formats finds the format for a sort.
    format_types[f] = format_sort;
    type_formats[format_sort] = f;
  }
  tmp_types.assign({fp_type, format_sort});
  return universe->make_type(tmp_types);
}

// The component order is array_type, index, element. Function sorts are refused in both places,
// and Bool is refused too when forbid_bool_args is set.
const DataType* TermManager::get_array_type(const DataType* index, const DataType* element) {
  if (forbid_bool_args && (index == bool_type || element == bool_type)) {
    throw error("Arrays with Bool as argument are not supported");
  }
  if (is_function_type(index) || is_function_type(element)) {
    throw error("Arrays with functions as arguments are not supported");
  }
  tmp_types.assign({array_type, index, element});
  return universe->make_type(tmp_types);
}

// The layout is the application type, then the arguments, then the result, which is what
// is_function_type takes apart. A Bool result is accepted even under forbid_bool_args, so
// predicates can still be declared.
const DataType* TermManager::get_function_type(const TypeList& args, const DataType* result) {
  for (const DataType* a : args) {
    if (is_function_type(a)) throw error("Higher-order functions not supported");
    if (forbid_bool_args && a == bool_type) {
      throw error("Functions with Bool arguments not supported");
    }
  }
  if (is_function_type(result)) throw error("Higher-order functions not supported");
  // args must not be tmp_types itself, since this assignment overwrites the scratch list before
  // args is copied into it.
  tmp_types.assign({universe->get_application_type()});
  tmp_types.insert(tmp_types.end(), args.begin(), args.end());
  tmp_types.push_back(result);
  return universe->make_type(tmp_types);
}

const DataType* TermManager::get_compound_type(const TypeList& components) {
  for (const DataType* c : components) {
    if (is_function_type(c) || (forbid_bool_args && c == bool_type)) {
      throw error("Higher-order compound types not supported");
    }
  }
  return universe->make_type(components);
}

// With lookup_only set, an unknown name gives null and creates nothing; otherwise the sort is made
// once and then found by name.
const DataType* TermManager::get_simple_type(const std::string& name, bool lookup_only) {
  auto it = simple_types.find(name);
  if (it != simple_types.end()) return it->second;
  if (lookup_only) return nullptr;
  const DataType* t = universe->make_type(name);
  simple_types[name] = t;
  return t;
}

// args and result are optional and are written just when the answer is true. For the components
// (application, Int, Real, Bool), n is 4, so args becomes Int and Real, and result becomes Bool.
// The minimum of three components stands for the head, one argument and the result.
bool TermManager::is_function_type(const DataType* t, TypeList* args,
                                   const DataType** result) const {
  const size_t n = t->get_num_components();
  if (t->is_simple() || n < 3 || t->get_component(0) != universe->get_application_type()) {
    return false;
  }
  if (args != nullptr) {
    args->clear();
    for (size_t i = 1; i + 1 < n; ++i) args->push_back(t->get_component(i));
  }
  if (result != nullptr) *result = t->get_component(n - 1);
  return true;
}

bool TermManager::is_finite_domain_type(const DataType* t, QNumber* count) const {
  if (t == bool_type) {
    if (count != nullptr) *count = QNumber(2);
    return true;
  }
  if (t == fprounding_type) {
    if (count != nullptr) *count = QNumber(4);
    return true;
  }
  if (t->is_simple() || t->get_num_components() != 2) return false;
  if (t->get_component(0) == bv_type) {
    // Component 1 is a sort and not a number, so its width is looked up first. Width 8 gives a
    // count of 256.
    if (count != nullptr) BVNumber::pow2(get_width_from_type(t->get_component(1)), *count);
    return true;
  }
  if (t->get_component(0) == fp_type && count != nullptr) {
    auto it = type_formats.find(t->get_component(1));
    if (it != type_formats.end()) {
      BVNumber::pow2(it->second.exp_width + it->second.mant_width + 1, *count);
    }
  }
  return false;
}

// Works in either argument order: Int with Real gives Real both ways. Unrelated sorts throw, so a
// caller need not test for null.
const DataType* TermManager::get_supertype(const DataType* a, const DataType* b) const {
  if (is_subtype(a, b)) return b;
  if (is_subtype(b, a)) return a;
  throw error("unrelated types: " + a->to_str() + " and " + b->to_str());
}

bool TermManager::is_subtype(const DataType* a, const DataType* b) const {
  return universe->is_subtype(a, b);
}

}  // namespace brox

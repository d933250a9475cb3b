// Bit-vector operators of the term manager: symbol makers cached both ways,
// term makers that pick the symbol from the tested operand, and recognisers.
#include <string>

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// The width of t's sort, or a type error. The two wordings are the ones that
// callers already match on: two-operand operators say "bit vector", the
// one-operand and indexed ones "bit-vector".
uint64_t bv_width_of(const TermManager& tm, const Term_* t, const char* wording) {
  // A bit-vector sort is a pair of bv_type and a type that encodes the width. Shape and head are
  // tested before the second component is decoded, so another sort raises the error instead of
  // yielding a meaningless width.
  const DataType* sort = t->get_type();
  if (sort->is_simple() || sort->get_num_components() != 2 ||
      sort->get_component(0) != tm.bv_type) {
    throw TermManager::error("type error. term " + t->to_shallow_str() + " is not a " + wording);
  }
  return tm.get_width_from_type(sort->get_component(1));
}

const char* const kBinaryWording = "bit vector";
const char* const kUnaryWording = "bit-vector";

}  // namespace

// Makes or finds the symbol of an operator fixed by its width. The two maps are inverse and filled
// together: symbols answers the next request for w, and widths is what the recogniser searches, so
// a symbol left out of it would not be recognised. A null result means that the operator returns
// its operand's sort.
const Symbol* TermManager::make_bv_symbol(const char* base_name, SymbolTag::tag tag, uint64_t w,
                                          uint64_t arity, SymbolMap<uint64_t>& widths,
                                          WidthMap& symbols, const DataType* result) {
  auto it = symbols.find(w);
  if (it != symbols.end()) return it->second;
  // Obtaining a sort reuses tmp_types, so every sort comes before the list.
  const DataType* operand = get_bv_type(w);
  // The list is the application type, arity copies of the operand sort, and the result. For bvult
  // at width 8 that gives the application type, two 8-bit sorts and the Boolean sort.
  tmp_types.assign({universe->get_application_type()});
  tmp_types.insert(tmp_types.end(), arity, operand);
  tmp_types.push_back(result != nullptr ? result : operand);
  const DataType* sort = universe->make_type(tmp_types);
  // Drops whatever an earlier name left in the shared stream.
  name_stream.str("");
  name_stream << base_name << '_' << w;
  // add_interpreted_symbol writes into name_stream itself.
  const std::string name = name_stream.str();
  const Symbol* s = add_interpreted_symbol(name.c_str(), sort, tag);
  widths[s] = w;
  symbols[w] = s;
  return s;
}

// The same scheme for operators that also carry an amount. Amount and width together form the key,
// so rotating 8-bit terms by 1 and by 2 uses two symbols.
const Symbol* TermManager::make_bv_symbol(const char* base_name, SymbolTag::tag tag,
                                          uint64_t amount, uint64_t w, uint64_t arity,
                                          SymbolMap<BVIndex1>& indices, Index1Map& symbols,
                                          const DataType* result) {
  const BVIndex1 key{amount, w};
  auto it = symbols.find(key);
  if (it != symbols.end()) return it->second;
  const DataType* operand = get_bv_type(w);
  tmp_types.assign({universe->get_application_type()});
  tmp_types.insert(tmp_types.end(), arity, operand);
  tmp_types.push_back(result != nullptr ? result : operand);
  const DataType* sort = universe->make_type(tmp_types);
  name_stream.str("");
  // The separator between the numbers keeps names distinct: without it, amount 1 at width 12 and
  // amount 11 at width 2 would both end in 112.
  name_stream << base_name << '_' << amount << '_' << w;
  const std::string name = name_stream.str();
  const Symbol* s = add_interpreted_symbol(name.c_str(), sort, tag);
  // The key is stored as amount, then width, the order in which is_bv_symbol hands the two back.
  indices[s] = key;
  symbols[key] = s;
  return s;
}

// The operands may differ in width, so both widths identify the symbol. Widths 8 and 4 give
// bvconcat_8_4 with a 12-bit result; the sum in the key follows from the other two and does not
// split symbols further.
const Symbol* TermManager::make_bv_concat_symbol(uint64_t w1, uint64_t w2) {
  const BVIndex2 key{w1, w2, w1 + w2};
  auto it = bv_concat_symbols.find(key);
  if (it != bv_concat_symbols.end()) return it->second;
  // The three sorts are obtained before tmp_types is filled, because get_bv_type reuses that list.
  const DataType* first = get_bv_type(w1);
  const DataType* second = get_bv_type(w2);
  const DataType* result = get_bv_type(w1 + w2);
  tmp_types.assign({universe->get_application_type(), first, second, result});
  const DataType* sort = universe->make_type(tmp_types);
  name_stream.str("");
  name_stream << "bvconcat_" << w1 << '_' << w2;
  const std::string name = name_stream.str();
  const Symbol* s = add_interpreted_symbol(name.c_str(), sort, SymbolTag::BV_CONCAT);
  bv_concat_indices[s] = key;
  bv_concat_symbols[key] = s;
  return s;
}

// The range is the term maker's to check; a symbol is made for any indices.
const Symbol* TermManager::make_bv_extract_symbol(uint64_t hi, uint64_t lo, uint64_t w) {
  // The operand width belongs in the key: bits 3 to 0 of an 8-bit and of a 16-bit term have the
  // same result sort but different argument sorts.
  const BVIndex2 key{hi, lo, w};
  auto it = bv_extract_symbols.find(key);
  if (it != bv_extract_symbols.end()) return it->second;
  const DataType* operand = get_bv_type(w);
  // Both ends are included, so bits 7 to 4 make a 4-bit result. The subtraction is unsigned and
  // needs hi >= lo, which make_bv_extract ensures before it calls this.
  const DataType* result = get_bv_type(hi - lo + 1);
  tmp_types.assign({universe->get_application_type(), operand, result});
  const DataType* sort = universe->make_type(tmp_types);
  name_stream.str("");
  name_stream << "bvextract_" << hi << '_' << lo << '_' << w;
  const std::string name = name_stream.str();
  const Symbol* s = add_interpreted_symbol(name.c_str(), sort, SymbolTag::BV_EXTRACT);
  bv_extract_indices[s] = key;
  bv_extract_symbols[key] = s;
  return s;
}

// Single-width operators: symbol maker, term maker and recogniser. The
// operator names are passed with a leading underscore because some of them
// (and, or, xor, not) are operator tokens that cannot be pasted.
#define BV_SINGLE_SYMBOL(op, base, TAG, arity, result)                                             \
  const Symbol* TermManager::make_bv##op##_symbol(uint64_t w) {                                    \
    const DataType* res = result;                                                                  \
    return make_bv_symbol(base, SymbolTag::TAG, w, arity, bv##op##_widths, bv##op##_symbols, res); \
  }                                                                                                \
  bool TermManager::is_bv##op(const Symbol* s, uint64_t* w) const {                                \
    return is_bv_symbol(s, bv##op##_widths, w);                                                    \
  }

// The symbol is chosen by the width of a alone; b has no part in the choice. The result expression
// is evaluated in the symbol maker before make_bv_symbol starts on tmp_types, so it may itself
// call get_bv_type.
#define BV_BINARY(op, base, TAG, result)                                  \
  BV_SINGLE_SYMBOL(op, base, TAG, 2, result)                              \
  const Term_* TermManager::make_bv##op(const Term_* a, const Term_* b) { \
    const uint64_t w = bv_width_of(*this, a, kBinaryWording);             \
    return apply(make_bv##op##_symbol(w), "make_bv" #op, a, b);           \
  }

// Passes a null result, so a unary operator returns the sort of its operand.
#define BV_UNARY(op, base, TAG)                              \
  BV_SINGLE_SYMBOL(op, base, TAG, 1, nullptr)                \
  const Term_* TermManager::make_bv##op(const Term_* t) {    \
    const uint64_t w = bv_width_of(*this, t, kUnaryWording); \
    return apply(make_bv##op##_symbol(w), "make_bv" #op, t); \
  }

// The result expression is pasted into a function whose parameters are called amount and w, and
// the extensions below use these names; renaming the parameters means changing those lines too.
// Extending an 8-bit term by 4 gives get_bv_type(12).
#define BV_INDEXED(op, base, TAG, result)                                                         \
  const Symbol* TermManager::make_bv##op##_symbol(uint64_t amount, uint64_t w) {                  \
    const DataType* res = result;                                                                 \
    return make_bv_symbol(base, SymbolTag::TAG, amount, w, 1, bv##op##_indices, bv##op##_symbols, \
                          res);                                                                   \
  }                                                                                               \
  const Term_* TermManager::make_bv##op(uint64_t amount, const Term_* t) {                        \
    const uint64_t w = bv_width_of(*this, t, kUnaryWording);                                      \
    return apply(make_bv##op##_symbol(amount, w), "make_bv" #op, t);                              \
  }                                                                                               \
  bool TermManager::is_bv##op(const Symbol* s, uint64_t* amount, uint64_t* w) const {             \
    return is_bv_symbol(s, bv##op##_indices, amount, w);                                          \
  }

// In the last argument, nullptr keeps the operand's sort. The four order comparisons give
// bool_type and so can stand as formulas, while _comp gives a one-bit vector that can feed further
// bit-vector operators. A new line here also needs its pair of maps, bv..._symbols and
// bv..._widths or bv..._indices, in the class.
BV_UNARY(_not, "bvnot", BV_NOT)
BV_BINARY(_and, "bvand", BV_AND, nullptr)
BV_BINARY(_or, "bvor", BV_OR, nullptr)
BV_BINARY(_xor, "bvxor", BV_XOR, nullptr)
BV_BINARY(_ult, "bvult", BV_ULT, bool_type)
BV_BINARY(_slt, "bvslt", BV_SLT, bool_type)
BV_BINARY(_ule, "bvule", BV_ULE, bool_type)
BV_BINARY(_sle, "bvsle", BV_SLE, bool_type)
BV_BINARY(_comp, "bvcomp", BV_COMP, get_bv_type(1))
BV_UNARY(_neg, "bvneg", BV_NEG)
BV_BINARY(_add, "bvadd", BV_ADD, nullptr)
BV_BINARY(_sub, "bvsub", BV_SUB, nullptr)
BV_BINARY(_mul, "bvmul", BV_MUL, nullptr)
BV_BINARY(_udiv, "bvudiv", BV_UDIV, nullptr)
BV_BINARY(_sdiv, "bvsdiv", BV_SDIV, nullptr)
BV_BINARY(_urem, "bvurem", BV_UREM, nullptr)
BV_BINARY(_srem, "bvsrem", BV_SREM, nullptr)
BV_BINARY(_lshl, "bvlshl", BV_LSHL, nullptr)
BV_BINARY(_lshr, "bvlshr", BV_LSHR, nullptr)
BV_BINARY(_ashr, "bvashr", BV_ASHR, nullptr)

// Rotations keep the width; extensions add `amount` bits. The amount is kept
// as given (no reduction modulo the width), so equal requests share a symbol.
BV_INDEXED(_rotate_left, "bvrol", BV_ROL, nullptr)
BV_INDEXED(_rotate_right, "bvror", BV_ROR, nullptr)
BV_INDEXED(_zero_extend, "bvzext", BV_ZEXT, get_bv_type(w + amount))
BV_INDEXED(_sign_extend, "bvsext", BV_SEXT, get_bv_type(w + amount))

#undef BV_INDEXED
#undef BV_UNARY
#undef BV_BINARY
#undef BV_SINGLE_SYMBOL

const Term_* TermManager::make_bv_concat(const Term_* a, const Term_* b) {
  // Unlike the binary operators above, concatenation measures both operands, since the second
  // width also selects the symbol.
  const uint64_t w1 = bv_width_of(*this, a, kBinaryWording);
  const uint64_t w2 = bv_width_of(*this, b, kBinaryWording);
  return apply(make_bv_concat_symbol(w1, w2), "make_bv_concat", a, b);
}

const Term_* TermManager::make_bv_extract(uint64_t hi, uint64_t lo, const Term_* t) {
  // Tested first, because the later test looks only at hi. Together they give lo <= hi < w, so the
  // result has between 1 and w bits.
  if (hi < lo) {
    throw Exception("bv extraction of an empty range: [") << hi << ":" << lo << "]";
  }
  const uint64_t w = bv_width_of(*this, t, kUnaryWording);
  // Bits count from 0, so the highest one is w - 1: at width 8, [7:0] is accepted and [8:0] is
  // rejected.
  if (hi >= w) {
    throw Exception("range too large in bv extraction. arg has width ")
        << w << ", but range is [" << hi << ":" << lo << "]";
  }
  return apply(make_bv_extract_symbol(hi, lo, w), "make_bv_extract", t);
}

// Recognition is a lookup in the map the symbol maker filled, without parsing names or sorts. The
// type of the map selects among the three overloads. A caller may pass null for a number it does
// not need, and on false nothing is written.
bool TermManager::is_bv_symbol(const Symbol* s, const SymbolMap<BVIndex2>& indices, uint64_t* first,
                               uint64_t* second, uint64_t* third) const {
  auto it = indices.find(s);
  if (it == indices.end()) return false;
  if (first != nullptr) *first = it->second.first;
  if (second != nullptr) *second = it->second.second;
  if (third != nullptr) *third = it->second.third;
  return true;
}

// For rotations and extensions: first is the amount and second the operand width, not the width of
// the result.
bool TermManager::is_bv_symbol(const Symbol* s, const SymbolMap<BVIndex1>& indices,
                               uint64_t* amount, uint64_t* w) const {
  auto it = indices.find(s);
  if (it == indices.end()) return false;
  if (amount != nullptr) *amount = it->second.first;
  if (w != nullptr) *w = it->second.second;
  return true;
}

// The width reported is that of the operands, also for comparisons, whose result has another sort.
bool TermManager::is_bv_symbol(const Symbol* s, const SymbolMap<uint64_t>& widths,
                               uint64_t* w) const {
  auto it = widths.find(s);
  if (it == widths.end()) return false;
  if (w != nullptr) *w = it->second;
  return true;
}

// Only the operand widths: the result width is their sum.
bool TermManager::is_bv_concat(const Symbol* s, uint64_t* w1, uint64_t* w2) const {
  return is_bv_symbol(s, bv_concat_indices, w1, w2, nullptr);
}

// The outputs follow the order in which make_bv_extract_symbol builds its key: hi, lo, operand
// width.
bool TermManager::is_bv_extract(const Symbol* s, uint64_t* hi, uint64_t* lo, uint64_t* w) const {
  return is_bv_symbol(s, bv_extract_indices, hi, lo, w);
}

}  // namespace brox

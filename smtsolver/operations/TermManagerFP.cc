// Floating-point operators of the term manager: symbol makers cached both
// ways, term makers that take the format from the tested operand, and
// recognisers.
#include <string>

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

using Format = TermManager::Format;
using FPFormatCast = TermManager::FPFormatCast;

// Flags of make_fp_symbol.
constexpr int kBoolResult = 1;
// Adds the rounding mode as a further first operand. The two flags are separate bits, each tested
// on its own by make_fp_symbol.
constexpr int kRounded = 2;

// Being noreturn, it lets callers go on as if their test had passed, without a dummy return value.
// The expectation is appended directly to the term, so it has to start with a space.
[[noreturn]] void type_error(const Term_* t, const char* expectation) {
  throw TermManager::error("type error. term " + t->to_shallow_str() + expectation);
}

// A sort whose format or width the manager never recorded (not made by
// get_fp_type or get_bv_type) has no index to build a symbol for, so such an
// operand is refused like one of any other sort.
bool bv_width_of(const TermManager& tm, const DataType* sort, uint64_t& w) {
  // A bit-vector sort is bv_type applied to one argument that stands for the width. That argument
  // is itself a type, so the number comes from type_widths and not from the sort. When the result
  // is false, w is left untouched.
  if (sort->is_simple() || sort->get_num_components() != 2 ||
      sort->get_component(0) != tm.bv_type) {
    return false;
  }
  auto it = tm.type_widths.find(sort->get_component(1));
  if (it == tm.type_widths.end()) return false;
  w = it->second;
  return true;
}

// The format is returned by value, so the caller does not depend on the table entry while it
// creates further sorts and symbols.
Format format_or_error(const TermManager& tm, const Term_* t) {
  const Format* f = tm.get_fp_format(t->get_type());
  if (f == nullptr) type_error(t, " is not a FP");
  return *f;
}

// The one maker of the format-indexed symbols: `arity` operands of sort
// fp(e, m), the first replaced by the rounding mode when `rounded`.
const Symbol* format_symbol(TermManager& tm, const char* base, SymbolTag::tag tag, uint64_t arity,
                            bool rounded, bool bool_result, TermManager::FormatMap& symbol_map,
                            TermManager::SymbolMap<Format>& index_map, uint64_t e, uint64_t m) {
  // The format alone is the key, so each operator needs its own pair of maps. Sharing symbol_map
  // between two operators would hand out the symbol of whichever was made first.
  const Format key(e, m);
  auto it = symbol_map.find(key);
  if (it != symbol_map.end()) return it->second;
  // Obtaining a sort reuses tmp_types, so every sort comes before the list.
  const DataType* operand = tm.get_fp_type(e, m);
  // The list reads head, operands, result, which puts the first operand at index 1. For a rounded
  // addition in format (8, 23), arity is 3 and the list ends as application type, rounding mode,
  // fp, fp, fp: the mode overwrites one of the three operands, so arity has to count it.
  tm.tmp_types.assign({tm.universe->get_application_type()});
  tm.tmp_types.insert(tm.tmp_types.end(), arity, operand);
  tm.tmp_types.push_back(bool_result ? tm.bool_type : operand);
  if (rounded) tm.tmp_types[1] = tm.fprounding_type;
  const DataType* sort = tm.universe->make_type(tm.tmp_types);
  tm.name_stream.str("");
  // Base "fpadd" with format (8, 23) gives the name "fpadd_8_23".
  tm.name_stream << base << '_' << e << '_' << m;
  // add_interpreted_symbol writes into name_stream itself.
  const std::string name = tm.name_stream.str();
  const Symbol* s = tm.add_interpreted_symbol(name.c_str(), sort, tag);
  // Both directions are filled together: symbol_map finds the symbol again for a format, index_map
  // lets the recogniser read the format back from the symbol. A symbol missing from index_map
  // would not be recognised as this operator.
  index_map[s] = key;
  symbol_map[key] = s;
  return s;
}

// Which side of a conversion is a bit-vector; that side's key fields are
// (0, width).
enum class Side { FP_TO_FP, BV_TO_FP, FP_TO_BV };

// Works like format_symbol, but the key holds two formats and the operand and result sorts may
// differ. The key must have its bit-vector side in the form given at Side, because only the
// mantissa field of that side is read as the width.
const Symbol* conversion_symbol(TermManager& tm, const char* base, SymbolTag::tag tag,
                                const FPFormatCast& key, Side side, bool rounded,
                                TermManager::CastMap& symbol_map,
                                TermManager::SymbolMap<FPFormatCast>& index_map) {
  auto it = symbol_map.find(key);
  if (it != symbol_map.end()) return it->second;
  // Both sorts are obtained before tmp_types is filled, since obtaining a sort reuses that list.
  const DataType* src = side == Side::BV_TO_FP ? tm.get_bv_type(key.src_mant)
                                               : tm.get_fp_type(key.src_exp, key.src_mant);
  const DataType* dst = side == Side::FP_TO_BV ? tm.get_bv_type(key.dst_mant)
                                               : tm.get_fp_type(key.dst_exp, key.dst_mant);
  tm.tmp_types.assign({tm.universe->get_application_type()});
  // The rounding mode is inserted here as an extra operand, whereas format_symbol overwrites a
  // slot it has already counted.
  if (rounded) tm.tmp_types.push_back(tm.fprounding_type);
  tm.tmp_types.push_back(src);
  tm.tmp_types.push_back(dst);
  const DataType* sort = tm.universe->make_type(tm.tmp_types);
  // The second underscore keeps these names apart from the format-indexed
  // ones whatever the numbers.
  tm.name_stream.str("");
  tm.name_stream << base << "__";
  // The exponent field of a bit-vector side is left out of the name. A cast from (8, 23) to (11,
  // 52) is "fpcast__8_23_11_52", a conversion from (8, 23) to 32 bits is "fptobv__8_23_32", and
  // one from 32 signed bits to (8, 23) is "fpfromsbv__32_8_23".
  if (side != Side::BV_TO_FP) tm.name_stream << key.src_exp << '_';
  tm.name_stream << key.src_mant << '_';
  if (side != Side::FP_TO_BV) tm.name_stream << key.dst_exp << '_';
  tm.name_stream << key.dst_mant;
  const std::string name = tm.name_stream.str();
  const Symbol* s = tm.add_interpreted_symbol(name.c_str(), sort, tag);
  index_map[s] = key;
  symbol_map[key] = s;
  return s;
}

// Each output pointer may be null, which is how the callers drop the key fields that carry no
// information. Nothing is written when the symbol is not in the map.
bool is_cast_symbol(const TermManager::SymbolMap<FPFormatCast>& index_map, const Symbol* s,
                    uint64_t* a, uint64_t* b, uint64_t* c, uint64_t* d) {
  auto it = index_map.find(s);
  if (it == index_map.end()) return false;
  const FPFormatCast& k = it->second;
  if (a != nullptr) *a = k.src_exp;
  if (b != nullptr) *b = k.src_mant;
  if (c != nullptr) *c = k.dst_exp;
  if (d != nullptr) *d = k.dst_mant;
  return true;
}

}  // namespace

// Covers the operators on two floating-point operands: without kRounded the arity is 2, with it 3,
// because the rounding mode counts as an operand. Without kBoolResult the result has the operands'
// format.
const Symbol* TermManager::make_fp_symbol(const char* base, SymbolTag::tag tag, int flags,
                                          FormatMap& symbol_map, SymbolMap<Format>& index_map,
                                          uint64_t e, uint64_t m) {
  const bool rounded = (flags & kRounded) != 0;
  return format_symbol(*this, base, tag, rounded ? 3 : 2, rounded, (flags & kBoolResult) != 0,
                       symbol_map, index_map, e, m);
}

// Makes the classification tests, which take one operand, no rounding mode, and yield a Boolean.
const Symbol* TermManager::make_fp_is_symbol(const char* base, SymbolTag::tag tag,
                                             FormatMap& symbol_map, SymbolMap<Format>& index_map,
                                             uint64_t e, uint64_t m) {
  return format_symbol(*this, base, tag, 1, false, true, symbol_map, index_map, e, m);
}

// A symbol is recognised by its presence in the operator's own map, not by its name or tag. Either
// output pointer may be null, and both targets keep their values when the answer is false.
bool TermManager::is_fp_symbol(const SymbolMap<Format>& index_map, const Symbol* s, uint64_t* e,
                               uint64_t* m) const {
  auto it = index_map.find(s);
  if (it == index_map.end()) return false;
  if (e != nullptr) *e = it->second.exp_width;
  if (m != nullptr) *m = it->second.mant_width;
  return true;
}

// Symbol maker and recogniser of a format-indexed operator; `make` is the
// expression that makes its symbol.
#define FP_FORMAT_SYMBOL(op, make)                                                \
  const Symbol* TermManager::make_fp_##op##_symbol(uint64_t e, uint64_t m) {      \
    return make;                                                                  \
  }                                                                               \
  bool TermManager::is_fp_##op(const Symbol* s, uint64_t* e, uint64_t* m) const { \
    return is_fp_symbol(fp_##op##_formats, s, e, m);                              \
  }

// The operator name is pasted into the member names: op add uses fp_add_symbols and fp_add_formats
// and defines make_fp_add_symbol and is_fp_add. A new operator needs those four members declared
// in the class.
#define FP_SHARED(op, base, TAG, flags) \
  FP_FORMAT_SYMBOL(                     \
      op, make_fp_symbol(base, SymbolTag::TAG, flags, fp_##op##_symbols, fp_##op##_formats, e, m))
// For operators with one floating-point operand whose result has the same format. As in
// format_symbol, arity includes the rounding mode, so sqrt passes 2 and neg passes 1.
#define FP_OWN(op, base, TAG, arity, rounded)                                            \
  FP_FORMAT_SYMBOL(op, format_symbol(*this, base, SymbolTag::TAG, arity, rounded, false, \
                                     fp_##op##_symbols, fp_##op##_formats, e, m))
// Arity, rounding and result sort are fixed by make_fp_is_symbol, so only name and tag are left to
// give.
#define FP_PREDICATE(op, base, TAG) \
  FP_FORMAT_SYMBOL(                 \
      op, make_fp_is_symbol(base, SymbolTag::TAG, fp_##op##_symbols, fp_##op##_formats, e, m))

// Term maker: the format comes from the tested operand, the other operands
// are left to the type check of the term creation entry.
#define FP_TERM(op, params, tested, ...)                                                         \
  const Term_* TermManager::make_fp_##op params {                                                \
    const Format f = format_or_error(*this, tested);                                             \
    return apply(make_fp_##op##_symbol(f.exp_width, f.mant_width), "make_fp_" #op, __VA_ARGS__); \
  }
// The format is read from a alone. If b has another format, the symbol is still the one for a's
// format, and the mismatch is left to the later type check.
#define FP_BINARY(op) FP_TERM(op, (const Term_* a, const Term_* b), a, a, b)
// The tested operand is a and not rm, since a rounding mode has no format to read. In the
// application rm still comes first, matching the slot that format_symbol gives it.
#define FP_ROUNDED_BINARY(op) \
  FP_TERM(op, (const Term_* rm, const Term_* a, const Term_* b), a, rm, a, b)
// Needs only a symbol maker that takes (e, m), so it also serves as_ieeebv, whose symbol maker is
// written out by hand among the conversions.
#define FP_UNARY(op) FP_TERM(op, (const Term_* t), t, t)
#define FP_ROUNDED_UNARY(op) FP_TERM(op, (const Term_* rm, const Term_* t), t, rm, t)

// The entries below must agree with the term makers that follow: an operator with kRounded needs
// the rounded form, which passes rm as well, or the number of arguments would not match the
// symbol's sort.
FP_SHARED(equal, "fpeq", FP_EQ, kBoolResult)
FP_SHARED(lt, "fplt", FP_LT, kBoolResult)
FP_SHARED(le, "fple", FP_LE, kBoolResult)
FP_SHARED(add, "fpadd", FP_ADD, kRounded)
FP_SHARED(sub, "fpsub", FP_SUB, kRounded)
FP_SHARED(mul, "fpmul", FP_MUL, kRounded)
FP_SHARED(div, "fpdiv", FP_DIV, kRounded)
FP_SHARED(min, "fpmin", FP_MIN, 0)
FP_SHARED(max, "fpmax", FP_MAX, 0)
FP_OWN(neg, "fpneg", FP_NEG, 1, false)
FP_OWN(abs, "fpabs", FP_ABS, 1, false)
FP_OWN(sqrt, "fpsqrt", FP_SQRT, 2, true)
FP_OWN(round_to_int, "fproundtoint", FP_ROUND_TO_INT, 2, true)

FP_BINARY(equal)
FP_BINARY(lt)
FP_BINARY(le)
FP_BINARY(min)
FP_BINARY(max)
FP_ROUNDED_BINARY(add)
FP_ROUNDED_BINARY(sub)
FP_ROUNDED_BINARY(mul)
FP_ROUNDED_BINARY(div)
FP_UNARY(neg)
FP_UNARY(abs)
FP_ROUNDED_UNARY(sqrt)
FP_ROUNDED_UNARY(round_to_int)

FP_PREDICATE(isnan, "fpisnan", FP_ISNAN)
FP_PREDICATE(isinf, "fpisinf", FP_ISINF)
FP_PREDICATE(iszero, "fpiszero", FP_ISZERO)
FP_PREDICATE(issubnormal, "fpissubnormal", FP_ISSUBNORMAL)
FP_PREDICATE(isnormal, "fpisnormal", FP_ISNORMAL)
FP_PREDICATE(isneg, "fpisneg", FP_ISNEG)
FP_PREDICATE(ispos, "fpispos", FP_ISPOS)
FP_UNARY(isnan)
FP_UNARY(isinf)
FP_UNARY(iszero)
FP_UNARY(issubnormal)
FP_UNARY(isnormal)
FP_UNARY(isneg)
FP_UNARY(ispos)
FP_UNARY(as_ieeebv)

#undef FP_ROUNDED_UNARY
#undef FP_TERM
#undef FP_UNARY
#undef FP_ROUNDED_BINARY
#undef FP_BINARY
#undef FP_PREDICATE
#undef FP_OWN
#undef FP_SHARED
#undef FP_FORMAT_SYMBOL

// Conversions.

const Symbol* TermManager::make_fp_cast_symbol(uint64_t e1, uint64_t m1, uint64_t e2, uint64_t m2) {
  // The key lists source before destination. Rounding is needed because the destination may be
  // unable to hold the source value exactly.
  return conversion_symbol(*this, "fpcast", SymbolTag::FP_CAST, {e1, m1, e2, m2}, Side::FP_TO_FP,
                           true, fp_cast_symbols, fp_cast_formats);
}

const Symbol* TermManager::make_fp_from_sbv_symbol(uint64_t w, uint64_t e, uint64_t m) {
  // The leading 0 fills the unused exponent field of the bit-vector side, and w goes into the
  // mantissa field, where conversion_symbol looks for it.
  return conversion_symbol(*this, "fpfromsbv", SymbolTag::FP_FROM_SBV, {0, w, e, m}, Side::BV_TO_FP,
                           true, fp_from_sbv_symbols, fp_from_sbv_formats);
}

const Symbol* TermManager::make_fp_from_ubv_symbol(uint64_t w, uint64_t e, uint64_t m) {
  return conversion_symbol(*this, "fpfromubv", SymbolTag::FP_FROM_UBV, {0, w, e, m}, Side::BV_TO_FP,
                           true, fp_from_ubv_symbols, fp_from_ubv_formats);
}

const Symbol* TermManager::make_fp_to_bv_symbol(uint64_t e, uint64_t m, uint64_t w) {
  // Here the destination is the bit-vector, so 0 and w take the last two fields.
  return conversion_symbol(*this, "fptobv", SymbolTag::FP_TO_BV, {e, m, 0, w}, Side::FP_TO_BV, true,
                           fp_to_bv_symbols, fp_to_bv_formats);
}

const Symbol* TermManager::make_fp_as_ieeebv_symbol(uint64_t e, uint64_t m) {
  // The width is one sign bit plus exponent and mantissa bits: (8, 23) gives 32. The pattern is
  // taken over bit for bit, so there is no rounding mode.
  return conversion_symbol(*this, "fpasbv", SymbolTag::FP_AS_IEEEBV, {e, m, 0, e + m + 1},
                           Side::FP_TO_BV, false, fp_as_ieeebv_symbols, fp_as_ieeebv_formats);
}

const Symbol* TermManager::make_fp_from_ieeebv_symbol(uint64_t e, uint64_t m) {
  // Mirror image of make_fp_as_ieeebv_symbol, with the same derived width on the source side.
  return conversion_symbol(*this, "fpfromieeebv", SymbolTag::FP_FROM_IEEEBV, {0, e + m + 1, e, m},
                           Side::BV_TO_FP, false, fp_from_ieeebv_symbols, fp_from_ieeebv_formats);
}

bool TermManager::is_fp_cast(const Symbol* s, uint64_t* e1, uint64_t* m1, uint64_t* e2,
                             uint64_t* m2) const {
  return is_cast_symbol(fp_cast_formats, s, e1, m1, e2, m2);
}

bool TermManager::is_fp_from_sbv(const Symbol* s, uint64_t* w, uint64_t* e, uint64_t* m) const {
  // The null pointer skips the exponent field of the bit-vector side, which is 0 in every key made
  // for this map.
  return is_cast_symbol(fp_from_sbv_formats, s, nullptr, w, e, m);
}

bool TermManager::is_fp_from_ubv(const Symbol* s, uint64_t* w, uint64_t* e, uint64_t* m) const {
  return is_cast_symbol(fp_from_ubv_formats, s, nullptr, w, e, m);
}

bool TermManager::is_fp_to_bv(const Symbol* s, uint64_t* e, uint64_t* m, uint64_t* w) const {
  return is_cast_symbol(fp_to_bv_formats, s, e, m, nullptr, w);
}

bool TermManager::is_fp_as_ieeebv(const Symbol* s, uint64_t* e, uint64_t* m) const {
  // The width is not reported, because it follows from the format as e + m + 1.
  return is_cast_symbol(fp_as_ieeebv_formats, s, e, m, nullptr, nullptr);
}

bool TermManager::is_fp_from_ieeebv(const Symbol* s, uint64_t* e, uint64_t* m) const {
  return is_cast_symbol(fp_from_ieeebv_formats, s, nullptr, nullptr, e, m);
}

// The source format comes from the operand, while the caller chooses the target format (e2, m2).
const Term_* TermManager::make_fp_cast(uint64_t e2, uint64_t m2, const Term_* rm, const Term_* t) {
  const Format f = format_or_error(*this, t);
  return apply(make_fp_cast_symbol(f.exp_width, f.mant_width, e2, m2), "make_fp_cast", rm, t);
}

const Term_* TermManager::make_fp_from_sbv(uint64_t e, uint64_t m, const Term_* rm,
                                           const Term_* t) {
  uint64_t w = 0;
  // The width has to be read from the operand first, since it is part of the symbol's key. On
  // failure type_error throws, so w is never used with its initial 0.
  if (!bv_width_of(*this, t->get_type(), w)) type_error(t, " is not a BV");
  return apply(make_fp_from_sbv_symbol(w, e, m), "make_fp_from_sbv", rm, t);
}

const Term_* TermManager::make_fp_from_ubv(uint64_t e, uint64_t m, const Term_* rm,
                                           const Term_* t) {
  uint64_t w = 0;
  if (!bv_width_of(*this, t->get_type(), w)) type_error(t, " is not a BV");
  return apply(make_fp_from_ubv_symbol(w, e, m), "make_fp_from_ubv", rm, t);
}

const Term_* TermManager::make_fp_to_bv(uint64_t w, const Term_* rm, const Term_* t) {
  // The operand supplies only the floating-point format; the width of the result cannot be derived
  // from it and is the caller's choice.
  const Format f = format_or_error(*this, t);
  return apply(make_fp_to_bv_symbol(f.exp_width, f.mant_width, w), "make_fp_to_bv", rm, t);
}

const Term_* TermManager::make_fp_from_ieeebv(uint64_t e, uint64_t m, const Term_* t) {
  uint64_t w = 0;
  // The operand must have exactly the width of the format: for (8, 23) a 32-bit vector is accepted
  // and a 31-bit one refused. The width is compared only after bv_width_of has set it.
  if (!bv_width_of(*this, t->get_type(), w) || w != e + m + 1) {
    type_error(t, " is not of the correct BV type");
  }
  return apply(make_fp_from_ieeebv_symbol(e, m), "make_fp_from_ieeebv", t);
}

}  // namespace brox

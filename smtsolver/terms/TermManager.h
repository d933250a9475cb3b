// The owner and factory of every sort, symbol and term of one solver
// instance. Operator symbols are made once per parameter and cached both ways,
// so that a symbol is found, and recognised, by one lookup. The operator
// families of bit-vectors, arrays, floating point and conversions are further
// members of this class, defined with the term operations.
#ifndef SMTSOLVER_TERMS_TERMMANAGER_H
#define SMTSOLVER_TERMS_TERMMANAGER_H

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/FreeVariableVisitorCallback.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermSimplifier.h"
#include "smtsolver/terms/TypeUniverse.h"

namespace brox {

// Keeps the sorts, symbols and terms it hands out: callers get raw pointers that stay valid until
// gc, one of the free functions or the destructor removes the object. Sorts are made first, then
// symbols over them, then terms through make_term. Several members are scratch space shared
// between calls (tmp_types, name_stream, typecheck_context), and nothing here locks, so one
// manager must not be used from two threads at once.
class TermManager {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // Cache keys of the parameterised operators.
  struct BVIndex1 {
    // The two indices of a rotate or extend symbol, its amount and the width of its operand.
    uint64_t first;
    uint64_t second;
    bool operator==(const BVIndex1&) const = default;
    // Distinct pairs get distinct hashes while both numbers fit in 32 bits, as any width up to
    // max_sort_index does: first 8 and second 32 give 8 * 4294967296 + 32 = 34359738400. Larger
    // numbers may collide, which costs a comparison but not a wrong answer, since operator== looks
    // at both fields.
    uint64_t hash() const { return (first << 32) + second; }
  };
  // Concat has two widths but shares this three-field key with extract, whose indices are hi, lo
  // and the operand width.
  struct BVIndex2 {
    uint64_t first;
    uint64_t second;
    uint64_t third;
    bool operator==(const BVIndex2&) const = default;
    // The fields overlap from 2^20 on, so the hash does not identify a key: the triples 0, 1, 0
    // and 0, 0, 1048576 both give 1048576. Lookups stay right because operator== decides.
    uint64_t hash() const { return (first << 40) + (second << 20) + third; }
  };
  // Sorts are told apart by address here, which requires one object per sort.
  struct ArrIndex {
    const DataType* index_type;
    const DataType* element_type;
    bool operator==(const ArrIndex&) const = default;
    uint64_t hash() const {
      // Exclusive or ignores the order, so an array from Int to Real and one from Real to Int hash
      // alike, and any sort paired with itself hashes to 0; operator== separates them. The hash
      // comes from addresses, so the order of walking such a map may change from run to run.
      return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(index_type)) ^
             static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element_type));
    }
  };
  // Indices of a conversion between two formats. Where one side is a bit-vector, its exponent
  // field is 0 and its mantissa field has to carry the width: from 32 bits to format (8, 24) is 0,
  // 32, 8, 24.
  struct FPFormatCast {
    uint64_t src_exp;
    uint64_t src_mant;
    uint64_t dst_exp;
    uint64_t dst_mant;
    bool operator==(const FPFormatCast&) const = default;
    // The sum is symmetric, so a conversion and its reverse share a hash: 8, 24 to 11, 53 and 11,
    // 53 to 8, 24 both give 19 * 4294967296 + 77 = 81604378701. Equality compares source with
    // source and target with target and so keeps them apart.
    uint64_t hash() const { return ((src_exp << 32) | src_mant) + ((dst_exp << 32) | dst_mant); }
  };
  // Packs both widths into one word, exponent above mantissa: (8, 24) gives 34359738392. Two
  // formats cannot collide while both widths stay below 2^32.
  struct FormatHash {
    uint64_t operator()(const IEEEFloat::format& f) const {
      return (f.exp_width << 32) | f.mant_width;
    }
  };
  // Numerals are cached by the value a key points to, so a lookup can pass
  // the caller's own rational.
  struct NumberCache_hash_eq {
    // One functor type fills both the hash and the equality slot of number_cache. Both overloads
    // follow their pointers, so a null key is not allowed.
    uint64_t operator()(const QNumber* q) const { return q->hash(); }
    bool operator()(const QNumber* a, const QNumber* b) const { return *a == *b; }
  };

  // A bit-vector numeral of a small value, by width and value.
  struct BVNumeralKey {
    uint64_t width;
    int64_t value;
    bool operator==(const BVNumeralKey&) const = default;
    // The unsigned product wraps, and as the multiplier is odd, no two values of one width share a
    // hash. Value 0 hashes to its width, so 0 at width 32 gives 32.
    uint64_t hash() const { return uint64_t(value) * 0x9e3779b97f4a7c15ULL + width; }
  };

  using Format = IEEEFloat::format;
  // Symbols are the keys here, by address; this is the direction that recognises a symbol. The
  // sort, width, index, array, format and cast maps below run the other way and find a symbol from
  // its parameters.
  template <class V>
  using SymbolMap = hsh::HashMap<const Symbol*, V>;
  using SymbolSet = hsh::HashSet<const Symbol*>;
  using SortMap = hsh::HashMap<const DataType*, const Symbol*>;
  using WidthMap = hsh::HashMap<uint64_t, const Symbol*>;
  using Index1Map = hsh::HashMap<BVIndex1, const Symbol*, Hasher<BVIndex1>>;
  using Index2Map = hsh::HashMap<BVIndex2, const Symbol*, Hasher<BVIndex2>>;
  using ArrMap = hsh::HashMap<ArrIndex, const Symbol*, Hasher<ArrIndex>>;
  using FormatMap = hsh::HashMap<Format, const Symbol*, FormatHash>;
  using CastMap = hsh::HashMap<FPFormatCast, const Symbol*, Hasher<FPFormatCast>>;

  TermManager();
  // Virtual because make_term is: a subclass can be deleted through a TermManager pointer. While
  // the constructor runs, virtual calls still reach this class's own make_term.
  virtual ~TermManager();
  // A copy would own the same universe, signature and bank, and the second destructor would delete
  // them again.
  TermManager(const TermManager&) = delete;
  TermManager& operator=(const TermManager&) = delete;

  // Term creation entry: checked, offered to the simplifier, hash-consed.
  virtual const Term_* make_term(const Symbol* symbol, const TermList& args);
  const Term_* do_make_term(const Symbol* symbol, const TermList& args);
  // Not const, unlike the overload for a single term: when checking is on it empties
  // typecheck_context, so a context given for one application does not carry over to the next.
  void typecheck(const Symbol* symbol, const TermList& args);
  void typecheck(const Term_* term, const DataType* expected, const char* context) const;

  // Standard signature and interpreted symbols.
  void initialize_standard_signature();
  const Symbol* add_interpreted_symbol(const char* base_name, const DataType* sort,
                                       SymbolTag::tag tag);
  SymbolTag::tag get_tag(const Symbol* symbol) const { return symbol->get_tag(); }

  // Sorts. The largest bit-vector width and floating-point index; a sort
  // index of 0 or above it is refused with "Unknown indexed sort ...".
  static constexpr uint64_t max_sort_index = 0xffffffffu;
  const DataType* get_bv_type(uint64_t width);
  const DataType* get_type_from_width(uint64_t width);
  uint64_t get_width_from_type(const DataType* width_sort) const;
  // The format of a floating-point sort, null for any other sort.
  const Format* get_fp_format(const DataType* sort) const;
  const DataType* get_fp_type(uint64_t exp_width, uint64_t mant_width);
  const DataType* get_fprounding_type() const { return fprounding_type; }
  const DataType* get_array_type(const DataType* index, const DataType* element);
  const DataType* get_function_type(const TypeList& args, const DataType* result);
  const DataType* get_compound_type(const TypeList& components);
  const DataType* get_simple_type(const std::string& name, bool lookup_only);
  bool is_function_type(const DataType* t, TypeList* args = nullptr,
                        const DataType** result = nullptr) const;
  bool is_finite_domain_type(const DataType* t, QNumber* count = nullptr) const;
  const DataType* get_supertype(const DataType* a, const DataType* b) const;
  bool is_subtype(const DataType* a, const DataType* b) const;

  // Symbols.
  const Symbol* make_symbol(const std::string& name, const DataType* sort);
  const Symbol* make_unique_symbol(const std::string& name, const DataType* sort);
  // A symbol made for the term origin and named after its identifier: a
  // new one takes its shape from the rest of its name and origin's shape,
  // not from the identifier.
  const Symbol* make_symbol(const std::string& name, const DataType* sort, const Term_* origin);
  const Symbol* make_unique_symbol(const std::string& name, const DataType* sort,
                                   const Term_* origin);
  std::string get_unused_symbol_name(const std::string& name);
  const Term_* make_fresh_variable(const DataType* sort);
  const Term_* make_named_variable(const std::string& name, const DataType* sort);
  // The constructor calls this for Real and then for Int in the middle of building the standard
  // signature, when floor_symbol and others are still null, so it must not depend on them.
  const Symbol* make_equality_symbol(const DataType* sort);
  const Symbol* make_term_ite_symbol(const DataType* sort);
  const Symbol* make_quantifier_symbol(SymbolTag::tag tag, const DataType* sort);
  const Symbol* make_forall_symbol(const DataType* sort);
  const Symbol* make_exists_symbol(const DataType* sort);
  // The modulus belongs to the symbol and is no argument of the term, so congruence modulo 3 and
  // modulo 5 are two symbols.
  const Symbol* make_int_modular_congruence_symbol(const QNumber& modulus);
  // The tests from here on answer for a symbol and can also give back its parameter through an
  // optional pointer; rely on that output when the answer is true.
  bool is_term_ite(const Symbol* s, const DataType** sort = nullptr) const;
  bool is_int_modular_congruence(const Symbol* s, QNumber* modulus = nullptr) const;
  bool is_forall(const Symbol* s, const DataType** sort = nullptr) const;
  bool is_exists(const Symbol* s, const DataType** sort = nullptr) const;
  bool is_quantifier(SymbolTag::tag tag, const Symbol* s, const DataType** sort = nullptr) const;
  bool is_quantifier(const Symbol* s, const DataType** sort = nullptr) const;
  bool is_interpreted(const Symbol* s) const;
  bool is_uninterpreted_function(const Symbol* s) const;
  bool is_constant(const Symbol* s) const;
  bool is_variable(const Symbol* s) const;

  // Boolean, arithmetic and quantifier terms.
  const Term_* make_and(const Term_* a, const Term_* b);
  // and_symbol and or_symbol take two arguments, so a longer chain is nested: three disjuncts need
  // make_or(make_or(a, b), c).
  const Term_* make_or(const Term_* a, const Term_* b);
  const Term_* make_not(const Term_* a);
  const Term_* make_iff(const Term_* a, const Term_* b);
  const Term_* make_equal(const Term_* a, const Term_* b);
  const Term_* make_term_ite(const Term_* c, const Term_* t, const Term_* e);
  // Leq, plus and times exist once for Real and once for Int. No sort is passed, so the operands
  // have to settle which symbol is used.
  const Term_* make_leq(const Term_* a, const Term_* b);
  const Term_* make_plus(const Term_* a, const Term_* b);
  const Term_* make_times(const Term_* a, const Term_* b);
  // Division, pi, exp, sin, log, asin and pow have a symbol for Real alone, so their results are
  // Real. Floor, declared among them, takes a Real and gives an Int.
  const Term_* make_divide(const Term_* a, const Term_* b);
  const Term_* make_floor(const Term_* a);
  const Term_* make_pi();
  const Term_* make_exp(const Term_* a);
  const Term_* make_sin(const Term_* a);
  const Term_* make_log(const Term_* a);
  const Term_* make_asin(const Term_* a);
  const Term_* make_pow(const Term_* base, const Term_* exponent);
  const Term_* make_int_modular_congruence(const QNumber& modulus, const Term_* a, const Term_* b);
  const Term_* make_constant(const Symbol* s);
  const Term_* make_uninterpreted_function(const Symbol* s, const TermList& args);
  const Term_* make_number(const QNumber& q);
  const Term_* make_number(int32_t n);
  const Term_* make_forall(const Term_* var, const Term_* body);
  const Term_* make_exists(const Term_* var, const Term_* body);
  const Term_* make_quantifier(SymbolTag::tag tag, const Term_* var, const Term_* body);

  // Bit-vector operators: one symbol per index, made on first use and cached
  // both ways; the term makers pick the symbol from the tested operand.
  const Symbol* make_bv_symbol(const char* base_name, SymbolTag::tag tag, uint64_t w,
                               uint64_t arity, SymbolMap<uint64_t>& widths, WidthMap& symbols,
                               const DataType* result);
  // Meant for operators with an amount beside the width. The two maps must be the pair of one
  // operator, since a symbol entered in another's map would be recognised as that other operator.
  const Symbol* make_bv_symbol(const char* base_name, SymbolTag::tag tag, uint64_t amount,
                               uint64_t w, uint64_t arity, SymbolMap<BVIndex1>& indices,
                               Index1Map& symbols, const DataType* result);
  const Symbol* make_bv_concat_symbol(uint64_t w1, uint64_t w2);
  // The operand width w is an index beside hi and lo because the symbol's sort names its
  // argument's sort: extracting bits 7 to 0 from 16 and from 32 bits takes two symbols.
  const Symbol* make_bv_extract_symbol(uint64_t hi, uint64_t lo, uint64_t w);
  const Symbol* make_bv_not_symbol(uint64_t w);
  const Symbol* make_bv_and_symbol(uint64_t w);
  const Symbol* make_bv_or_symbol(uint64_t w);
  const Symbol* make_bv_xor_symbol(uint64_t w);
  const Symbol* make_bv_ult_symbol(uint64_t w);
  const Symbol* make_bv_slt_symbol(uint64_t w);
  const Symbol* make_bv_ule_symbol(uint64_t w);
  const Symbol* make_bv_sle_symbol(uint64_t w);
  const Symbol* make_bv_comp_symbol(uint64_t w);
  const Symbol* make_bv_neg_symbol(uint64_t w);
  const Symbol* make_bv_add_symbol(uint64_t w);
  const Symbol* make_bv_sub_symbol(uint64_t w);
  const Symbol* make_bv_mul_symbol(uint64_t w);
  const Symbol* make_bv_udiv_symbol(uint64_t w);
  const Symbol* make_bv_sdiv_symbol(uint64_t w);
  const Symbol* make_bv_urem_symbol(uint64_t w);
  const Symbol* make_bv_srem_symbol(uint64_t w);
  const Symbol* make_bv_lshl_symbol(uint64_t w);
  const Symbol* make_bv_lshr_symbol(uint64_t w);
  const Symbol* make_bv_ashr_symbol(uint64_t w);
  // The amount is an index of the symbol, not an argument: rotating 32 bits by 3 and by 5 takes
  // two symbols. The shifts above take the amount as a second term and need one symbol per width.
  const Symbol* make_bv_rotate_left_symbol(uint64_t amount, uint64_t w);
  const Symbol* make_bv_rotate_right_symbol(uint64_t amount, uint64_t w);
  const Symbol* make_bv_zero_extend_symbol(uint64_t amount, uint64_t w);
  const Symbol* make_bv_sign_extend_symbol(uint64_t amount, uint64_t w);
  const Term_* make_bv_concat(const Term_* a, const Term_* b);
  const Term_* make_bv_extract(uint64_t hi, uint64_t lo, const Term_* t);
  const Term_* make_bv_not(const Term_* t);
  const Term_* make_bv_and(const Term_* a, const Term_* b);
  const Term_* make_bv_or(const Term_* a, const Term_* b);
  const Term_* make_bv_xor(const Term_* a, const Term_* b);
  // There is no greater-than maker: a > b is built by swapping the operands, make_bv_ult(b, a),
  // and a >= b likewise with make_bv_ule.
  const Term_* make_bv_ult(const Term_* a, const Term_* b);
  const Term_* make_bv_slt(const Term_* a, const Term_* b);
  const Term_* make_bv_ule(const Term_* a, const Term_* b);
  const Term_* make_bv_sle(const Term_* a, const Term_* b);
  const Term_* make_bv_comp(const Term_* a, const Term_* b);
  const Term_* make_bv_neg(const Term_* t);
  const Term_* make_bv_add(const Term_* a, const Term_* b);
  const Term_* make_bv_sub(const Term_* a, const Term_* b);
  const Term_* make_bv_mul(const Term_* a, const Term_* b);
  const Term_* make_bv_udiv(const Term_* a, const Term_* b);
  const Term_* make_bv_sdiv(const Term_* a, const Term_* b);
  const Term_* make_bv_urem(const Term_* a, const Term_* b);
  const Term_* make_bv_srem(const Term_* a, const Term_* b);
  const Term_* make_bv_lshl(const Term_* a, const Term_* b);
  const Term_* make_bv_lshr(const Term_* a, const Term_* b);
  const Term_* make_bv_ashr(const Term_* a, const Term_* b);
  const Term_* make_bv_rotate_left(uint64_t amount, const Term_* t);
  const Term_* make_bv_rotate_right(uint64_t amount, const Term_* t);
  const Term_* make_bv_zero_extend(uint64_t amount, const Term_* t);
  const Term_* make_bv_sign_extend(uint64_t amount, const Term_* t);
  bool is_bv_symbol(const Symbol* s, const SymbolMap<BVIndex2>& indices, uint64_t* first,
                    uint64_t* second, uint64_t* third) const;
  bool is_bv_symbol(const Symbol* s, const SymbolMap<BVIndex1>& indices, uint64_t* amount,
                    uint64_t* w) const;
  bool is_bv_symbol(const Symbol* s, const SymbolMap<uint64_t>& widths, uint64_t* w) const;
  bool is_bv_concat(const Symbol* s, uint64_t* w1 = nullptr, uint64_t* w2 = nullptr) const;
  bool is_bv_extract(const Symbol* s, uint64_t* hi = nullptr, uint64_t* lo = nullptr,
                     uint64_t* w = nullptr) const;
  bool is_bv_not(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_and(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_or(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_xor(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_ult(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_slt(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_ule(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_sle(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_comp(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_neg(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_add(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_sub(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_mul(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_udiv(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_sdiv(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_urem(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_srem(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_lshl(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_lshr(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_ashr(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_bv_rotate_left(const Symbol* s, uint64_t* amount = nullptr, uint64_t* w = nullptr) const;
  bool is_bv_rotate_right(const Symbol* s, uint64_t* amount = nullptr, uint64_t* w = nullptr) const;
  bool is_bv_zero_extend(const Symbol* s, uint64_t* amount = nullptr, uint64_t* w = nullptr) const;
  bool is_bv_sign_extend(const Symbol* s, uint64_t* amount = nullptr, uint64_t* w = nullptr) const;

  // Bit-vector numerals.
  const Term_* make_bv_number(const QNumber& value, uint64_t width);
  const Term_* make_bv_number(int32_t value, uint64_t width);
  // The constant of a bit pattern (bit-vector and floating-point numerals):
  // with type checking on, value must be a whole non-negative number that
  // fits in width bits (family names the numerals in the errors, "bv" or
  // "FP"); the symbol is named value_suffix and made with the sort sort_of
  // gives, and remembers its value.
  const Term_* make_pattern_number(const QNumber& value, uint64_t width, const char* family,
                                   const std::string& suffix,
                                   const std::function<const DataType*()>& sort_of);

  // Array operators, one symbol per pair of index and element sort.
  const Symbol* make_array_read_symbol(const DataType* index, const DataType* element);
  const Symbol* make_array_write_symbol(const DataType* index, const DataType* element);
  const Symbol* make_array_const_symbol(const DataType* index, const DataType* element);
  const Term_* make_array_read(const Term_* a, const Term_* i);
  const Term_* make_array_write(const Term_* a, const Term_* i, const Term_* v);
  // The array sort must be passed because v can fix the element sort but says nothing of the index
  // sort.
  const Term_* make_array_const(const DataType* array_sort, const Term_* v);
  bool is_array_read(const Symbol* s, const DataType** index = nullptr,
                     const DataType** element = nullptr) const;
  bool is_array_write(const Symbol* s, const DataType** index = nullptr,
                      const DataType** element = nullptr) const;
  bool is_array_const(const Symbol* s, const DataType** index = nullptr,
                      const DataType** element = nullptr) const;

  // Substitution: every outermost occurrence of a key is replaced, all at
  // once; the map also memoises the image of every subterm visited.
  const Term_* substitute(const Term_* t, const TermList& from, const TermList& to);
  // from and to run in parallel, from[i] becoming to[i], so their lengths must agree. Replacing
  // all at once means that x, y to y, x turns f(x, y) into f(y, x) and not into f(x, x). The map
  // given is also the memo, so it can be carried to another call with the same lists but not with
  // different ones.
  const Term_* substitute(const Term_* t, const TermList& from, const TermList& to,
                          hsh::HashMap<const Term_*, const Term_*>& subst,
                          std::vector<bool>& marks);
  // No lists are passed, so subst has to hold the replacements before the call.
  const Term_* substitute(const Term_* t, hsh::HashMap<const Term_*, const Term_*>& subst,
                          std::vector<bool>& marks, bool typecheck);
  const Term_* existentially_quantify(const Term_* t, const TermList& constants);

  // Floating-point operators: one symbol per format, or per pair of formats
  // for the conversions (a bit-vector side is written as exponent width 0),
  // made on first use and cached both ways.
  const Symbol* make_fp_symbol(const char* base, SymbolTag::tag tag, int flags,
                               FormatMap& symbol_map, SymbolMap<Format>& index_map, uint64_t e,
                               uint64_t m);
  const Symbol* make_fp_is_symbol(const char* base, SymbolTag::tag tag, FormatMap& symbol_map,
                                  SymbolMap<Format>& index_map, uint64_t e, uint64_t m);
  bool is_fp_symbol(const SymbolMap<Format>& index_map, const Symbol* s, uint64_t* e,
                    uint64_t* m) const;
  const Symbol* make_fp_equal_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_lt_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_le_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_neg_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_add_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_sub_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_mul_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_div_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_sqrt_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_abs_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_min_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_max_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_round_to_int_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_isnan_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_isinf_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_iszero_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_issubnormal_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_isnormal_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_isneg_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_ispos_symbol(uint64_t e, uint64_t m);
  // Takes a single format although its caches are keyed by FPFormatCast; the vector on the other
  // side has a width that follows from e and m.
  const Symbol* make_fp_as_ieeebv_symbol(uint64_t e, uint64_t m);
  const Symbol* make_fp_from_ieeebv_symbol(uint64_t e, uint64_t m);
  bool is_fp_equal(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_lt(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_le(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_neg(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_add(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_sub(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_mul(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_div(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_sqrt(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_abs(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_min(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_max(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_round_to_int(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_isnan(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_isinf(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_iszero(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_issubnormal(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_isnormal(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_isneg(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_ispos(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_as_ieeebv(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  bool is_fp_from_ieeebv(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr) const;
  const Symbol* make_fp_cast_symbol(uint64_t e1, uint64_t m1, uint64_t e2, uint64_t m2);
  // Parameters run from source to target: the vector's width comes first here and last in
  // make_fp_to_bv_symbol.
  const Symbol* make_fp_from_sbv_symbol(uint64_t w, uint64_t e, uint64_t m);
  const Symbol* make_fp_from_ubv_symbol(uint64_t w, uint64_t e, uint64_t m);
  const Symbol* make_fp_to_bv_symbol(uint64_t e, uint64_t m, uint64_t w);
  bool is_fp_cast(const Symbol* s, uint64_t* e1 = nullptr, uint64_t* m1 = nullptr,
                  uint64_t* e2 = nullptr, uint64_t* m2 = nullptr) const;
  bool is_fp_from_sbv(const Symbol* s, uint64_t* w = nullptr, uint64_t* e = nullptr,
                      uint64_t* m = nullptr) const;
  bool is_fp_from_ubv(const Symbol* s, uint64_t* w = nullptr, uint64_t* e = nullptr,
                      uint64_t* m = nullptr) const;
  bool is_fp_to_bv(const Symbol* s, uint64_t* e = nullptr, uint64_t* m = nullptr,
                   uint64_t* w = nullptr) const;
  const Term_* make_fp_equal(const Term_* a, const Term_* b);
  const Term_* make_fp_lt(const Term_* a, const Term_* b);
  const Term_* make_fp_le(const Term_* a, const Term_* b);
  const Term_* make_fp_min(const Term_* a, const Term_* b);
  const Term_* make_fp_max(const Term_* a, const Term_* b);
  // Operations that may have to round take a rounding mode as their first argument, a term such as
  // make_fprounding_even() gives. Comparison, min, max, neg and abs have no such argument, as
  // their results need no rounding.
  const Term_* make_fp_add(const Term_* rm, const Term_* a, const Term_* b);
  const Term_* make_fp_sub(const Term_* rm, const Term_* a, const Term_* b);
  const Term_* make_fp_mul(const Term_* rm, const Term_* a, const Term_* b);
  const Term_* make_fp_div(const Term_* rm, const Term_* a, const Term_* b);
  const Term_* make_fp_neg(const Term_* t);
  const Term_* make_fp_abs(const Term_* t);
  const Term_* make_fp_as_ieeebv(const Term_* t);
  const Term_* make_fp_isnan(const Term_* t);
  const Term_* make_fp_isinf(const Term_* t);
  const Term_* make_fp_iszero(const Term_* t);
  const Term_* make_fp_issubnormal(const Term_* t);
  const Term_* make_fp_isnormal(const Term_* t);
  const Term_* make_fp_isneg(const Term_* t);
  const Term_* make_fp_ispos(const Term_* t);
  const Term_* make_fp_sqrt(const Term_* rm, const Term_* t);
  const Term_* make_fp_round_to_int(const Term_* rm, const Term_* t);
  // e2 and m2 are the target format; the source format has to come from t's sort.
  const Term_* make_fp_cast(uint64_t e2, uint64_t m2, const Term_* rm, const Term_* t);
  const Term_* make_fp_from_sbv(uint64_t e, uint64_t m, const Term_* rm, const Term_* t);
  const Term_* make_fp_from_ubv(uint64_t e, uint64_t m, const Term_* rm, const Term_* t);
  const Term_* make_fp_to_bv(uint64_t w, const Term_* rm, const Term_* t);
  // The pattern's width alone does not fix the format, since 32 bits can be divided between
  // exponent and mantissa in several ways, so e and m are given.
  const Term_* make_fp_from_ieeebv(uint64_t e, uint64_t m, const Term_* t);

  // Floating-point numerals and the four rounding-mode constants.
  bool is_fprounding_even(const Symbol* s) const { return s == fprounding_even_symbol; }
  bool is_fprounding_zero(const Symbol* s) const { return s == fprounding_zero_symbol; }
  bool is_fprounding_plus_inf(const Symbol* s) const { return s == fprounding_plus_inf_symbol; }
  bool is_fprounding_minus_inf(const Symbol* s) const { return s == fprounding_minus_inf_symbol; }
  const Symbol* get_fprounding_even() const { return fprounding_even_symbol; }
  const Symbol* get_fprounding_zero() const { return fprounding_zero_symbol; }
  const Symbol* get_fprounding_plus_inf() const { return fprounding_plus_inf_symbol; }
  const Symbol* get_fprounding_minus_inf() const { return fprounding_minus_inf_symbol; }
  // Creates nothing: the four make functions for rounding symbols return those entered by the
  // constructor, the same ones the getters give.
  const Symbol* make_fprounding_even_symbol() { return fprounding_even_symbol; }
  const Symbol* make_fprounding_zero_symbol() { return fprounding_zero_symbol; }
  const Symbol* make_fprounding_plus_inf_symbol() { return fprounding_plus_inf_symbol; }
  const Symbol* make_fprounding_minus_inf_symbol() { return fprounding_minus_inf_symbol; }
  const Term_* make_fprounding_even();
  const Term_* make_fprounding_zero();
  const Term_* make_fprounding_plus_inf();
  const Term_* make_fprounding_minus_inf();
  // bits is the raw pattern and needs no rounding. make_fp_rat_number starts from a value, and as
  // 1/10 has no finite binary expansion, its result depends on the rounding mode rm.
  const Term_* make_fp_bits_number(const QNumber& bits, uint64_t e, uint64_t m);
  const Term_* make_fp_rat_number(const QNumber& value, uint64_t e, uint64_t m, const Term_* rm);
  const Term_* make_fp_plus_inf(uint64_t e, uint64_t m);
  const Term_* make_fp_minus_inf(uint64_t e, uint64_t m);
  const Term_* make_fp_nan(uint64_t e, uint64_t m);

  // Conversions between integers and bit-vectors, one symbol per width.
  const Symbol* make_int_to_bv_symbol(uint64_t w);
  // Signed and unsigned reading need separate symbols, as the same bits differ: eight ones are -1
  // here and 255 in make_int_from_ubv_symbol.
  const Symbol* make_int_from_sbv_symbol(uint64_t w);
  const Symbol* make_int_from_ubv_symbol(uint64_t w);
  // The width must be given because an Int operand has none; the two conversions back can take it
  // from t's sort.
  const Term_* make_int_to_bv(uint64_t w, const Term_* t);
  const Term_* make_int_from_sbv(const Term_* t);
  const Term_* make_int_from_ubv(const Term_* t);
  bool is_int_to_bv(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_int_from_sbv(const Symbol* s, uint64_t* w = nullptr) const;
  bool is_int_from_ubv(const Symbol* s, uint64_t* w = nullptr) const;

  // Free bound variables of every subterm that has any.
  FreeVariableVisitorCallback::Map get_free_variable_set_map(const Term_* t);
  hsh::HashMap<const Term_*, std::vector<const Symbol*>> get_free_variable_map(const Term_* t);

  // Log texts.
  std::string to_shallow_str_literal(const Term_* t) const;
  // TermBank can be walked but has no lookup by identifier, so finding a term this way means a
  // search through the bank.
  const Term_* debug_get_term(uint64_t id) const;

  // Garbage collection: everything not reachable from the given roots (and
  // the built-in sorts and standard signature) is freed, after every cache of
  // this manager has been pruned of it.
  void gc(const std::vector<const Term_*>& terms, const std::vector<const Symbol*>& symbols,
          const std::vector<const DataType*>& types);
  // Terms hold their head symbol's address and the caches use symbols as keys, so s must be out of
  // both before it goes. A leftover key could match a new symbol that happens to get the same
  // address.
  void free_symbol(const Symbol* s);
  void free_type(const DataType* t);

  // Copying from another manager into this one.
  const Term_* copy_term(const TermManager* source, const Term_* t);
  // A term of source cannot be used here as it stands: its symbol and sort belong to the other
  // manager, and comparison by address works within one bank. Hence the rebuilding in this
  // manager.
  const Term_* copy_term_with_subst(const TermManager* source, const Term_* t,
                                    const hsh::HashMap<const Term_*, const Term_*>& subst);
  void copy_terms(const TermManager* source, const TermList& terms, TermList& out,
                  bool use_subst_bits);
  void copy_symbols(const TermManager* source, const std::vector<const Symbol*>& symbols,
                    std::vector<const Symbol*>& out);
  void copy_types(const TermManager* source, const TypeList& types, TypeList& out);

 private:
  static void gc_insert_tps(const DataType* t, hsh::HashSet<const DataType*>& live);
  // There are two helpers because a dying object may sit on either side: symbols are the keys of
  // the recognising maps and the values of the maps that find them by parameter.
  template <class K, class M>
  static void gc_clear_tbl_key(M& map, const hsh::HashSet<K>& live);
  template <class K, class M>
  static void gc_clear_tbl_value(M& map, const hsh::HashSet<K>& live);

 public:
  // ---- state, in declaration order ----
  TypeUniverse* universe = nullptr;
  Signature* signature = nullptr;
  TermBank* term_bank = nullptr;

  const DataType* bool_type = nullptr;
  const DataType* rat_type = nullptr;
  const DataType* int_type = nullptr;
  const DataType* array_type = nullptr;
  const DataType* bv_type = nullptr;
  const DataType* fprounding_type = nullptr;
  const DataType* fp_type = nullptr;

  // Two inverse pairs, width with sort and format with sort. An entry added to or removed from one
  // half has to be matched in the other, or the two directions disagree.
  hsh::HashMap<uint64_t, const DataType*> width_types;
  hsh::HashMap<const DataType*, uint64_t> type_widths;
  hsh::HashMap<Format, const DataType*, FormatHash> format_types;
  hsh::HashMap<const DataType*, Format> type_formats;
  hsh::HashMap<std::string, const DataType*> simple_types;
  // The tags of the interpreted symbols; each symbol also carries its own,
  // which get_tag reads.
  SymbolMap<SymbolTag::tag> interpreted_tags;

  // The symbols and terms from here to false_term are null until initialize_standard_signature
  // fills them. gc keeps the standard signature, so code can go on comparing against them by
  // address.
  const Symbol* true_symbol = nullptr;
  const Symbol* false_symbol = nullptr;
  const Symbol* and_symbol = nullptr;
  const Symbol* or_symbol = nullptr;
  const Symbol* not_symbol = nullptr;
  const Symbol* iff_symbol = nullptr;
  const Symbol* rat_equal_symbol = nullptr;
  const Symbol* rat_leq_symbol = nullptr;
  const Symbol* rat_plus_symbol = nullptr;
  const Symbol* rat_times_symbol = nullptr;
  const Symbol* rat_divide_symbol = nullptr;
  const Symbol* int_equal_symbol = nullptr;
  const Symbol* int_leq_symbol = nullptr;
  const Symbol* int_plus_symbol = nullptr;
  const Symbol* int_times_symbol = nullptr;
  const Symbol* floor_symbol = nullptr;
  const Symbol* pi_symbol = nullptr;
  const Symbol* exp_symbol = nullptr;
  const Symbol* sin_symbol = nullptr;
  const Symbol* log_symbol = nullptr;
  const Symbol* pow_symbol = nullptr;
  const Symbol* asin_symbol = nullptr;
  const Term_* true_term = nullptr;
  const Term_* false_term = nullptr;

  // A set tells whether a symbol is an equality, a map finds the one for a sort. The term-ite and
  // quantifier caches are split the same way.
  SymbolSet equality_symbol_set;
  SortMap equality_symbols;
  SymbolSet term_ite_symbol_set;
  SortMap term_ite_symbols;
  SymbolMap<QNumber> number_values;
  // Keys are pointers, so the map does not hold the rationals: a QNumber used as a key must stay
  // in place and unchanged until its entry is removed.
  hsh::HashMap<const QNumber*, const Term_*, NumberCache_hash_eq, NumberCache_hash_eq> number_cache;
  // The bit-vector numerals of small values made so far: a circuit folded
  // over constants makes the same few numerals again and again, and each
  // would otherwise format its name and look the symbol up by it. Only
  // values in range enter, so a hit needs no type check; emptied wherever
  // terms or symbols go.
  hsh::HashMap<BVNumeralKey, const Term_*, Hasher<BVNumeralKey>> bv_numeral_cache;
  hsh::HashMap<QNumber, const Symbol*, Hasher<QNumber>> int_mod_congr_symbols;
  SymbolMap<QNumber> int_mod_congr_moduli;

  // From here to bv_sign_extend_symbols the caches come in pairs, symbol to indices and indices to
  // symbol. For addition at width 32, bv_add_widths takes the symbol to 32 and bv_add_symbols
  // takes 32 to the symbol. Both halves must be filled and pruned together, and a new operator
  // needs its own pair.
  SymbolMap<BVIndex2> bv_concat_indices;
  Index2Map bv_concat_symbols;
  SymbolMap<BVIndex2> bv_extract_indices;
  Index2Map bv_extract_symbols;
  SymbolMap<uint64_t> bv_not_widths;
  WidthMap bv_not_symbols;
  SymbolMap<uint64_t> bv_and_widths;
  WidthMap bv_and_symbols;
  SymbolMap<uint64_t> bv_or_widths;
  WidthMap bv_or_symbols;
  SymbolMap<uint64_t> bv_xor_widths;
  WidthMap bv_xor_symbols;
  SymbolMap<uint64_t> bv_ult_widths;
  WidthMap bv_ult_symbols;
  SymbolMap<uint64_t> bv_slt_widths;
  WidthMap bv_slt_symbols;
  SymbolMap<uint64_t> bv_ule_widths;
  WidthMap bv_ule_symbols;
  SymbolMap<uint64_t> bv_sle_widths;
  WidthMap bv_sle_symbols;
  SymbolMap<uint64_t> bv_comp_widths;
  WidthMap bv_comp_symbols;
  SymbolMap<uint64_t> bv_neg_widths;
  WidthMap bv_neg_symbols;
  SymbolMap<uint64_t> bv_add_widths;
  WidthMap bv_add_symbols;
  SymbolMap<uint64_t> bv_sub_widths;
  WidthMap bv_sub_symbols;
  SymbolMap<uint64_t> bv_mul_widths;
  WidthMap bv_mul_symbols;
  SymbolMap<uint64_t> bv_udiv_widths;
  WidthMap bv_udiv_symbols;
  SymbolMap<uint64_t> bv_sdiv_widths;
  WidthMap bv_sdiv_symbols;
  SymbolMap<uint64_t> bv_urem_widths;
  WidthMap bv_urem_symbols;
  SymbolMap<uint64_t> bv_srem_widths;
  WidthMap bv_srem_symbols;
  SymbolMap<uint64_t> bv_lshl_widths;
  WidthMap bv_lshl_symbols;
  SymbolMap<uint64_t> bv_lshr_widths;
  WidthMap bv_lshr_symbols;
  SymbolMap<uint64_t> bv_ashr_widths;
  WidthMap bv_ashr_symbols;
  SymbolMap<BVIndex1> bv_rotate_left_indices;
  Index1Map bv_rotate_left_symbols;
  SymbolMap<BVIndex1> bv_rotate_right_indices;
  Index1Map bv_rotate_right_symbols;
  SymbolMap<BVIndex1> bv_zero_extend_indices;
  Index1Map bv_zero_extend_symbols;
  SymbolMap<BVIndex1> bv_sign_extend_indices;
  Index1Map bv_sign_extend_symbols;
  // Arrays have the forward direction alone: no map here leads from an array symbol back to its
  // index and element sort.
  ArrMap array_read_symbols;
  ArrMap array_write_symbols;
  ArrMap array_const_symbols;

  const Symbol* fprounding_even_symbol = nullptr;
  const Symbol* fprounding_zero_symbol = nullptr;
  const Symbol* fprounding_plus_inf_symbol = nullptr;
  const Symbol* fprounding_minus_inf_symbol = nullptr;

  // The floating-point caches are paired in the same way, with a format as index. Rounding modes
  // are no part of the key, since they are arguments of the term.
  SymbolMap<Format> fp_equal_formats;
  FormatMap fp_equal_symbols;
  SymbolMap<Format> fp_lt_formats;
  FormatMap fp_lt_symbols;
  SymbolMap<Format> fp_le_formats;
  FormatMap fp_le_symbols;
  SymbolMap<Format> fp_neg_formats;
  FormatMap fp_neg_symbols;
  SymbolMap<Format> fp_add_formats;
  FormatMap fp_add_symbols;
  SymbolMap<Format> fp_sub_formats;
  FormatMap fp_sub_symbols;
  SymbolMap<Format> fp_mul_formats;
  FormatMap fp_mul_symbols;
  SymbolMap<Format> fp_div_formats;
  FormatMap fp_div_symbols;
  SymbolMap<Format> fp_sqrt_formats;
  FormatMap fp_sqrt_symbols;
  SymbolMap<Format> fp_abs_formats;
  FormatMap fp_abs_symbols;
  SymbolMap<Format> fp_min_formats;
  FormatMap fp_min_symbols;
  SymbolMap<Format> fp_max_formats;
  FormatMap fp_max_symbols;
  SymbolMap<Format> fp_isnan_formats;
  FormatMap fp_isnan_symbols;
  SymbolMap<Format> fp_isinf_formats;
  FormatMap fp_isinf_symbols;
  SymbolMap<Format> fp_iszero_formats;
  FormatMap fp_iszero_symbols;
  SymbolMap<Format> fp_issubnormal_formats;
  FormatMap fp_issubnormal_symbols;
  SymbolMap<Format> fp_isnormal_formats;
  FormatMap fp_isnormal_symbols;
  SymbolMap<Format> fp_isneg_formats;
  FormatMap fp_isneg_symbols;
  SymbolMap<Format> fp_ispos_formats;
  FormatMap fp_ispos_symbols;
  SymbolMap<FPFormatCast> fp_cast_formats;
  CastMap fp_cast_symbols;
  SymbolMap<Format> fp_round_to_int_formats;
  FormatMap fp_round_to_int_symbols;
  // The target is the vector here, so format (8, 24) to 32 bits is keyed 8, 24, 0, 32; in the
  // from_ubv and from_sbv maps below, the zero stands in the source half.
  SymbolMap<FPFormatCast> fp_to_bv_formats;
  CastMap fp_to_bv_symbols;
  SymbolMap<FPFormatCast> fp_from_ubv_formats;
  CastMap fp_from_ubv_symbols;
  SymbolMap<FPFormatCast> fp_from_sbv_formats;
  CastMap fp_from_sbv_symbols;
  SymbolMap<FPFormatCast> fp_as_ieeebv_formats;
  CastMap fp_as_ieeebv_symbols;
  SymbolMap<FPFormatCast> fp_from_ieeebv_formats;
  CastMap fp_from_ieeebv_symbols;
  SymbolMap<uint64_t> int_to_bv_widths;
  WidthMap int_to_bv_symbols;
  SymbolMap<uint64_t> int_from_sbv_widths;
  WidthMap int_from_sbv_symbols;
  SymbolMap<uint64_t> int_from_ubv_widths;
  WidthMap int_from_ubv_symbols;
  SymbolSet forall_symbol_set;
  SymbolSet exists_symbol_set;
  SortMap forall_symbols;
  SortMap exists_symbols;

  // Scratch list of sort components, marker first and result last: marker, Int, Int, Bool is a
  // binary Int predicate. Its content lasts until the next maker refills it, so nothing should be
  // kept here across calls.
  TypeList tmp_types;
  // make_term takes its list by reference, so a list built here must not be refilled while a call
  // that received it is still running.
  TermList tmp_args;
  // A pointer, not a copy: the text must outlive the next check, which a string literal does.
  // typecheck reads its first character, so the absence of a context is the empty text and not
  // null.
  const char* typecheck_context = "";
  // add_interpreted_symbol clears it with str("") before use. That drops the text but keeps format
  // flags, so a base or precision set while writing one name would carry into the next.
  std::ostringstream name_stream;
  // With this off, make_term passes arguments on unchecked, and the caller answers for their
  // number and sorts.
  bool typecheck_enabled = true;
  bool simplify_enabled = false;
  bool forbid_bool_args = true;
  // Not owned: the destructor leaves it alone, so whoever sets it must keep it alive while
  // simplify_enabled is on and release it afterwards.
  TermSimplifier* simplifier = nullptr;
  uint32_t fresh_var_counter = 1;
  std::vector<bool> subst_bits;
  // Marks of the free-variable walk, cleared after each walk.
  std::vector<bool> free_var_bits;

 private:
  // cache and set are the two halves kept for one operator, such as equality_symbols with
  // equality_symbol_set, and must be passed as a matching pair.
  const Symbol* make_derived_symbol(SortMap& cache, SymbolSet& set, const char* prefix,
                                    const DataType* key, SymbolTag::tag tag);
  std::string sort_text(const DataType* t) const;
  const Symbol* make_variable_symbol(const std::string& name, const DataType* sort);
  const Term_* apply(const Symbol* s, const char* context, const Term_* a);
  const Term_* apply(const Symbol* s, const char* context, const Term_* a, const Term_* b);
  const Term_* apply(const Symbol* s, const char* context, const Term_* a, const Term_* b,
                     const Term_* c);
  bool both_int(const Term_* a, const Term_* b) const;
  void write_literal(std::ostream& out, const Term_* t, int depth) const;
};

}  // namespace brox

#endif

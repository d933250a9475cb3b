// How symbols, sorts, numerals and user names are spelt in SMT-LIB 1 and 2.
#include <gmpxx.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Turns a symbol, sort or number of the term manager into SMT-LIB text, with one set of rules for
// each version of the format. The constructor fills maps from symbols, operator tags and sorts to
// fixed names. The to_smtlib overload for symbols tries those maps first, then passes numbers to
// numeral_name, operators that carry widths or other indices to indexed_name, and the rest to
// user_symbol_name, which keeps them apart from reserved words. Sorts are spelt recursively and
// remembered in sort_names, which also keeps a generated sort name stable. What SMT-LIB 1 cannot
// express ends in an exception.
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Decides which names may stand without bars in SMT-LIB 2. The test for the null character is
// needed because strchr also finds the terminator of its string, so a null byte would otherwise
// pass as a simple character.
bool is_simple_symbol_char(char c) {
  return is_letter(c) || is_digit(c) ||
         (c != '\0' && std::strchr("~!@$%^&*_-+=<>.?/", c) != nullptr);
}

// Bit patterns are stored as integers in a QNumber, so the numerator is the whole value. For a
// fraction the denominator would be dropped without notice.
mpz_class bits_of(const QNumber& q) {
  return q.to_mpq().get_num();
}

// Writes count bits of v, highest first, starting at from_bit. For v = 6 (binary 110), from_bit 0
// and count 4 give 0110, while from_bit 1 and count 2 give 11. Positions above the top bit of a
// non-negative v read as 0, which pads the text to its full width.
std::string bit_string(const mpz_class& v, uint64_t from_bit, uint64_t count) {
  std::string s;
  s.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    s += mpz_tstbit(v.get_mpz_t(), from_bit + count - 1 - i) != 0 ? '1' : '0';
  }
  return s;
}

}  // namespace

// The manager must not be null and must already hold its built-in symbols and sorts, because their
// pointers become map keys here. A null options is allowed; numeral_name then falls back to its
// default formats.
SmtLibTermPrinter::SmtLibTermPrinter(bool smtlib1, TermManager* manager,
                                     const Configuration::Printer* options,
                                     const std::string& logic, const std::string& status)
    : TermPrinter(manager, options), smtlib1(smtlib1), logic(logic), status(status) {
  TermManager& m = *manager;
  // Entries made here win over tag_names, since to_smtlib looks in symbol_names first. That is how
  // iff can print as = in one version and as iff in the other, and how the integer and rational
  // forms of one operator share a name.
  symbol_names[m.true_symbol] = "true";
  symbol_names[m.false_symbol] = "false";
  symbol_names[m.and_symbol] = "and";
  symbol_names[m.or_symbol] = "or";
  symbol_names[m.not_symbol] = "not";
  symbol_names[m.iff_symbol] = smtlib1 ? "iff" : "=";
  symbol_names[m.rat_plus_symbol] = "+";
  symbol_names[m.int_plus_symbol] = "+";
  symbol_names[m.rat_times_symbol] = "*";
  symbol_names[m.int_times_symbol] = "*";
  symbol_names[m.rat_leq_symbol] = "<=";
  symbol_names[m.int_leq_symbol] = "<=";
  symbol_names[m.floor_symbol] = "to_int";
  symbol_names[m.rat_divide_symbol] = "/";
  symbol_names[m.pi_symbol] = "pi";
  if (!smtlib1) {
    symbol_names[m.fprounding_even_symbol] = "RNE";
    symbol_names[m.fprounding_zero_symbol] = "RTZ";
    symbol_names[m.fprounding_plus_inf_symbol] = "RTP";
    symbol_names[m.fprounding_minus_inf_symbol] = "RTN";
  }

  // Operators whose spelling depends on the tag alone. Those with widths or other numbers in their
  // name, such as extract, are left out and must stay out: a name found here is returned before
  // indexed_name is tried.
  static const std::pair<SymbolTag::tag, const char*> common[] = {{SymbolTag::EQ, "="},
                                                                  {SymbolTag::ITE, "ite"},
                                                                  {SymbolTag::BV_CONCAT, "concat"},
                                                                  {SymbolTag::BV_NOT, "bvnot"},
                                                                  {SymbolTag::BV_AND, "bvand"},
                                                                  {SymbolTag::BV_OR, "bvor"},
                                                                  {SymbolTag::BV_XOR, "bvxor"},
                                                                  {SymbolTag::BV_ULT, "bvult"},
                                                                  {SymbolTag::BV_SLT, "bvslt"},
                                                                  {SymbolTag::BV_ULE, "bvule"},
                                                                  {SymbolTag::BV_SLE, "bvsle"},
                                                                  {SymbolTag::BV_COMP, "bvcomp"},
                                                                  {SymbolTag::BV_NEG, "bvneg"},
                                                                  {SymbolTag::BV_ADD, "bvadd"},
                                                                  {SymbolTag::BV_SUB, "bvsub"},
                                                                  {SymbolTag::BV_MUL, "bvmul"},
                                                                  {SymbolTag::BV_UDIV, "bvudiv"},
                                                                  {SymbolTag::BV_SDIV, "bvsdiv"},
                                                                  {SymbolTag::BV_UREM, "bvurem"},
                                                                  {SymbolTag::BV_SREM, "bvsrem"},
                                                                  {SymbolTag::BV_LSHL, "bvshl"},
                                                                  {SymbolTag::BV_LSHR, "bvlshr"},
                                                                  {SymbolTag::BV_ASHR, "bvashr"},
                                                                  {SymbolTag::ARRAY_READ, "select"},
                                                                  {SymbolTag::ARRAY_WRITE, "store"},
                                                                  {SymbolTag::EXP, "exp"},
                                                                  {SymbolTag::SIN, "sin"},
                                                                  {SymbolTag::LOG, "log"},
                                                                  {SymbolTag::POW, "pow"},
                                                                  {SymbolTag::ASIN, "asin"},
                                                                  {SymbolTag::FORALL, "forall"},
                                                                  {SymbolTag::EXISTS, "exists"}};
  static const std::pair<SymbolTag::tag, const char*> smtlib2_only[] = {
      {SymbolTag::FP_EQ, "fp.eq"},
      {SymbolTag::FP_LT, "fp.lt"},
      {SymbolTag::FP_LE, "fp.leq"},
      {SymbolTag::FP_NEG, "fp.neg"},
      {SymbolTag::FP_ADD, "fp.add"},
      {SymbolTag::FP_SUB, "fp.sub"},
      {SymbolTag::FP_MUL, "fp.mul"},
      {SymbolTag::FP_DIV, "fp.div"},
      {SymbolTag::FP_SQRT, "fp.sqrt"},
      {SymbolTag::FP_ABS, "fp.abs"},
      {SymbolTag::FP_MIN, "fp.min"},
      {SymbolTag::FP_MAX, "fp.max"},
      {SymbolTag::FP_ROUND_TO_INT, "fp.roundToIntegral"},
      {SymbolTag::FP_AS_IEEEBV, "FP_AS_IEEEBV"},
      {SymbolTag::FP_ISNAN, "fp.isNaN"},
      {SymbolTag::FP_ISINF, "fp.isInfinite"},
      {SymbolTag::FP_ISZERO, "fp.isZero"},
      {SymbolTag::FP_ISSUBNORMAL, "fp.isSubnormal"},
      {SymbolTag::FP_ISNORMAL, "fp.isNormal"},
      {SymbolTag::FP_ISNEG, "fp.isNegative"},
      {SymbolTag::FP_ISPOS, "fp.isPositive"},
      {SymbolTag::INT_FROM_SBV, "sbv_to_int"},
      {SymbolTag::INT_FROM_UBV, "ubv_to_int"}};
  for (const auto& [tag, name] : common) tag_names[tag] = name;
  // Under SMT-LIB 1 these tags stay without a name, so a symbol carrying one runs on into
  // indexed_name and is refused there instead of being printed in a form the format lacks.
  if (!smtlib1) {
    for (const auto& [tag, name] : smtlib2_only) tag_names[tag] = name;
  }

  // Bool and RoundingMode are entered for SMT-LIB 2 only. Under SMT-LIB 1 a request for either
  // misses this map and reaches the branches of to_smtlib that throw.
  sort_names[m.rat_type] = "Real";
  sort_names[m.int_type] = "Int";
  if (!smtlib1) {
    sort_names[m.bool_type] = "Bool";
    sort_names[m.fprounding_type] = "RoundingMode";
  }
}

bool SmtLibTermPrinter::is_interpreted(const Symbol* s) const {
  return manager->is_interpreted(s);
}

// Never returns normally, which is why callers go straight on after it without a return of their
// own.
void SmtLibTermPrinter::cannot_print(const Symbol* s) const {
  throw error(std::string("can't print interpreted symbol ") + s->get_name() + "in SMT-LIB format");
}

// The order of the tests matters: fixed names come first, then the kinds the manager recognises,
// and a symbol counts as the user's only when all of them fail. Names of variables and user
// symbols are worked out anew on each call; head_of keeps them for the length of one expression.
std::string SmtLibTermPrinter::to_smtlib(const Symbol* s) {
  auto cached = symbol_names.find(s);
  if (cached != symbol_names.end()) return cached->second;
  TermManager& m = *manager;
  // Equality and ite are recognised by asking the manager about the symbol, so different symbols
  // can share one spelling. The result is stored, and later calls for the same symbol stop at the
  // lookup above.
  if (m.equality_symbol_set.contains(s)) return symbol_names[s] = "=";
  if (m.is_term_ite(s)) return symbol_names[s] = "ite";
  // Moves the pointer past the first character, so a variable stored as xy prints as y. The name
  // must have at least one character. No quoting or renaming is applied here.
  if (m.is_variable(s)) return s->get_name() + 1;
  if (m.is_interpreted(s)) {
    const SymbolTag::tag tag = m.get_tag(s);
    auto named = tag_names.find(tag);
    if (named != tag_names.end()) return named->second;
    // numeral_name looks the symbol up in number_values without checking the result, so this
    // membership test has to come before the call.
    if (s->get_arity() == 0 && m.number_values.contains(s))
      return symbol_names[s] = numeral_name(s);
    return symbol_names[s] = indexed_name(s, tag);
  }
  const std::string name = user_symbol_name(s);
  // A name that starts with @ is written together with its sort: @c of sort Int becomes (as @c
  // Int) in SMT-LIB 2. The sort is the output type, not the whole type of the symbol.
  if (s->get_name()[0] == '@') return "(as " + name + " " + to_smtlib(s->get_output_type()) + ")";
  return name;
}

namespace {

// The names both readers take for their own operators.
const char* const common_operators[] = {
    "and",      "or",      "not",         "ite",         "const",       "xor",          "nand",
    "distinct", "to_real", "to_int",      "is_int",      "divisible",   "exp",          "sin",
    "log",      "pow",     "asin",        "forall",      "exists",      "select",       "store",
    "extract",  "concat",  "bvnot",       "bvand",       "bvor",        "bvnand",       "bvnor",
    "bvxor",    "bvxnor",  "bvneg",       "bvadd",       "bvsub",       "bvmul",        "bvudiv",
    "bvsdiv",   "bvurem",  "bvsrem",      "bvsmod",      "bvshl",       "bvlshr",       "bvashr",
    "bvult",    "bvule",   "bvslt",       "bvsle",       "bvugt",       "bvuge",        "bvsgt",
    "bvsge",    "repeat",  "zero_extend", "sign_extend", "rotate_left", "rotate_right", "bvcomp",
    "bvredor",  "bvredand"};

// The SMT-LIB 2 reader's own constants and further operators. Names made of
// other characters than SMT-LIB 1 keeps need no entry for SMT-LIB 1, whose
// quoting spells them apart from the operators.
const char* const smtlib2_names[] = {"true",
                                     "false",
                                     "pi",
                                     "RNE",
                                     "RTZ",
                                     "RTP",
                                     "RTN",
                                     "roundNearestTiesToEven",
                                     "roundTowardZero",
                                     "roundTowardPositive",
                                     "roundTowardNegative",
                                     "=>",
                                     "=",
                                     "-",
                                     "abs",
                                     "div",
                                     "mod",
                                     "+",
                                     "*",
                                     "~",
                                     "/",
                                     "<",
                                     "<=",
                                     ">",
                                     ">=",
                                     "to_bv",
                                     "ubv_to_int",
                                     "sbv_to_int",
                                     "fp.add",
                                     "fp.sub",
                                     "fp.mul",
                                     "fp.div",
                                     "fp.sqrt",
                                     "fp.roundToIntegral",
                                     "fp.neg",
                                     "fp.abs",
                                     "fp.min",
                                     "fp.max",
                                     "fp.eq",
                                     "fp.lt",
                                     "fp.leq",
                                     "fp.gt",
                                     "fp.geq",
                                     "fp.isNaN",
                                     "fp.isInfinite",
                                     "fp.isZero",
                                     "fp.isSubnormal",
                                     "fp.isNormal",
                                     "fp.isPositive",
                                     "fp.isNegative",
                                     "fp",
                                     "NaN",
                                     "+oo",
                                     "-oo",
                                     "+zero",
                                     "-zero",
                                     "to_fp",
                                     "to_fp_unsigned",
                                     "fp.to_sbv",
                                     "fp.to_ubv"};

// The SMT-LIB 1 reader's own constants, further operators and keywords.
const char* const smtlib1_names[] = {"true", "false",        "pi",    "bit0", "bit1", "implies",
                                     "iff",  "if_then_else", "IsInt", "let",  "flet"};

// The words the SMT-LIB 2 reader's scanner takes for keywords wherever they
// stand; quoted, each is a symbol.
const char* const smtlib2_keywords[] = {"as",
                                        "_",
                                        "let",
                                        "!",
                                        "forall",
                                        "exists",
                                        "set-logic",
                                        "declare-sort",
                                        "define-sort",
                                        "declare-fun",
                                        "declare-const",
                                        "define-fun",
                                        "define-const",
                                        "push",
                                        "pop",
                                        "assert",
                                        "check-sat",
                                        "get-assertions",
                                        "get-unsat-core",
                                        "get-proof",
                                        "set-option",
                                        "get-info",
                                        "set-info",
                                        "get-assignment",
                                        "get-model",
                                        "get-value",
                                        "exit",
                                        "check-sat-assumptions",
                                        "check-sat-assuming",
                                        "get-unsat-assumptions",
                                        "reset-assertions",
                                        "get-interpolant",
                                        "check-allsat",
                                        ".internal-parse-terms",
                                        "minimize",
                                        "maximize",
                                        "minmax",
                                        "maxmin",
                                        "assert-soft",
                                        "get-objectives",
                                        "load-objective-model"};

// Empty text gives false, so a bare prefix such as bvbin or bvhex does not count as a numeral.
bool all_of_chars(std::string_view text, const char* chars) {
  return !text.empty() && text.find_first_not_of(chars) == std::string_view::npos;
}

// What the SMT-LIB 1 scanner reads as a bit-vector numeral: bv5, bvbin01,
// bvhex1f.
bool is_smtlib1_numeral(std::string_view name) {
  if (name.size() <= 2 || name.substr(0, 2) != "bv") return false;
  const std::string_view rest = name.substr(2);
  if (all_of_chars(rest, "0123456789")) return true;
  // The prefix has to be compared before substr(3) is taken: the comparison works on shorter text,
  // but substr throws when its start lies beyond the end. For bvbin01 the rest is bin01 and the
  // digits tested are 01.
  if (rest.substr(0, 3) == "bin" && all_of_chars(rest.substr(3), "01")) return true;
  return rest.substr(0, 3) == "hex" && all_of_chars(rest.substr(3), "0123456789abcdefABCDEF");
}

}  // namespace

// The readers take the names above for their own constants and operators,
// before (or, for true and false, instead of) a symbol their manager holds,
// and the SMT-LIB 2 reader refuses to declare them: a user symbol spelt so
// would read back as the constant or operator, or not at all. Nor can a
// quoted name end in a backslash, which would escape the closing bar. Such a
// name, and every name made of one of them and trailing apostrophes, gets one
// apostrophe more, which keeps the renaming one to one.
std::string SmtLibTermPrinter::user_symbol_name(const Symbol* s) const {
  std::string name = s->get_name();
  // The name without its trailing apostrophes. For a name of nothing but apostrophes the search
  // gives npos, and adding 1 wraps to 0, so the stem is empty. The stem is a view into name and
  // must not be used once name has been changed below.
  const std::string_view stem(name.data(), name.find_last_not_of('\'') + 1);
  auto is_stem = [&stem](const char* reserved) { return stem == reserved; };
  bool renamed = std::ranges::any_of(common_operators, is_stem);
  if (smtlib1) {
    // Numerals are reserved in SMT-LIB 1 as well as words: bv5 becomes bv5', which to_smtlib then
    // spells bv5_h39_, 39 being the code of the apostrophe.
    renamed = renamed || std::ranges::any_of(smtlib1_names, is_stem) || is_smtlib1_numeral(stem);
  } else {
    renamed = renamed || std::ranges::any_of(smtlib2_names, is_stem) ||
              (!stem.empty() && stem.back() == '\\');
  }
  // With and reserved, and turns into and' while a symbol already called and' turns into and'', so
  // the two stay distinct. An apostrophe is not a simple symbol character, so SMT-LIB 2 prints
  // them as |and'| and |and''|.
  if (renamed) name += '\'';
  // The scanner's keywords are symbols only with bars.
  auto is_keyword = [&name](const char* k) { return name == k; };
  // Words such as let or push consist of simple characters, so to_smtlib(name) would leave them
  // bare. They keep their spelling and get their bars here. The comparison is with the whole name,
  // after any renaming.
  if (!smtlib1 && std::ranges::any_of(smtlib2_keywords, is_keyword)) {
    return "|" + name + "|";
  }
  return to_smtlib(name);
}

// Spells operators whose name contains numbers or a sort. The tag has already settled the kind, so
// the is_ queries are called for the values they write through their pointers, and their results
// are not looked at.
std::string SmtLibTermPrinter::indexed_name(const Symbol* s, SymbolTag::tag tag) {
  TermManager& m = *manager;
  const char* open = smtlib1 ? "" : "(_ ";
  // Builds the common shape with one index: rotate_left by 3 is rotate_left[3] in SMT-LIB 1 and (_
  // rotate_left 3) in SMT-LIB 2.
  auto one = [&](const char* name, uint64_t k) {
    return smtlib1 ? std::string(name) + "[" + std::to_string(k) + "]"
                   : std::string(open) + name + " " + std::to_string(k) + ")";
  };
  uint64_t a = 0, b = 0, c = 0, d = 0;
  switch (tag) {
    case SymbolTag::INT_MOD_CONGR: {
      QNumber modulus;
      m.is_int_modular_congruence(s, &modulus);
      return smtlib1 ? "divisible[" + modulus.to_str() + "]"
                     : "(_ divisible " + modulus.to_str() + ")";
    }
    case SymbolTag::BV_EXTRACT:
      // SMT-LIB puts the high bit first, so the order of the two outputs matters: a = 7 and b = 0
      // give extract[7:0] or (_ extract 7 0).
      m.is_bv_extract(s, &a, &b);
      return smtlib1 ? "extract[" + std::to_string(a) + ":" + std::to_string(b) + "]"
                     : "(_ extract " + std::to_string(a) + " " + std::to_string(b) + ")";
    case SymbolTag::BV_ROL:
      m.is_bv_rotate_left(s, &a);
      return one("rotate_left", a);
    case SymbolTag::BV_ROR:
      m.is_bv_rotate_right(s, &a);
      return one("rotate_right", a);
    case SymbolTag::BV_ZEXT:
      m.is_bv_zero_extend(s, &a);
      return one("zero_extend", a);
    case SymbolTag::BV_SEXT:
      m.is_bv_sign_extend(s, &a);
      return one("sign_extend", a);
    case SymbolTag::ARRAY_CONST: {
      const DataType* index = nullptr;
      const DataType* element = nullptr;
      m.is_array_const(s, &index, &element);
      // SMT-LIB 2 names the whole array sort and so covers any index and element sort that can be
      // spelt. SMT-LIB 1 has just two forms here: plain const for Int to Int, and const[32:8] for
      // bit-vectors of widths 32 and 8.
      if (!smtlib1) return "(as const " + to_smtlib(s->get_output_type()) + ")";
      if (index == m.int_type && element == m.int_type) return "const";
      const bool bv_pair =
          index->get_num_components() == 2 && index->get_component(0) == m.bv_type &&
          element->get_num_components() == 2 && element->get_component(0) == m.bv_type;
      // Must come before the widths are read, since component 1 is a width only when component 0
      // is the bit-vector type.
      if (!bv_pair) cannot_print(s);
      return "const[" + std::to_string(m.get_width_from_type(index->get_component(1))) + ":" +
             std::to_string(m.get_width_from_type(element->get_component(1))) + "]";
    }
    default:
      break;
  }
  // The operators below have a form in SMT-LIB 2 only. This also stops tags that the constructor
  // left unnamed for SMT-LIB 1.
  if (smtlib1) cannot_print(s);
  // SMT-LIB counts the hidden leading bit in the significand width and the manager does not, hence
  // the 1 added: e = 8 and m1 = 23 give (_ to_fp 8 24). Callers pass the manager's width
  // unchanged.
  auto fp = [](const char* name, uint64_t e, uint64_t m1) {
    return std::string("(_ ") + name + " " + std::to_string(e) + " " + std::to_string(m1 + 1) + ")";
  };
  switch (tag) {
    case SymbolTag::FP_CAST:
      // All four numbers are fetched but only c and d are printed, because to_fp names the target
      // format and the argument's own sort tells the source.
      m.is_fp_cast(s, &a, &b, &c, &d);
      return fp("to_fp", c, d);
    case SymbolTag::FP_FROM_SBV:
      m.is_fp_from_sbv(s, &a, &b, &c);
      return fp("to_fp", b, c);
    case SymbolTag::FP_FROM_UBV:
      m.is_fp_from_ubv(s, &a, &b, &c);
      // Needs a head of its own: with to_fp the reader would take the bit-vector argument as
      // signed.
      return fp("to_fp_unsigned", b, c);
    case SymbolTag::FP_TO_BV:
      m.is_fp_to_bv(s, &a, &b, &c);
      return "(_ fp.to_sbv " + std::to_string(c) + ")";
    case SymbolTag::FP_FROM_IEEEBV:
      m.is_fp_from_ieeebv(s, &a, &b);
      return fp("to_fp", a, b);
    case SymbolTag::INT_TO_BV:
      m.is_int_to_bv(s, &a);
      return "(_ to_bv " + std::to_string(a) + ")";
    default:
      cannot_print(s);
  }
}

// Chooses the spelling from the sort: bit-vector, floating-point, or else a plain number. The
// symbol must be a key of number_values, since the lookup is used without a check.
std::string SmtLibTermPrinter::numeral_name(const Symbol* s) {
  TermManager& m = *manager;
  const QNumber& value = m.number_values.find(s)->second;
  const DataType* sort = s->get_output_type();
  if (sort->get_num_components() == 2 && sort->get_component(0) == m.bv_type) {
    const uint64_t w = m.get_width_from_type(sort->get_component(1));
    if (smtlib1) return "bv" + value.to_str() + "[" + std::to_string(w) + "]";
    const int format = options == nullptr ? 1 : options->bv_number_format;
    // One hex digit stands for four bits, so a width that is not a multiple of 4 falls back to
    // binary even when hex is asked for. The value 5 prints as #b000101 at width 6 and as #x05 at
    // width 8 under format 2. Formats other than 1 and 2 give the decimal form, such as (_ bv5 8).
    if (format == 1 || (format == 2 && w % 4 != 0)) return to_smtlib_bin(value, w);
    if (format == 2) return to_smtlib_hex(value, w);
    return "(_ bv" + value.to_str() + " " + std::to_string(w) + ")";
  }
  if (sort->get_num_components() == 2 && sort->get_component(0) == m.fp_type) {
    if (smtlib1) cannot_print(s);
    const IEEEFloat::format f = m.type_formats.find(sort->get_component(1))->second;
    const std::string e = std::to_string(f.exp_width);
    const std::string sig = std::to_string(f.mant_width + 1);
    const IEEEFloat x = IEEEFloat::from_bits(value, f);
    // Infinities and NaN are handled before the number format is looked at, so they print as named
    // constants whatever the option says.
    if (x.is_inf()) return (x.get_sign() ? "(_ -oo " : "(_ +oo ") + e + " " + sig + ")";
    if (x.is_nan()) return "(_ NaN " + e + " " + sig + ")";
    const int format = options == nullptr ? 1 : options->fp_number_format;
    if (format == 0) {
      // The bit-vector has to cover sign, exponent and stored mantissa: widths 8 and 23 make 8 +
      // 23 + 1 = 32 bits.
      return "((_ to_fp " + e + " " + sig + ") (_ bv" + value.to_str() + " " +
             std::to_string(f.exp_width + f.mant_width + 1) + "))";
    }
    if (format == 2) {
      IEEEFloat magnitude = x;
      magnitude.set_sign(false);
      const std::string digits = magnitude.to_float_str();
      return "((_ to_fp " + e + " " + sig + ") RNE " +
             (x.get_sign() ? "(- " + digits + ")" : digits) + ")";
    }
    // The sign is the top bit, the exponent lies below it and the mantissa starts at bit 0. With
    // widths 8 and 23 these are bit 31, bits 30 to 23 and bits 22 to 0, so 1.0 (0x3f800000) splits
    // into 0, 01111111 and 23 zeros.
    const mpz_class v = bits_of(value);
    return "(fp #b" + bit_string(v, f.exp_width + f.mant_width, 1) + " #b" +
           bit_string(v, f.mant_width, f.exp_width) + " #b" + bit_string(v, 0, f.mant_width) + ")";
  }
  return to_smtlib(value);
}

std::string SmtLibTermPrinter::to_smtlib_bin(const QNumber& bits, uint64_t width) {
  return "#b" + bit_string(bits_of(bits), 0, width);
}

// The width must be a multiple of 4, which numeral_name checks before it calls this.
std::string SmtLibTermPrinter::to_smtlib_hex(const QNumber& bits, uint64_t width) {
  std::string digits = bits_of(bits).get_str(16);
  const uint64_t n = width / 4;
  // GMP writes no leading zeros, but the number of digits sets the width of the literal. The value
  // 10 at width 8 comes out as a and is padded to #x0a.
  if (digits.size() < n) digits.insert(0, n - digits.size(), '0');
  return "#x" + digits;
}

// The sign goes outside as a unary operator and the rest is printed from the absolute value: -3/2
// becomes (- (/ 3 2)) in SMT-LIB 2 and (~ (/ 3 2)) in SMT-LIB 1.
std::string SmtLibTermPrinter::to_smtlib(const QNumber& q) const {
  const bool negative = q.sign() < 0;
  const QNumber a = abs(q);
  std::string text = negative ? (smtlib1 ? "(~ " : "(- ") : "";
  if (a.is_integer()) {
    text += a.to_str();
  } else {
    text += "(/ " + a.get_num().to_str() + " " + a.get_den().to_str() + ")";
  }
  if (negative) text += ")";
  return text;
}

std::string SmtLibTermPrinter::to_smtlib(const std::string& name) const {
  std::string out;
  if (smtlib1) {
    // An identifier must begin with a letter here, or with the underscore this printer puts in
    // front: 1x becomes _1x, and an empty name becomes a single underscore.
    if (name.empty() || !(is_letter(name[0]) || name[0] == '_')) out += '_';
    for (char c : name) {
      if (is_letter(c) || is_digit(c) || c == '_' || c == '.') {
        out += c;
      } else {
        // Other characters are replaced by their code between markers, so a-b becomes a_h45_b.
        // SMT-LIB 1 output has no quoting with bars to fall back on.
        out += "_h" + std::to_string(static_cast<int>(static_cast<signed char>(c))) + "_";
      }
    }
    return out;
  }
  // A leading digit would make the scanner read a number, so such a name is quoted even if all its
  // characters are simple.
  bool quote = !name.empty() && is_digit(name[0]);
  for (char c : name) quote = quote || !is_simple_symbol_char(c);
  if (!quote) return name;
  out += '|';
  for (char c : name) {
    // A bar inside the name would end the quoted symbol early, so it gets a backslash: a|b is
    // written |a\|b|.
    if (c == '|') out += '\\';
    out += c;
  }
  out += '|';
  return out;
}

bool SmtLibTermPrinter::is_uninterpreted_sort(const DataType* t) const {
  const TermManager& m = *manager;
  // The built-in sorts have to be ruled out first, because the next test accepts whatever simple
  // sort is left.
  if (t == m.bool_type || t == m.rat_type || t == m.int_type || t == m.fprounding_type)
    return false;
  if (t->is_simple()) return true;
  const DataType* head = t->get_component(0);
  // For a composed sort the first component tells the constructor. Arrays, bit-vectors, floats and
  // function types are built in; any other head counts as uninterpreted.
  return head != m.array_type && head != m.bv_type && head != m.fp_type &&
         head != m.universe->get_application_type();
}

// Works from the outside in, calling itself for argument, index and element sorts. A sort that
// cannot be spelt throws before anything is stored for it.
std::string SmtLibTermPrinter::to_smtlib(const DataType* t) {
  auto cached = sort_names.find(t);
  if (cached != sort_names.end()) return cached->second;
  TermManager& m = *manager;
  std::string text;
  TypeList args;
  const DataType* result = nullptr;
  // The number of components is tested first, so component 0 is read only on a sort of the right
  // size.
  const bool array = t->get_num_components() == 3 && t->get_component(0) == m.array_type;
  const bool bv = t->get_num_components() == 2 && t->get_component(0) == m.bv_type;
  const bool fp = t->get_num_components() == 2 && t->get_component(0) == m.fp_type;
  if (smtlib1) {
    if (t == m.bool_type) throw error("SMT-LIB v1 format doesn't have an explicit Bool type");
    // A function type is written as its argument sorts followed by the result, such as Int Int
    // Real. A Bool result is left out, which is how SMT-LIB 1 declares a predicate, while a Bool
    // argument throws through the recursive call.
    if (m.is_function_type(t, &args, &result)) {
      for (const DataType* a : args) text += to_smtlib(a) + " ";
      if (result != m.bool_type) text += to_smtlib(result);
    } else if (array) {
      const DataType* index = t->get_component(1);
      const DataType* element = t->get_component(2);
      if (index == m.int_type && element == m.int_type) {
        text = "Array";
      } else {
        // Beyond Int to Int, SMT-LIB 1 arrays are limited to bit-vectors on both sides. Both
        // checks must pass before component 1 is read as a width below; widths 32 and 8 then give
        // Array[32:8].
        if (!(index->get_num_components() == 2 && index->get_component(0) == m.bv_type)) {
          throw error("unsupported index type for Array: " + index->to_str());
        }
        if (!(element->get_num_components() == 2 && element->get_component(0) == m.bv_type)) {
          throw error("unsupported element type for Array: " + element->to_str());
        }
        text = "Array[" + std::to_string(m.get_width_from_type(index->get_component(1))) + ":" +
               std::to_string(m.get_width_from_type(element->get_component(1))) + "]";
      }
    } else if (bv) {
      text = "BitVec[" + std::to_string(m.get_width_from_type(t->get_component(1))) + "]";
    } else if (fp || t == m.fprounding_type) {
      throw error("type " + t->to_str() + " unsupported in SMT-LIB v1");
    } else if (t->is_simple()) {
      // A sort no declaration of this printer has named yet gets the next
      // name, as a declaration would give it.
      text = "U" + std::to_string(next_sort_index++);
    }
  } else {
    if (t->is_simple()) {
      // The built-in sorts were already answered from sort_names, so what gets bars here is a sort
      // known by its own name.
      text = "|" + t->get_name() + "|";
    } else if (array) {
      text =
          "(Array " + to_smtlib(t->get_component(1)) + " " + to_smtlib(t->get_component(2)) + ")";
    } else if (bv) {
      text = "(_ BitVec " + std::to_string(m.get_width_from_type(t->get_component(1))) + ")";
    } else if (fp) {
      const IEEEFloat::format f = m.type_formats.find(t->get_component(1))->second;
      // The same hidden-bit adjustment as for to_fp: stored widths 8 and 23 are written (_
      // FloatingPoint 8 24).
      text = "(_ FloatingPoint " + std::to_string(f.exp_width) + " " +
             std::to_string(f.mant_width + 1) + ")";
    }
  }
  // More than a saving of time: a sort named from next_sort_index would get a new U name at each
  // use if the first one were not kept.
  sort_names[t] = text;
  return text;
}

}  // namespace brox

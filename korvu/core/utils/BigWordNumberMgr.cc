/*
 * Builds fixed-width bit constants and keeps one shared record for equal ones. Literals, plain
 * integers and results of arithmetic on existing constants first become a WordNumberValue, a big
 * number paired with a width. That pair goes to word_number_create, which returns the record
 * already stored under the same text or adopts the value into a new one, so equal constants from
 * one manager are the same pointer. The records belong to the manager and die with it. An
 * environment gets its manager in WordNumber_init and gives it up in WordNumber_quit.
 */
#include "korvu/core/utils/WordNumberMgr.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber_private.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// The manager owns the constants in its table. Callers only borrow the pointers they get and must
// not free them or use them after the manager is gone.
struct WordNumberMgr_TAG {
  // Must stay the first member, because the object macros reinterpret a manager pointer as a
  // pointer to its base.
  EnvObject_TAG parent;
  hash_ptr hashTable;      // interned key text -> WordNumber_ptr
  UStringMgr_ptr strings;  // the key texts
};

static void word_number_mgr_init(WordNumberMgr_ptr self, KorvuEnv_ptr env);
static void word_number_mgr_deinit(WordNumberMgr_ptr self);
static void word_number_mgr_finalize(Object_ptr object, void* dummy);
static enum st_retval word_number_mgr_hashTableCleaner(void* key, void* data, void* arg);
static WordNumber_ptr word_number_create(WordNumberMgr_ptr self, WordNumberValue v);

void WordNumber_init(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, ENV_WORD_NUMBER_MGR, WordNumberMgr_create(env));
}

// The manager is taken out of the environment before it is destroyed, so the environment does not
// keep a pointer to freed memory.
void WordNumber_quit(KorvuEnv_ptr env) {
  WordNumberMgr_destroy(WORD_NUMBER_MGR(KorvuEnv_remove_value(env, ENV_WORD_NUMBER_MGR)));
}

WordNumberMgr_ptr WordNumberMgr_create(KorvuEnv_ptr env) {
  WordNumberMgr_ptr self = ALLOC(WordNumberMgr_TAG, 1);
  word_number_mgr_init(self, env);
  return self;
}

// Goes through the finalize pointer set in word_number_mgr_init, which frees the table, the key
// texts and the record itself.
void WordNumberMgr_destroy(WordNumberMgr_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int WordNumberMgr_max_width() {
  return WordNumber_max_width();
}

namespace {

const char kWidthOverflow[] = "overflow or underflow in the width specifier of a Word constant";
const char kDecimalNoWidth[] = "decimal Word constant without width specifier";

// Failure texts may quote the whole literal, so the buffer grows with it
// instead of cutting a long literal short. The text lives in a process-wide
// buffer until the next call.
const char* literal_error(const char* format, const char* literal) {
  // Shared by all callers: a second failing literal overwrites the text that an earlier *out_error
  // points to, so a caller that wants to keep the message must copy it.
  static std::string buffer;
  buffer = format;
  const size_t at = buffer.find("%s");
  // Plain text replacement rather than printf formatting, so a percent sign inside the literal has
  // no effect. Only the first marker is filled in.
  if (at != std::string::npos) buffer.replace(at, 2, literal);
  return buffer.c_str();
}

// Built on the first call and kept from then on, so this pointer, unlike the one from
// literal_error, is not overwritten by later failures.
const char* width_range_error() {
  static const std::string text =
      "width of a Word constant is out of range 1.." + std::to_string(WordNumber_max_width());
  return text.c_str();
}

int base_of_letter(char c) {
  // The cast matters: passing a negative char to tolower is undefined behaviour.
  switch (tolower(static_cast<unsigned char>(c))) {
    case 'b':
      return 2;
    case 'o':
      return 8;
    case 'd':
      return 10;
    case 'h':
      return 16;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Meant for bases 2, 8 and 16 only. A decimal digit has no whole number of bits, and base 10 would
// fall through to 4, so callers rule it out first.
int bits_per_digit(int base) {
  return base == 2 ? 1 : base == 8 ? 3 : 4;
}

// Accepts a hex digit first and then compares its value with the base, so '9' is refused in base 8
// and 'f' passes only in base 16. An empty string is not a number.
bool valid_digits(const std::string& digits, int base) {
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!isxdigit(static_cast<unsigned char>(c))) return false;
    const int d = isdigit(static_cast<unsigned char>(c))
                      ? c - '0'
                      : tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    if (d >= base) return false;
  }
  return true;
}

// Reads digits that are known to be valid in the base.
BigNumber* read_digits(const std::string& digits, int base) {
  // The caller owns the returned number. When the conversion fails it is freed here and null is
  // returned.
  BigNumber* value = BigNumber_make_number_from_long(0);
  if (BigNumber_assign_number_from_string(digits.c_str(), 0, base, value)) return value;
  BigNumber_free_number(value);
  return nullptr;
}

// value <= 2^(width-1), tested on the binary length so that no power of two
// as wide as the declared width is ever built.
bool fits_signed_decimal(const BigNumber* value, int width) {
  // With width 8, n is 7: 127 fits in 7 bits, 128 is exactly 2^7 and is also accepted because it
  // is the pattern of -128, and 129 is refused.
  const unsigned n = static_cast<unsigned>(width) - 1;
  if (BigNumber_does_integer_fit_into_number_of_bits(value, n)) return true;
  unsigned exponent = 0;
  return BVQNumber_is_pow2(*value, &exponent) && exponent == n;
}

// Borrows the constant's own big number without copying it. The result must not be freed, and
// word_number_create has to recognise it when it comes back unchanged.
WordNumberValue pair(WordNumber_ptr w) {
  return WordNumberValue{w->value, w->width};
}

// Moves q into a heap number that the receiver then owns; here that is word_number_create.
WordNumberValue fresh(QNumber&& q, int width) {
  return WordNumberValue{new QNumber(std::move(q)), width};
}

}  // namespace

// Expects text of the form the scanner accepts: one leading character that is skipped unread, an
// optional 'u' or 's', a base letter, an optional width, an underscore and the digits. For
// "0sd8_100" that gives signed, base 10, width 8 and digits "100". Returns null on failure;
// out_error may be null and is written only on failure.
WordNumber_ptr WordNumberMgr_parsed_string_to_word_number(WordNumberMgr_ptr self, const char* text,
                                                          const char** out_error) {
  const char* error = nullptr;
  const char* p = text + 1;
  bool is_signed = false;
  if (*p == 'u' || *p == 's') {
    is_signed = *p == 's';
    ++p;
  }
  const int base = base_of_letter(*p);
  ++p;

  // Stays -1 while the literal gives no width, which is how the later steps know they must derive
  // one.
  int64_t width = -1;
  if (*p != '_') {
    // strtoll reports overflow only through errno and never clears it, so a value left from an
    // earlier call would be mistaken for a failure.
    errno = 0;
    char* end = nullptr;
    const long long w = strtoll(p, &end, 10);
    if ((errno == ERANGE && (w == LLONG_MAX || w == LLONG_MIN)) || (errno != 0 && w == 0)) {
      if (out_error) *out_error = kWidthOverflow;
      return nullptr;
    }
    // After the width the only character allowed is the underscore; anything else means the caller
    // passed text that was never a literal.
    if (*end != '_') UTIL_REACHED_INVALID_CODE();
    width = w;
    p = end;
  }

  std::string digits;
  // Underscores among the digits are separators and are dropped before counting, so "0b_10_01" has
  // four digits and not five.
  for (const char* d = p + 1; *d != '\0'; ++d)
    if (*d != '_') digits += *d;

  if (width < 0) {
    // The number of decimal digits does not determine a number of bits, so a decimal literal has
    // to state its width.
    if (base == 10) {
      if (out_error) *out_error = kDecimalNoWidth;
      return nullptr;
    }
    // Leading zeros count: "0h_0f" has two digits of 4 bits and becomes 8 bits wide.
    width = static_cast<int64_t>(digits.size()) * bits_per_digit(base);
  }

  // The checks run in order and the first failure decides the message. The range test comes first
  // because the later ones narrow width to unsigned or int.
  if (width < 1 || width > WordNumber_max_width()) {
    error = width_range_error();
  } else if (!valid_digits(digits, base)) {
    error = literal_error("digits of a Word constant %s are not valid in its base", text);
  }
  BigNumber* value = error ? nullptr : read_digits(digits, base);
  if (error == nullptr && value == nullptr)
    error = literal_error("digits of a Word constant %s are not valid in its base", text);
  if (error == nullptr &&
      !BigNumber_does_integer_fit_into_number_of_bits(value, static_cast<unsigned>(width)))
    error = literal_error("value of a Word constant %s is outside of its width", text);
  // Only signed decimals get the tighter limit. In the other bases the digits spell the bit
  // pattern itself, so 0sh8_ff is accepted although its top bit is set.
  if (error == nullptr && is_signed && base == 10 &&
      !fits_signed_decimal(value, static_cast<int>(width)))
    error =
        literal_error("value of a decimal Signed Word constant %s is outside of its width", text);

  if (error != nullptr) {
    // Until word_number_create adopts it, the number belongs to this function and has to be freed
    // on the failing paths.
    if (value) BigNumber_free_number(value);
    if (out_error) *out_error = error;
    return nullptr;
  }
  return word_number_create(self, WordNumberValue{value, static_cast<int>(width)});
}

WordNumber_ptr WordNumberMgr_string_to_word_number(WordNumberMgr_ptr self, const char* digits,
                                                   int base) {
  if (base != 2 && base != 8 && base != 16) UTIL_REACHED_INVALID_CODE();
  if (digits == nullptr || !valid_digits(digits, base)) return nullptr;
  // The width follows from the digit count, as in a literal without a width: "17" in base 8 gives
  // 6 bits.
  const int64_t width = static_cast<int64_t>(strlen(digits)) * bits_per_digit(base);
  if (width > WordNumber_max_width()) return nullptr;
  BigNumber* value = read_digits(digits, base);
  if (value == nullptr) return nullptr;
  return word_number_create(self, WordNumberValue{value, static_cast<int>(width)});
}

// Unlike the variant without a width, this one accepts base 10, since the width is given. Returns
// null for bad digits or for a value that needs more than width bits.
WordNumber_ptr WordNumberMgr_sized_string_to_word_number(WordNumberMgr_ptr self, const char* digits,
                                                         int base, int width) {
  if (digits == nullptr || !valid_digits(digits, base)) return nullptr;
  BigNumber* value = read_digits(digits, base);
  if (value == nullptr) return nullptr;
  // A value wider than the constant would break the table's invariant.
  if (!BigNumber_does_integer_fit_into_number_of_bits(value, static_cast<unsigned>(width))) {
    BigNumber_free_number(value);
    return nullptr;
  }
  return word_number_create(self, WordNumberValue{value, width});
}

// The value is taken as it is, without masking, so it must already fit in width bits.
WordNumber_ptr WordNumberMgr_integer_to_word_number(WordNumberMgr_ptr self, uint64_t value,
                                                    int width) {
  return word_number_create(
      self, WordNumberValue{BigNumber_make_number_from_unsigned_long_long(value), width});
}

WordNumber_ptr WordNumberMgr_signed_integer_to_word_number(WordNumberMgr_ptr self, int64_t value,
                                                           int width) {
  QNumber v = QNumber_from_long(value);
  const unsigned n = static_cast<unsigned>(width);
  // Cuts the value down to its low width bits by masking with 2^n - 1: 20 at width 4 is masked
  // with 15 and becomes 4. A non-negative value that fits skips the mask.
  if (value < 0 || !BVQNumber_fits(v, n))
    v = BVQNumber_bit_and(v, QNumber_operator_minus(BVQNumber_pow2(n), QNumber_from_long(1)));
  return word_number_create(self, fresh(std::move(v), width));
}

WordNumber_ptr WordNumberMgr_max_unsigned_value(WordNumberMgr_ptr self, int width) {
  return word_number_create(
      self, WordNumberValue{BigNumber_max_unsigned_int(static_cast<unsigned>(width)), width});
}

// One bit fewer than the width, all ones: width 8 gives 2^7 - 1 = 127.
WordNumber_ptr WordNumberMgr_max_signed_value(WordNumberMgr_ptr self, int width) {
  return word_number_create(
      self, WordNumberValue{BigNumber_max_unsigned_int(static_cast<unsigned>(width) - 1), width});
}

// Only the sign bit is set: width 8 gives 2^7 = 128, the unsigned pattern of -128.
WordNumber_ptr WordNumberMgr_min_signed_value(WordNumberMgr_ptr self, int width) {
  return word_number_create(
      self, WordNumberValue{BigNumber_pow2(static_cast<unsigned>(width) - 1), width});
}

// Constants are interned when they are created, so the pointer already stands for its value and
// nothing has to be looked up.
WordNumber_ptr WordNumberMgr_normalize_word_number(WordNumberMgr_ptr /*self*/, WordNumber_ptr w) {
  return w;
}

// The generated operations borrow their operands through pair and intern what the evaluator
// returns. Operands have to come from the same manager: a borrowed value from another one could be
// adopted or freed here while its first owner still holds it.
#define WORD_NUMBER_MGR_UNARY(name, evaluate)                     \
  WordNumber_ptr name(WordNumberMgr_ptr self, WordNumber_ptr w) { \
    return word_number_create(self, evaluate(pair(w)));           \
  }
#define WORD_NUMBER_MGR_BINARY(name, evaluate)                                      \
  WordNumber_ptr name(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b) { \
    return word_number_create(self, evaluate(pair(a), pair(b)));                    \
  }
#define WORD_NUMBER_MGR_AMOUNT(name, evaluate)                           \
  WordNumber_ptr name(WordNumberMgr_ptr self, WordNumber_ptr w, int k) { \
    return word_number_create(self, evaluate(pair(w), k));               \
  }

WORD_NUMBER_MGR_UNARY(WordNumberMgr_unary_minus, WordNumber_evaluate_unary_minus)
WORD_NUMBER_MGR_UNARY(WordNumberMgr_not, WordNumber_evaluate_not)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_plus, WordNumber_evaluate_plus)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_minus, WordNumber_evaluate_minus)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_times, WordNumber_evaluate_mul)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_unsigned_divide, WordNumber_evaluate_udiv)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_unsigned_mod, WordNumber_evaluate_urem)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_signed_divide, WordNumber_evaluate_sdiv)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_signed_mod, WordNumber_evaluate_srem)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_and, WordNumber_evaluate_and)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_or, WordNumber_evaluate_or)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_xor, WordNumber_evaluate_xor)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_xnor, WordNumber_evaluate_xnor)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_iff, WordNumber_evaluate_xnor)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_implies, WordNumber_evaluate_implies)
WORD_NUMBER_MGR_BINARY(WordNumberMgr_concatenate, WordNumber_evaluate_concat)
WORD_NUMBER_MGR_AMOUNT(WordNumberMgr_left_shift, WordNumber_evaluate_left_shift)
WORD_NUMBER_MGR_AMOUNT(WordNumberMgr_unsigned_right_shift, WordNumber_evaluate_uright_shift)
WORD_NUMBER_MGR_AMOUNT(WordNumberMgr_left_rotate, WordNumber_evaluate_left_rotate)
WORD_NUMBER_MGR_AMOUNT(WordNumberMgr_right_rotate, WordNumber_evaluate_right_rotate)
WORD_NUMBER_MGR_AMOUNT(WordNumberMgr_unsigned_extend, WordNumber_evaluate_unsigned_extend)

WordNumber_ptr WordNumberMgr_bit_select(WordNumberMgr_ptr self, WordNumber_ptr w, int hi, int lo) {
  return word_number_create(self, WordNumber_evaluate_select(pair(w), hi, lo));
}

// A 1-bit constant shifts into itself; the interning step recognises its
// own value and keeps it.
WordNumber_ptr WordNumberMgr_signed_right_shift(WordNumberMgr_ptr self, WordNumber_ptr w, int k) {
  if (w->width == 1) return word_number_create(self, pair(w));
  return word_number_create(self, WordNumber_evaluate_sright_shift(pair(w), k));
}

// Extending by nothing hands back the operand's own value, which the interning step finds again,
// so the result is w itself.
WordNumber_ptr WordNumberMgr_signed_extend(WordNumberMgr_ptr self, WordNumber_ptr w, int k) {
  if (k == 0) return word_number_create(self, pair(w));
  return word_number_create(self, WordNumber_evaluate_signed_extend(pair(w), k));
}

static void word_number_mgr_init(WordNumberMgr_ptr self, KorvuEnv_ptr env) {
  // Has to run first: it installs the base class's finalize, which the last line of this function
  // replaces.
  env_object_init(ENV_OBJECT(self), env);
  self->hashTable = new_assoc();
  self->strings = UStringMgr_create();
  OBJECT(self)->finalize = word_number_mgr_finalize;
}

static void word_number_mgr_deinit(WordNumberMgr_ptr self) {
  // The cleaner frees the constants but not the keys, which belong to the string manager. That
  // manager is therefore destroyed only after the table is gone.
  clear_assoc_and_free_entries(self->hashTable, word_number_mgr_hashTableCleaner);
  free_assoc(self->hashTable);
  UStringMgr_destroy(self->strings);
  env_object_deinit(ENV_OBJECT(self));
}

static void word_number_mgr_finalize(Object_ptr object, void* /*dummy*/) {
  WordNumberMgr_ptr self = WORD_NUMBER_MGR(object);
  word_number_mgr_deinit(self);
  MMfree(self);
}

static enum st_retval word_number_mgr_hashTableCleaner(void* /*key*/, void* data, void* /*arg*/) {
  WordNumber_ptr w = WORD_NUMBER(data);
  BigNumber_free_number(w->value);
  MMfree(w);
  // Tells the table to drop the entry whose constant was just freed.
  return ST_DELETE;
}

// Adopts v's value into a new constant, or frees it when the constant
// already exists (unless it is that constant's own value).
static WordNumber_ptr word_number_create(WordNumberMgr_ptr self, WordNumberValue v) {
  // A buffer of its own, so that interning leaves the printer's text alone:
  // process-wide scratch, holding nothing between calls.
  static std::string text;
  // This text is the identity of a constant: two values that print alike here share one record.
  word_number_format(text, v, 16, false);
  string_ptr key = UStringMgr_find_string(self->strings, text.c_str());
  WordNumber_ptr found = WORD_NUMBER(find_assoc(self->hashTable, key));
  if (found != nullptr) {
    // When an operation returned its operand unchanged, v.value is the number inside the found
    // record, and freeing it would leave that record dangling.
    if (!BigNumber_identity(found->value, v.value)) BigNumber_free_number(v.value);
    return found;
  }
  WordNumber_ptr w = ALLOC(WordNumber_TAG, 1);
  w->value = v.value;
  w->width = v.width;
  insert_assoc(self->hashTable, key, w);
  return w;
}

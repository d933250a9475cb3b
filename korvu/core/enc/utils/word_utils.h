// Bit-level words: a word given as the list of its bit expressions, most
// significant first, UNSIGNED_WORD(bits, NUMBER width), with the circuits
// of the word operators over such words. Signedness is not stored in a
// word; the caller picks the signed or unsigned operation. Every bit is
// built with the simplifying constructors of the expression manager, so
// constant bits fold. Operands of one operation have equal widths.
#ifndef KORVU_CORE_ENC_UTILS_WORD_UTILS_H
#define KORVU_CORE_ENC_UTILS_WORD_UTILS_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/array.h"

typedef struct WordNumber_TAG* WordNumber_ptr;

// Each bit of a word becomes an expression or a decision diagram of its own:
// the type layer admits widths up to the largest int, but a word this wide
// would take gigabytes before its first bit is built, so the encoders
// refuse wider ones.
constexpr int WORD_MAX_ENCODED_WIDTH = 1 << 20;

// Construction and access. Arrays hold node_ptr entries, entry 0 the least
// significant bit; node_word_to_array's result is the caller's
// (array_free).
node_ptr node_word_create(node_ptr bit, int width, KorvuEnv_ptr env);
node_ptr node_word_create_from_list(node_ptr bits, int width, KorvuEnv_ptr env);
node_ptr node_word_create_from_wordnumber(WordNumber_ptr value, KorvuEnv_ptr env);
node_ptr node_word_create_from_integer(uint64_t value, int width, KorvuEnv_ptr env);
node_ptr node_word_create_from_array(array_t* bits, KorvuEnv_ptr env);
int node_word_get_width(node_ptr w);
array_t* node_word_to_array(node_ptr w);
node_ptr node_word_cast_bool(node_ptr w);

// Bitwise and logical operations.
node_ptr node_word_apply_unary(node_ptr w, int kind, KorvuEnv_ptr env);
node_ptr node_word_not(node_ptr w, KorvuEnv_ptr env);
node_ptr node_word_apply_attime(node_ptr w, int time, KorvuEnv_ptr env);
node_ptr node_word_apply_binary(node_ptr a, node_ptr b, int kind, KorvuEnv_ptr env);
node_ptr node_word_and(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_or(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_xor(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_xnor(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_implies(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_iff(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_make_conjuction(node_ptr w, KorvuEnv_ptr env);
node_ptr node_word_make_disjunction(node_ptr w, KorvuEnv_ptr env);
node_ptr node_word_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_notequal(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_concat(node_ptr a, node_ptr b, KorvuEnv_ptr env);

// Bits high down to low of a word, for range COLON(NUMBER high,
// NUMBER low): an unsigned word constant for a word constant of either
// kind, an UNSIGNED_WORD bit list for a bit-level word. Bounds are not
// checked.
node_ptr node_word_selection(node_ptr word, node_ptr range, KorvuEnv_ptr env);
// delta (a NUMBER) copies of the sign bit (signed) or of FALSE in front.
node_ptr node_word_extend(node_ptr w, node_ptr delta, bool is_signed, KorvuEnv_ptr env);

// Arithmetic (results of the operands' width) and comparisons (one
// expression). A zero divisor makes every bit of a quotient or remainder a
// "Division by zero" failure.
node_ptr node_word_adder(node_ptr a, node_ptr b, node_ptr carry_in, node_ptr* carry_out,
                         KorvuEnv_ptr env);
node_ptr node_word_plus(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_minus(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_uminus(node_ptr a, KorvuEnv_ptr env);
node_ptr node_word_times(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_unsigned_divide(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_unsigned_mod(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_signed_divide(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_signed_mod(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_unsigned_less(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_unsigned_less_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_unsigned_greater(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_unsigned_greater_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_signed_less(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_signed_less_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_signed_greater(node_ptr a, node_ptr b, KorvuEnv_ptr env);
node_ptr node_word_signed_greater_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env);

#endif

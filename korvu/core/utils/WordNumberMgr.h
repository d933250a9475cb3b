// The per-environment manager of word constants: it reads model-language
// literals, keeps every (width, value) unique, and computes every word
// operation, each returning the unique constant of its result. Widths,
// divisors and ranges are not checked here: the expression constructors and
// the type checker guarantee them.
#ifndef KORVU_CORE_UTILS_WORD_NUMBER_MGR_H
#define KORVU_CORE_UTILS_WORD_NUMBER_MGR_H

#include <cstdint>

#include "korvu/core/utils/WordNumber.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct WordNumberMgr_TAG* WordNumberMgr_ptr;

#define WORD_NUMBER_MGR(x) (reinterpret_cast<WordNumberMgr_ptr>(x))
#define WORD_NUMBER_MGR_CHECK_INSTANCE(x) ((x) != nullptr)

// Package hooks: the manager stored under "+$_word_number_mgr".
void WordNumber_init(KorvuEnv_ptr env);
void WordNumber_quit(KorvuEnv_ptr env);

WordNumberMgr_ptr WordNumberMgr_create(KorvuEnv_ptr env);
void WordNumberMgr_destroy(WordNumberMgr_ptr self);

int WordNumberMgr_max_width();

// The constant of a literal such as 0ub8_1010 or 0sd16_42, or null with a
// message in *out_error (when out_error is not null). The message lives in
// a buffer shared by all calls.
WordNumber_ptr WordNumberMgr_parsed_string_to_word_number(WordNumberMgr_ptr self, const char* text,
                                                          const char** out_error);
// Digits in base 2, 8 or 16; the width is one digit's bits per character.
WordNumber_ptr WordNumberMgr_string_to_word_number(WordNumberMgr_ptr self, const char* digits,
                                                   int base);
// Digits in the base with the given width; null when unreadable or when the
// value does not fit in the width.
WordNumber_ptr WordNumberMgr_sized_string_to_word_number(WordNumberMgr_ptr self, const char* digits,
                                                         int base, int width);
// The caller guarantees value < 2^width.
WordNumber_ptr WordNumberMgr_integer_to_word_number(WordNumberMgr_ptr self, uint64_t value,
                                                    int width);
// value mod 2^width.
WordNumber_ptr WordNumberMgr_signed_integer_to_word_number(WordNumberMgr_ptr self, int64_t value,
                                                           int width);
WordNumber_ptr WordNumberMgr_max_unsigned_value(WordNumberMgr_ptr self, int width);
WordNumber_ptr WordNumberMgr_max_signed_value(WordNumberMgr_ptr self, int width);
WordNumber_ptr WordNumberMgr_min_signed_value(WordNumberMgr_ptr self, int width);
WordNumber_ptr WordNumberMgr_normalize_word_number(WordNumberMgr_ptr self, WordNumber_ptr w);

WordNumber_ptr WordNumberMgr_unary_minus(WordNumberMgr_ptr self, WordNumber_ptr w);
WordNumber_ptr WordNumberMgr_plus(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_minus(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_times(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_unsigned_divide(WordNumberMgr_ptr self, WordNumber_ptr a,
                                             WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_unsigned_mod(WordNumberMgr_ptr self, WordNumber_ptr a,
                                          WordNumber_ptr b);
// Quotient rounded toward zero; remainder with the sign of the dividend.
WordNumber_ptr WordNumberMgr_signed_divide(WordNumberMgr_ptr self, WordNumber_ptr a,
                                           WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_signed_mod(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_not(WordNumberMgr_ptr self, WordNumber_ptr w);
WordNumber_ptr WordNumberMgr_and(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_or(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_xor(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_xnor(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_iff(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_implies(WordNumberMgr_ptr self, WordNumber_ptr a, WordNumber_ptr b);
// a in the high bits.
WordNumber_ptr WordNumberMgr_concatenate(WordNumberMgr_ptr self, WordNumber_ptr a,
                                         WordNumber_ptr b);
WordNumber_ptr WordNumberMgr_bit_select(WordNumberMgr_ptr self, WordNumber_ptr w, int hi, int lo);
WordNumber_ptr WordNumberMgr_left_shift(WordNumberMgr_ptr self, WordNumber_ptr w, int k);
WordNumber_ptr WordNumberMgr_unsigned_right_shift(WordNumberMgr_ptr self, WordNumber_ptr w, int k);
WordNumber_ptr WordNumberMgr_signed_right_shift(WordNumberMgr_ptr self, WordNumber_ptr w, int k);
WordNumber_ptr WordNumberMgr_left_rotate(WordNumberMgr_ptr self, WordNumber_ptr w, int k);
WordNumber_ptr WordNumberMgr_right_rotate(WordNumberMgr_ptr self, WordNumber_ptr w, int k);
WordNumber_ptr WordNumberMgr_signed_extend(WordNumberMgr_ptr self, WordNumber_ptr w, int k);
WordNumber_ptr WordNumberMgr_unsigned_extend(WordNumberMgr_ptr self, WordNumber_ptr w, int k);

#endif

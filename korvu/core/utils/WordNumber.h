// Word constants of the model language: a width in bits and an unsigned value
// below 2^width, of any size. Constants are unique per environment (see
// WordNumberMgr.h), so everywhere else they are compared by identity; the
// signedness of a constant lives in the expression node that holds it.
#ifndef KORVU_CORE_UTILS_WORD_NUMBER_H
#define KORVU_CORE_UTILS_WORD_NUMBER_H

#include <cstdint>
#include <cstdio>

typedef struct WordNumber_TAG* WordNumber_ptr;

#define WORD_NUMBER(x) (reinterpret_cast<WordNumber_ptr>(x))
#define WORD_NUMBER_CHECK_INSTANCE(x) ((x) != nullptr)

int WordNumber_max_width();

int WordNumber_get_width(WordNumber_ptr self);
// The value; 2^64 and above read as 2^64 - 1.
uint64_t WordNumber_get_unsigned_value(WordNumber_ptr self);
// The value read as a two's-complement number of its width; a value outside
// the 64-bit range saturates at the nearest 64-bit limit.
int64_t WordNumber_get_signed_value(WordNumber_ptr self);
int64_t word_number_to_signed_c_value(WordNumber_ptr self);
bool WordNumber_get_sign(WordNumber_ptr self);
bool WordNumber_get_bit(WordNumber_ptr self, int n);
// Always null: the literal text is not kept.
char* WordNumber_get_parsed_string(WordNumber_ptr self);
bool WordNumber_is_zero(WordNumber_ptr self);

// Comparisons of values; widths are not compared.
bool WordNumber_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_not_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_unsigned_less(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_unsigned_less_or_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_unsigned_greater(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_unsigned_greater_or_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_signed_less(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_signed_less_or_equal(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_signed_greater(WordNumber_ptr a, WordNumber_ptr b);
bool WordNumber_signed_greater_or_equal(WordNumber_ptr a, WordNumber_ptr b);
// On equal values max returns a and min returns b.
WordNumber_ptr WordNumber_max(WordNumber_ptr a, WordNumber_ptr b, bool is_signed);
WordNumber_ptr WordNumber_min(WordNumber_ptr a, WordNumber_ptr b, bool is_signed);

// The literal text in base 2, 8, 10 or 16 (any other base is an internal
// error). It lives in a buffer shared by all calls: copy it before the next.
const char* WordNumber_to_based_string(WordNumber_ptr self, int base, bool is_signed);
// Prints that text; the printed length, or -1 when nothing was produced.
int WordNumber_based_print(FILE* file, WordNumber_ptr self, int base, bool is_signed);

#endif

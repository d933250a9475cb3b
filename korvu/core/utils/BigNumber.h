// Arbitrary-precision integers as heap handles: the value type of word
// constants. Every operation returns a new number that the caller releases
// with BigNumber_free_number; only BigNumber_set_bit changes its operand.
#ifndef KORVU_CORE_UTILS_BIGNUMBER_H
#define KORVU_CORE_UTILS_BIGNUMBER_H

#include <cstdint>

#include "korvu/core/utils/QNumber.h"

// A heap QNumber holding an integer.
typedef QNumber BigNumber;

BigNumber* BigNumber_make_number_from_long(int64_t i);
BigNumber* BigNumber_make_number_from_unsigned_long_long(uint64_t u);
BigNumber* BigNumber_copy(const BigNumber* a);
void BigNumber_free_number(BigNumber* a);

BigNumber* BigNumber_plus(const BigNumber* a, const BigNumber* b);
BigNumber* BigNumber_minus(const BigNumber* a, const BigNumber* b);
BigNumber* BigNumber_multiplication(const BigNumber* a, const BigNumber* b);
// Quotient and remainder into two existing numbers (b > 0, a >= 0).
void BigNumber_divmod(const BigNumber* a, const BigNumber* b, BigNumber* q, BigNumber* r);

BigNumber* BigNumber_pow2(unsigned n);
BigNumber* BigNumber_max_unsigned_int(unsigned n);
BigNumber* BigNumber_bit_complement(const BigNumber* a);
BigNumber* BigNumber_twos_complement(const BigNumber* a, unsigned n);
BigNumber* BigNumber_bit_and(const BigNumber* a, const BigNumber* b);
BigNumber* BigNumber_bit_or(const BigNumber* a, const BigNumber* b);
BigNumber* BigNumber_bit_xor(const BigNumber* a, const BigNumber* b);
BigNumber* BigNumber_bit_left_shift(const BigNumber* a, unsigned n);
BigNumber* BigNumber_bit_right_shift(const BigNumber* a, unsigned n);
void BigNumber_set_bit(BigNumber* a, unsigned i, bool b);
bool BigNumber_test_bit(const BigNumber* a, unsigned i);

bool BigNumber_less_than(const BigNumber* a, const BigNumber* b);
bool BigNumber_equal(const BigNumber* a, const BigNumber* b);
bool BigNumber_identity(const BigNumber* a, const BigNumber* b);
bool BigNumber_does_integer_fit_into_number_of_bits(const BigNumber* a, unsigned n);

// Stores the value; 2^64 and above read as 2^64 - 1 (negative values as
// their low 64 bits). Always succeeds.
bool BigNumber_to_unsigned_long_long(const BigNumber* a, uint64_t* out);
// New text (MMalloc), digits above 9 as capitals.
char* BigNumber_print_as_number(const BigNumber* a, int base);
// Reads text in the base into a; false (a unchanged) when unreadable.
bool BigNumber_assign_number_from_string(const char* text, int ignored, int base, BigNumber* a);

#endif

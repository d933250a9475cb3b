// The word-constant record and the evaluation layer behind the manager: the
// arithmetic on (width, value) pairs, each result holding a fresh value that
// the manager interns or frees.
#ifndef KORVU_CORE_UTILS_WORD_NUMBER_PRIVATE_H
#define KORVU_CORE_UTILS_WORD_NUMBER_PRIVATE_H

#include <string>

#include "korvu/core/utils/BigNumber.h"
#include "korvu/core/utils/WordNumber.h"

struct WordNumber_TAG {
  BigNumber* value;  // owned; 0 <= value < 2^width
  int width;         // 1 .. WordNumber_max_width()
};

struct WordNumberValue {
  BigNumber* value;
  int width;
};

WordNumberValue WordNumber_create_WordNumberValue_intern(BigNumber* value, int width);
WordNumberValue WordNumber_copy_WordNumberValue_intern(WordNumberValue v);
void WNV_free_WordNumberValue_intern(WordNumberValue v);

// The literal text of a pair, as WordNumber_to_based_string.
const char* WordNumber_Internal_value_to_based_string(WordNumberValue v, int base, bool is_signed);
// The same text into the caller's buffer, which grows as needed.
void word_number_format(std::string& out, WordNumberValue v, int base, bool is_signed);

// Operands are borrowed; every result holds a fresh value. Binary operations
// take the width of their first operand.
WordNumberValue WordNumber_evaluate_plus(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_minus(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_mul(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_udiv(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_sdiv(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_urem(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_srem(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_unary_minus(WordNumberValue a);
WordNumberValue WordNumber_evaluate_not(WordNumberValue a);
WordNumberValue WordNumber_evaluate_and(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_or(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_xor(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_xnor(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_implies(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_concat(WordNumberValue a, WordNumberValue b);
WordNumberValue WordNumber_evaluate_select(WordNumberValue a, int hi, int lo);
WordNumberValue WordNumber_evaluate_left_shift(WordNumberValue a, int k);
WordNumberValue WordNumber_evaluate_uright_shift(WordNumberValue a, int k);
WordNumberValue WordNumber_evaluate_sright_shift(WordNumberValue a, int k);
WordNumberValue WordNumber_evaluate_left_rotate(WordNumberValue a, int k);
WordNumberValue WordNumber_evaluate_right_rotate(WordNumberValue a, int k);
WordNumberValue WordNumber_evaluate_unsigned_extend(WordNumberValue a, int k);
WordNumberValue WordNumber_evaluate_signed_extend(WordNumberValue a, int k);

#endif

// AddArray: the value of an expression under the BDD encoding, one ADD for
// a non-word value and one Boolean ADD per bit for a word (entry 0 the least
// significant bit), with the word operations of the modelling language as
// circuits over the bit ADDs. An array owns one reference on each entry;
// operations return new arrays and never consume their arguments.
// Undefined results (division by zero, shift amounts out of range) are
// FAILURE leaves, with the line of the error manager's current node.
#ifndef KORVU_CORE_ENC_UTILS_ADD_ARRAY_H
#define KORVU_CORE_ENC_UTILS_ADD_ARRAY_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/WordNumber.h"

typedef array_t* AddArray_ptr;

#define ADD_ARRAY(x) (reinterpret_cast<AddArray_ptr>(x))

AddArray_ptr AddArray_create(int size);
AddArray_ptr AddArray_from_word_number(DDMgr_ptr dd, WordNumber_ptr wn);
AddArray_ptr AddArray_from_add(add_ptr add);
void AddArray_set_n(AddArray_ptr self, int n, add_ptr add);
AddArray_ptr AddArray_duplicate(AddArray_ptr self);
void AddArray_destroy(DDMgr_ptr dd, AddArray_ptr self);
int AddArray_get_size(AddArray_ptr self);
array_t* AddArray_get_array(AddArray_ptr self);
add_ptr AddArray_get_add(AddArray_ptr self);
add_ptr AddArray_get_n(AddArray_ptr self, int n);
size_t AddArray_get_add_size(AddArray_ptr self, DDMgr_ptr dd);
add_ptr AddArray_make_disjunction(DDMgr_ptr dd, AddArray_ptr arg);
add_ptr AddArray_make_conjunction(DDMgr_ptr dd, AddArray_ptr arg);
AddArray_ptr AddArray_word_apply_unary(DDMgr_ptr dd, AddArray_ptr arg, FP_A_DA op);
AddArray_ptr AddArray_word_apply_binary(DDMgr_ptr dd, AddArray_ptr arg1, AddArray_ptr arg2,
                                        FP_A_DAA op);

AddArray_ptr AddArray_word_plus(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_minus(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_unary_minus(DDMgr_ptr dd, AddArray_ptr a);
AddArray_ptr AddArray_word_times(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_divide(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_mod(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_signed_divide(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_signed_mod(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_left_shift(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount);
AddArray_ptr AddArray_word_unsigned_right_shift(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount);
AddArray_ptr AddArray_word_signed_right_shift(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount);
AddArray_ptr AddArray_word_left_rotate(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount);
AddArray_ptr AddArray_word_right_rotate(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr amount);
AddArray_ptr AddArray_word_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_not_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_less(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_less_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_greater(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_greater_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_signed_less(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_signed_less_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_signed_greater(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_signed_greater_equal(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr b);
AddArray_ptr AddArray_word_signed_extend(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr delta);
AddArray_ptr AddArray_word_unsigned_extend(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr delta);
AddArray_ptr AddArray_word_signed_resize(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr size);
AddArray_ptr AddArray_word_unsigned_resize(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr size);
AddArray_ptr AddArray_word_concatenation(DDMgr_ptr dd, AddArray_ptr hi, AddArray_ptr lo);
AddArray_ptr AddArray_word_bit_selection(DDMgr_ptr dd, AddArray_ptr a, AddArray_ptr range);
AddArray_ptr AddArray_word_ite(DDMgr_ptr dd, AddArray_ptr c, AddArray_ptr t, AddArray_ptr e);

#endif

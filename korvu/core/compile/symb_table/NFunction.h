// The signature of a function symbol: argument types, return type, and the
// main type the SMT encoding picks the function's encoding by.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_NFUNCTION_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_NFUNCTION_H

#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/utils/NodeList.h"

NFunction_ptr NFunction_create_uninterpreted(int args_number, SymbType_ptr* args,
                                             SymbType_ptr return_type);
NFunction_ptr NFunction_create_interpreted(int args_number, SymbType_ptr* args,
                                           SymbType_ptr return_type, void* body);
NFunction_ptr NFunction_copy(const NFunction_ptr self);
void NFunction_destroy(NFunction_ptr self);
int NFunction_get_args_number(const NFunction_ptr self);
NodeList_ptr NFunction_get_args(const NFunction_ptr self);
SymbType_ptr NFunction_get_return_type(const NFunction_ptr self);
SymbType_ptr NFunction_get_main_type(const NFunction_ptr self);
bool NFunction_is_uninterpreted(const NFunction_ptr self);
void* NFunction_get_body(const NFunction_ptr self);
bool NFunction_equals(const NFunction_ptr a, const NFunction_ptr b);

#endif

// The extended layer's symbol table: a symbol table whose type checker
// knows the extended language from birth.
#ifndef TABRI_CORE_COMPILE_TABRI_SYMB_TABLE_H
#define TABRI_CORE_COMPILE_TABRI_SYMB_TABLE_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct SymbTable_TAG* SymbTable_ptr;

// The caller destroys it with SymbTable_destroy.
SymbTable_ptr TabriSymbTable_create(KorvuEnv_ptr env);
// Gives a table built by a derived layer the extended checkers.
void tabri_symb_table_init(SymbTable_ptr self, KorvuEnv_ptr env);

#endif

#include "tabri/core/compile/TabriSymbTable.h"

#include "korvu/core/compile/symb_table/SymbTable.h"

// The extended-language checkers join the table's checker as they are
// built; until then the core checker covers every type the layer declares.
SymbTable_ptr TabriSymbTable_create(KorvuEnv_ptr env) {
  return SymbTable_create(env);
}

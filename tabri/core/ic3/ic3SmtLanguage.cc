/*
 * Judges the language from declarations alone, never from formulas, and stops at the first
 * function or variable type that does not fit.
 */
#include "tabri/core/ic3/ic3SmtLanguage.h"

#include "korvu/core/compile/symb_table/SymbTable.h"

bool Ic3_smt_check_theory_language(KorvuEnv_ptr, SymbTable_ptr st, bool accept_all) {
  if (accept_all) return true;
  // One declared function is enough to refuse, so the variables are then not visited.
  if (SymbTable_get_functions_num(st) > 0) return false;
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, STT_VAR); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    SymbType_ptr type = SymbTable_get_var_type(st, SymbTable_iter_get_symbol(st, &it));
    if (SymbType_is_integer(type) || SymbType_is_intarray(type) || SymbType_is_wordarray(type)) {
      return false;
    }
  }
  return true;
}

#include "tabri/core/compile/TabriSymbTable.h"

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "tabri/core/compile/type_checking/TabriCheckers.h"

SymbTable_ptr TabriSymbTable_create(KorvuEnv_ptr env) {
  SymbTable_ptr self = SymbTable_create(env);
  tabri_symb_table_init(self, env);
  return self;
}

void tabri_symb_table_init(SymbTable_ptr self, KorvuEnv_ptr) {
  TypeChecker_ptr tc = SymbTable_get_type_checker(self);
  TabriCheckerPkg_register_walkers(tc);
  TabriTypeInExprWalkerPkg_register_walkers(tc);
}

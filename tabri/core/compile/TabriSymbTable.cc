#include "tabri/core/compile/TabriSymbTable.h"

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "tabri/core/compile/type_checking/TabriCheckers.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/utils/tabriWalkers.h"

SymbTable_ptr TabriSymbTable_create(KorvuEnv_ptr env) {
  SymbTable_ptr self = SymbTable_create(env);
  tabri_symb_table_init(self, env);
  return self;
}

// The transcendental functions belong to the language every model of the
// layer is read in (a leaf's DEFINE may be pow(i, 4096)): a table made
// here without their checker, as the one a trace is carried over to, typed
// them with a warning and no type.
void tabri_symb_table_init(SymbTable_ptr self, KorvuEnv_ptr env) {
  TypeChecker_ptr tc = SymbTable_get_type_checker(self);
  TabriCheckerPkg_register_walkers(tc);
  TabriTypeInExprWalkerPkg_register_walkers(tc);
  tabri_register(MASTER_NODE_WALKER(tc), NODE_WALKER(TranscendentalChecker_create(env)));
}

// The extended language's type checkers and type-in-expression walker.
// Each takes the place of the core walker of the same role in a type
// checker, types the extended kinds itself and hands every other kind to
// the core operation.
#ifndef TABRI_CORE_COMPILE_TYPE_CHECKING_TABRI_CHECKERS_H
#define TABRI_CORE_COMPILE_TYPE_CHECKING_TABRI_CHECKERS_H

#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"
#include "korvu/core/compile/type_checking/type_in_expr_walkers/TypeInExprBase.h"

// New walkers, owned by the caller until a type checker registers them.
CheckerBase_ptr TabriCheckerExpr_create(KorvuEnv_ptr env);
CheckerBase_ptr TabriCheckerStatement_create(KorvuEnv_ptr env);
TypeInExprBase_ptr TabriTypeInExpr_create(TypeChecker_ptr tc);

// The extended operations, for the walkers that derive from these.
SymbType_ptr tabri_check_expr(CheckerBase_ptr self, node_ptr e, node_ptr context);
bool tabri_viol_handler(CheckerBase_ptr self, int code, node_ptr expr);
void tabri_print_operator(CheckerBase_ptr self, FILE* out, node_ptr expr);
node_ptr tabri_find_type_in_expr(TypeInExprBase_ptr self, node_ptr expr, node_ptr context,
                                 SymbType_ptr type);

// Put the extended checkers in place of "Core SMV Type Checker" and
// "Statements SMV Type Checker" (destroying those when present).
void TabriCheckerPkg_register_walkers(TypeChecker_ptr tc);
// Put the extended type-in-expression walker in place of "Type In Expr
// Core" in the checker's type-in-expression master.
void TabriTypeInExprWalkerPkg_register_walkers(TypeChecker_ptr tc);

// The same on the type checker of the environment's symbol table. The quit
// functions leave the walkers where they are: they live as long as the
// symbol table.
void TabriCheckerPkg_init(KorvuEnv_ptr env);
void TabriCheckerPkg_quit(KorvuEnv_ptr env);
void TabriTypeInExprWalkerPkg_init(KorvuEnv_ptr env);
void TabriTypeInExprWalkerPkg_quit(KorvuEnv_ptr env);
void TabriTypeCheckingPkg_init(KorvuEnv_ptr env);
void TabriTypeCheckingPkg_quit(KorvuEnv_ptr env);

#endif

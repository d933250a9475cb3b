// The type rules of timed models: `time`, clocks, time_until and
// time_since, the weak next and previous operators, temporal operators over
// a time interval, MOD between integers and clocks, and URGENT. Each walker
// takes the place of the extended layer's walker of the same role and hands
// every kind it does not treat to it. The rules read the environment's time
// domain (1 untimed, 2 discrete, 3 continuous).
#ifndef TABRI_CORE_TIME_TIMED_CHECKERS_H
#define TABRI_CORE_TIME_TIMED_CHECKERS_H

#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"
#include "korvu/core/compile/type_checking/type_in_expr_walkers/TypeInExprBase.h"

// Violations of the timed rules, beside the type checker's own.
enum {
  // A timed operator in a model without timed semantics.
  TIMED_VIOLATION_UNTIMED = 19,
  // time_until or time_since where they cannot be used.
  TIMED_VIOLATION_TIME_AT = 20,
};

// New walkers, the caller's until a type checker registers them.
CheckerBase_ptr TimedCheckerExpr_create(KorvuEnv_ptr env);
CheckerBase_ptr TimedCheckerStatement_create(KorvuEnv_ptr env);
TypeInExprBase_ptr TimedTypeInExpr_create(TypeChecker_ptr tc);

// "Timed expr SMV Type Checker" and "Timed statement SMV Type Checker" in
// place of the extended checkers (destroyed when present).
bool TimedCheckerPkg_register_walkers(TypeChecker_ptr tc);
// "Timed Type In Expr" in place of "Tabri Type In Expr".
void TimedTypeInExprWalkerPkg_register_walkers(TypeChecker_ptr tc);

// The same on the type checker of the environment's symbol table; the quit
// functions leave the walkers to the symbol table, which owns them.
void TimedCheckerPkg_init(KorvuEnv_ptr env);
void TimedTypeInExprWalkerPkg_init(KorvuEnv_ptr env);
void TimedTypeCheckingPkg_init(KorvuEnv_ptr env);
void TimedTypeCheckingPkg_quit(KorvuEnv_ptr env);

#endif

// The walkers of the seven property patterns of the model language: a type
// checker, an infix and an s-expression printer, and a flattener.
//
//   INITIALLY_HOLDS(P, pair(A, B))          INITIALLY_OCCURS(P, pair(A, B))
//   INITIALLY_HOLDS_AFTER(pair(P, Q), pair(A, B))  and likewise
//   INITIALLY_OCCURS_AFTER, ALWAYS_HOLDS_AFTER, ALWAYS_OCCURS_AFTER
//   DELAY_EVENT(E, D)
//
// P, Q and E are Boolean, A and B Boolean or integer, D integer; a
// well-typed pattern is Boolean.
#ifndef TABRI_CORE_PROB_PATTERNS_PATTERN_WALKERS_H
#define TABRI_CORE_PROB_PATTERNS_PATTERN_WALKERS_H

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"
#include "korvu/core/node/printers/PrinterBase.h"

typedef struct CheckerPatterns_TAG* CheckerPatterns_ptr;
typedef struct PatternsPrinterWff_TAG* PatternsPrinterWff_ptr;
typedef struct PatternsPrinterSexp_TAG* PatternsPrinterSexp_ptr;
typedef struct PatternsFlattener_TAG* PatternsFlattener_ptr;

// "PATTERNS CHECKER".
CheckerPatterns_ptr CheckerPatterns_create(KorvuEnv_ptr env);
PatternsPrinterWff_ptr PatternsPrinterWff_create(KorvuEnv_ptr env, const char* name);
PatternsPrinterSexp_ptr PatternsPrinterSexp_create(KorvuEnv_ptr env, const char* name);
PatternsFlattener_ptr PatternsFlattener_create(KorvuEnv_ptr env, const char* name);

// Registers the four walkers with the symbol table's type checker, the
// infix and s-expression printers and the flattener of the environment; an
// error meanwhile ends the program with status 1.
void PatternPkg_init(KorvuEnv_ptr env);
// Unregisters and destroys them.
void PatternPkg_quit(KorvuEnv_ptr env);

#endif

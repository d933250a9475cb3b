// The type checker of the transcendental functions of the extended model
// language: sin, cos, tan, ln, exp, pow, asin, acos, atan, sqrt and pi.
#ifndef TABRI_CORE_QUENDLE_CHECKERS_TRANSCENDENTAL_CHECKER_H
#define TABRI_CORE_QUENDLE_CHECKERS_TRANSCENDENTAL_CHECKER_H

#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"

// The kinds of the operators (SIN_FUN 5241 to PI_CONST 5251, the model
// reader's); 5240 only opens the range.
enum {
  TRANSCENDENTAL_FIRST_KIND = 5240,
  TRANSCENDENTAL_KINDS_NUM = 12,
};

// A new walker named "Transcendental Checker"; its creator owns it until a
// type checker registers it.
CheckerBase_ptr TranscendentalChecker_create(KorvuEnv_ptr env);
void TranscendentalChecker_destroy(CheckerBase_ptr self);

// Whether e is a power whose exponent, a constant, is too large for the
// solvers in absolute value; the checker refuses such a power in every
// language that has it. Without a symbol table only an exponent written
// as a number counts; with one, a name of a constant or a constant
// expression, resolved in the context, counts as well. The exponent, when
// one is given, receives the constant.
bool TranscendentalChecker_pow_exponent_too_large(node_ptr e, long long* exponent,
                                                  SymbTable_ptr st = nullptr,
                                                  node_ptr context = nullptr);
// The error on such a power, after the type error's file and line.
void TranscendentalChecker_print_pow_exponent_error(KorvuEnv_ptr env, node_ptr e,
                                                    long long exponent);

// The layer holding pi as a constant of the environment's symbol table.
#define TRANSCENDENTAL_PI_LAYER "____PI___LAYER___"

// Declares pi in its own layer (class "Artifacts Class") of the
// environment's symbol table and registers the checker in the table's type
// checker. The quit takes the layer out of the encodings it is committed
// to, its class and the table, and unregisters the checker; twice is
// harmless.
void TranscendentalCheckerPkg_init(KorvuEnv_ptr env);
void TranscendentalCheckerPkg_quit(KorvuEnv_ptr env);

#endif

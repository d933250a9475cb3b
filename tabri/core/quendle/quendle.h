// The SMT package's shell within an environment: start-up and shut-down
// (options, counters, the transcendental walkers, the SMT BMC package and
// the simulation state), building the SMT model (the global encoder with
// its trace evaluator and executors) and normalising expressions.
#ifndef TABRI_CORE_QUENDLE_QUENDLE_H
#define TABRI_CORE_QUENDLE_QUENDLE_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

// Both idempotent; the options registered stay registered after the quit.
void Quendle_init(KorvuEnv_ptr env);
void Quendle_quit(KorvuEnv_ptr env);

void quendle_reset_model_built(KorvuEnv_ptr env);
// Reads, flattens, compiles and encodes the model as far as not yet done,
// creates the global SMT encoder and registers the "smt" evaluator and (COI
// off, or forced) the "smt" and "smt_r" executors. 0, or 1 when a step
// failed (the steps done stay done).
int Quendle_go(KorvuEnv_ptr env, bool force);
// 0 when the SMT model is built; otherwise 1, with a line on err when given.
int Quendle_check_if_model_was_built(KorvuEnv_ptr env, FILE* err);
// Creates the global SMT encoder when absent; returns 0.
int Quendle_compile_encode_variables(KorvuEnv_ptr env);

// Prints the normal form of the expression text on the error stream; 0, or
// 1 when it does not compile, has a type the encoder does not take, or the
// normalisation raised an error.
int Quendle_normalize_expression(KorvuEnv_ptr env, SymbTable_ptr st, const char* text);
// The normal form computed by a temporary encoder over enc.
node_ptr Quendle_normalize_expr(BddEnc_ptr enc, node_ptr expr);

#endif

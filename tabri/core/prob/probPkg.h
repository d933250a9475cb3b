// The extended layer's problem package: the parameter-synthesis and K-LTL
// accessors of the environment's problem database (under
// "_PSynthProblem_DBA" and "_KltlProblem_DBA"), their filling from the
// model's problem sections, and the property-pattern walkers.
#ifndef TABRI_CORE_PROB_PROB_PKG_H
#define TABRI_CORE_PROB_PROB_PKG_H

#include "tabri/core/prob/KltlProbDbAccessor.h"
#include "tabri/core/prob/PSynthProbDbAccessor.h"

void TabriProbPkg_init(KorvuEnv_ptr env);
void TabriProbPkg_quit(KorvuEnv_ptr env);

// Whether both kinds of problems were compiled into the database without
// error.
bool TabriProbPkg_has_populated_databases(KorvuEnv_ptr env);
// Compiles both sections (always both): the bitwise or of their results.
int TabriProbPkg_populate_databases(KorvuEnv_ptr env);

PSynthProbDbAccessor_ptr TabriProbPkg_get_psynth_accessor(KorvuEnv_ptr env);
KltlProbDbAccessor_ptr TabriProbPkg_get_kltl_accessor(KorvuEnv_ptr env);

#endif

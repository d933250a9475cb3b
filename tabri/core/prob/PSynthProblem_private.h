/*
 * Lays out the record behind PSynthProblem_ptr and declares the init and deinit pair that creation
 * and finalisation run on it.
 */
#ifndef TABRI_CORE_PROB_PSYNTH_PROBLEM_PRIVATE_H
#define TABRI_CORE_PROB_PSYNTH_PROBLEM_PRIVATE_H

#include "korvu/core/prob/Problem_private.h"
#include "tabri/core/prob/PSynthProblem.h"

struct PSynthProblem_TAG {
  // Must come first for the casts to Problem and Object.
  Problem_TAG __parent__;
  node_ptr name;
  node_ptr context;  // null after flattening
  Olist_ptr params;  // owned copy
  int quantifier;
  Prop_ptr property;  // owned
  int opt_kind;
  // Null when nothing is optimised; opt_kind is then PSYNTH_OPT_NONE for problems built from an
  // entry.
  node_ptr opt_function;
  int monotonicity;
  node_ptr region;  // null until solved
};

void psynth_problem_init(PSynthProblem_ptr self, KorvuEnv_ptr env, node_ptr name, node_ptr context,
                         Olist_ptr params, int quantifier, int monotonicity, Prop_ptr property,
                         int opt_kind, node_ptr opt_function);
void psynth_problem_deinit(PSynthProblem_ptr self);

#endif

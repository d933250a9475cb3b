/*
 * Lays out the record behind KltlProblem_ptr and declares the init and deinit pair that creation
 * and finalisation run on it.
 */
#ifndef TABRI_CORE_PROB_KLTL_PROBLEM_PRIVATE_H
#define TABRI_CORE_PROB_KLTL_PROBLEM_PRIVATE_H

#include "korvu/core/prob/Problem_private.h"
#include "tabri/core/prob/KltlProblem.h"

struct KltlProblem_TAG {
  // Kept first, because the casts to Problem and Object rely on it.
  Problem_TAG __parent__;
  node_ptr name;
  node_ptr context;
  int recall;
  Olist_ptr agents;  // owned copy, of owned KltlAgent records
  node_ptr spec;
};

void kltl_problem_init(KltlProblem_ptr self, KorvuEnv_ptr env, node_ptr name, node_ptr context,
                       int recall, Olist_ptr agents, node_ptr spec);
void kltl_problem_deinit(KltlProblem_ptr self);

#endif

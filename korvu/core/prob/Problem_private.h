/*
 * Lays out the base part of a problem, with an owner count and a print hook, which a derived kind
 * initialises, copies and tears down through the functions here.
 */
#ifndef KORVU_CORE_PROB_PROBLEM_PRIVATE_H
#define KORVU_CORE_PROB_PROBLEM_PRIVATE_H

#include "korvu/core/prob/Problem.h"
#include "korvu/core/utils/EnvObject_private.h"

typedef void (*ProblemPrintFn)(Problem_ptr self, OStream_ptr stream);

struct Problem_TAG {
  EnvObject_TAG parent;
  int owners;  // databases holding the problem
  ProblemPrintFn print;
};

void problem_init(Problem_ptr self, KorvuEnv_ptr env);
void problem_deinit(Problem_ptr self);
void problem_copy_aux(const Problem_ptr self, Problem_ptr copy);

// Used by the databases: ownership count.
void problem_acquire(Problem_ptr self);
void problem_release(Problem_ptr self);
int problem_owners(Problem_ptr self);

#endif

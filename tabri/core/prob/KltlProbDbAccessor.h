// The view of a problem database that holds the KLTL problems: they carry the
// tag named "_tags_kltl_problem", and their names are unique among them.
#ifndef TABRI_CORE_PROB_KLTL_PROB_DB_ACCESSOR_H
#define TABRI_CORE_PROB_KLTL_PROB_DB_ACCESSOR_H

#include "korvu/core/prob/ProblemDbAccessor.h"
#include "tabri/core/prob/KltlProblem.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct KltlProbDbAccessor_TAG* KltlProbDbAccessor_ptr;

#define KLTL_PROB_DB_ACCESSOR(x) (reinterpret_cast<KltlProbDbAccessor_ptr>(x))

KltlProbDbAccessor_ptr KltlProbDbAccessor_create(ProblemDb_ptr db);
void KltlProbDbAccessor_destroy(KltlProbDbAccessor_ptr self);

// The problem's database index, or -1 (nothing added) when a KLTL problem of
// the same name is there. The database then owns the problem.
int KltlProbDbAccessor_add(KltlProbDbAccessor_ptr self, KltlProblem_ptr problem);
// The database index of the first KLTL problem of that name, or -1.
int KltlProbDbAccessor_index_from_problem_name(KltlProbDbAccessor_ptr self, node_ptr name);
// A heading with their number, then the problems, one a line.
void KltlProbDbAccessor_print(KltlProbDbAccessor_ptr self, OStream_ptr stream,
                              ProblemDb_TagSet mask);
// Problems are not read from text: returns 0 and does nothing.
int KltlProbDbAccessor_parse_and_add(KltlProbDbAccessor_ptr self, SymbTable_ptr st,
                                     const char* text);

// Adds every KLTLPROBLEM entry of the environment's flat hierarchy, checked,
// through the accessor stored under "_KltlProblem_DBA": 0, or 1 at the first
// failure (the problems added before stay).
int KltlCompile_AndUpdateDatabase(KorvuEnv_ptr env);

#endif

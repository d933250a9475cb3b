// The view of a problem database that holds the param synth problems: they carry the
// tag named "_tags_psynth_problem", and their names are unique among them.
#ifndef TABRI_CORE_PROB_PSYNTH_PROB_DB_ACCESSOR_H
#define TABRI_CORE_PROB_PSYNTH_PROB_DB_ACCESSOR_H

#include "korvu/core/prob/ProblemDbAccessor.h"
#include "tabri/core/prob/PSynthProblem.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct PSynthProbDbAccessor_TAG* PSynthProbDbAccessor_ptr;

#define PSYNTH_PROB_DB_ACCESSOR(x) (reinterpret_cast<PSynthProbDbAccessor_ptr>(x))

PSynthProbDbAccessor_ptr PSynthProbDbAccessor_create(ProblemDb_ptr db);
void PSynthProbDbAccessor_destroy(PSynthProbDbAccessor_ptr self);

// The problem's database index, or -1 (nothing added) when a param synth problem of
// the same name is there. The database then owns the problem.
int PSynthProbDbAccessor_add(PSynthProbDbAccessor_ptr self, PSynthProblem_ptr problem);
// The database index of the first param synth problem of that name, or -1.
int PSynthProbDbAccessor_index_from_problem_name(PSynthProbDbAccessor_ptr self, node_ptr name);
// A heading with their number, then the problems, one a line.
void PSynthProbDbAccessor_print(PSynthProbDbAccessor_ptr self, OStream_ptr stream,
                                ProblemDb_TagSet mask);
// Reads "PARSYNTH <text>;" as a command, flattens it with the table, and
// adds the problem (without meaning checks). -1 after a message when the
// text does not parse or the name is taken.
int PSynthProbDbAccessor_parse_and_add(PSynthProbDbAccessor_ptr self, SymbTable_ptr st,
                                       const char* text);

// Adds every PARSYNTH entry of the environment's flat hierarchy, checked,
// through the accessor stored under "_PSynthProblem_DBA": 0, or 1 at the
// first failure (the problems added before stay).
int PSynthCompile_AndUpdateDatabase(KorvuEnv_ptr env);

#endif

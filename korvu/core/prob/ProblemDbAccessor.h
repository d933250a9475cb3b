// A view of a problem database that sees only the problems its tag mask lets
// through.
#ifndef KORVU_CORE_PROB_PROBLEMDBACCESSOR_H
#define KORVU_CORE_PROB_PROBLEMDBACCESSOR_H

#include "korvu/core/prob/ProblemDb.h"

typedef struct ProblemDbAccessor_TAG* ProblemDbAccessor_ptr;
typedef struct IntVector_TAG* IntVector_ptr;

// Unchecked cast: it compiles for any pointer, so the caller must already know that the object is
// an accessor.
#define PROBLEM_DB_ACCESSOR(x) (reinterpret_cast<ProblemDbAccessor_ptr>(x))
// Tests for null only; a pointer to some other kind of object passes as well.
#define PROBLEM_DB_ACCESSOR_CHECK_INSTANCE(x) ((x) != nullptr)

// The accessor keeps db as a borrowed pointer, so the database has to outlive it. The mask is
// stored beside it and belongs to this view alone, so several accessors with different masks can
// share one database.
ProblemDbAccessor_ptr ProblemDbAccessor_create(ProblemDb_ptr db, ProblemDb_TagSet mask);
void ProblemDbAccessor_destroy(ProblemDbAccessor_ptr self);

// In this signature and those below, const applies to the pointer variable, not to the accessor
// behind it, so it does not promise that the object stays unchanged.
ProblemDb_ptr ProblemDbAccessor_get_db(const ProblemDbAccessor_ptr self);
ProblemDb_TagSet ProblemDbAccessor_get_tags_mask(const ProblemDbAccessor_ptr self);

int ProblemDbAccessor_add(ProblemDbAccessor_ptr self, Problem_ptr problem);
int ProblemDbAccessor_clean(ProblemDbAccessor_ptr self);
bool ProblemDbAccessor_is_index_valid(const ProblemDbAccessor_ptr self, int index);
Problem_ptr ProblemDbAccessor_get_problem_at_index(const ProblemDbAccessor_ptr self, int index);
bool ProblemDbAccessor_is_iter_valid(const ProblemDbAccessor_ptr self, const ProblemDbIter* iter);
Problem_ptr ProblemDbAccessor_get_problem_at_iter(const ProblemDbAccessor_ptr self,
                                                  const ProblemDbIter* iter);
Problem_ptr ProblemDbAccessor_get_first_problem(const ProblemDbAccessor_ptr self, int* index);
Problem_ptr ProblemDbAccessor_get_last_problem(const ProblemDbAccessor_ptr self, int* index);
void ProblemDbAccessor_get_indices_range(const ProblemDbAccessor_ptr self, int* first, int* last);
int ProblemDbAccessor_count_problems(const ProblemDbAccessor_ptr self);
IntVector_ptr ProblemDbAccessor_get_problem_indices(const ProblemDbAccessor_ptr self);
void ProblemDbAccessor_print(const ProblemDbAccessor_ptr self, OStream_ptr stream,
                             ProblemDb_TagSet mask);

#endif

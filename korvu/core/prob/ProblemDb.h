// The store of verification problems of an environment, with tag bits that
// tell the problem kinds apart.
#ifndef KORVU_CORE_PROB_PROBLEMDB_H
#define KORVU_CORE_PROB_PROBLEMDB_H

#include <cstdint>

#include "korvu/core/prob/Problem.h"

typedef struct ProblemDb_TAG* ProblemDb_ptr;
typedef struct Vector_TAG* Vector_ptr;
typedef uint64_t ProblemDb_TagSet;

#define PROBLEM_DB(x) (reinterpret_cast<ProblemDb_ptr>(x))
#define PROBLEM_DB_CHECK_INSTANCE(x) ((x) != nullptr)

#define PROBLEM_DB_NO_TAG (static_cast<ProblemDb_TagSet>(0))
#define PROBLEM_DB_ALL_TAGS (~static_cast<ProblemDb_TagSet>(0))

typedef struct ProblemDbIter_TAG {
  int index;  // negative: past the end
  ProblemDb_TagSet mask;
} ProblemDbIter;

ProblemDb_ptr ProblemDb_create(KorvuEnv_ptr env);
void ProblemDb_destroy(ProblemDb_ptr self);

int ProblemDb_get_size(const ProblemDb_ptr self);
int ProblemDb_add_problem(ProblemDb_ptr self, Problem_ptr problem);
int ProblemDb_remove_problem(ProblemDb_ptr self, Problem_ptr problem);
int ProblemDb_find_problem(const ProblemDb_ptr self, Problem_ptr problem);
int ProblemDb_remove_problems(ProblemDb_ptr self, ProblemDb_TagSet mask);
Problem_ptr ProblemDb_get_problem_at(const ProblemDb_ptr self, int index);
bool ProblemDb_is_index_valid(const ProblemDb_ptr self, int index);
Problem_ptr ProblemDb_get_last_problem(const ProblemDb_ptr self);

ProblemDb_TagSet ProblemDb_get_problem_tags(const ProblemDb_ptr self, Problem_ptr problem);
void ProblemDb_set_problem_tags(ProblemDb_ptr self, Problem_ptr problem, ProblemDb_TagSet set);
void ProblemDb_add_problem_tags(ProblemDb_ptr self, Problem_ptr problem, ProblemDb_TagSet bits);
void ProblemDb_remove_problem_tags(ProblemDb_ptr self, Problem_ptr problem, ProblemDb_TagSet bits);

ProblemDb_TagSet ProblemDb_new_tag(ProblemDb_ptr self);
ProblemDb_TagSet ProblemDb_get_tags(ProblemDb_ptr self, const char* name);
bool ProblemDb_tag_name_exists(const ProblemDb_ptr self, const char* name);
ProblemDb_TagSet ProblemDb_set_tags(ProblemDb_ptr self, const char* name, ProblemDb_TagSet set);
// The name of the first entry equal to the set, or null (borrowed text).
const char* ProblemDb_tags_to_name(const ProblemDb_ptr self, ProblemDb_TagSet set);

// A new vector of the problems named by an index list such as "0,2-3:5".
Vector_ptr ProblemDb_get_problems_at_indices(const ProblemDb_ptr self, const char* text,
                                             ProblemDb_TagSet mask);

void ProblemDb_iter_begin(const ProblemDb_ptr self, ProblemDb_TagSet mask, ProblemDbIter* iter);
void ProblemDb_iter_begin_at(const ProblemDb_ptr self, int start, ProblemDb_TagSet mask,
                             ProblemDbIter* iter);
void ProblemDb_iter_next(const ProblemDb_ptr self, ProblemDbIter* iter);
bool ProblemDb_iter_is_end(const ProblemDb_ptr self, const ProblemDbIter* iter);
Problem_ptr ProblemDb_iter_get_problem(const ProblemDb_ptr self, const ProblemDbIter* iter);
int ProblemDb_count_problems(const ProblemDb_ptr self, ProblemDb_TagSet mask);

// Whether a problem is seen under a mask: untagged, or sharing a bit.
bool ProblemDb_is_problem_visible(const ProblemDb_ptr self, Problem_ptr problem,
                                  ProblemDb_TagSet mask);

#endif

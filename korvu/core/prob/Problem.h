// The base of every verification problem kept in a problem database.
#ifndef KORVU_CORE_PROB_PROBLEM_H
#define KORVU_CORE_PROB_PROBLEM_H

#include "korvu/core/utils/EnvObject.h"

typedef struct Problem_TAG* Problem_ptr;
typedef struct OStream_TAG* OStream_ptr;

#define PROBLEM(x) (reinterpret_cast<Problem_ptr>(x))
#define PROBLEM_CHECK_INSTANCE(x) ((x) != nullptr)

Problem_ptr Problem_create(KorvuEnv_ptr env);
// Does nothing while a database holds the problem.
void Problem_destroy(Problem_ptr self);
void Problem_print(Problem_ptr self, OStream_ptr stream);

#endif

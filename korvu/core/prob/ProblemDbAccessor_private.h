/*
 * Lays out the accessor as an environment object holding a borrowed database, a tag mask and a
 * replaceable print function.
 */
#ifndef KORVU_CORE_PROB_PROBLEMDBACCESSOR_PRIVATE_H
#define KORVU_CORE_PROB_PROBLEMDBACCESSOR_PRIVATE_H

#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/utils/EnvObject_private.h"

typedef void (*ProblemDbAccessorPrintFn)(const ProblemDbAccessor_ptr self, OStream_ptr stream,
                                         ProblemDb_TagSet mask);

struct ProblemDbAccessor_TAG {
  // Has to stay the first member, because the cast macros reinterpret the same address as the base
  // object.
  EnvObject_TAG parent;
  ProblemDb_ptr db;  // borrowed
  ProblemDb_TagSet mask;
  ProblemDbAccessorPrintFn print;
};

void problem_db_accessor_init(ProblemDbAccessor_ptr self, ProblemDb_ptr db, ProblemDb_TagSet mask);
void problem_db_accessor_deinit(ProblemDbAccessor_ptr self);

#endif

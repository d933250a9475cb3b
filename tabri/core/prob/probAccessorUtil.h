// What the parameter-synthesis and K-LTL accessors share: the walk over the
// problems carrying their tag, adding under a unique name, and the listing
// with its heading.
#ifndef TABRI_CORE_PROB_PROB_ACCESSOR_UTIL_H
#define TABRI_CORE_PROB_PROB_ACCESSOR_UTIL_H

#include "korvu/core/node/node.h"
#include "korvu/core/prob/ProblemDbAccessor_private.h"

typedef node_ptr (*ProbNameFn)(Problem_ptr problem);

// The database index of the first problem with the name (the same node),
// or -1. Only problems carrying one of the accessor's tags are looked at:
// an untagged problem is of another kind.
int prob_accessor_index_of_name(ProblemDbAccessor_ptr self, node_ptr name, ProbNameFn name_of);
// -1 when a problem of the same name is there; otherwise the problem gets
// the accessor's tags and joins the database, and its index is returned.
int prob_accessor_add_unique(ProblemDbAccessor_ptr self, Problem_ptr problem, ProbNameFn name_of);
// "There are no <what>s", "There is 1 <what>:" or "There are %d <what>s:",
// then the base listing of the accessor's problems.
void prob_accessor_print(ProblemDbAccessor_ptr self, OStream_ptr stream, ProblemDb_TagSet mask,
                         const char* what);

typedef struct TypeChecker_TAG* TypeChecker_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// How one kind of problem section becomes problems.
struct ProbSection {
  bool flatten;  // entries still to be flattened
  Problem_ptr (*build)(KorvuEnv_ptr env, node_ptr entry);
  bool (*check)(Problem_ptr problem, TypeChecker_ptr checker);
  ProbNameFn name_of;
  const char* duplicate_fmt;  // name and line of the entry
};

// Builds, checks and adds the entries in list order: 0, or 1 at the first
// failure, after its message; the problems added before stay.
int prob_compile_entries(KorvuEnv_ptr env, node_ptr entries, ProblemDbAccessor_ptr accessor,
                         const ProbSection& section);

#endif

/*
 * Finds, adds, lists and compiles the problems that belong to one accessor of a shared problem
 * database. Membership is decided by tag bits: the walks filter on the accessor's mask, and adding
 * a problem sets that mask. Compilation builds each entry through the callbacks of its section and
 * then adds it, so the uniqueness test also covers entries added earlier in the same run.
 */
#include "tabri/core/prob/probAccessorUtil.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/OStream.h"
#include "tabri/core/utils/tabriPrint.h"

namespace {

bool carries_tag(ProblemDb_ptr db, Problem_ptr p, ProblemDb_TagSet mask) {
  // One shared bit is enough: tags 6 and mask 4 give 4, so the problem matches, while tags 2 and
  // mask 4 give 0. A mask of 0 matches nothing.
  return (ProblemDb_get_problem_tags(db, p) & mask) != 0;
}

}  // namespace

int prob_accessor_index_of_name(ProblemDbAccessor_ptr self, node_ptr name, ProbNameFn name_of) {
  ProblemDb_ptr db = ProblemDbAccessor_get_db(self);
  const ProblemDb_TagSet mask = ProblemDbAccessor_get_tags_mask(self);
  ProblemDbIter it;
  for (ProblemDb_iter_begin(db, mask, &it); !ProblemDb_iter_is_end(db, &it);
       ProblemDb_iter_next(db, &it)) {
    Problem_ptr p = ProblemDb_iter_get_problem(db, &it);
    // The tags are tested again on every step, so the result does not depend on the iterator
    // filtering by mask. Names are compared as pointers, so equal names must be the same node.
    if (carries_tag(db, p, mask) && name_of(p) == name) return it.index;
  }
  return -1;
}

int prob_accessor_add_unique(ProblemDbAccessor_ptr self, Problem_ptr problem, ProbNameFn name_of) {
  // The search must come before the tagging and adding, or the problem could meet itself. On -1
  // the problem is left untouched and still belongs to the caller.
  if (prob_accessor_index_of_name(self, name_of(problem), name_of) >= 0) return -1;
  ProblemDb_set_problem_tags(ProblemDbAccessor_get_db(self), problem,
                             ProblemDbAccessor_get_tags_mask(self));
  return ProblemDbAccessor_add(self, problem);
}

void prob_accessor_print(ProblemDbAccessor_ptr self, OStream_ptr stream, ProblemDb_TagSet mask,
                         const char* what) {
  ProblemDb_ptr db = ProblemDbAccessor_get_db(self);
  const ProblemDb_TagSet own = ProblemDbAccessor_get_tags_mask(self);
  // A first pass only counts, because the heading with its singular or plural form is printed
  // before the entries.
  int count = 0;
  ProblemDbIter it;
  for (ProblemDb_iter_begin(db, own, &it); !ProblemDb_iter_is_end(db, &it);
       ProblemDb_iter_next(db, &it)) {
    if (carries_tag(db, ProblemDb_iter_get_problem(db, &it), own)) ++count;
  }
  if (count == 0) {
    OStream_printf(stream, "There are no %ss\n", what);
    return;
  }
  if (count == 1) {
    OStream_printf(stream, "There is 1 %s:\n", what);
  } else {
    OStream_printf(stream, "There are %d %ss:\n", count, what);
  }
  for (ProblemDb_iter_begin(db, mask & own, &it); !ProblemDb_iter_is_end(db, &it);
       ProblemDb_iter_next(db, &it)) {
    Problem_ptr p = ProblemDb_iter_get_problem(db, &it);
    if (!carries_tag(db, p, own)) continue;
    // This is the database index, not a running number, so the listing can have gaps; index 7
    // prints as "007: ".
    OStream_printf(stream, "%03d: ", it.index);
    Problem_print(p, stream);
    OStream_printf(stream, "\n");
  }
}

int prob_compile_entries(KorvuEnv_ptr env, node_ptr entries, ProblemDbAccessor_ptr accessor,
                         const ProbSection& section) {
  auto* st = compile_env_symb_table(env);
  TypeChecker_ptr checker = SymbTable_get_type_checker(st);
  for (node_ptr l = entries; l != nullptr; l = cdr(l)) {
    node_ptr entry = car(l);
    // The entry's own node has no line when it was shared; its body has.
    int line = node_get_lineno(entry);
    if (line == 0 && car(entry) != nullptr) line = node_get_lineno(cdr(car(entry)));
    if (section.flatten) entry = Compile_FlattenSexp(st, entry, nullptr);
    Problem_ptr problem = section.build(env, entry);
    if (!section.check(problem, checker)) {
      // Until it has been added, the problem belongs to this function, so both failure paths
      // destroy it. The duplicate message must come first, since it reads the name from the
      // problem.
      Problem_destroy(problem);
      return 1;
    }
    if (prob_accessor_add_unique(accessor, problem, section.name_of) < 0) {
      tabri_error(env, section.duplicate_fmt, section.name_of(problem), line);
      Problem_destroy(problem);
      return 1;
    }
  }
  return 0;
}

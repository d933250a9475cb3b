/*
 * Gives the KLTL problems their own view of a problem database by plugging small callbacks into
 * the shared accessor helpers. Entries of the flat hierarchy come in through
 * KltlCompile_AndUpdateDatabase, which passes build, check and name_of to prob_compile_entries,
 * while a finished problem comes in through KltlProbDbAccessor_add. Adding and lookup both read
 * names through name_of, so they compare the same key.
 */
#include "tabri/core/prob/KltlProbDbAccessor.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/prob/probAccessorUtil.h"
#include "tabri/core/prob/probPkg.h"

struct KltlProbDbAccessor_TAG {
  // Must stay the first member: the accessor is cast to its base and to Object by
  // reinterpret_cast.
  ProblemDbAccessor_TAG __parent__;
};

namespace {

ProblemDbAccessor_ptr base(KltlProbDbAccessor_ptr self) {
  return PROBLEM_DB_ACCESSOR(self);
}

node_ptr name_of(Problem_ptr p) {
  return KltlProblem_get_name(KLTL_PROBLEM(p));
}

void print(const ProblemDbAccessor_ptr self, OStream_ptr stream, ProblemDb_TagSet mask) {
  prob_accessor_print(self, stream, mask, "KLTL problem");
}

void finalize(Object_ptr object, void*) {
  // The base part is torn down while its memory still exists; the accessor has no fields of its
  // own to release.
  problem_db_accessor_deinit(PROBLEM_DB_ACCESSOR(object));
  MMfree(object);
}

Problem_ptr build(KorvuEnv_ptr env, node_ptr entry) {
  return PROBLEM(KltlCompile_create_from_ast(env, entry));
}

bool check(Problem_ptr p, TypeChecker_ptr checker) {
  return KltlProblem_check_semantics(KLTL_PROBLEM(p), checker);
}

}  // namespace

KltlProbDbAccessor_ptr KltlProbDbAccessor_create(ProblemDb_ptr db) {
  auto* self = ALLOC(KltlProbDbAccessor_TAG, 1);
  problem_db_accessor_init(base(self), db, ProblemDb_get_tags(db, "_tags_kltl_problem"));
  // The two hooks are set after problem_db_accessor_init, so that the base set-up cannot overwrite
  // them.
  OBJECT(self)->finalize = finalize;
  base(self)->print = print;
  return self;
}

void KltlProbDbAccessor_destroy(KltlProbDbAccessor_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int KltlProbDbAccessor_add(KltlProbDbAccessor_ptr self, KltlProblem_ptr problem) {
  return prob_accessor_add_unique(base(self), PROBLEM(problem), name_of);
}

int KltlProbDbAccessor_index_from_problem_name(KltlProbDbAccessor_ptr self, node_ptr name) {
  return prob_accessor_index_of_name(base(self), name, name_of);
}

void KltlProbDbAccessor_print(KltlProbDbAccessor_ptr self, OStream_ptr stream,
                              ProblemDb_TagSet mask) {
  ProblemDbAccessor_print(base(self), stream, mask);
}

int KltlProbDbAccessor_parse_and_add(KltlProbDbAccessor_ptr, SymbTable_ptr, const char*) {
  return 0;
}

int KltlCompile_AndUpdateDatabase(KorvuEnv_ptr env) {
  auto* fh = compile_env_flat_hierarchy(env);
  // One constant section serves calls for different environments, since it holds nothing that
  // belongs to an environment.
  static const ProbSection section = {
      false, build, check, name_of,
      "ERROR: In KLTL problem '%N' at line %d: name must be unique\n"};
  return prob_compile_entries(env, FlatHierarchy_get_kltl_problems(fh),
                              base(TabriProbPkg_get_kltl_accessor(env)), section);
}

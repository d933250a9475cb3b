/*
 * Gives the param synth problems their view of a problem database, on top of the shared accessor
 * helpers. Problems arrive by two routes: PSynthCompile_AndUpdateDatabase runs the entries of the
 * flat hierarchy through build and check, and PSynthProbDbAccessor_parse_and_add reads a single
 * one from text and adds it without calling check. Both identify a problem by what name_of
 * returns.
 */
#include "tabri/core/prob/PSynthProbDbAccessor.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/prob/probAccessorUtil.h"
#include "tabri/core/prob/probPkg.h"
#include "tabri/core/utils/tabriPrint.h"

struct PSynthProbDbAccessor_TAG {
  // Must stay the first member, since base() and OBJECT() reach it by reinterpret_cast.
  ProblemDbAccessor_TAG __parent__;
};

namespace {

ProblemDbAccessor_ptr base(PSynthProbDbAccessor_ptr self) {
  return PROBLEM_DB_ACCESSOR(self);
}

node_ptr name_of(Problem_ptr p) {
  return PSynthProblem_get_name(PSYNTH_PROBLEM(p));
}

void print(const ProblemDbAccessor_ptr self, OStream_ptr stream, ProblemDb_TagSet mask) {
  prob_accessor_print(self, stream, mask, "param synth problem");
}

void finalize(Object_ptr object, void*) {
  problem_db_accessor_deinit(PROBLEM_DB_ACCESSOR(object));
  MMfree(object);
}

Problem_ptr build(KorvuEnv_ptr env, node_ptr entry) {
  return PROBLEM(PSynthCompile_create_from_ast(env, entry));
}

bool check(Problem_ptr p, TypeChecker_ptr checker) {
  return PSynthProblem_check_semantics(PSYNTH_PROBLEM(p), checker);
}

}  // namespace

PSynthProbDbAccessor_ptr PSynthProbDbAccessor_create(ProblemDb_ptr db) {
  auto* self = ALLOC(PSynthProbDbAccessor_TAG, 1);
  problem_db_accessor_init(base(self), db, ProblemDb_get_tags(db, "_tags_psynth_problem"));
  // Hooks go in after the base set-up, which could otherwise replace them.
  OBJECT(self)->finalize = finalize;
  base(self)->print = print;
  return self;
}

void PSynthProbDbAccessor_destroy(PSynthProbDbAccessor_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int PSynthProbDbAccessor_add(PSynthProbDbAccessor_ptr self, PSynthProblem_ptr problem) {
  return prob_accessor_add_unique(base(self), PROBLEM(problem), name_of);
}

int PSynthProbDbAccessor_index_from_problem_name(PSynthProbDbAccessor_ptr self, node_ptr name) {
  return prob_accessor_index_of_name(base(self), name, name_of);
}

void PSynthProbDbAccessor_print(PSynthProbDbAccessor_ptr self, OStream_ptr stream,
                                ProblemDb_TagSet mask) {
  ProblemDbAccessor_print(base(self), stream, mask);
}

int PSynthProbDbAccessor_parse_and_add(PSynthProbDbAccessor_ptr self, SymbTable_ptr st,
                                       const char* text) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  // The grammar reads a problem given as a command under the section's own
  // keyword.
  const char* argv[] = {"", text};
  node_ptr tree = nullptr;
  // Starts as a failure: when a syntax error leaves the parser early, the assignment in the lambda
  // never happens.
  int status = 1;
  // A syntax error leaves the parser through the error manager: here it is
  // a failed addition, not the end of the caller's command.
  const bool parsed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = Parser_ReadCmdFromString(env, 2, argv, "PARSYNTH ", ";\n", &tree);
  });
  // Three ways to fail are caught here: the parser was left through the error manager, it returned
  // a non-zero status, or it gave no tree.
  if (!parsed || status != 0 || tree == nullptr) {
    StreamMgr_print_error(node_env_streams(env),
                          "Parsing error: expected an \"SYNTH\" expression.\n");
    return -1;
  }
  // The tree is flattened first, because PSynthCompile_create_from_ast expects the shape of a
  // flattened entry.
  PSynthProblem_ptr problem =
      PSynthCompile_create_from_ast(env, Compile_FlattenSexp(st, tree, nullptr));
  const int index = PSynthProbDbAccessor_add(self, problem);
  // A negative index means the database did not take the problem, so it still belongs to this
  // function. The message must come before the destruction, as it reads the name out of the
  // problem.
  if (index < 0) {
    tabri_error(env, "ERROR: synth problems named \"%N\" already added in the database\n",
                PSynthProblem_get_name(problem));
    PSynthProblem_destroy(problem);
  }
  // Either a database index or the negative result of the refused addition, so callers can test
  // for failure by sign.
  return index;
}

int PSynthCompile_AndUpdateDatabase(KorvuEnv_ptr env) {
  auto* fh = compile_env_flat_hierarchy(env);
  // The same constant section is used in each call; the environment is passed separately.
  static const ProbSection section = {
      true, build, check, name_of,
      "ERROR: In param synth problem '%N' at line %d: name must be unique\n"};
  return prob_compile_entries(env, FlatHierarchy_get_psynth_problems(fh),
                              base(TabriProbPkg_get_psynth_accessor(env)), section);
}

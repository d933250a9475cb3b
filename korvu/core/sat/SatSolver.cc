// The solver-independent behaviour of SAT solvers: constant formulas,
// unsatisfiable groups, caches of models and conflicts, timing and logging.
#include "korvu/core/sat/SatSolver_private.h"

#include <cstdarg>
#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/node/node_env.h"

namespace {

// Public calls deal with what does not depend on the solver, then go through function pointers
// that an implementation installs after sat_solver_init. Solve calls pass through
// sat_solver_timed_solve, which drops the cached model and conflict list, so the getters that fill
// these caches on demand answer for the latest solve. A false constant is kept as a mark on its
// group in unsatisfiableGroups, or becomes a clause once interpolation is on. existingGroups
// starts with the permanent group, and implementations add and remove the others.
KorvuEnv_ptr env_of(SatSolver_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// The base versions of the virtual operations: only an implementation
// provides them.
void sat_solver_finalize(Object_ptr, void*) {
  UTIL_REACHED_INVALID_CODE();
}
void base_add(const SatSolver_ptr, const Be_Cnf_ptr, SatSolverGroup) {
  UTIL_REACHED_INVALID_CODE();
}
void base_set_polarity(const SatSolver_ptr, const Be_Cnf_ptr, int, SatSolverGroup) {
  UTIL_REACHED_INVALID_CODE();
}
SatSolverResult base_solve_all_groups(const SatSolver_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
SatSolverResult base_solve_all_groups_assume(const SatSolver_ptr, Slist_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
Slist_ptr base_make_model(const SatSolver_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
int base_get_cnf_var(const SatSolver_ptr, int) {
  UTIL_REACHED_INVALID_CODE();
}
Slist_ptr base_get_conflicts(const SatSolver_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
void base_set_random_mode(SatSolver_ptr, double) {
  UTIL_REACHED_INVALID_CODE();
}
void base_set_polarity_mode(SatSolver_ptr, int) {
  UTIL_REACHED_INVALID_CODE();
}
int base_get_polarity_mode(const SatSolver_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
SatSolverGroup base_curr_itp_group(SatSolver_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
SatSolverGroup base_new_itp_group(SatSolver_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
void* base_extract_interpolant(SatSolver_ptr, int, SatSolverGroup*, SatItpBuilder*, void*) {
  UTIL_REACHED_INVALID_CODE();
}

// One special literal stands for both constants; which of the two it is shows only in the clause
// list, see SatSolver_set_polarity.
bool is_constant(const Be_Cnf_ptr cnf) {
  return Be_Cnf_GetFormulaLiteral(cnf) == BE_CNF_CONSTANT_LITERAL;
}

SatSolverResult solve_all(void* self) {
  SatSolver_ptr s = static_cast<SatSolver_ptr>(self);
  return s->solve_all_groups(s);
}

struct AssumeArgs {
  SatSolver_ptr self;
  Slist_ptr assumptions;
};

SatSolverResult solve_assume(void* arg) {
  AssumeArgs* a = static_cast<AssumeArgs*>(arg);
  return a->self->solve_all_groups_assume(a->self, a->assumptions);
}

}  // namespace

namespace {

void sat_vlog(KorvuEnv_ptr env, const char* fmt, va_list args) {
  if (!opt_verbose_level_gt(node_env_options(env), 0)) {
    return;
  }
  char text[512];
  vsnprintf(text, sizeof(text), fmt, args);
  // The text, cut to 511 characters if longer, goes in as an argument, so a percent sign inside it
  // is not read as a format again.
  Logger_log(node_env_logger(env), "%s", text);
}

}  // namespace

void sat_log_env(KorvuEnv_ptr env, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  sat_vlog(env, fmt, args);
  va_end(args);
}

void sat_solver_log(SatSolver_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  sat_vlog(env_of(self), fmt, args);
  va_end(args);
}

void sat_solver_init(SatSolver_ptr self, KorvuEnv_ptr env, const char* name) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = sat_solver_finalize;
  self->name = util_strsav(name != nullptr ? name : "Unknown");
  self->solvingTime = 0;
  self->model = nullptr;
  self->conflict = nullptr;
  // The permanent group must be the first element, as SatSolver_get_permanent_group reads the head
  // of the list; new groups therefore go to the end.
  self->existingGroups = Olist_create();
  Olist_append(self->existingGroups, PTR_FROM_INT(void*, SAT_SOLVER_PERMANENT_GROUP));
  self->unsatisfiableGroups = Olist_create();
  self->interpolation = false;
  self->add = base_add;
  self->set_polarity = base_set_polarity;
  // These two start as null instead of a stub, so an implementation has to set them before the
  // preferred-variable calls are used.
  self->set_preferred_variables = nullptr;
  self->clear_preferred_variables = nullptr;
  self->solve_all_groups = base_solve_all_groups;
  self->solve_all_groups_assume = base_solve_all_groups_assume;
  self->make_model = base_make_model;
  self->get_cnf_var = base_get_cnf_var;
  self->get_conflicts = base_get_conflicts;
  self->set_random_mode = base_set_random_mode;
  self->set_polarity_mode = base_set_polarity_mode;
  self->get_polarity_mode = base_get_polarity_mode;
  self->curr_itp_group = base_curr_itp_group;
  self->new_itp_group = base_new_itp_group;
  self->extract_interpolant = base_extract_interpolant;
}

// Undoes sat_solver_init, parent last. A subclass releases its own fields before calling this and
// frees the record afterwards.
void sat_solver_deinit(SatSolver_ptr self) {
  MMfree(self->name);
  sat_solver_drop_caches(self);
  Olist_destroy(self->existingGroups);
  Olist_destroy(self->unsatisfiableGroups);
  env_object_deinit(ENV_OBJECT(self));
}

void sat_solver_drop_caches(SatSolver_ptr self) {
  if (self->model != nullptr) Slist_destroy(self->model);
  if (self->conflict != nullptr) Slist_destroy(self->conflict);
  // Null marks a cache as empty: the getters rebuild it on request, and a second drop frees
  // nothing.
  self->model = nullptr;
  self->conflict = nullptr;
}

SatSolverResult sat_solver_timed_solve(SatSolver_ptr self, SatSolverResult (*solve)(void*),
                                       void* arg) {
  // Must come before solving, or a model or conflict list of the previous solve would be returned
  // for the new result.
  sat_solver_drop_caches(self);
  sat_solver_log(self, "Invoking solver '%s'...\n", self->name);
  long start = util_cpu_time();
  SatSolverResult result = solve(arg);
  // CPU time in milliseconds, hence the division for the log: 2500 is shown as 2.500000 secs.
  self->solvingTime = util_cpu_time() - start;
  sat_solver_log(self, "Solver '%s' returned after %f secs \n", self->name,
                 static_cast<double>(self->solvingTime) / 1000.0);
  return result;
}

void sat_solver_remove_group(Olist_ptr groups, SatSolverGroup group) {
  for (Oiter it = Olist_first(groups); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (PTR_TO_INT(Oiter_element(it)) == group) {
      // The iterator is not used after the deletion, hence the immediate return. A group that is
      // not listed leaves the list unchanged.
      Olist_delete(groups, it, nullptr);
      return;
    }
  }
}

void SatSolver_destroy(SatSolver_ptr self) {
  sat_solver_log(self, "Destroying a SAT solver instance '%s'\n", self->name);
  // Environment and verbosity are read now because Object_destroy ends the solver's life; self
  // must not be touched after it.
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  bool verbose = opt_verbose_level_gt(opts, 0);
  Object_destroy(OBJECT(self), nullptr);
  if (verbose) Logger_log(node_env_logger(env), "Done\n");
}

const char* SatSolver_get_name(const SatSolver_ptr self) {
  return self->name;
}
long SatSolver_get_last_solving_time(const SatSolver_ptr self) {
  return self->solvingTime;
}

SatSolverGroup SatSolver_get_permanent_group(const SatSolver_ptr self) {
  return PTR_TO_INT(Oiter_element(Olist_first(self->existingGroups)));
}

// Adds the clauses of the formula without forcing its literal, which is the task of
// SatSolver_set_polarity. Constants are skipped, so a false constant takes effect only through
// that call.
void SatSolver_add(const SatSolver_ptr self, const Be_Cnf_ptr cnfProb, SatSolverGroup group) {
  if (is_constant(cnfProb)) return;
  self->add(self, cnfProb, group);
}

void SatSolver_set_polarity(const SatSolver_ptr self, const Be_Cnf_ptr cnfProb, int polarity,
                            SatSolverGroup group) {
  if (!is_constant(cnfProb)) {
    self->set_polarity(self, cnfProb, polarity, group);
    return;
  }
  // An empty clause list means the true constant, otherwise it is the false one. The product with
  // the polarity tells what is asserted: false with polarity -1 gives -1 * -1 = 1, so truth is
  // added and nothing needs doing; true with polarity -1 gives -1, a falsity.
  int constant_sign = Slist_get_size(Be_Cnf_GetClausesList(cnfProb)) == 0 ? 1 : -1;
  if (polarity * constant_sign == 1) {
    sat_solver_log(self, "The true constant has been added to a solver\n");
    return;
  }
  sat_solver_log(self, "The false constant has been added to a solver\n");
  if (self->interpolation) {
    // The falsity must become a clause of the proof.
    self->set_polarity(self, cnfProb, polarity, group);
    return;
  }
  // A group is marked once only: sat_solver_remove_group deletes a single occurrence, so a
  // duplicate mark would outlive the group.
  if (!Olist_contains(self->unsatisfiableGroups, PTR_FROM_INT(void*, group))) {
    Olist_prepend(self->unsatisfiableGroups, PTR_FROM_INT(void*, group));
  }
}

void SatSolver_set_preferred_variables(const SatSolver_ptr self, const Slist_ptr cnfVars) {
  self->set_preferred_variables(self, cnfVars);
}

void SatSolver_clear_preferred_variables(const SatSolver_ptr self) {
  self->clear_preferred_variables(self);
}

SatSolverResult SatSolver_solve_all_groups(const SatSolver_ptr self) {
  if (Olist_get_size(self->unsatisfiableGroups) != 0) {
    // One marked group settles the answer, since this solve enables all groups. The fixed result
    // still goes through the timed solve, so old caches are dropped and the solving time is
    // updated.
    return sat_solver_timed_solve(
        self, [](void*) { return SAT_SOLVER_UNSATISFIABLE_PROBLEM; }, nullptr);
  }
  return sat_solver_timed_solve(self, solve_all, self);
}

// Does not consult unsatisfiableGroups; the implementation decides which marked groups matter when
// only assumptions are enabled.
SatSolverResult SatSolver_solve_all_groups_assume(const SatSolver_ptr self, Slist_ptr assumptions) {
  AssumeArgs args{self, assumptions};
  return sat_solver_timed_solve(self, solve_assume, &args);
}

Slist_ptr SatSolver_get_model(const SatSolver_ptr self) {
  // Built on the first request, then reused until the caches are dropped; adding clauses alone
  // does not drop them.
  if (self->model == nullptr) self->model = self->make_model(self);
  return self->model;
}

Slist_ptr SatSolver_get_conflicts(const SatSolver_ptr self) {
  if (self->conflict == nullptr) self->conflict = self->get_conflicts(self);
  return self->conflict;
}

int SatSolver_get_cnf_var(const SatSolver_ptr self, int var) {
  return self->get_cnf_var(self, var);
}

void SatSolver_set_random_mode(SatSolver_ptr self, double seed) {
  self->set_random_mode(self, seed);
}
void SatSolver_set_polarity_mode(SatSolver_ptr self, int mode) {
  self->set_polarity_mode(self, mode);
}
int SatSolver_get_polarity_mode(const SatSolver_ptr self) {
  return self->get_polarity_mode(self);
}

SatSolverGroup SatSolver_curr_itp_group(SatSolver_ptr self) {
  return self->curr_itp_group(self);
}

SatSolverGroup SatSolver_new_itp_group(SatSolver_ptr self) {
  // Changes SatSolver_set_polarity: from here on a false constant goes to the implementation
  // instead of marking its group.
  self->interpolation = true;
  return self->new_itp_group(self);
}

void* SatSolver_extract_interpolant(SatSolver_ptr self, int nof_ga_groups,
                                    SatSolverGroup* ga_groups, SatItpBuilder* builder,
                                    void* builder_data) {
  return self->extract_interpolant(self, nof_ga_groups, ga_groups, builder, builder_data);
}

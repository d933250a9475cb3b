// The CdclSat-backed SAT solver.
#include "korvu/core/sat/solvers/SatCdcl_private.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

namespace {

// Maps CNF variables to solver variables on first use and represents a clause group by a control
// variable: a clause of group g carries the literal g, so it binds once -g is assumed or added.
// Interpolation groups add a second marker of the same kind. A group solve turns the wanted groups
// into assumptions, and models and conflicts are read back through the inverse variable map.
// Control variables share the solver's numbering but map to CNF 0, which tells them apart.
inline SatCdcl_ptr cdcl_of(const void* self) {
  return reinterpret_cast<SatCdcl_ptr>(const_cast<void*>(self));
}

bool group_listed(Olist_ptr groups, SatSolverGroup group) {
  return Olist_contains(groups, PTR_FROM_INT(void*, group));
}

int clause_length(const int* clause) {
  int n = 0;
  while (clause[n] != 0) ++n;
  return n;
}

// Appends the group's control variable and the current interpolation group
// to a clause of n literals in the buffer, then adds it.
void add_buffered_clause(SatCdcl_ptr self, int n, SatSolverGroup group) {
  int* buffer = self->cdclClause;
  // Permanent clauses get no control literal, so they hold without an assumption. Literals 3 and
  // -4 in group 7 with current interpolation group 9 become the clause 3 -4 7 9. The caller must
  // leave room for the two extra entries.
  if (group != SAT_SOLVER_PERMANENT_GROUP) buffer[n++] = group;
  // Only the newest interpolation group is used, so a clause belongs to the one that was current
  // when it was added.
  if (!self->itpGroups->empty()) buffer[n++] = self->itpGroups->back();
  CdclSat_Add_Clause(self->cdclSolver, buffer, n);
}

// Adds the literal without group or interpolation marker, so it holds in later solves whatever is
// assumed.
void add_unit(SatCdcl_ptr self, int literal) {
  CdclSat_Add_Clause(self->cdclSolver, &literal, 1);
}

// ------------------------------------------------------- virtual operations

void sat_cdcl_add(const SatSolver_ptr solver, const Be_Cnf_ptr cnf, SatSolverGroup group) {
  SatCdcl_ptr self = cdcl_of(solver);
  for (Siter it = Slist_first(Be_Cnf_GetClausesList(cnf)); !Siter_is_end(it); it = Siter_next(it)) {
    const int* clause = static_cast<const int*>(Siter_element(it));
    int len = clause_length(clause);
    // Leaves room for the two markers. Growing has to come before the copy because the buffer may
    // move.
    sat_cdcl_enlarge_cdclClause(self, len + 5);
    for (int i = 0; i < len; ++i) {
      self->cdclClause[i] = sat_cdcl_cnfLiteral2cdclLiteral(self, clause[i]);
    }
    add_buffered_clause(self, len, group);
  }
}

void sat_cdcl_set_polarity(const SatSolver_ptr solver, const Be_Cnf_ptr cnf, int polarity,
                           SatSolverGroup group) {
  SatCdcl_ptr self = cdcl_of(solver);
  int literal = Be_Cnf_GetFormulaLiteral(cnf);
  if (literal == BE_CNF_CONSTANT_LITERAL) {
    // Only the false constant in interpolation mode arrives here: its
    // clause has no literal of its own.
    add_buffered_clause(self, 0, group);
    return;
  }
  // The buffer starts with 10 entries, enough for this literal and two markers, so it is not
  // enlarged. Polarity -1 on literal 5 asserts -5.
  self->cdclClause[0] = sat_cdcl_cnfLiteral2cdclLiteral(self, polarity * literal);
  add_buffered_clause(self, 1, group);
}

void sat_cdcl_set_preferred_variables(const SatSolver_ptr solver, const Slist_ptr cnfVars) {
  SatCdcl_ptr self = cdcl_of(solver);
  for (Siter it = Slist_first(cnfVars); !Siter_is_end(it); it = Siter_next(it)) {
    // Looked up without creating anything: CNF variables the solver has not met are skipped. The
    // variable is passed on one lower than stored, so 4 goes in as 3.
    auto found = self->cnfVar2cdclVar->find(abs(PTR_TO_INT(Siter_element(it))));
    if (found != self->cnfVar2cdclVar->end()) {
      CdclSat_Set_Preferred_Variable(self->cdclSolver, found->second - 1);
    }
  }
}

void sat_cdcl_clear_preferred_variables(const SatSolver_ptr solver) {
  CdclSat_Clear_Preferred_Variables(cdcl_of(solver)->cdclSolver);
}

SatSolverResult solve_assuming(SatCdcl_ptr self, std::vector<int>& assumptions) {
  int r = CdclSat_Solve_Assume(self->cdclSolver, static_cast<int>(assumptions.size()),
                               assumptions.data());
  // A negative answer: the solver ran out of memory at some point.
  if (r < 0) return SAT_SOLVER_MEMOUT;
  return r == 1 ? SAT_SOLVER_SATISFIABLE_PROBLEM : SAT_SOLVER_UNSATISFIABLE_PROBLEM;
}

SatSolverResult sat_cdcl_solve_groups(const SatIncSolver_ptr solver, const Olist_ptr groups) {
  SatCdcl_ptr self = cdcl_of(solver);
  Olist_ptr unsat = SAT_SOLVER(self)->unsatisfiableGroups;
  // Permanent clauses bind in each solve, so a false constant there decides the answer even when
  // the permanent group is not in the list.
  if (group_listed(unsat, SAT_SOLVER_PERMANENT_GROUP)) return SAT_SOLVER_UNSATISFIABLE_PROBLEM;
  std::vector<int> assumptions;
  for (Oiter it = Olist_first(groups); !Oiter_is_end(it); it = Oiter_next(it)) {
    SatSolverGroup g = PTR_TO_INT(Oiter_element(it));
    if (group_listed(unsat, g)) return SAT_SOLVER_UNSATISFIABLE_PROBLEM;
    // Assuming -g makes the literal g false, so the rest of each clause must be satisfied. For a
    // group left out, the solver can meet the clauses by setting g true.
    if (g != SAT_SOLVER_PERMANENT_GROUP) assumptions.push_back(-g);
  }
  // Interpolation groups are enabled whatever the list says; a clause marked with h would
  // otherwise not bind even in a chosen group.
  for (int h : *self->itpGroups) assumptions.push_back(-h);
  return solve_assuming(self, assumptions);
}

SatSolverResult sat_cdcl_solve_all_groups(const SatSolver_ptr solver) {
  return sat_cdcl_solve_groups(SAT_INC_SOLVER(solver), solver->existingGroups);
}

SatSolverResult sat_cdcl_solve_without_groups(const SatIncSolver_ptr solver,
                                              const Olist_ptr groups) {
  // The complement is taken from existingGroups, so destroyed groups stay out. Listing the
  // permanent group does not retract it, since its clauses need no assumption.
  Olist_ptr kept = Olist_create();
  for (Oiter it = Olist_first(SAT_SOLVER(solver)->existingGroups); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    if (!Olist_contains(groups, Oiter_element(it))) Olist_append(kept, Oiter_element(it));
  }
  SatSolverResult result = sat_cdcl_solve_groups(solver, kept);
  Olist_destroy(kept);
  return result;
}

SatSolverResult sat_cdcl_solve_all_groups_assume(const SatSolver_ptr solver,
                                                 Slist_ptr assumptions) {
  SatCdcl_ptr self = cdcl_of(solver);
  sat_solver_drop_caches(solver);
  if (group_listed(solver->unsatisfiableGroups, SAT_SOLVER_PERMANENT_GROUP)) {
    return SAT_SOLVER_UNSATISFIABLE_PROBLEM;
  }
  // Only the assumptions: other groups and interpolation groups are not
  // enabled, so their clauses do not constrain this solve.
  std::vector<int> lits;
  for (Siter it = Slist_first(assumptions); !Siter_is_end(it); it = Siter_next(it)) {
    lits.push_back(sat_cdcl_cnfLiteral2cdclLiteral(self, PTR_TO_INT(Siter_element(it))));
  }
  return solve_assuming(self, lits);
}

Slist_ptr sat_cdcl_make_model(const SatSolver_ptr solver) {
  SatCdcl_ptr self = cdcl_of(solver);
  Slist_ptr model = Slist_create();
  int n = CdclSat_Nof_Variables(self->cdclSolver);
  // Solver variables count from 1. Control variables map to 0 and are left out, as are variables
  // without a value (-1), so the model can be partial. CNF variable 5 is entered as 5 for value 1
  // and as -5 for value 0.
  for (int w = 1; w <= n; ++w) {
    int cnf = sat_cdcl_cdclLiteral2cnfLiteral(self, w);
    if (cnf == 0) continue;
    switch (CdclSat_Get_Value(self->cdclSolver, w)) {
      case -1:
        break;
      case 1:
        Slist_push(model, PTR_FROM_INT(void*, cnf));
        break;
      case 0:
        Slist_push(model, PTR_FROM_INT(void*, -cnf));
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }
  return model;
}

// A new list each time: the caller (the base class) caches and owns it.
Slist_ptr sat_cdcl_get_conflicts(const SatSolver_ptr solver) {
  SatCdcl_ptr self = cdcl_of(solver);
  Slist_ptr conflicts = Slist_create();
  int n = CdclSat_Get_Nof_Conflict_Lits(self->cdclSolver);
  // The extra slot gives data() real storage even when there are no conflict literals.
  std::vector<int> lits(static_cast<size_t>(n) + 1);
  CdclSat_Get_Conflict_Lits(self->cdclSolver, lits.data());
  for (int i = 0; i < n; ++i) {
    Slist_push(conflicts, PTR_FROM_INT(void*, sat_cdcl_cdclLiteral2cnfLiteral(self, lits[i])));
  }
  return conflicts;
}

int sat_cdcl_get_cnf_var(const SatSolver_ptr solver, int var) {
  return sat_cdcl_cdclLiteral2cnfLiteral(cdcl_of(solver), var);
}

void sat_cdcl_set_random_mode(SatSolver_ptr solver, double seed) {
  SatCdcl_ptr self = cdcl_of(solver);
  if (seed != 0.0) {  // a NaN seed counts as set
    CdclSat_Set_Random_Seed(self->cdclSolver, seed);
    CdclSat_Set_Polarity_Mode(self->cdclSolver, 3);
  } else {
    CdclSat_Set_Polarity_Mode(self->cdclSolver, 2);
  }
}

void sat_cdcl_set_polarity_mode(SatSolver_ptr solver, int mode) {
  CdclSat_Set_Polarity_Mode(cdcl_of(solver)->cdclSolver, mode);
}

int sat_cdcl_get_polarity_mode(const SatSolver_ptr solver) {
  return CdclSat_Get_Polarity_Mode(cdcl_of(solver)->cdclSolver);
}

SatSolverGroup sat_cdcl_create_group(const SatIncSolver_ptr solver) {
  SatCdcl_ptr self = cdcl_of(solver);
  // A fresh solver variable serves as group id and control literal at once. It is positive, so it
  // cannot clash with the permanent group's -1.
  SatSolverGroup g = CdclSat_New_Variable(self->cdclSolver);
  Olist_append(SAT_SOLVER(solver)->existingGroups, PTR_FROM_INT(void*, g));
  return g;
}

// Not for the permanent group: its -1 is no control variable and would be added as a literal of
// variable 1.
void sat_cdcl_destroy_group(const SatIncSolver_ptr solver, SatSolverGroup group) {
  SatSolver_ptr base = SAT_SOLVER(solver);
  sat_solver_remove_group(base->existingGroups, group);
  sat_solver_remove_group(base->unsatisfiableGroups, group);
  // The control variable true satisfies the group's clauses for good.
  add_unit(cdcl_of(solver), group);
}

void sat_cdcl_move_to_permanent_and_destroy_group(const SatIncSolver_ptr solver,
                                                  SatSolverGroup group) {
  SatCdcl_ptr self = cdcl_of(solver);
  SatSolver_ptr base = SAT_SOLVER(solver);
  // A false constant in the group has to pass to the permanent group; this is tested before the
  // group's own mark is removed below.
  if (group_listed(base->unsatisfiableGroups, group) &&
      !group_listed(base->unsatisfiableGroups, SAT_SOLVER_PERMANENT_GROUP)) {
    Olist_prepend(base->unsatisfiableGroups, PTR_FROM_INT(void*, SAT_SOLVER_PERMANENT_GROUP));
  }
  sat_solver_remove_group(base->existingGroups, group);
  sat_solver_remove_group(base->unsatisfiableGroups, group);
  // Fixing g to false makes the remaining literals of its clauses bind from now on, the opposite
  // of the unit that destroys a group.
  add_unit(self, -group);
  CdclSat_simplifyDB(self->cdclSolver);
}

SatSolverGroup sat_cdcl_curr_itp_group(SatSolver_ptr solver) {
  SatCdcl_ptr self = cdcl_of(solver);
  // 0 means that there is no interpolation group yet; it cannot be mistaken for one, as solver
  // variables start at 1.
  return self->itpGroups->empty() ? 0 : self->itpGroups->back();
}

SatSolverGroup sat_cdcl_new_itp_group(SatSolver_ptr solver) {
  SatCdcl_ptr self = cdcl_of(solver);
  int h = CdclSat_New_Variable(self->cdclSolver);
  // Clauses added from now on carry h; earlier ones keep the marker they have, or none.
  self->itpGroups->push_back(h);
  return h;
}

// Interpolation by McMillan's rules over the refutation. A clauses are
// those of the listed interpolation groups and of no interpolation group;
// B clauses those of the other interpolation groups.
void* sat_cdcl_extract_interpolant(SatSolver_ptr solver, int nof_ga_groups,
                                   SatSolverGroup* ga_groups, SatItpBuilder* builder, void* data) {
  SatCdcl_ptr self = cdcl_of(solver);
  CdclSat_ptr s = self->cdclSolver;
  CdclSat_proof root = CdclSat_Get_Unsat_Proof(s);
  // No refutation (the last answer did not come from the solver): there is
  // nothing to interpolate.
  if (root == nullptr) return nullptr;

  std::unordered_set<int> a_groups(ga_groups, ga_groups + nof_ga_groups);
  std::unordered_set<int> b_markers;
  for (int h : *self->itpGroups) {
    if (a_groups.count(h) == 0) b_markers.insert(h);
  }
  // Group control variables count as B variables. For group 7, a leaf with the single literal -7
  // is then given true, and resolving on 7 joins with and, so the value of the other side is
  // unchanged.
  std::unordered_set<int> b_vars;
  for (Oiter it = Olist_first(solver->existingGroups); !Oiter_is_end(it); it = Oiter_next(it)) {
    b_vars.insert(PTR_TO_INT(Oiter_element(it)));
  }

  auto has_b_marker = [&](CdclSat_proof leaf) {
    int n = CdclSat_Proof_Size(s, leaf);
    for (int i = 0; i < n; ++i) {
      if (b_markers.count(abs(CdclSat_Proof_Lit(s, leaf, i))) != 0) return true;
    }
    return false;
  };

  // Post-order over the proof DAG, each node once, with an explicit stack.
  auto post_order = [&](auto&& visit) {
    std::unordered_set<CdclSat_proof> done;
    std::vector<std::pair<CdclSat_proof, bool>> stack{{root, false}};
    while (!stack.empty()) {
      auto [node, expanded] = stack.back();
      stack.pop_back();
      // A node reached from two parents can be on the stack twice; the second entry is dropped
      // here.
      if (done.count(node) != 0) continue;
      if (expanded || !CdclSat_Proof_IsRes(s, node)) {
        done.insert(node);
        visit(node);
        continue;
      }
      // Goes back below its antecedents, so it is visited only after them. The loop runs backwards
      // to have antecedent 0 handled first.
      stack.push_back({node, true});
      int k = CdclSat_Proof_Size(s, node);
      for (int i = k - 1; i >= 0; --i) {
        int pivot = 0;
        CdclSat_proof ante = nullptr;
        CdclSat_Proof_Res(s, node, i, &pivot, &ante);
        if (done.count(ante) == 0) stack.push_back({ante, false});
      }
    }
  };

  // First pass: collects the variables of the marked B leaves. It must finish before the second
  // pass, which asks of literals and pivots whether B uses them.
  post_order([&](CdclSat_proof node) {
    if (CdclSat_Proof_IsRes(s, node) || !has_b_marker(node)) return;
    int n = CdclSat_Proof_Size(s, node);
    for (int i = 0; i < n; ++i) b_vars.insert(abs(CdclSat_Proof_Lit(s, node, i)));
  });

  std::unordered_map<CdclSat_proof, void*> values;
  // Second pass: gives each node a partial interpolant, built from those of its antecedents, which
  // post-order has already stored; the root's value is the result.
  post_order([&](CdclSat_proof node) {
    void* value;
    if (!CdclSat_Proof_IsRes(s, node)) {
      int n = CdclSat_Proof_Size(s, node);
      if (has_b_marker(node) || (n == 1 && b_vars.count(abs(CdclSat_Proof_Lit(s, node, 0))) != 0)) {
        value = builder->make_true(data);
      } else {
        value = builder->make_false(data);
        // Joins the literals over B variables with or, starting from false. Control variables map
        // to CNF 0 and are left out, so they do not enter the interpolant. With literals 4, -6 and
        // 9, of which only 6 is a B variable with a CNF counterpart, the value is false or not 6.
        for (int i = 0; i < n; ++i) {
          int lit = CdclSat_Proof_Lit(s, node, i);
          int var = abs(lit);
          if (b_vars.count(var) == 0 || sat_cdcl_cdclLiteral2cnfLiteral(self, var) == 0) continue;
          void* v = builder->make_var(var, data);
          if (lit < 0) v = builder->make_not(v, data);
          value = builder->make_or(value, v, data);
        }
      }
    } else {
      int k = CdclSat_Proof_Size(s, node);
      int pivot = 0;
      CdclSat_proof ante = nullptr;
      CdclSat_Proof_Res(s, node, 0, &pivot, &ante);
      value = values.at(ante);
      for (int j = 1; j < k; ++j) {
        CdclSat_Proof_Res(s, node, j, &pivot, &ante);
        // Pivots that B uses join with and, the others with or. Antecedent values p, q, r with
        // pivots 4 (in B) and 6 (not in B) give (p and q) or r.
        value = b_vars.count(pivot) != 0 ? builder->make_and(value, values.at(ante), data)
                                         : builder->make_or(value, values.at(ante), data);
      }
    }
    values[node] = value;
  });
  return values.at(root);
}

void sat_cdcl_finalize(Object_ptr object, void*) {
  SatCdcl_ptr self = SAT_CDCL(object);
  sat_cdcl_deinit(self);
  MMfree(self);
}

}  // namespace

SatCdcl_ptr SatCdcl_create(KorvuEnv_ptr env, const char* name, int proof) {
  SatCdcl_ptr self = ALLOC(SatCdcl_TAG, 1);
  sat_cdcl_init(self, env, name, proof);
  // sat_cdcl_init completes the record even when CdclSat_CreateExt returns null, so a failure
  // shows only in this field.
  if (self->cdclSolver == nullptr) {
    SatCdcl_destroy(self);
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "Sorry, solver ran out of resources and aborted the execution.\n");
  }
  return self;
}

void SatCdcl_destroy(SatCdcl_ptr self) {
  SatSolver_destroy(SAT_SOLVER(self));
}

void sat_cdcl_init(SatCdcl_ptr self, KorvuEnv_ptr env, const char* name, int proof) {
  // Must precede the assignments below: the parents fill the same pointers with stubs and would
  // overwrite them.
  sat_inc_solver_init(SAT_INC_SOLVER(self), env, name);
  OBJECT(self)->finalize = sat_cdcl_finalize;
  SatSolver_ptr base = SAT_SOLVER(self);
  base->add = sat_cdcl_add;
  base->set_polarity = sat_cdcl_set_polarity;
  base->set_preferred_variables = sat_cdcl_set_preferred_variables;
  base->clear_preferred_variables = sat_cdcl_clear_preferred_variables;
  base->solve_all_groups = sat_cdcl_solve_all_groups;
  base->solve_all_groups_assume = sat_cdcl_solve_all_groups_assume;
  base->make_model = sat_cdcl_make_model;
  base->get_cnf_var = sat_cdcl_get_cnf_var;
  base->get_conflicts = sat_cdcl_get_conflicts;
  base->set_random_mode = sat_cdcl_set_random_mode;
  base->set_polarity_mode = sat_cdcl_set_polarity_mode;
  base->get_polarity_mode = sat_cdcl_get_polarity_mode;
  base->curr_itp_group = sat_cdcl_curr_itp_group;
  base->new_itp_group = sat_cdcl_new_itp_group;
  base->extract_interpolant = sat_cdcl_extract_interpolant;
  SatIncSolver_ptr inc = SAT_INC_SOLVER(self);
  inc->create_group = sat_cdcl_create_group;
  inc->destroy_group = sat_cdcl_destroy_group;
  inc->move_to_permanent_and_destroy_group = sat_cdcl_move_to_permanent_and_destroy_group;
  inc->solve_groups = sat_cdcl_solve_groups;
  inc->solve_without_groups = sat_cdcl_solve_without_groups;

  self->cdclSolver = CdclSat_CreateExt(proof);
  self->itpGroups = new std::vector<int>();
  self->cnfVar2cdclVar = new std::unordered_map<int, int>();
  // Entry 0 is a filler, as solver variables start at 1; elsewhere a 0 means that the variable has
  // no CNF counterpart.
  self->cdclVar2cnfVar = new std::vector<int>(1, 0);
  self->cdclClauseSize = 10;
  self->cdclClause = ALLOC(int, self->cdclClauseSize);
}

// Releases this record's own parts before the parents'; the record itself is freed by
// sat_cdcl_finalize.
void sat_cdcl_deinit(SatCdcl_ptr self) {
  MMfree(self->cdclClause);
  delete self->cnfVar2cdclVar;
  delete self->cdclVar2cnfVar;
  delete self->itpGroups;
  CdclSat_Delete(self->cdclSolver);
  sat_inc_solver_deinit(SAT_INC_SOLVER(self));
}

// Can change the solver, since a CNF variable seen for the first time gets a new solver variable.
// The sign is carried over: if 5 maps to 2, then -5 gives -2. The literal must not be 0, which
// would be given a variable of its own.
int sat_cdcl_cnfLiteral2cdclLiteral(SatCdcl_ptr self, int cnfLiteral) {
  int var = abs(cnfLiteral);
  auto found = self->cnfVar2cdclVar->find(var);
  int w;
  if (found != self->cnfVar2cdclVar->end()) {
    w = found->second;
  } else {
    w = CdclSat_New_Variable(self->cdclSolver);
    self->cnfVar2cdclVar->emplace(var, w);
    // Control variables use up numbers without adding entries, so w can lie several places past
    // the end; the gap is filled with 0.
    if (static_cast<size_t>(w) >= self->cdclVar2cnfVar->size()) {
      self->cdclVar2cnfVar->resize(static_cast<size_t>(w) + 1, 0);
    }
    (*self->cdclVar2cnfVar)[static_cast<size_t>(w)] = var;
  }
  return cnfLiteral > 0 ? w : -w;
}

int sat_cdcl_cdclLiteral2cnfLiteral(SatCdcl_ptr self, int cdclLiteral) {
  size_t w = static_cast<size_t>(abs(cdclLiteral));
  // A control variable newer than the last mapped one lies past the end of the vector; the bound
  // check gives 0 for it.
  int cnf = w < self->cdclVar2cnfVar->size() ? (*self->cdclVar2cnfVar)[w] : 0;
  return cdclLiteral > 0 ? cnf : -cnf;
}

// The pointer goes stale when sat_cdcl_enlarge_cdclClause moves the buffer.
int* sat_cdcl_get_cdclClause(SatCdcl_ptr self) {
  return self->cdclClause;
}
int sat_cdcl_get_cdclClauseSize(SatCdcl_ptr self) {
  return self->cdclClauseSize;
}

// Grows by doubling plus one, which keeps reallocations rare: from 10 entries, a request for 30
// goes to 21 and then 43. The buffer never shrinks.
void sat_cdcl_enlarge_cdclClause(SatCdcl_ptr self, int minSize) {
  if (self->cdclClauseSize >= minSize) return;
  while (self->cdclClauseSize < minSize) self->cdclClauseSize = 2 * self->cdclClauseSize + 1;
  self->cdclClause = REALLOC(int, self->cdclClause, self->cdclClauseSize);
}

/*
 * Wraps the C++ solvers in a C interface whose handle is a solver pointer with a tag in its lowest
 * bit: set for a proof-recording Solver, clear for a SimpSolver. Calls strip the tag before
 * touching the object and use it to pick the matching operation. Variables and literals cross the
 * interface as 1-based, signed integers and are shifted to the solver's 0-based variables. Models,
 * conflicts and proofs are read from state that an earlier solve left in the solver.
 */
#include "cdclsat/CdclSat.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "cdclsat/ProofManager.h"
#include "cdclsat/SimpSolver.h"

using namespace Cdcl;

namespace {

// The lowest bit is free for the tag because a solver object is aligned to more than one byte.
inline bool isProof(CdclSat_ptr s) {
  return reinterpret_cast<uintptr_t>(s) & 1;
}
inline Solver* core(CdclSat_ptr s) {
  return reinterpret_cast<Solver*>(reinterpret_cast<uintptr_t>(s) & ~uintptr_t(1));
}
// Valid only for an untagged handle: a proof handle points to a plain Solver, so callers test
// isProof first.
inline SimpSolver* simp(CdclSat_ptr s) {
  return static_cast<SimpSolver*>(core(s));
}

// l must be neither 0 nor INT_MIN. For example, 3 becomes variable 2 unsigned and -3 becomes
// variable 2 signed.
inline Lit toCdclLit(int l) {
  return mkLit(std::abs(l) - 1, l < 0);
}
inline int toDimacsLit(Lit p) {
  return sign(p) ? -(var(p) + 1) : var(p) + 1;
}

// Runs an operation that may allocate; exhaustion must not escape into the
// C callers. A handle that ran out once answers failed from then on.
template <class Work>
int guarded(CdclSat_ptr s, int failed, Work work) {
  Solver* solver = core(s);
  if (solver->outOfMemory) return failed;
  try {
    return work();
  } catch (const OutOfMemoryException&) {
    solver->outOfMemory = true;
    return failed;
  }
}

lbool solveByKind(CdclSat_ptr s) {
  if (isProof(s)) return core(s)->solve_();
  return simp(s)->solve_(true, false);
}

}  // namespace

extern "C" {

CdclSat_ptr CdclSat_Create(void) {
  try {
    SimpSolver* s = new SimpSolver();
    s->defaultPolarity = l_True;
    return s;
  } catch (const OutOfMemoryException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CdclSat_ptr CdclSat_CreateExt(int proof) {
  if (proof == 0) return CdclSat_Create();
  try {
    Solver* s = new Solver(true);
    s->defaultPolarity = l_True;
    return reinterpret_cast<CdclSat_ptr>(reinterpret_cast<uintptr_t>(s) | 1);
  } catch (const OutOfMemoryException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A null handle is accepted: it stays null without its tag, and deleting null does nothing.
void CdclSat_Delete(CdclSat_ptr s) {
  Solver* solver = core(s);
  delete solver;
}

int CdclSat_Nof_Variables(CdclSat_ptr s) {
  return core(s)->nVars();
}

int CdclSat_Nof_Clauses(CdclSat_ptr s) {
  return int(core(s)->numClauses);
}

// Returns the new variable's 1-based number, so 0 is free to report exhausted memory.
int CdclSat_New_Variable(CdclSat_ptr s) {
  return guarded(s, 0, [&] {
    if (isProof(s)) return core(s)->newVar() + 1;
    SimpSolver* ss = simp(s);
    Var v = ss->newVar();
    ss->frozen[v] = 1;
    return v + 1;
  });
}

// Returns 1 when the clause is accepted, 0 when the solver reports failure, -1 when memory ran out
// and -2 for a bad literal. With 5 variables, 6 and -6 both give -2, before the solver is handed
// any of the clause.
int CdclSat_Add_Clause(CdclSat_ptr s, int* clause_lits, int num_lits) {
  return guarded(s, -1, [&] {
    Solver* solver = core(s);
    vec<Lit>& lits = solver->addTmp;
    lits.clear();
    for (int i = 0; i < num_lits; i++) {
      int l = clause_lits[i];
      // Checked here as well: INT_MIN has no absolute value to convert.
      if (l == 0 || l == INT_MIN || std::abs(l) > solver->nVars()) return -2;
      lits.push(toCdclLit(l));
    }
    try {
      bool ok = isProof(s) ? solver->addClause_(lits) : simp(s)->addClause_(lits);
      return ok ? 1 : 0;
    } catch (const UndeclaredVariable&) {
      return -2;
    }
  });
}

int CdclSat_Solve(CdclSat_ptr s) {
  return guarded(s, -1, [&] {
    Solver* solver = core(s);
    solver->budgetOff();
    // Assumptions from an earlier CdclSat_Solve_Assume stay in the solver and would otherwise
    // restrict this call too.
    solver->assumptions.clear();
    return solveByKind(s) == l_True ? 1 : 0;
  });
}

int CdclSat_Solve_Assume(CdclSat_ptr s, int nof_assumed, int* assumptions) {
  return guarded(s, -1, [&] {
    Solver* solver = core(s);
    // The clauses already contradict each other without assumptions, so the conflict is emptied:
    // no assumption is to blame.
    if (!solver->simplify()) {
      solver->conflict.clear();
      return 0;
    }
    solver->assumptions.clear();
    for (int i = 0; i < nof_assumed; i++) solver->assumptions.push(toCdclLit(assumptions[i]));
    solver->budgetOff();
    return solveByKind(s) == l_True ? 1 : 0;
  });
}

int CdclSat_simplifyDB(CdclSat_ptr s) {
  return guarded(s, -1, [&] { return core(s)->simplify() ? 1 : 0; });
}

// Returns -1 for a number above the last variable. A 0 covers false, undefined and missing values
// alike, so it does not prove the variable false.
int CdclSat_Get_Value(CdclSat_ptr s, int var_num) {
  Solver* solver = core(s);
  if (var_num > solver->nVars()) return -1;
  // A variable created after the last satisfiable answer has no model value.
  if (var_num < 1 || var_num > solver->model.size()) return 0;
  return solver->model[var_num - 1] == l_True ? 1 : 0;
}

int CdclSat_Get_Nof_Conflict_Lits(CdclSat_ptr s) {
  return core(s)->conflict.size();
}

// conflict_lits needs room for CdclSat_Get_Nof_Conflict_Lits entries. analyzeFinal stores
// decisions negated, so negating again gives them as they were assumed: assumption 4 is stored as
// -4 and returned as 4.
void CdclSat_Get_Conflict_Lits(CdclSat_ptr s, int* conflict_lits) {
  const LSet& conflict = core(s)->conflict;
  for (int i = 0; i < conflict.size(); i++) conflict_lits[i] = toDimacsLit(~conflict[i]);
}

void CdclSat_Set_Polarity_Mode(CdclSat_ptr s, int mode) {
  Solver* solver = core(s);
  if (mode == 3) {
    solver->randomPolarity = true;
    solver->defaultPolarity = l_Undef;
    return;
  }
  solver->randomPolarity = false;
  solver->defaultPolarity = mode == 0 ? l_False : mode == 1 ? l_True : l_Undef;
}

int CdclSat_Get_Polarity_Mode(CdclSat_ptr s) {
  Solver* solver = core(s);
  // Tested first because mode 3 also sets defaultPolarity to l_Undef, which would read back as 2.
  if (solver->randomPolarity) return 3;
  if (solver->defaultPolarity == l_True) return 1;
  if (solver->defaultPolarity == l_False) return 0;
  return 2;
}

void CdclSat_Set_Random_Seed(CdclSat_ptr s, double seed) {
  core(s)->randomSeed = seed;
}

void CdclSat_Set_Preferred_Variable(CdclSat_ptr s, int var_index) {
  guarded(s, 0, [&] {
    core(s)->addPreferred(var_index);
    return 0;
  });
}

void CdclSat_Clear_Preferred_Variables(CdclSat_ptr s) {
  core(s)->clearPreferred();
}

// Gives nullptr when there is no proof manager. The proof calls below use the manager directly, so
// they need a handle that has one.
CdclSat_proof CdclSat_Get_Unsat_Proof(CdclSat_ptr s) {
  ProofManager* pm = core(s)->proofManager;
  return pm == nullptr ? nullptr : pm->refutation;
}

int CdclSat_Proof_IsRes(CdclSat_ptr s, CdclSat_proof p) {
  return core(s)->proofManager->leaf(p) ? 0 : 1;
}

int CdclSat_Proof_Size(CdclSat_ptr s, CdclSat_proof p) {
  ProofManager* pm = core(s)->proofManager;
  return pm->leaf(p) ? pm->cls(p)->size() : pm->size(p);
}

int CdclSat_Proof_Lit(CdclSat_ptr s, CdclSat_proof p, int i) {
  return toDimacsLit((*core(s)->proofManager->cls(p))[i]);
}

// Antecedent 0 starts the chain and has no pivot, so it reports 0; antecedent i is resolved in on
// pivot i - 1. For i = 2 and a stored pivot 4, *pivot becomes 5. A leaf leaves both outputs
// untouched.
void CdclSat_Proof_Res(CdclSat_ptr s, CdclSat_proof p, int i, int* pivot, CdclSat_proof* ante) {
  ProofManager* pm = core(s)->proofManager;
  if (pm->leaf(p)) return;
  *ante = pm->ante(p, i);
  *pivot = i == 0 ? 0 : pm->pivot(p, i - 1) + 1;
}

}  // extern "C"

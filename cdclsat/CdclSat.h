/* Flat interface of the CDCL SAT solver. Variables are numbered from 1 and
   literals are nonzero DIMACS integers. A handle's bit 0 tells the kind:
   set for a proof-logging core solver, clear for a variable-eliminating one.

   Ownership: a handle belongs to its creator until CdclSat_Delete. Arrays
   passed in are read (or, for conflicts, written) during the call only and
   stay the caller's. Proof nodes belong to the handle: they are valid until
   the next call that changes it.

   Errors: no function throws or ends the process. Running out of memory
   inside an operation leaves the handle unusable: that operation and every
   later one that allocates or answers returns the error value named below
   (-1, or 0 for a new variable); only the counters, values and
   CdclSat_Delete still work. Handles are not checked: a bad one is
   undefined behaviour; clause literals are (see CdclSat_Add_Clause). */
#ifndef CDCLSAT_CDCLSAT_H
#define CDCLSAT_CDCLSAT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void* CdclSat_ptr;
typedef void* CdclSat_proof;

/* A new solver that eliminates variables (every variable it is given is
   kept), or with proof != 0 one that logs resolution proofs. NULL when
   memory runs out. */
CdclSat_ptr CdclSat_Create(void);
CdclSat_ptr CdclSat_CreateExt(int proof);
/* Frees the solver and its proofs; NULL (of either kind) does nothing. */
void CdclSat_Delete(CdclSat_ptr s);

int CdclSat_Nof_Variables(CdclSat_ptr s);
/* The problem clauses stored (tautologies and satisfied clauses are not). */
int CdclSat_Nof_Clauses(CdclSat_ptr s);
/* The number of the new variable; 0 when memory ran out. */
int CdclSat_New_Variable(CdclSat_ptr s);
/* Adds the clause of num_lits literals (read only; NULL with 0 is the empty
   clause). 1 while the set may be satisfiable, 0 once it is known not to
   be, -1 when memory ran out, -2 when a literal is 0 or names a variable not
   created yet (the clause is refused and the solver is unchanged). */
int CdclSat_Add_Clause(CdclSat_ptr s, int* clause_lits, int num_lits);

/* 1 satisfiable, 0 unsatisfiable (under the assumptions, read only), -1 when
   memory ran out. */
int CdclSat_Solve(CdclSat_ptr s);
int CdclSat_Solve_Assume(CdclSat_ptr s, int nof_assumed, int* assumptions);
/* Simplifies at the top level: 1 while consistent, 0 once unsatisfiable,
   -1 when memory ran out. */
int CdclSat_simplifyDB(CdclSat_ptr s);

/* The variable's value in the last model: 1 true, 0 false (also for a
   variable created since), -1 for a number beyond the variables. */
int CdclSat_Get_Value(CdclSat_ptr s, int var_num);
/* The failed assumptions of the last unsatisfiable answer: their count, then
   the literals written into the caller's array of at least that size. */
int CdclSat_Get_Nof_Conflict_Lits(CdclSat_ptr s);
void CdclSat_Get_Conflict_Lits(CdclSat_ptr s, int* conflict_lits);

/* Decision polarity: 0 positive first, 1 negative first (the default), 2 the
   solver's own, 3 random (seeded by CdclSat_Set_Random_Seed). */
void CdclSat_Set_Polarity_Mode(CdclSat_ptr s, int mode);
int CdclSat_Get_Polarity_Mode(CdclSat_ptr s);
void CdclSat_Set_Random_Seed(CdclSat_ptr s, double seed);
/* Variables decided first, by zero-based index; kept until cleared. */
void CdclSat_Set_Preferred_Variable(CdclSat_ptr s, int var_index);
void CdclSat_Clear_Preferred_Variables(CdclSat_ptr s);

/* The refutation of the last unsatisfiable answer, owned by the handle; NULL
   for a solver without proofs or with no refutation yet. */
CdclSat_proof CdclSat_Get_Unsat_Proof(CdclSat_ptr s);
/* 1 for a resolution node, 0 for a leaf (an input clause). */
int CdclSat_Proof_IsRes(CdclSat_ptr s, CdclSat_proof p);
/* A leaf's literal count, or a resolution node's antecedent count. */
int CdclSat_Proof_Size(CdclSat_ptr s, CdclSat_proof p);
/* The i-th literal of a leaf. */
int CdclSat_Proof_Lit(CdclSat_ptr s, CdclSat_proof p, int i);
/* The i-th antecedent of a resolution node and the variable resolved on to
   join it (0 for the first), written into the caller's two out arguments;
   a leaf leaves them untouched. */
void CdclSat_Proof_Res(CdclSat_ptr s, CdclSat_proof p, int i, int* pivot, CdclSat_proof* ante);

#ifdef __cplusplus
}
#endif

#endif

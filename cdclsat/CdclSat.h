/* Flat interface of the CDCL SAT solver. Variables are numbered from 1 and
   literals are nonzero DIMACS integers. A handle's bit 0 tells the kind:
   set for a proof-logging core solver, clear for a variable-eliminating one. */
#ifndef CDCLSAT_CDCLSAT_H
#define CDCLSAT_CDCLSAT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void* CdclSat_ptr;
typedef void* CdclSat_proof;

CdclSat_ptr CdclSat_Create(void);
CdclSat_ptr CdclSat_CreateExt(int proof);
void CdclSat_Delete(CdclSat_ptr s);

int CdclSat_Nof_Variables(CdclSat_ptr s);
int CdclSat_Nof_Clauses(CdclSat_ptr s);
int CdclSat_New_Variable(CdclSat_ptr s);
int CdclSat_Add_Clause(CdclSat_ptr s, int* clause_lits, int num_lits);

int CdclSat_Solve(CdclSat_ptr s);
int CdclSat_Solve_Assume(CdclSat_ptr s, int nof_assumed, int* assumptions);
int CdclSat_simplifyDB(CdclSat_ptr s);

int CdclSat_Get_Value(CdclSat_ptr s, int var_num);
int CdclSat_Get_Nof_Conflict_Lits(CdclSat_ptr s);
void CdclSat_Get_Conflict_Lits(CdclSat_ptr s, int* conflict_lits);

void CdclSat_Set_Polarity_Mode(CdclSat_ptr s, int mode);
int CdclSat_Get_Polarity_Mode(CdclSat_ptr s);
void CdclSat_Set_Random_Seed(CdclSat_ptr s, double seed);
void CdclSat_Set_Preferred_Variable(CdclSat_ptr s, int var_index);
void CdclSat_Clear_Preferred_Variables(CdclSat_ptr s);

CdclSat_proof CdclSat_Get_Unsat_Proof(CdclSat_ptr s);
int CdclSat_Proof_IsRes(CdclSat_ptr s, CdclSat_proof p);
int CdclSat_Proof_Size(CdclSat_ptr s, CdclSat_proof p);
int CdclSat_Proof_Lit(CdclSat_ptr s, CdclSat_proof p, int i);
void CdclSat_Proof_Res(CdclSat_ptr s, CdclSat_proof p, int i, int* pivot, CdclSat_proof* ante);

#ifdef __cplusplus
}
#endif

#endif

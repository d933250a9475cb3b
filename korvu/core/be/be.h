// The Boolean expression (BE) layer: propositional formulas over numbered
// variables for the bounded model checkers, their CNF conversion and the
// mapping between BE and CNF literals. A BE manager fronts one circuit
// manager; BE values are circuit references.
#ifndef KORVU_CORE_BE_BE_H
#define KORVU_CORE_BE_BE_H

#include <cstdio>

#include "korvu/core/utils/EnvObject.h"

typedef struct Slist_TAG* Slist_ptr;
// An opaque reference. The BE layer casts it to and from a circuit reference and does not look
// inside it.
typedef struct be_TAG* be_ptr;
typedef struct BeManager_TAG* Be_Manager_ptr;
// One CNF problem with its clauses, variables and formula literal. Whoever receives it from
// Be_Cnf_Create or Be_ConvertToCnf releases it with Be_Cnf_Delete.
typedef struct BeCnf_TAG* Be_Cnf_ptr;

// The manager calls both conversions without a null check, so each must be supplied even when it
// only returns its argument.
typedef void* (*Be_Spec2Be_fun)(Be_Manager_ptr self, void* spec_expr);
typedef void* (*Be_Be2Spec_fun)(Be_Manager_ptr self, void* be);

// The formula literal of a constant formula.
#define BE_CNF_CONSTANT_LITERAL 2147483647

// Manager
Be_Manager_ptr Be_RbcManager_Create(KorvuEnv_ptr env, size_t capacity);
// Works with a spec_manager of the caller's own, which stays the caller's to free. The formula,
// dump and CNF functions treat it as a circuit manager; only the accessors, the two conversions
// and the deletion work with another kind.
Be_Manager_ptr Be_Manager_Create(KorvuEnv_ptr env, void* spec_manager, Be_Spec2Be_fun spec2be,
                                 Be_Be2Spec_fun be2spec);
void Be_RbcManager_Delete(Be_Manager_ptr self);
// Accepts null and frees only the record, which suits managers made with Be_Manager_Create.
void Be_Manager_Delete(Be_Manager_ptr self);
void Be_RbcManager_Reserve(Be_Manager_ptr self, size_t size);
void Be_RbcManager_Reset(Be_Manager_ptr self);
KorvuEnv_ptr Be_Manager_GetEnvironment(const Be_Manager_ptr self);
void* Be_Manager_GetSpecManager(Be_Manager_ptr self);
void* Be_Manager_GetData(const Be_Manager_ptr self);
// Attaches a pointer for the caller's use. It starts as null, is replaced without freeing the
// former value and is not freed with the manager.
void Be_Manager_SetData(Be_Manager_ptr self, void* data);
be_ptr Be_Manager_Spec2Be(const Be_Manager_ptr self, void* spec_expr);
void* Be_Manager_Be2Spec(const Be_Manager_ptr self, be_ptr be);
void Be_Init();
void Be_Quit();
void Be_PrintStats(Be_Manager_ptr manager, int clustSize, FILE* outFile);

// Formulas
be_ptr Be_Truth(Be_Manager_ptr manager);
be_ptr Be_Falsity(Be_Manager_ptr manager);
bool Be_IsTrue(Be_Manager_ptr manager, be_ptr arg);
bool Be_IsFalse(Be_Manager_ptr manager, be_ptr arg);
// True for both constants, so it answers whether a formula still depends on a circuit node other
// than true or false.
bool Be_IsConstant(Be_Manager_ptr manager, be_ptr arg);
be_ptr Be_Not(Be_Manager_ptr manager, be_ptr left);
be_ptr Be_And(Be_Manager_ptr manager, be_ptr left, be_ptr right);
be_ptr Be_Or(Be_Manager_ptr manager, be_ptr left, be_ptr right);
be_ptr Be_Xor(Be_Manager_ptr manager, be_ptr left, be_ptr right);
be_ptr Be_Implies(Be_Manager_ptr manager, be_ptr arg1, be_ptr arg2);
be_ptr Be_Iff(Be_Manager_ptr manager, be_ptr arg1, be_ptr arg2);
be_ptr Be_Ite(Be_Manager_ptr manager, be_ptr c, be_ptr t, be_ptr e);
be_ptr Be_Index2Var(Be_Manager_ptr manager, int varIndex);
int Be_Var2Index(Be_Manager_ptr manager, be_ptr var);
be_ptr Be_LogicalShiftVar(Be_Manager_ptr manager, be_ptr f, int shift, const int* log2phy,
                          const int* phy2log);
be_ptr Be_LogicalVarSubst(Be_Manager_ptr manager, be_ptr f, int* subst, const int* log2phy,
                          const int* phy2log);
be_ptr Be_apply_inlining(Be_Manager_ptr manager, be_ptr f, bool add_conj);
void Be_DumpDavinci(Be_Manager_ptr manager, be_ptr f, FILE* outFile);
void Be_DumpGdl(Be_Manager_ptr manager, be_ptr f, FILE* outFile);
void Be_DumpSexpr(Be_Manager_ptr manager, be_ptr f, FILE* outFile);

// CNF
Be_Cnf_ptr Be_ConvertToCnf(Be_Manager_ptr manager, be_ptr f, int polarity, int algorithm);
// Starts an empty record: two empty lists, with the maximum index and the formula literal at 0.
// The formula is only remembered, not converted.
Be_Cnf_ptr Be_Cnf_Create(const be_ptr be);
void Be_Cnf_Delete(Be_Cnf_ptr self);
// Changes the clauses in place, so clause arrays obtained earlier from the clause list see the
// shorter contents.
void Be_Cnf_RemoveDuplicateLiterals(Be_Cnf_ptr self);
be_ptr Be_Cnf_GetOriginalProblem(const Be_Cnf_ptr self);
// This list and the clause list below still belong to the record: callers must not destroy them,
// and they are gone after Be_Cnf_Delete.
Slist_ptr Be_Cnf_GetVarsList(const Be_Cnf_ptr self);
Slist_ptr Be_Cnf_GetClausesList(const Be_Cnf_ptr self);
int Be_Cnf_GetMaxVarIndex(const Be_Cnf_ptr self);
int Be_Cnf_GetFormulaLiteral(const Be_Cnf_ptr self);
size_t Be_Cnf_GetVarsNumber(const Be_Cnf_ptr self);
size_t Be_Cnf_GetClausesNumber(const Be_Cnf_ptr self);
// Stores the value as given; it is not checked against the variables in the list.
void Be_Cnf_SetMaxVarIndex(Be_Cnf_ptr self, int max_idx);
void Be_Cnf_SetFormulaLiteral(Be_Cnf_ptr self, int formula_literal);
void Be_Cnf_PrintStat(const Be_Cnf_ptr self, FILE* outFile, const char* prefix);

// Literals: a BE literal is ±(index + 1), a CNF literal ±(CNF variable).
int Be_CnfLiteral2BeLiteral(const Be_Manager_ptr self, int cnfLiteral);
// The literal must be non-zero, so the 0 that Be_CnfLiteral2BeLiteral can return has to be
// filtered out first.
int Be_BeLiteral2CnfLiteral(const Be_Manager_ptr self, int beLiteral);
int Be_BeLiteral2BeIndex(const Be_Manager_ptr self, int beLiteral);
int Be_BeIndex2BeLiteral(const Be_Manager_ptr self, int beIndex);
int Be_BeIndex2CnfLiteral(const Be_Manager_ptr self, int beIndex);
bool Be_CnfLiteral_IsSignPositive(const Be_Manager_ptr self, int cnfLiteral);
int Be_CnfLiteral_Negate(const Be_Manager_ptr self, int cnfLiteral);
bool Be_BeLiteral_IsSignPositive(const Be_Manager_ptr self, int beLiteral);
int Be_BeLiteral_Negate(const Be_Manager_ptr self, int beLiteral);
// The returned list is new and belongs to the caller.
Slist_ptr Be_CnfModelToBeModel(Be_Manager_ptr manager, const Slist_ptr cnfModel);

#endif

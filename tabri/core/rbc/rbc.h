// Reduced Boolean circuits: hash-consed DAGs of conjunctions, equivalences
// and if-then-else gates over numbered variables and one constant, with
// complemented edges, simplified while they are built. A manager owns every
// circuit built in it; nothing is freed before the manager.
#ifndef TABRI_CORE_RBC_RBC_H
#define TABRI_CORE_RBC_RBC_H

#include <cstdio>

#include "korvu/core/utils/EnvObject.h"

typedef struct Slist_TAG* Slist_ptr;

// A circuit reference: a node pointer whose lowest bit is the complement flag.
typedef struct Rbc_TAG* Rbc;
typedef struct RbcManager_TAG Rbc_Manager;

// Node kinds, shared with the core's expression kinds (VAR, TRUE, CASE,
// COLON, IFF, AND).
enum {
  RBCVAR = 141,
  RBCTOP = 155,
  RBCITE = 157,
  RBCITE_PAIR = 158,
  RBCIFF = 169,
  RBCAND = 173,
};

// The formula literal of a constant formula.
#define RBC_CNF_CONSTANT_LITERAL 2147483647
// An index substitution entry that must not occur.
#define RBC_INVALID_SUBST_VALUE 2147483647

// Visitor functions of a depth-first visit. Each receives the node (as an
// uncomplemented reference), the visitor data and the sign (1 when reached
// through a complemented edge). Set answers -1 (visit even if already
// reached), 0 (visit unless already reached) or 1 (do not visit).
typedef struct Rbc_DfsFunctions_TAG {
  int (*Set)(Rbc f, char* data, int sign);
  void (*First)(Rbc f, char* data, int sign);
  void (*Back)(Rbc f, char* data, int sign);
  void (*Last)(Rbc f, char* data, int sign);
} Rbc_DfsFunctions_t;

// Manager
Rbc_Manager* Rbc_ManagerAlloc(KorvuEnv_ptr env, int capacity);
void Rbc_ManagerReserve(Rbc_Manager* rbc_manager, int n);
int Rbc_ManagerCapacity(Rbc_Manager* rbc_manager);
void Rbc_ManagerReset(Rbc_Manager* rbc_manager);
void Rbc_ManagerFree(Rbc_Manager* rbc_manager);
KorvuEnv_ptr Rbc_ManagerGetEnvironment(const Rbc_Manager* rbc_manager);
void Rbc_pkg_init();
void Rbc_pkg_quit();
void Rbc_PrintStats(Rbc_Manager* rbc_manager, int clustsz, FILE* outfile);

// Constants and variables
Rbc Rbc_GetOne(Rbc_Manager* rbc_manager);
Rbc Rbc_GetZero(Rbc_Manager* rbc_manager);
bool Rbc_IsConstant(Rbc_Manager* rbc_manager, Rbc f);
Rbc Rbc_GetIthVar(Rbc_Manager* rbc_manager, int var_index);
int Rbc_GetVarIndex(Rbc f);

// Constructors; a flag of 1 complements the result.
Rbc Rbc_MakeNot(Rbc_Manager* rbc_manager, Rbc left);
Rbc Rbc_MakeAnd(Rbc_Manager* rbc_manager, Rbc left, Rbc right, int sign);
Rbc Rbc_MakeOr(Rbc_Manager* rbc_manager, Rbc left, Rbc right, int sign);
Rbc Rbc_MakeIff(Rbc_Manager* rbc_manager, Rbc left, Rbc right, int sign);
Rbc Rbc_MakeXor(Rbc_Manager* rbc_manager, Rbc left, Rbc right, int sign);
Rbc Rbc_MakeIte(Rbc_Manager* rbc_manager, Rbc c, Rbc t, Rbc e, int sign);

// Kind tests (complement flag ignored)
bool Rbc_is_top(Rbc f);
bool Rbc_is_var(Rbc f);
bool Rbc_is_and(Rbc f);
bool Rbc_is_iff(Rbc f);
bool Rbc_is_ite(Rbc f);

// Depth-first visits (iterative: circuit depth is not bounded by the stack)
void Rbc_Dfs(Rbc f, Rbc_DfsFunctions_t* dfs_fun, char* dfs_data, Rbc_Manager* manager);
void Rbc_Dfs_exported(Rbc f, Rbc_DfsFunctions_t* dfs_fun, char* dfs_data, Rbc_Manager* manager);
void Rbc_Dfs_do_only_last(Rbc f, Rbc_DfsFunctions_t* dfs_fun, char* dfs_data, Rbc_Manager* manager);
void Rbc_Dfs_clean(Rbc f, Rbc_Manager* manager);
void Rbc_Dfs_clean_exported(Rbc f, Rbc_Manager* manager);

// CNF conversion: algorithm 1 "tseitin", 2 "sheridan".
enum Rbc_2CnfAlgorithm {
  RBC_INVALID_CONVERSION = 0,
  RBC_TSEITIN_CONVERSION = 1,
  RBC_SHERIDAN_CONVERSION = 2
};
int Rbc_Convert2Cnf(Rbc_Manager* rbc_manager, Rbc f, int polarity, int algorithm, Slist_ptr clauses,
                    Slist_ptr vars, int* literal_assigned_to_whole_formula);
int Rbc_Convert2CnfSimple(Rbc_Manager* rbc_manager, Rbc f, Slist_ptr clauses, Slist_ptr vars,
                          int* literal_assigned_to_whole_formula);
int Rbc_Convert2CnfCompact(Rbc_Manager* rbc_manager, Rbc f, int polarity, Slist_ptr clauses,
                           Slist_ptr vars, int* literal_assigned_to_whole_formula);
int Rbc_CnfVar2RbcIndex(Rbc_Manager* rbc_manager, int cnf_var);
int Rbc_RbcIndex2CnfVar(Rbc_Manager* rbc_manager, int rbc_index);
int Rbc_CnfConversionAlgorithmFromStr(const char* str);
const char* Rbc_CnfConversionAlgorithm2Str(int algo);
const char* Rbc_CnfGetValidRbc2CnfAlgorithms();

// Substitution and shifting
Rbc Rbc_Subst(Rbc_Manager* rbc_manager, Rbc f, int* subst);
Rbc Rbc_LogicalSubst(Rbc_Manager* rbc_manager, Rbc f, int* subst, const int* log2phy,
                     const int* phy2log);
Rbc Rbc_Shift(Rbc_Manager* rbc_manager, Rbc f, int shift);
Rbc Rbc_LogicalShift(Rbc_Manager* rbc_manager, Rbc f, int shift, const int* log2phy,
                     const int* phy2log);
Rbc Rbc_SubstRbc(Rbc_Manager* rbc_manager, Rbc f, Rbc* subst);
Rbc Rbc_LogicalSubstRbc(Rbc_Manager* rbc_manager, Rbc f, Rbc* subst, int* phy2log);
Slist_ptr RbcUtils_get_dependencies(Rbc_Manager* rbc_manager, Rbc f, bool reset_dfs);

// Dumps
void Rbc_OutputDaVinci(Rbc_Manager* rbc_manager, Rbc f, FILE* out_file);
void Rbc_OutputGdl(Rbc_Manager* rbc_manager, Rbc f, FILE* out_file);
void Rbc_OutputSexpr(Rbc_Manager* rbc_manager, Rbc f, FILE* out_file);
void Rbc_Output_print_in_smv_format(Rbc_Manager* rbc_manager, Rbc f, FILE* out_file);

#endif

// The SatCdcl record, its init/deinit and the literal helpers.
#ifndef KORVU_CORE_SAT_SOLVERS_SAT_CDCL_PRIVATE_H
#define KORVU_CORE_SAT_SOLVERS_SAT_CDCL_PRIVATE_H

#include <unordered_map>
#include <vector>

#include "cdclsat/CdclSat.h"
#include "korvu/core/sat/SatIncSolver_private.h"
#include "korvu/core/sat/solvers/SatCdcl.h"

struct SatCdcl_TAG {
  SatIncSolver_TAG __parent__;
  CdclSat_ptr cdclSolver;
  std::unordered_map<int, int>* cnfVar2cdclVar;  // |CNF variable| -> solver variable
  std::vector<int>* cdclVar2cnfVar;              // solver variable -> CNF variable (0: none)
  int* cdclClause;                               // the clause buffer
  int cdclClauseSize;                            // its capacity
  std::vector<int>* itpGroups;                   // interpolation groups, bottom first
};

void sat_cdcl_init(SatCdcl_ptr self, KorvuEnv_ptr env, const char* name, int proof);
void sat_cdcl_deinit(SatCdcl_ptr self);

int sat_cdcl_cnfLiteral2cdclLiteral(SatCdcl_ptr self, int cnfLiteral);
// 0 for a solver variable without CNF variable.
int sat_cdcl_cdclLiteral2cnfLiteral(SatCdcl_ptr self, int cdclLiteral);
int* sat_cdcl_get_cdclClause(SatCdcl_ptr self);
int sat_cdcl_get_cdclClauseSize(SatCdcl_ptr self);
void sat_cdcl_enlarge_cdclClause(SatCdcl_ptr self, int minSize);

#endif

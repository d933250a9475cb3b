// The conjunct set's record.
#ifndef TABRI_CORE_RBC_CONJ_SET_PRIVATE_H
#define TABRI_CORE_RBC_CONJ_SET_PRIVATE_H

#include <unordered_map>
#include <vector>

#include "tabri/core/rbc/ConjSet.h"

struct RbcVarAssign {
  Rbc assigned;
  Rbc flattened;   // null until flattening
  Slist_ptr deps;  // variable nodes of the assigned circuit
};

struct ConjSet_TAG {
  Rbc_Manager* manager;
  std::unordered_map<Rbc, RbcVarAssign> assigns;  // by variable node
  std::vector<Rbc> vars;                          // in order of first assignment
  std::vector<Rbc> flattened;                     // by variable index; empty until flattening
};

#endif

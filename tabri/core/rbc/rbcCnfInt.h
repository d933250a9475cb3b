// Shared helpers of the two CNF translations.
#ifndef TABRI_CORE_RBC_RBC_CNF_INT_H
#define TABRI_CORE_RBC_RBC_CNF_INT_H

#include <initializer_list>

#include "tabri/core/rbc/rbcInt.h"

// Pushes a new zero-terminated clause holding the literals in order.
void rbc_push_clause(Slist_ptr clauses, std::initializer_list<int> lits);

#endif

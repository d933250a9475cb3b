// Analyses of timed and hybrid models encoded for the SMT engines. For now
// the check the contract tool's commands make of a time variable.
#ifndef TABRI_CORE_HASDEL_HASDEL_H
#define TABRI_CORE_HASDEL_HASDEL_H

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"

// True when the flattened name is a declared state variable of the table;
// otherwise says why on the error stream and returns false.
bool hasdel_check_time_var(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr name);

#endif

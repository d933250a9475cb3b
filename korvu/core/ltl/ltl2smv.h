// The tableau of an LTL formula with past operators, as an SMV module
// whose fair initial paths are those satisfying the formula.
#ifndef KORVU_CORE_LTL_LTL2SMV_H
#define KORVU_CORE_LTL_LTL2SMV_H

#include "korvu/core/utils/node_fwd.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

#define LTL2SMV_FLAG_MEMSHARING 1
#define LTL2SMV_FLAG_EXPORT_VARS 2
#define LTL2SMV_FLAG_NO_NEGATED_JUSTICE 4
#define LTL2SMV_FLAG_SINGLE_JUSTICE 8
#define LTL2SMV_FLAG_NO_PAST_INIT 16
// When a comparison has a choice among its operands, the atoms stay as
// written: no choice is lifted above them. For encodings that take a choice
// between words as a term of its own; lifted, nested choices give an atom
// per path through them. A formula with no such comparison is normalised
// as ever.
#define LTL2SMV_FLAG_KEEP_ATOMS 32

typedef struct Ltl2SmvNames_TAG {
  const char* var_prefix;     // "LTL_" when null
  const char* var_suffix;     // "_SPECF_" when null
  const char* module_prefix;  // "ltl_spec_" when null
} Ltl2SmvNames;

typedef struct Ltl2SmvVarLists_TAG {
  NodeList_ptr future_vars;
  NodeList_ptr past_vars;
} Ltl2SmvVarLists;

node_ptr ltl2smv(SymbTable_ptr st, unsigned int uniqueId, node_ptr formula);
node_ptr ltl2smv_single_justice(SymbTable_ptr st, unsigned int uniqueId, node_ptr formula);
node_ptr ltl2smv_core(SymbTable_ptr st, unsigned int uniqueId, node_ptr formula,
                      bool single_justice, const Ltl2SmvNames* names);
node_ptr ltl2smv_core_extended(SymbTable_ptr st, unsigned int uniqueId, node_ptr formula,
                               const Ltl2SmvNames* names, unsigned int flags,
                               Ltl2SmvVarLists* lists);

#endif

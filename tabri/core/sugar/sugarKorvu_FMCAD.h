// SMV encodings of the suffix operators of a normalised PSL property, and
// two LTL helpers of the SONF printers.
//
// Each listed formula is always (b -> S) or G (b -> S) with S a suffix
// operator over a SERE premise r and a propositional consequence c. A
// suffix implication becomes a universal encoding with location variables
// q_SI_<n>_<id>; a suffix conjunction an existential one with an L and an R
// copy (q_SC_L_<n>_<id>, q_SC_R_<n>_<id>) and the R-empty symbol
// __Rempty__<n> for the fairness. Mode 1 encodes the automaton of the whole
// formula instead. The number n of an encoding counts in the environment
// from 1001; the monolithic mode does not advance it.
//
// Ownership: the records belong to the environment's memo table (freed when
// it is dropped); the returned list is new and the caller's (lsDestroy with
// no free function). Expressions are shared nodes. Failure: what the
// automaton translations report passes through.
#ifndef TABRI_CORE_SUGAR_SUGAR_KORVU_FMCAD_H
#define TABRI_CORE_SUGAR_SUGAR_KORVU_FMCAD_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/list.h"
#include "tabri/core/sugar/SugarAutomatonSmv.h"

typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct NodeMgr_TAG* NodeMgr_ptr;
typedef struct AutomataLoc_TAG* AutomataLoc_ptr;

// One record per formula, in order (an entry may be null).
lsList psl_automata_list_fmcad(BoolEnc_ptr enc, lsList formulas, int mode);
// The same with the premises' automata from the automata library.
lsList psl_automata_list_fmcad_automata_addon(BoolEnc_ptr enc, lsList formulas, int mode);
lsList psl_automata_list_fmcad_internal(BoolEnc_ptr enc, lsList formulas, int mode, bool addon);

// f with G pulled outward over conjunctions: (G a) & (G b) is G (a & b).
node_ptr ltl_pop_globally(NodeMgr_ptr nm, node_ptr f);
// A new list: the formulas that are not G formulas, in order, then one G
// of the conjunction of the G formulas' bodies when there are any.
lsList ltl_process_properties(NodeMgr_ptr nm, lsList formulas);

node_ptr sugar_korvu_fmcad_build_automata_loc_var(KorvuEnv_ptr env, AutomataLoc_ptr loc,
                                                  const char* prefix, int n);

#endif

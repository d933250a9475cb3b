// SMV text of a PSL property by the DATE07 scheme: negation normal form,
// suffix-operator rewriting, normalisation, SONF rewriting of the PSL
// parts; the LTL part split into INIT, INVAR and TRANS sections and an LTL
// specification, every SONF formula written as the sections of its
// automaton encoding (they join the module the caller has opened),
// optionally with fairness observers.
//
// Ownership: the property is only read. Failure: a property of the
// branching extension is refused ("psl_print_SONF_DATE_internal: formula
// cannot be OBE") with result 1 and only the message written; the
// rewritings' refusals end the caller's work through the error manager.
#ifndef TABRI_CORE_SUGAR_SUGAR_SONF_DATE07_H
#define TABRI_CORE_SUGAR_SUGAR_SONF_DATE07_H

#include "korvu/core/parser/psl/pslNode.h"

typedef struct BoolEnc_TAG* BoolEnc_ptr;

void psl_print_SONF_DATE(BoolEnc_ptr enc, PslNode_ptr psl, int negate, int with_main, int observers,
                         int option);
void psl_print_SONF_DATE_automata_addon(BoolEnc_ptr enc, PslNode_ptr psl, int negate, int with_main,
                                        int observers, int option);
// 1 when the property is refused, else 0.
int psl_print_SONF_DATE_internal(BoolEnc_ptr enc, PslNode_ptr psl, int negate, int with_main,
                                 int observers, int option, int addon);

#endif

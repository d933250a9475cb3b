// The validation-property checks: each question (consistency, possibility,
// entailment) about a component's contracts and assertions becomes a
// satisfiability question over the component's refinement problem, put to
// the requirement-analysis proxy; the verdicts and their traces are
// recorded in the property store and written through the writer.
//
// Verdict values: for consistency 0 consistent, 1 inconsistent; for
// possibility 0 not possible; for entailment 0 entailed; otherwise for those
// two the number of the witness or counterexample trace; -1 no verdict.
// An engine answer that is none of these ends the command with status 1.
#ifndef TESK_CORE_TESK_CHECK_VALIDATION_PROP_H
#define TESK_CORE_TESK_CHECK_VALIDATION_PROP_H

#include "korvu/core/hrc/HrcNode.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/dumpers/CheckValidationPropDumper.h"

// arch_hrc: the system hierarchy when the properties are checked on the
// whole architecture (each in every context its component type is
// instantiated in), null for the component context.
//
// Every declared property of every component, each unless it was checked
// before (its recorded verdict is reported then). summary: only the
// verdict lines are printed. Returns 0.
int Tesk_CheckValidationProp_check_all_validation_prop(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                                       int algorithm, bool summary,
                                                       CheckValidationPropDumper_ptr writer);
// One declared property: its verdict, 0 when reported from the record.
int Tesk_CheckValidationProp_check_validation_prop(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                                   int algorithm, TeskValidationProp_ptr prop,
                                                   bool summary,
                                                   CheckValidationPropDumper_ptr writer);
// Whether a check of the declared property would report its record (every
// verdict it carries was recorded) instead of checking it.
bool Tesk_CheckValidationProp_is_recorded(TeskSpec_ptr spec, TeskValidationProp_ptr prop);
// A property built for the command, of the component, checked afresh.
int Tesk_CheckValidationProp_check_input_validation_prop(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                                         int algorithm, TeskValidationProp_ptr prop,
                                                         TeskComponent_ptr component, bool summary,
                                                         CheckValidationPropDumper_ptr writer);
// The consistency of all contracts and assertions of each component, as a
// property named component.all; prints the success line when all are
// consistent. Returns 0.
int Tesk_CheckValidationProp_check_all_comps_consistency(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                                         int algorithm, bool summary,
                                                         CheckValidationPropDumper_ptr writer);

#endif

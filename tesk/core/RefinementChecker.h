// The refinement checker: decides whether the contracts of composite
// components are refined by the contracts of their subcomponents. For each
// refined contract it builds the proof obligations, asks whether each is
// satisfiable, records every verdict in a refinement result and in the
// property database, and reports through a refinement result writer. It
// also writes the obligations to files instead of checking them, and
// reprints a result recorded by an earlier run.
//
// A checker lives for one command; it owns only its set of visited
// component types. The caller supplies the writer and its result, and
// begins and ends the writer around a check walk: the checker never makes
// either. The algorithm must be set before a check walk starts.
#ifndef TESK_CORE_REFINEMENT_CHECKER_H
#define TESK_CORE_REFINEMENT_CHECKER_H

#include "tesk/core/TeskSpec.h"
#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"

typedef struct RefinementChecker_TAG* RefinementChecker_ptr;

#define REFINEMENT_CHECKER(x) (reinterpret_cast<RefinementChecker_ptr>(x))

// The specification is not owned.
RefinementChecker_ptr RefinementChecker_create(TeskSpec_ptr spec);
void RefinementChecker_destroy(RefinementChecker_ptr self);

void RefinementChecker_set_algorithm(RefinementChecker_ptr self, int algorithm);
int RefinementChecker_get_algorithm(const RefinementChecker_ptr self);
// -1 leaves the bound option as it is.
void RefinementChecker_set_bound(RefinementChecker_ptr self, int bound);
int RefinementChecker_get_bound(const RefinementChecker_ptr self);
// Not owned; its format decides the text the checker prints itself.
void RefinementChecker_set_manager(RefinementChecker_ptr self, TeskOutputMgr_ptr manager);
// Only failed checks and one summary line per component or contract.
void RefinementChecker_set_summarize(RefinementChecker_ptr self);
// Each obligation is checked in every instance of the component inside the
// whole architecture.
void RefinementChecker_set_crosslevel(RefinementChecker_ptr self);
void RefinementChecker_unset_crosslevel(RefinementChecker_ptr self);
bool RefinementChecker_is_crosslevel(const RefinementChecker_ptr self);
// Refiners that are refined themselves are replaced by their leaves.
void RefinementChecker_set_leaf_subcontracts(RefinementChecker_ptr self);
void RefinementChecker_unset_leaf_subcontracts(RefinementChecker_ptr self);
bool RefinementChecker_considers_leaf_subcontracts(const RefinementChecker_ptr self);
// Not owned; the checker records into the writer's result.
void RefinementChecker_set_dumper(RefinementChecker_ptr self, CheckRefinementDumper_ptr dumper);
// Copies: the prefix of obligation files written with a counter, and the
// kyv file name (the prefix of files named after their obligation).
void RefinementChecker_set_output(RefinementChecker_ptr self, const char* name);
void RefinementChecker_set_kyv(RefinementChecker_ptr self, const char* name);

// Check walks, with the caller's writer, begun and ended by the caller. A
// failing check ends the command through the error manager; the bound
// option is the same afterwards.
//
// The system component's tree.
void RefinementChecker_check_specification(RefinementChecker_ptr self);
// The component and every component type below it, each once.
void RefinementChecker_check_component_tree(RefinementChecker_ptr self, node_ptr name);
// The component's contracts only.
void RefinementChecker_check_component_single(RefinementChecker_ptr self, node_ptr name);
// One contract, then the refined contracts that refine it.
void RefinementChecker_check_contract(RefinementChecker_ptr self, node_ptr contract,
                                      node_ptr component);

// Writes the obligations of every component type below the system (of the
// named one and below it) into files; "Written file %s\n" on the error
// stream for each.
void RefinementChecker_dump_specification(RefinementChecker_ptr self);
void RefinementChecker_dump_component(RefinementChecker_ptr self, node_ptr name);

// Prints the writer's recorded result again, between the writer's begin and
// end.
void RefinementChecker_dump_refinement_result(RefinementChecker_ptr self);

#endif

// Hierarchy localisation: a smaller hierarchy with the module and instance
// structure of a model that keeps only what a set of variables needs: their
// declarations, the assignments, constraints and properties that mention
// them, the defines and parameters these depend on and, when following
// dependencies, everything those formulas depend on in turn.
#ifndef TABRI_CORE_HRC_HRC_LOCALIZE_H
#define TABRI_CORE_HRC_HRC_LOCALIZE_H

#include <cstdio>

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/set/Set.h"

// The symbols are flattened names: variables (an array element stands for
// its array) and instance names (everything declared in the instance and
// its descendants). The result is a new hierarchy owned by the caller
// (HrcNode_destroy_recur); it shares the symbol table and expressions of
// the source, which is not changed. When no symbol of the set belongs to
// the hierarchy the result is a root with nothing but the model's
// constants. An undefined symbol met on the way fails the command.
HrcNode_ptr Hrc_localize_hierarchy(HrcNode_ptr root, Set_t symbols, bool follow_dependencies);
// The same on the variables listed in a variable-ordering file.
HrcNode_ptr Hrc_localize_hierarchy_with_vars_file(KorvuEnv_ptr env, HrcNode_ptr root, FILE* stream,
                                                  bool follow_dependencies);
// Exercises the localiser on the environment's hierarchy, reporting each
// step on the error stream. With powerset set, localises on every non-empty
// subset of the model's variables and builds a state machine from each
// result; otherwise builds a flat hierarchy, a state machine and a symbol
// table from the hierarchy itself and writes its flat model to the file
// named out_name (the error stream when null). Failures go through the
// error manager.
void Hrc_Localize_test_hrc_localization(KorvuEnv_ptr env, bool powerset, const char* out_name);

#endif

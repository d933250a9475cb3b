// The translator from a component of a contract specification to a module
// hierarchy the engines can work on. Its products:
//   - the refinement problem of a component: its interface module, one
//     instance of the interface module of each subcomponent, its behaviour
//     and its connections, under an empty environment module "main";
//   - the interface problem: the interface module alone under "main";
//   - the system hierarchy from the system component down to the leaves,
//     with leaf implementations read from the files the component-to-
//     implementation map names, optionally in an environment driving its
//     inputs.
// The component's module is instantiated in "main" as the component's name
// followed by "_inst"; with "tesk_old_smv_format" it is "main" itself,
// except in the problems of hybrid time, whose main node is no process.
//
// Every build returns a deep copy that the caller destroys with
// HrcNode_destroy_recur; the translator keeps the tree it built (its
// product) until the next build or its destruction. Errors in the
// specification end the command through the error manager.
#ifndef TESK_CORE_TESK2HRC_H
#define TESK_CORE_TESK2HRC_H

#include <cstdio>

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/utils/assoc.h"
#include "tesk/core/TeskSpec.h"

typedef struct Tesk2Hrc_TAG* Tesk2Hrc_ptr;

// Stands for the system component in Tesk2Hrc_create.
#define TESK2HRC_SYSTEM_COMPONENT nullptr

// The context in which formulas about the component are flattened over
// the problems built now: its module's instance in "main", or none where
// the module is "main" itself.
node_ptr Tesk2Hrc_component_context(KorvuEnv_ptr env, TeskComponent_ptr component);

Tesk2Hrc_ptr Tesk2Hrc_create(TeskSpec_ptr spec, node_ptr component_name);
void Tesk2Hrc_destroy(Tesk2Hrc_ptr self);

// Contracts (assumption, guarantee, normalized guarantee) become properties
// of the interface modules; normalized guarantees alone with the second.
void Tesk2Hrc_set_process_contracts(Tesk2Hrc_ptr self);
void Tesk2Hrc_unset_process_contracts(Tesk2Hrc_ptr self);
bool Tesk2Hrc_is_process_contracts(const Tesk2Hrc_ptr self);
void Tesk2Hrc_set_process_norm_guarantee(Tesk2Hrc_ptr self);

// Takes ownership of the map (component name atom -> interned file name,
// as Tesk_read_component_impl_file returns it); a previous one is released.
void Tesk2Hrc_set_component2impl_file(Tesk2Hrc_ptr self, hash_ptr map);
hash_ptr Tesk2Hrc_get_component2impl_file(const Tesk2Hrc_ptr self);

HrcNode_ptr Tesk2Hrc_build_refinement_problem_hrc(Tesk2Hrc_ptr self);
HrcNode_ptr Tesk2Hrc_build_interface_problem_hrc(Tesk2Hrc_ptr self);
// The system hierarchy, not placed in an environment.
HrcNode_ptr Tesk2Hrc_do(Tesk2Hrc_ptr self);
// The system hierarchy in the environment that drives its inputs.
HrcNode_ptr Tesk2Hrc_get_hrc_node(Tesk2Hrc_ptr self);
// Writes the last product in its environment; 1, writing nothing, when
// there is none; 2 when some of it did not reach the stream (a full disk).
// Except with 1 the writer has closed the stream unless it is the standard
// output or error.
int Tesk2Hrc_dump(Tesk2Hrc_ptr self, FILE* out);

#endif

// The implementations of leaf components: the name of a component's module
// instance, the compatibility of an implementation with its component, and
// the file that maps leaf components to their implementation files.
#ifndef TESK_CORE_TESK_IMPLEMENTATION_H
#define TESK_CORE_TESK_IMPLEMENTATION_H

#include <cstdio>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskSpec.h"

typedef struct HrcNode_TAG* HrcNode_ptr;

// The atom made of the component's name and "_inst": the instance of the
// component's module in "main", in whose context its formulas are checked.
node_ptr TeskImplementation_get_module_instance_name(KorvuEnv_ptr env,
                                                     const TeskComponent_ptr component);
// The same from the component's (or its module's) name, a node of env.
node_ptr TeskImplementation_instance_name_of(KorvuEnv_ptr env, node_ptr component_name);

// expr with every define of the component that holds an event clock,
// itself or through the defines its body names, replaced by its body. A
// timed implementation leaves such defines out, since the timed model
// reader takes event clocks in properties only.
node_ptr TeskImplementation_expand_clocked_defines(TeskComponent_ptr component, node_ptr expr);

// Whether symbol (a port or parameter of the component) is implemented
// compatibly by the symbol of that name in the implementation's table impl,
// in the given context (null: the implementation's "main"; else the
// component module's instance name). 0 compatible; 1 incompatible, after a
// message on the error stream. A define of the implementation of a kind no
// port can take ends the command after its message.
int TeskImplementation_is_tesk_var_compatible_with_impl_var(TeskComponent_ptr component,
                                                            node_ptr symbol, SymbTable_ptr impl,
                                                            node_ptr context);

// Returns when the implementation rooted at root (its symbol table set) is
// compatible with the component: it declares the component's ports and
// parameters with the same types, in the structure the format asks for.
// Otherwise ends the command after printing the problems. The file named
// in messages is the option "input_file".
void TeskComponent_check_implementation_compatibility(TeskComponent_ptr component,
                                                      HrcNode_ptr root);

// Reads a mapping file, one "<component> <file>" pair a line (a file name
// may be quoted to hold spaces). Returns a new map from component name atom
// to interned file name (string_ptr), the caller's. Malformed lines, unknown,
// doubly mapped or composite components end the command through the error
// manager after their message; a leaf left unmapped is a warning when warn
// is set, else an error.
hash_ptr Tesk_read_component_impl_file(TeskSpec_ptr spec, FILE* file, bool warn);
// The same from the file of that name, with warnings; a file that cannot be
// opened fails the command with the message unopened (its "%s" the name).
hash_ptr Tesk_read_component_impl_file_named(TeskSpec_ptr spec, const char* name,
                                             const char* unopened);
// The component names of such a map in the order the components are
// declared (names of no component last, by their text): a walk over the
// map writes and prints in the same order in every build.
std::vector<node_ptr> Tesk_component_impl_map_keys(TeskSpec_ptr spec, hash_ptr map);

#endif

// ---------------------------------------------------------------------------
// Checking an implementation against its contracts, in the environment the
// implementation was read into (a sub-environment of the command's).

typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct CheckImplementationDumper_TAG* CheckImplementationDumper_ptr;

// Reads and flattens the implementation file in env: 0, or the failing
// step's code. The readers report through env's error manager. With the
// component's name (a node of env), an old-format zemo file's "main" is
// compiled as the component's instance in a "main" of its own; the modules
// as written are then under TESK_ZEMO_FILE_TREE.
#define TESK_ZEMO_FILE_TREE "TESK_ZEMO_FILE_TREE"
int TeskImplementation_compile_flatten_input_model(KorvuEnv_ptr env, const char* file,
                                                   node_ptr component_name);
// Parses the zemo implementation file into env's parse tree for record: 0,
// or the parser's code. Every reader of a leaf's zemo file goes through
// here, so that an old-format file's "main" is placed as the component's
// instance in the same way wherever it is read (with component_name, as
// above).
typedef struct SenvilCompileStruct_TAG* SenvilCompileStruct_ptr;
int TeskImplementation_read_zemo_file(KorvuEnv_ptr env, SenvilCompileStruct_ptr record,
                                      const char* file, node_ptr component_name);
// Checks the zemo implementation read into env against the component, on
// the modules as the file writes them (TESK_ZEMO_FILE_TREE when the file's
// "main" was placed as an instance); an incompatible file ends the command.
void TeskImplementation_check_zemo_compatibility(KorvuEnv_ptr env, TeskComponent_ptr component);
// Builds the machines the algorithm needs: 0, or the failing step's code.
int TeskImplementation_build_input_model(KorvuEnv_ptr env, const char* file, int algorithm);
int TeskImplementation_build_smv_model(KorvuEnv_ptr env, void* unused, int algorithm);
// The implementation's scalar machine.
SexpFsm_ptr TeskImplementation_get_sexp_fsm(KorvuEnv_ptr env);
// Checks the contract's normalized guarantee on the implementation of env
// (the environment of spec) and reports through the dumper. A contract
// whose formula has unresolved warnings is skipped after a message. With
// constrained (the implementation is the architecture's written model), a
// hybrid check takes the architecture's constraints over continuous values
// as premises: the model keeps them at its discrete steps only.
void TeskImplementation_check_contract(TeskSpec_ptr spec, TeskComponent_ptr component,
                                       TeskContract_ptr contract,
                                       CheckImplementationDumper_ptr dumper, int algorithm, int k,
                                       int l, bool constrained);
// The checks this version has are those of finite-state implementations in
// discrete time with the bdd, bmc and auto algorithms. Any other
// combination ends the command with "Error: the implementation check with
// algorithm <name> in <domain> time is not available yet<why>".
[[noreturn]] void TeskImplementation_refuse(KorvuEnv_ptr env, int algorithm, const char* why);

// The implementations of leaf components: the name of a component's module
// instance, the compatibility of an implementation with its component, and
// the file that maps leaf components to their implementation files.
#ifndef TESK_CORE_TESK_IMPLEMENTATION_H
#define TESK_CORE_TESK_IMPLEMENTATION_H

#include <cstdio>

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

#endif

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

// Reads a mapping file, one "<component> <file>" pair a line (a file name
// may be quoted to hold spaces). Returns a new map from component name atom
// to interned file name (string_ptr), the caller's. Malformed lines, unknown,
// doubly mapped or composite components end the command through the error
// manager after their message; a leaf left unmapped is a warning when warn
// is set, else an error.
hash_ptr Tesk_read_component_impl_file(TeskSpec_ptr spec, FILE* file, bool warn);

#endif

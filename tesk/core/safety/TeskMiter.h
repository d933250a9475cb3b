// Miters of a contract model whose leaf components are mapped to SMV
// implementations: a copy of the architecture in which a faulty and a
// reference copy of each leaf get the same inputs, so that a fault
// analysis can ask when their outputs differ.
//
// Concrete mode wraps every leaf in a container "<leaf>_CONTAINER" with
// the instances RED_module (can fail) and REF_module (cannot), gives every
// composite "_REF" copies of its ports and connections, and adds a top
// component "<system>_MITER" whose outputs say whether the two copies
// agree. Beside the kyv copy it writes the fault (history) variables as
// XML ("faults_def_con.xml"), the rewritten implementations (in
// "tmp_modules/" beside each mapped file, module "__CIL__" renamed after
// the component) and the new map ("<map up to its first .>_con.txt").
//
// Modular abstraction replaces each mapped leaf by an abstract module over
// Boolean predicates saying whether the two copies agree on each port,
// cached as "cache_modules/astage_<file>" beside the first mapped file not
// in such a directory, and makes every port Boolean; it also writes
// "faults_def_abs.xml", "var_list.ord" and "<map>_abs.txt".
#ifndef TESK_CORE_SAFETY_TESK_MITER_H
#define TESK_CORE_SAFETY_TESK_MITER_H

#include <cstdio>

#include "tesk/core/TeskSpec.h"

// Builds the miter of spec (which is not changed) and writes its files
// under the prefix directory ("." for the working directory, else a
// directory ending in "/"); out, when not null, gets the miter in kyv
// syntax (the caller's stream). The map file names the implementation of
// each leaf type. Returns 0; a missing, empty or "__CIL__"-less
// implementation, an unreadable map or a file that cannot be written fail
// the running command through the error manager.
int TeskMiter_generate_miter(TeskSpec_ptr spec, const char* directory, bool abstraction, FILE* out,
                             const char* map_file);

#endif

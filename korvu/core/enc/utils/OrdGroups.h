// OrdGroups: an ordered sequence of groups of Boolean variables that the
// BDD variable order keeps together, filled from a variable-ordering file
// or by the static ordering heuristic.
#ifndef KORVU_CORE_ENC_UTILS_ORD_GROUPS_H
#define KORVU_CORE_ENC_UTILS_ORD_GROUPS_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"

typedef struct OrdGroups_TAG* OrdGroups_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;

OrdGroups_ptr OrdGroups_create();
OrdGroups_ptr OrdGroups_copy(const OrdGroups_ptr self);
void OrdGroups_destroy(OrdGroups_ptr self);
int OrdGroups_create_group(OrdGroups_ptr self);
void OrdGroups_add_variable(OrdGroups_ptr self, node_ptr name, int group);
void OrdGroups_add_variables(OrdGroups_ptr self, NodeList_ptr names, int group);
// The group's list, owned by the record.
NodeList_ptr OrdGroups_get_vars_in_group(const OrdGroups_ptr self, int group);
int OrdGroups_get_var_group(const OrdGroups_ptr self, node_ptr name);
int OrdGroups_get_size(const OrdGroups_ptr self);

// Reads a variable-ordering file into groups; a null or empty name gives
// an empty record, a missing file is "Error: file '%s' not found.".
OrdGroups_ptr enc_utils_parse_ordering_file(KorvuEnv_ptr env, const char* order_filename,
                                            const BoolEnc_ptr bool_enc);
OrdGroups_ptr enc_utils_create_vars_ord_groups(const BoolEnc_ptr bool_enc, NodeList_ptr vars);

// The order-file reader belongs to the model-language front end, above
// this package: it installs itself here when it starts. It returns the
// names of the open file in file order, as a new list.
typedef NodeList_ptr (*EncOrderFileReader)(KorvuEnv_ptr env, FILE* file);
void enc_utils_set_order_file_reader(EncOrderFileReader reader);
// The names of an open order file through the installed reader.
NodeList_ptr enc_utils_read_order_file(KorvuEnv_ptr env, FILE* file);

#endif

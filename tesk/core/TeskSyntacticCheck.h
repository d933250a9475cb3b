// Syntactic checks of contract models.
#ifndef TESK_CORE_TESK_SYNTACTIC_CHECK_H
#define TESK_CORE_TESK_SYNTACTIC_CHECK_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

// Fails with "Error at line %d: duplicated declaration of %N" when the
// declaration's normalised name (its left child) is already a key of the
// table; otherwise does nothing.
void TeskSyntacticCheck_check_for_double_definition(KorvuEnv_ptr env, hash_ptr table,
                                                    node_ptr declaration);
// The same for an instantiated contract name, normalised as a whole.
void TeskSyntacticCheck_check_for_double_definition_inst_contract(KorvuEnv_ptr env,
                                                                  hash_ptr table, node_ptr name);

#endif

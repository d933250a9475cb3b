// A contract: a named pair of temporal formulas, the assumption (what the
// component expects of its environment) and the guarantee (what it promises
// when the assumption holds). Either may have been written as the name of
// an interface assertion, which the contract remembers for printing.
#ifndef TESK_CORE_TESK_CONTRACT_H
#define TESK_CORE_TESK_CONTRACT_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct TeskContract_TAG* TeskContract_ptr;

#define TESK_CONTRACT(x) (reinterpret_cast<TeskContract_ptr>(x))

TeskContract_ptr TeskContract_create(KorvuEnv_ptr env);
TeskContract_ptr TeskContract_create_from_assertions(KorvuEnv_ptr env, node_ptr assumption,
                                                     node_ptr guarantee);
// A plain contract whatever the class of the source.
TeskContract_ptr TeskContract_copy(const TeskContract_ptr self);
void TeskContract_destroy(TeskContract_ptr self);

node_ptr TeskContract_get_id(const TeskContract_ptr self);
void TeskContract_set_id(TeskContract_ptr self, node_ptr name);
// The printed name; the caller frees it.
char* TeskContract_get_id_as_string(const TeskContract_ptr self);

node_ptr TeskContract_get_assumption(const TeskContract_ptr self);
node_ptr TeskContract_get_guarantee(const TeskContract_ptr self);
// The lines the formulas were written at (0 for a contract made otherwise).
int TeskContract_get_assumption_line(const TeskContract_ptr self);
int TeskContract_get_guarantee_line(const TeskContract_ptr self);
// These clear the formula's assertion name.
void TeskContract_set_assumption(TeskContract_ptr self, node_ptr formula);
void TeskContract_set_guarantee(TeskContract_ptr self, node_ptr formula);
void TeskContract_set_assumption_with_assertion(TeskContract_ptr self, node_ptr assertion,
                                                node_ptr formula);
void TeskContract_set_guarantee_with_assertion(TeskContract_ptr self, node_ptr assertion,
                                               node_ptr formula);
bool TeskContract_is_assumption_assertion(const TeskContract_ptr self);
bool TeskContract_is_guarantee_assertion(const TeskContract_ptr self);

// Assumption implies guarantee (a TRUE assumption gives the guarantee).
node_ptr TeskContract_get_norm_guarantee(const TeskContract_ptr self);
// The formulas as named properties (LTLSPEC, or HRELTL in the hybrid time
// domain): formula on the left, the name with "_assumption", "_guarantee"
// or "_norm_guarantee" appended on the right.
node_ptr TeskContract_get_named_assumption(const TeskContract_ptr self);
node_ptr TeskContract_get_named_guarantee(const TeskContract_ptr self);
node_ptr TeskContract_get_named_norm_guarantee(const TeskContract_ptr self);

void TeskContract_normalize(TeskContract_ptr self);
void TeskContract_print(const TeskContract_ptr self, FILE* out);

#endif

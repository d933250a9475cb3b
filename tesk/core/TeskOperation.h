// An operation of a component type (PROVIDED or REQUIRED OPERATION PORT).
// The record holds the operation's name; its parameter and return ports
// are generated into the component's interface when it is declared.
#ifndef TESK_CORE_TESK_OPERATION_H
#define TESK_CORE_TESK_OPERATION_H

#include "korvu/core/node/node.h"

typedef struct TeskOperation_TAG* TeskOperation_ptr;

#define TESK_OPERATION(x) (reinterpret_cast<TeskOperation_ptr>(x))

TeskOperation_ptr TeskOperation_create(KorvuEnv_ptr env);
TeskOperation_ptr TeskOperation_copy(const TeskOperation_ptr self);
void TeskOperation_destroy(TeskOperation_ptr self);
node_ptr TeskOperation_get_name(const TeskOperation_ptr self);
void TeskOperation_set_name(TeskOperation_ptr self, node_ptr name);

#endif

// An operation of a component type: a call interface declared REQUIRED (the
// component calls it) or PROVIDED (the component serves it), with typed
// parameters and a return type or "void". The component represents it by
// generated ports: a call event, a return event, one port per parameter and,
// when a value is returned, a return-value port.
#ifndef TESK_CORE_TESK_OPERATION_H
#define TESK_CORE_TESK_OPERATION_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"

typedef struct TeskOperation_TAG* TeskOperation_ptr;

#define TESK_OPERATION(x) (reinterpret_cast<TeskOperation_ptr>(x))

// decl is REQUIRED(OPERATION(name, cons(parameters, return type))) or the
// same under PROVIDED; it is normalised first.
TeskOperation_ptr TeskOperation_create(KorvuEnv_ptr env, node_ptr decl);
TeskOperation_ptr TeskOperation_copy(const TeskOperation_ptr self);
void TeskOperation_destroy(TeskOperation_ptr self);

node_ptr TeskOperation_get_name(const TeskOperation_ptr self);
void TeskOperation_set_name(TeskOperation_ptr self, node_ptr name);
// The parameter declarations (name on the left, type on the right).
Olist_ptr TeskOperation_get_parameters(const TeskOperation_ptr self);
node_ptr TeskOperation_get_return_type(const TeskOperation_ptr self);
void TeskOperation_set_return_type(TeskOperation_ptr self, node_ptr type);
// The kind: TESK_REQUIRED or TESK_PROVIDED.
int TeskOperation_get_type(const TeskOperation_ptr self);
void TeskOperation_set_type(TeskOperation_ptr self, int kind);
bool TeskOperation_type_is(const TeskOperation_ptr self, int kind);
bool TeskOperation_ret_type_is(const TeskOperation_ptr self, int kind);

Olist_ptr TeskOperation_get_generated_symbols(const TeskOperation_ptr self);
void TeskOperation_add_generated_symbol(TeskOperation_ptr self, node_ptr port);
void TeskOperation_add_callee_controlled(TeskOperation_ptr self, node_ptr port);
bool TeskOperation_is_callee_controlled(const TeskOperation_ptr self, node_ptr port);
void TeskOperation_normalize(TeskOperation_ptr self, KorvuEnv_ptr env);

node_ptr TeskOperation_get_call_port(const TeskOperation_ptr self, KorvuEnv_ptr env);
node_ptr TeskOperation_get_ret_port(const TeskOperation_ptr self, KorvuEnv_ptr env);
node_ptr TeskOperation_get_ret_value_port(const TeskOperation_ptr self, KorvuEnv_ptr env);
// The port of a parameter (its name, as declared).
node_ptr TeskOperation_get_param_port(const TeskOperation_ptr self, KorvuEnv_ptr env,
                                      node_ptr param);
// Same return type and, position by position, the same parameter types.
bool TeskOperation_is_equal_to(const TeskOperation_ptr self, const TeskOperation_ptr other);

#endif

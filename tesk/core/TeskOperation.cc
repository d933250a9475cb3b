/*
 * Holds one operation of a component type as a record that owns its containers and only points at
 * the nodes in them. Creation splits a normalised declaration into name, parameters, return type
 * and kind; callers record the generated ports afterwards through the add methods. Port names are
 * not stored but built from the current name on each request, so a rename changes what those
 * getters give while ports already recorded stay as they were.
 */
#include "tesk/core/TeskOperation.h"

#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"

struct TeskOperation_TAG {
  Olist_ptr generated;
  Set_t callee_controlled;
  Olist_ptr parameters;
  node_ptr name;
  node_ptr return_type;
  int kind;
};

TeskOperation_ptr TeskOperation_create(KorvuEnv_ptr env, node_ptr decl) {
  TeskOperation_ptr self = ALLOC(TeskOperation_TAG, 1);
  // Normalising the whole declaration before the split makes name, types and parameters parts of
  // one normalised tree, which the pointer comparison in TeskOperation_is_equal_to relies on.
  // PROVIDED(OPERATION(f, cons(ps, t))) gives name f, return type t and kind TESK_PROVIDED.
  node_ptr normalized = tesk_normalize(env, decl);
  node_ptr operation = car(normalized);
  self->generated = Olist_create();
  self->callee_controlled = Set_MakeEmpty();
  self->parameters = Olist_create();
  self->name = car(operation);
  self->return_type = cdr(cdr(operation));
  self->kind = node_get_type(normalized);
  // The reader writes each parameter as a directed port; the operation keeps
  // the port (name and type) inside.
  for (node_ptr l = car(cdr(operation)); l != nullptr; l = cdr(l)) {
    node_ptr param = car(l);
    if (param != nullptr && node_get_type(param) == TESK_DIRECTED_PORT) param = cdr(param);
    Olist_append(self->parameters, param);
  }
  return self;
}

// The containers are duplicated, so a port added to one operation does not show in the other and
// each is destroyed on its own; the nodes stay common to both.
TeskOperation_ptr TeskOperation_copy(const TeskOperation_ptr self) {
  TeskOperation_ptr copy = ALLOC(TeskOperation_TAG, 1);
  copy->generated = Olist_copy(self->generated);
  copy->callee_controlled = Set_Copy(self->callee_controlled);
  copy->parameters = Olist_copy(self->parameters);
  copy->name = self->name;
  copy->return_type = self->return_type;
  copy->kind = self->kind;
  return copy;
}

// Accepts null. The containers go, the nodes they point at do not.
void TeskOperation_destroy(TeskOperation_ptr self) {
  if (self == nullptr) return;
  Olist_destroy(self->generated);
  Olist_destroy(self->parameters);
  Set_ReleaseSet(self->callee_controlled);
  MMfree(self);
}

node_ptr TeskOperation_get_name(const TeskOperation_ptr self) {
  return self->name;
}

void TeskOperation_set_name(TeskOperation_ptr self, node_ptr name) {
  self->name = name;
}

// Hands out the operation's own list, which ends with the operation; a change made through it
// changes the operation.
Olist_ptr TeskOperation_get_parameters(const TeskOperation_ptr self) {
  return self->parameters;
}

node_ptr TeskOperation_get_return_type(const TeskOperation_ptr self) {
  return self->return_type;
}

void TeskOperation_set_return_type(TeskOperation_ptr self, node_ptr type) {
  self->return_type = type;
}

int TeskOperation_get_type(const TeskOperation_ptr self) {
  return self->kind;
}

void TeskOperation_set_type(TeskOperation_ptr self, int kind) {
  self->kind = kind;
}

bool TeskOperation_type_is(const TeskOperation_ptr self, int kind) {
  return self->kind == kind;
}

// A null return type answers false for every kind.
bool TeskOperation_ret_type_is(const TeskOperation_ptr self, int kind) {
  return self->return_type != nullptr && node_get_type(self->return_type) == kind;
}

Olist_ptr TeskOperation_get_generated_symbols(const TeskOperation_ptr self) {
  return self->generated;
}

void TeskOperation_add_generated_symbol(TeskOperation_ptr self, node_ptr port) {
  Olist_append(self->generated, port);
}

// Independent of the generated list: a port that belongs in both must be added to both.
void TeskOperation_add_callee_controlled(TeskOperation_ptr self, node_ptr port) {
  self->callee_controlled = Set_AddMember(self->callee_controlled, port);
}

bool TeskOperation_is_callee_controlled(const TeskOperation_ptr self, node_ptr port) {
  return Set_IsMember(self->callee_controlled, port);
}

// The parameters are left alone, as creation took them from a normalised declaration.
void TeskOperation_normalize(TeskOperation_ptr self, KorvuEnv_ptr env) {
  self->name = tesk_normalize(env, self->name);
  self->return_type = tesk_normalize(env, self->return_type);
}

node_ptr TeskOperation_get_call_port(const TeskOperation_ptr self, KorvuEnv_ptr env) {
  return Compile_Util_symbol_from_expr(env, self->name, "", "_call");
}

node_ptr TeskOperation_get_ret_port(const TeskOperation_ptr self, KorvuEnv_ptr env) {
  return Compile_Util_symbol_from_expr(env, self->name, "", "_ret");
}

// Builds the name without looking at the return type, so the caller decides whether the operation
// returns a value.
node_ptr TeskOperation_get_ret_value_port(const TeskOperation_ptr self, KorvuEnv_ptr env) {
  return Compile_Util_symbol_from_expr(env, self->name, "", "_ret_value");
}

node_ptr TeskOperation_get_param_port(const TeskOperation_ptr self, KorvuEnv_ptr env,
                                      node_ptr param) {
  char* text = sprint_node(node_env_wff_printer(env), param);
  // A parameter printed as x gives the suffix "_x_param". The string copies the text, so the
  // buffer can be freed before the symbol is built.
  const std::string suffix = std::string("_") + (text != nullptr ? text : "") + "_param";
  MMfree(text);
  return Compile_Util_symbol_from_expr(env, self->name, "", suffix.c_str());
}

// Names, kinds and parameter names play no part, so a REQUIRED and a PROVIDED operation can be
// equal.
bool TeskOperation_is_equal_to(const TeskOperation_ptr self, const TeskOperation_ptr other) {
  if (self->return_type != other->return_type) return false;
  if (Olist_get_size(self->parameters) != Olist_get_size(other->parameters)) return false;
  Oiter a = Olist_first(self->parameters);
  Oiter b = Olist_first(other->parameters);
  // The sizes are equal here, so testing one iterator for the end covers both.
  for (; !Oiter_is_end(a); a = Oiter_next(a), b = Oiter_next(b)) {
    if (cdr(static_cast<node_ptr>(Oiter_element(a))) !=
        cdr(static_cast<node_ptr>(Oiter_element(b)))) {
      return false;
    }
  }
  return true;
}

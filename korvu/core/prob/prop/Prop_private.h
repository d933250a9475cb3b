#ifndef KORVU_CORE_PROB_PROP_PROP_PRIVATE_H
#define KORVU_CORE_PROB_PROP_PROP_PRIVATE_H

#include "korvu/core/prob/Problem_private.h"
#include "korvu/core/prob/prop/Prop.h"

struct Prop_TAG {
  Problem_TAG parent;
  int index;
  node_ptr expr;
  node_ptr name;
  Set_t cone;
  Prop_Type type;
  Prop_Status status;
  int number;
  int trace;
  SexpFsm_ptr scalar_fsm;
  BoolSexpFsm_ptr bool_fsm;
  BddFsm_ptr bdd_fsm;
  BeFsm_ptr be_fsm;
  // The determinization layer this property created for its cone-restricted
  // Boolean and BE machines (interned name), null when it holds none. Copies
  // never own it: the property releases it when it goes.
  const char* determ_layer;

  node_ptr (*get_expr)(const Prop_ptr self);
  const char* (*get_type_as_string)(Prop_ptr self);
  void (*print)(const Prop_ptr self, OStream_ptr stream);
  void (*print_truncated)(const Prop_ptr self, OStream_ptr stream);
  void (*print_db_tabular)(const Prop_ptr self, OStream_ptr stream);
  void (*print_db_xml)(const Prop_ptr self, OStream_ptr stream);
  void (*verify)(Prop_ptr self);
  Prop_ptr (*convert_to_invar)(Prop_ptr self);
  void (*set_environment_fsms)(KorvuEnv_ptr env, Prop_ptr self);
};

void prop_init(Prop_ptr self, KorvuEnv_ptr env);
void prop_deinit(Prop_ptr self);
void prop_copy_aux(const Prop_ptr self, Prop_ptr copy);

void prop_set_scalar_sexp_fsm(Prop_ptr self, SexpFsm_ptr fsm, bool duplicate);
void prop_set_bool_sexp_fsm(Prop_ptr self, BoolSexpFsm_ptr fsm, bool duplicate);
void prop_set_bdd_fsm(Prop_ptr self, BddFsm_ptr fsm, bool duplicate);
void prop_set_be_fsm(Prop_ptr self, BeFsm_ptr fsm, bool duplicate);
void prop_set_environment_fsms(KorvuEnv_ptr env, Prop_ptr self);
// Whether the machines are restricted to the cone: the option is set and
// the environment has the flat hierarchy the cone is computed over.
bool prop_cone_applies(KorvuEnv_ptr env);
// Releases the four machines (BE, BDD, Boolean, scalar).
void prop_destroy_fsms(Prop_ptr self);

// The default operations, for subclasses that chain to them.
node_ptr prop_get_expr(const Prop_ptr self);
const char* prop_get_type_as_string(Prop_ptr self);
void prop_print(const Prop_ptr self, OStream_ptr stream);
void prop_print_truncated(const Prop_ptr self, OStream_ptr stream);
void prop_print_db_tabular(const Prop_ptr self, OStream_ptr stream);
void prop_print_db_xml(const Prop_ptr self, OStream_ptr stream);
void prop_verify(Prop_ptr self);
Prop_ptr prop_convert_to_invar(Prop_ptr self);

#endif

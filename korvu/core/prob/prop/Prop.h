// A temporal property of a model with its verification outcome.
#ifndef KORVU_CORE_PROB_PROP_PROP_H
#define KORVU_CORE_PROB_PROP_PROP_H

#include <cstdio>

#include "korvu/core/prob/Problem.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct Prop_TAG* Prop_ptr;
typedef struct Set_TAG* Set_t;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct SexpFsm_TAG* BoolSexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;

#define PROP(x) (reinterpret_cast<Prop_ptr>(x))
#define PROP_CHECK_INSTANCE(x) ((x) != nullptr)

typedef enum Prop_Type {
  Prop_NoType = 101,
  Prop_Ctl = 102,
  Prop_Ltl = 103,
  Prop_Psl = 104,
  Prop_Invar = 105,
  Prop_Compute = 106,
  Prop_CompId = 107,
} Prop_Type;

typedef enum Prop_Status {
  Prop_NoStatus = 0,
  Prop_Unchecked = 1,
  Prop_True = 2,
  Prop_False = 3,
  Prop_Number = 4,
} Prop_Status;

// The values of the option "prop_print_method".
typedef enum PropDb_PrintFmt {
  PROPDB_PRINT_FMT_FORMULA = 0,
  PROPDB_PRINT_FMT_FORMULA_TRUNC = 1,
  PROPDB_PRINT_FMT_INDEX = 2,
  PROPDB_PRINT_FMT_NAME = 3,
} PropDb_PrintFmt;

typedef enum Prop_PrintFmt {
  PROP_PRINT_FMT_TABULAR = 0,
  PROP_PRINT_FMT_XML = 1,
} Prop_PrintFmt;

#define PROP_NUMBER_UNCHECKED (-2)
#define PROP_NUMBER_INFINITE (-1)
#define PROP_NUMBER_UNDEFINED (-3)

Prop_ptr Prop_create(KorvuEnv_ptr env);
Prop_ptr Prop_create_partial(KorvuEnv_ptr env, node_ptr expr, Prop_Type type);
Prop_ptr Prop_create_from_string(KorvuEnv_ptr env, const char* text, Prop_Type type);
Set_t Prop_set_from_formula_list(KorvuEnv_ptr env, node_ptr list, Prop_Type type);
Prop_ptr Prop_copy(Prop_ptr self);
void Prop_destroy(Prop_ptr self);

Prop_Type Prop_get_type(const Prop_ptr self);
Prop_Status Prop_get_status(const Prop_ptr self);
void Prop_set_status(Prop_ptr self, Prop_Status status);
int Prop_get_number(const Prop_ptr self);
void Prop_set_number(Prop_ptr self, int number);
void Prop_set_number_infinite(Prop_ptr self);
void Prop_set_number_undefined(Prop_ptr self);
int Prop_get_trace(const Prop_ptr self);
void Prop_set_trace(Prop_ptr self, int trace);
int Prop_get_index(const Prop_ptr self);
void Prop_set_index(Prop_ptr self, int index);
node_ptr Prop_get_name(const Prop_ptr self);
void Prop_set_name(Prop_ptr self, node_ptr name);
// The cone stays the property's (borrowed by the getter); setting one takes
// over a reference the caller owns and releases the previous one.
Set_t Prop_get_cone(const Prop_ptr self);
void Prop_set_cone(Prop_ptr self, Set_t cone);

node_ptr Prop_get_expr(const Prop_ptr self);
node_ptr Prop_get_expr_core(const Prop_ptr self);
node_ptr Prop_get_expr_core_keep_ltl_bop(const Prop_ptr self);
node_ptr Prop_get_expr_core_for_coi(const Prop_ptr self);
node_ptr Prop_get_flattened_expr(const Prop_ptr self, SymbTable_ptr st);
char* Prop_get_text(const Prop_ptr self);
char* Prop_get_context_text(const Prop_ptr self);
char* Prop_get_name_as_string(const Prop_ptr self);
bool Prop_is_psl_ltl(const Prop_ptr self);
bool Prop_is_psl_obe(const Prop_ptr self);
bool Prop_needs_rewriting(SymbTable_ptr st, const Prop_ptr self);

const char* PropType_to_string(Prop_Type type);
const char* PropType_to_parsing_string(Prop_Type type);
int PropType_to_node_type(Prop_Type type);
const char* Prop_get_type_as_string(Prop_ptr self);
const char* Prop_get_status_as_string(const Prop_ptr self);
char* Prop_get_number_as_string(const Prop_ptr self);
int Prop_check_type(const Prop_ptr self, Prop_Type type);

void Prop_print(Prop_ptr self, OStream_ptr stream, PropDb_PrintFmt fmt);
void Prop_print_db(Prop_ptr self, OStream_ptr stream, Prop_PrintFmt fmt);
void Prop_set_printer(FILE* file, Prop_ptr self, PropDb_PrintFmt fmt);

void Prop_verify(Prop_ptr self);
Prop_ptr Prop_convert_to_invar(Prop_ptr self);

// State machines held by the property.
SexpFsm_ptr Prop_get_scalar_sexp_fsm(const Prop_ptr self);
BoolSexpFsm_ptr Prop_get_bool_sexp_fsm(const Prop_ptr self);
BddFsm_ptr Prop_get_bdd_fsm(const Prop_ptr self);
BeFsm_ptr Prop_get_be_fsm(const Prop_ptr self);

SexpFsm_ptr Prop_set_scalar_sexp_fsm(Prop_ptr self, const SexpFsm_ptr fsm);
BoolSexpFsm_ptr Prop_set_bool_sexp_fsm(Prop_ptr self, const BoolSexpFsm_ptr fsm);
BddFsm_ptr Prop_set_bdd_fsm(Prop_ptr self, const BddFsm_ptr fsm);
BeFsm_ptr Prop_set_be_fsm(Prop_ptr self, const BeFsm_ptr fsm);
SymbTable_ptr Prop_get_symb_table(const Prop_ptr self);
void Prop_set_environment_fsms(KorvuEnv_ptr env, Prop_ptr self);
SexpFsm_ptr Prop_compute_ground_sexp_fsm(KorvuEnv_ptr env, Prop_ptr self);
BddFsm_ptr Prop_compute_ground_bdd_fsm(KorvuEnv_ptr env, Prop_ptr self);
BeFsm_ptr Prop_compute_ground_be_fsm(KorvuEnv_ptr env, Prop_ptr self);
void Prop_apply_coi_for_scalar(KorvuEnv_ptr env, Prop_ptr self);
void Prop_apply_coi_for_bdd(KorvuEnv_ptr env, Prop_ptr self);
void Prop_apply_coi_for_bmc(KorvuEnv_ptr env, Prop_ptr self);
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
Set_t Prop_compute_cone(Prop_ptr self, FlatHierarchy_ptr hierarchy, SymbTable_ptr st);
// Removes the property's determinization layer from the encodings and the
// symbol table, and drops the Boolean and BE machines built over it; nothing
// when the property holds no layer. Destroying the property does it too.
void Prop_destroy_coi_for_bmc(Prop_ptr self);

// The checkers the default verification dispatches to, filled by the
// checking packages when they start (they sit above this layer).
typedef struct PropCheckers_TAG {
  void (*ctl)(KorvuEnv_ptr env, Prop_ptr prop);
  void (*ag_only)(KorvuEnv_ptr env, Prop_ptr prop);
  void (*ltl)(KorvuEnv_ptr env, Prop_ptr prop);
  void (*invar)(KorvuEnv_ptr env, Prop_ptr prop);
  void (*compute)(KorvuEnv_ptr env, Prop_ptr prop);
} PropCheckers;
PropCheckers* Prop_checkers();

// Installs the properties' printers in the error manager.
void Prop_install_error_hooks();

#endif

// The state machines a property is checked on, and its cone of influence.

#include <string>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileCone.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/prob/prop/Prop_private.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"

// Dependencies on variables of every kind and on defines.
static const DependencyFilter kConeFilter = 47;

static void log_verbose(KorvuEnv_ptr env, const char* text) {
  if (get_verbose_level(node_env_options(env)) > 0) Logger_log(node_env_logger(env), "%s", text);
}

void prop_set_scalar_sexp_fsm(Prop_ptr self, SexpFsm_ptr fsm, bool duplicate) {
  if (self->scalar_fsm != nullptr) SexpFsm_destroy(self->scalar_fsm);
  self->scalar_fsm = fsm != nullptr && duplicate ? SexpFsm_copy(fsm) : fsm;
}

void prop_set_bool_sexp_fsm(Prop_ptr self, BoolSexpFsm_ptr fsm, bool duplicate) {
  if (self->bool_fsm != nullptr) BoolSexpFsm_destroy(self->bool_fsm);
  self->bool_fsm = fsm != nullptr && duplicate ? SexpFsm_copy(fsm) : fsm;
}

void prop_set_bdd_fsm(Prop_ptr self, BddFsm_ptr fsm, bool duplicate) {
  if (self->bdd_fsm != nullptr) BddFsm_destroy(self->bdd_fsm);
  self->bdd_fsm = fsm != nullptr && duplicate ? BddFsm_copy(fsm) : fsm;
}

void prop_set_be_fsm(Prop_ptr self, BeFsm_ptr fsm, bool duplicate) {
  if (self->be_fsm != nullptr) BeFsm_destroy(self->be_fsm);
  self->be_fsm = fsm != nullptr && duplicate ? BeFsm_copy(fsm) : fsm;
}

void prop_destroy_fsms(Prop_ptr self) {
  prop_set_be_fsm(self, nullptr, false);
  prop_set_bdd_fsm(self, nullptr, false);
  prop_set_bool_sexp_fsm(self, nullptr, false);
  prop_set_scalar_sexp_fsm(self, nullptr, false);
}

SexpFsm_ptr Prop_set_scalar_sexp_fsm(Prop_ptr self, const SexpFsm_ptr fsm) {
  prop_set_scalar_sexp_fsm(self, fsm, true);
  return self->scalar_fsm;
}

BoolSexpFsm_ptr Prop_set_bool_sexp_fsm(Prop_ptr self, const BoolSexpFsm_ptr fsm) {
  prop_set_bool_sexp_fsm(self, fsm, true);
  return self->bool_fsm;
}

BddFsm_ptr Prop_set_bdd_fsm(Prop_ptr self, const BddFsm_ptr fsm) {
  prop_set_bdd_fsm(self, fsm, true);
  return self->bdd_fsm;
}

BeFsm_ptr Prop_set_be_fsm(Prop_ptr self, const BeFsm_ptr fsm) {
  prop_set_be_fsm(self, fsm, true);
  return self->be_fsm;
}

SymbTable_ptr Prop_get_symb_table(const Prop_ptr self) {
  if (self->bdd_fsm != nullptr) {
    return BaseEnc_get_symb_table(BASE_ENC(BddFsm_get_bdd_encoding(self->bdd_fsm)));
  }
  if (self->be_fsm != nullptr) {
    return BaseEnc_get_symb_table(BASE_ENC(BeFsm_get_be_encoding(self->be_fsm)));
  }
  if (self->scalar_fsm != nullptr) return SexpFsm_get_symb_table(self->scalar_fsm);
  return nullptr;
}

void prop_set_environment_fsms(KorvuEnv_ptr env, Prop_ptr self) {
  if (KorvuEnv_has_value(env, ENV_SEXP_FSM)) {
    prop_set_scalar_sexp_fsm(self, fsm_env_sexp_fsm(env), true);
  }
  if (KorvuEnv_has_value(env, ENV_BOOL_FSM)) {
    prop_set_bool_sexp_fsm(self, fsm_env_bool_fsm(env), true);
  }
  if (KorvuEnv_has_value(env, ENV_BDD_FSM)) {
    prop_set_bdd_fsm(self, fsm_env_bdd_fsm(env), true);
  }
  if (KorvuEnv_has_value(env, ENV_BE_FSM)) {
    prop_set_be_fsm(self, fsm_env_be_fsm(env), true);
  }
}

void Prop_set_environment_fsms(KorvuEnv_ptr env, Prop_ptr self) {
  self->set_environment_fsms(env, self);
}

// The cone is computed over the environment's flat hierarchy. A model that
// another layer built for its engines (the hybrid layer's translation) has
// machines but no flat hierarchy: it is checked whole, as without the cone.
bool prop_cone_applies(KorvuEnv_ptr env) {
  return opt_cone_of_influence(node_env_options(env)) && compile_env_flat_hierarchy(env) != nullptr;
}

SexpFsm_ptr Prop_compute_ground_sexp_fsm(KorvuEnv_ptr env, Prop_ptr self) {
  if (prop_cone_applies(env)) Prop_apply_coi_for_scalar(env, self);
  if (self->scalar_fsm == nullptr) Prop_set_environment_fsms(env, self);
  return self->scalar_fsm;
}

BddFsm_ptr Prop_compute_ground_bdd_fsm(KorvuEnv_ptr env, Prop_ptr self) {
  if (prop_cone_applies(env)) Prop_apply_coi_for_bdd(env, self);
  if (self->bdd_fsm == nullptr) Prop_set_environment_fsms(env, self);
  return self->bdd_fsm;
}

BeFsm_ptr Prop_compute_ground_be_fsm(KorvuEnv_ptr env, Prop_ptr self) {
  if (prop_cone_applies(env)) Prop_apply_coi_for_bmc(env, self);
  if (self->be_fsm == nullptr) Prop_set_environment_fsms(env, self);
  return self->be_fsm;
}

Set_t Prop_compute_cone(Prop_ptr self, FlatHierarchy_ptr hierarchy, SymbTable_ptr st) {
  node_ptr expr = Prop_get_expr_core_for_coi(self);
  Set_t deps =
      Formulae_GetDependenciesByType(st, expr, FlatHierarchy_get_justice(hierarchy),
                                     FlatHierarchy_get_compassion(hierarchy), kConeFilter, false);
  Set_t cone = ComputeCOI(st, hierarchy, deps);
  Set_ReleaseSet(deps);
  return cone;
}

void Prop_apply_coi_for_scalar(KorvuEnv_ptr env, Prop_ptr self) {
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  Set_t cone = Prop_compute_cone(self, fh, compile_env_symb_table(env));
  log_verbose(env, "Using cone of influence\n");
  SexpFsm_ptr fsm = FsmBuilder_create_scalar_sexp_fsm(fsm_env_builder(env), fh, cone);
  Prop_set_cone(self, cone);
  prop_set_scalar_sexp_fsm(self, fsm, false);
}

void Prop_apply_coi_for_bdd(KorvuEnv_ptr env, Prop_ptr self) {
  const bool had_both = self->scalar_fsm != nullptr && self->bdd_fsm != nullptr;
  if (self->scalar_fsm == nullptr) Prop_apply_coi_for_scalar(env, self);
  if (self->bdd_fsm == nullptr) {
    BddEnc_ptr enc = enc_env_bdd_encoder(env);
    prop_set_bdd_fsm(self,
                     FsmBuilder_create_bdd_fsm(
                         fsm_env_builder(env), enc, self->scalar_fsm,
                         static_cast<TransType>(get_partition_method(node_env_options(env)))),
                     false);
  }
  if (had_both) log_verbose(env, "Using previously built model for COI...\n");
}

// The determinization layer of a property: "determ_" and the index in at
// least three digits, held in a string so that no index overflows it.
static std::string determ_layer_name(const Prop_ptr self) {
  char digits[16];
  snprintf(digits, sizeof(digits), "%03d", self->index);
  return std::string("determ_") + digits;
}

// The name for a new determinization layer, interned. Another live property
// of the same index (for instance two unregistered ones, index -1) may hold
// the plain name; committing a second layer of one name would commit its
// Boolean companion twice to one encoding, which then destroys it while it
// is still listed. Such a property gets the first free numbered variant.
static const char* new_determ_layer_name(KorvuEnv_ptr env, const Prop_ptr self, SymbTable_ptr st) {
  const std::string base = determ_layer_name(self);
  std::string name = base;
  for (int n = 1; SymbTable_get_layer(st, name.c_str()) != nullptr; ++n) {
    name = base + "_" + std::to_string(n);
  }
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  return UStringMgr_get_string_text(UStringMgr_find_string(strings, name.c_str()));
}

void Prop_apply_coi_for_bmc(KorvuEnv_ptr env, Prop_ptr self) {
  BeEnc_ptr be_enc = enc_env_be_encoder(env);
  if (self->bool_fsm != nullptr) {
    if (self->be_fsm != nullptr) {
      log_verbose(env, "Using previously built model for COI...\n");
      return;
    }
    log_verbose(env, "BeFsm was found unexpectedly to be constructed\n");
    prop_set_be_fsm(self, BeFsm_create_from_sexp_fsm(be_enc, self->bool_fsm), false);
    return;
  }
  // A layer kept from machines that were replaced since is released first.
  Prop_destroy_coi_for_bmc(self);
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  Set_t cone = Prop_compute_cone(self, fh, st);
  log_verbose(env, "Using cone of influence\n");
  const char* name = new_determ_layer_name(env, self, st);
  SymbLayer_ptr layer = SymbTable_create_layer(st, name, SYMB_LAYER_POS_DEFAULT);
  self->determ_layer = name;
  BddEnc_ptr bdd_enc = enc_env_bdd_encoder(env);
  BoolSexpFsm_ptr bfsm =
      FsmBuilder_create_boolean_sexp_fsm(fsm_env_builder(env), fh, cone, bdd_enc, layer);
  BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))), name);
  BaseEnc_commit_layer(BASE_ENC(be_enc), name);
  BaseEnc_commit_layer(BASE_ENC(bdd_enc), name);
  Prop_set_cone(self, cone);
  prop_set_bool_sexp_fsm(self, bfsm, false);
  prop_set_be_fsm(self, BeFsm_create_from_sexp_fsm(be_enc, bfsm), false);
}

static BaseEnc_ptr env_encoding(KorvuEnv_ptr env, const char* key) {
  return KorvuEnv_has_value(env, key) ? BASE_ENC(KorvuEnv_get_value(env, key)) : nullptr;
}

static void remove_if_committed(BaseEnc_ptr enc, const char* layer_name) {
  if (enc != nullptr && BaseEnc_layer_occurs(enc, layer_name)) {
    BaseEnc_remove_layer(enc, layer_name);
  }
}

void Prop_destroy_coi_for_bmc(Prop_ptr self) {
  const char* name = self->determ_layer;
  if (name == nullptr) return;
  self->determ_layer = nullptr;
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  // The machines are built over the layer's variables: they go with it.
  prop_set_be_fsm(self, nullptr, false);
  prop_set_bool_sexp_fsm(self, nullptr, false);
  // The layer was committed to the environment's encodings; those already
  // shut down have let it go. The Boolean encoding comes last: it destroys
  // the companion layer of bits, which the others must have removed by then.
  remove_if_committed(env_encoding(env, ENV_BE_ENCODER), name);
  remove_if_committed(env_encoding(env, ENV_BDD_ENCODER), name);
  remove_if_committed(env_encoding(env, ENV_BOOL_ENCODER), name);
  if (!KorvuEnv_has_value(env, ENV_SYMB_TABLE)) return;
  SymbTable_ptr st = compile_env_symb_table(env);
  SymbLayer_ptr layer = SymbTable_get_layer(st, name);
  if (layer != nullptr) SymbTable_remove_layer(st, layer);
}

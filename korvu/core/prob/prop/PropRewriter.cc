/*
 * Turns one property into an equivalent check over monitor variables: it makes the source
 * property's missing machines, rewrites the formula, and builds machines for the new property from
 * the monitor model and the source's machines. A rewriter is created, optionally configured, asked
 * to rewrite, told to copy the verdict back, and then destroyed; destroying it before the copy
 * stops the program. The record carries the symbol table, the borrowed encoding, the monitor and
 * determinization layers and the rewritten property between these steps. Each layer is declared
 * first, then committed to the encodings, and on destruction leaves the encodings before it leaves
 * the symbol table.
 */
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/prob/prop/PropRewriter_private.h"

#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop_private.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/wff/rewriters/WffRewriterBase.h"

static KorvuEnv_ptr env_of(Prop_Rewriter_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Any nonzero kind forces monitors even on a property that needs no rewriting, but only for the
// LTL and invariant types; other types get a plain copy. Rewriting, deinit and destroy all ask
// this question, so the source property must stay alive until the rewriter is gone.
bool prop_rewriter_needs_monitors(Prop_Rewriter_ptr self) {
  Prop_Type t = Prop_get_type(self->prop);
  return (t == Prop_Ltl || t == Prop_Invar) &&
         (Prop_needs_rewriting(self->st, self->prop) || self->kind != 0);
}

// The monitor part of the rewritten property's scalar machine, as a flat
// model on the logger's stream.
static void write_monitor_model(Prop_Rewriter_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  Logger_ptr logger = node_env_logger(env);
  array_t* layers = array_alloc(const char*, 1);
  // The array holds just the monitor layer's name and must be freed on both the normal and the
  // throwing path.
  array_insert_last(const char*, layers, SymbLayer_get_name(self->layer));
  try {
    Compile_WriteFlattenFsm(env, Logger_get_stream(logger), self->st, layers, "MODULE main",
                            SexpFsm_get_hierarchy(Prop_get_scalar_sexp_fsm(self->rewritten)), true);
  } catch (...) {
    array_free(layers);
    throw;
  }
  array_free(layers);
}

// The rewriter's encoding is the BDD encoding: the Boolean machines of the
// monitor model are booleanized through it, whatever machines are asked for.
static BddEnc_ptr bdd_enc_of(Prop_Rewriter_ptr self) {
  return static_cast<BddEnc_ptr>(self->enc);
}

// The Boolean encoding is reached through the BDD encoding as its client, so both always belong
// together.
static BaseEnc_ptr bool_enc_of(Prop_Rewriter_ptr self) {
  return BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc_of(self))));
}

// The BE encoding of the source property's BE machine, when BE machines are
// asked for.
static BaseEnc_ptr be_enc_of(Prop_Rewriter_ptr self) {
  // Null is an ordinary answer here: the commit and remove helpers below skip a null encoding, so
  // callers need no test of their own.
  if (!(self->fsm_types & FSM_TYPE_BE)) return nullptr;
  BeFsm_ptr be = Prop_get_be_fsm(self->prop);
  return be != nullptr ? BASE_ENC(BeFsm_get_be_encoding(be)) : nullptr;
}

// Committing is idempotent, which lets the determinization layer be committed inside the BE branch
// and again at the end of the build without harm.
static void commit_once(BaseEnc_ptr enc, const char* layer) {
  if (enc != nullptr && !BaseEnc_layer_occurs(enc, layer)) BaseEnc_commit_layer(enc, layer);
}

static void remove_if_there(BaseEnc_ptr enc, const char* layer) {
  if (enc != nullptr && BaseEnc_layer_occurs(enc, layer)) BaseEnc_remove_layer(enc, layer);
}

// The layer is created on first use, so a rewrite that builds no Boolean machine never has one. It
// always joins the artifacts class, whatever visibility was chosen for the monitor variables.
static SymbLayer_ptr det_layer_of(Prop_Rewriter_ptr self) {
  if (self->det_layer == nullptr) {
    self->det_layer = SymbTable_create_layer(self->st, nullptr, SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(self->st, SymbLayer_get_name(self->det_layer),
                                 ARTIFACTS_LAYERS_CLASS);
  }
  return self->det_layer;
}

// Commits the determinization layer where the monitor layer is, once the
// Boolean machines that declare its variables are built: a layer committed
// before its variables are declared leaves them unknown to the encodings.
static void commit_det_layer(Prop_Rewriter_ptr self) {
  if (self->det_layer == nullptr) return;
  const char* name = SymbLayer_get_name(self->det_layer);
  // The Boolean encoding comes first because the BDD and BE encodings are its clients; removal in
  // deinit runs the other way round.
  commit_once(bool_enc_of(self), name);
  commit_once(BASE_ENC(bdd_enc_of(self)), name);
  commit_once(be_enc_of(self), name);
}

// The scalar machine of the monitor model in synchronous product with the
// source property's scalar machine, when it has one.
static SexpFsm_ptr monitor_product(Prop_Rewriter_ptr self) {
  // The product is applied in place to a fresh machine over the monitor hierarchy, and the caller
  // owns the result.
  SexpFsm_ptr scalar = SexpFsm_create(self->hierarchy, FlatHierarchy_get_vars(self->hierarchy));
  if (Prop_get_scalar_sexp_fsm(self->prop) != nullptr) {
    SexpFsm_apply_synchronous_product(scalar, Prop_get_scalar_sexp_fsm(self->prop));
  }
  return scalar;
}

// Builds the rewritten property's machines from the monitor model.
static void build_machines(Prop_Rewriter_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  BddEnc_ptr enc = bdd_enc_of(self);
  FsmBuilder_ptr builder = fsm_env_builder(env);
  SexpFsm_ptr scalar = nullptr;
  BoolSexpFsm_ptr boolean = nullptr;
  // Until the end hands them to the rewritten property, the two machines
  // are this function's: an error on the way (a formula of the wrong type
  // met by the BDD machine) takes them with it.
  struct Held {
    // These are references, so the destructor sees whatever the two locals hold when the scope
    // ends. Setting a local to null after its machine is handed over is what prevents a second
    // destruction.
    SexpFsm_ptr& scalar;
    BoolSexpFsm_ptr& boolean;
    ~Held() {
      if (boolean != nullptr) BoolSexpFsm_destroy(boolean);
      if (scalar != nullptr) SexpFsm_destroy(scalar);
    }
  } held{scalar, boolean};
  // A request for BE alone (8) skips this, and the product is then built later only if the source
  // has a scalar machine. A request such as 12, BDD with BE, builds it here and the BE branch
  // reuses it.
  if (self->fsm_types & (FSM_TYPE_BOOL_SEXP | FSM_TYPE_BDD | FSM_TYPE_SEXP)) {
    scalar = monitor_product(self);
  }
  if (self->fsm_types & FSM_TYPE_BOOL_SEXP) {
    boolean = BoolSexpFsm_create_from_scalar_fsm(scalar, enc, det_layer_of(self));
  }
  if (self->fsm_types & FSM_TYPE_BDD) {
    const TransType trans = static_cast<TransType>(get_partition_method(node_env_options(env)));
    // The rewritten property takes this machine at once, without duplication, so it needs no place
    // among the held ones.
    prop_set_bdd_fsm(self->rewritten, FsmBuilder_create_bdd_fsm(builder, enc, scalar, trans),
                     false);
  }
  if (self->fsm_types & FSM_TYPE_BE) {
    BeFsm_ptr source_be = Prop_get_be_fsm(self->prop);
    if (source_be == nullptr) {
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "prop_rewriter_rewrite: the property has no BE machine");
    }
    // The new BE machine must live in the same encoding as the source's, since the two may be
    // multiplied together below.
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(source_be);
    // With Boolean machines also requested (for example 2 + 8 = 10), the Boolean machine already
    // comes from the full product, so converting it is enough and no BE product follows.
    if (boolean != nullptr) {
      commit_det_layer(self);
      prop_set_be_fsm(self->rewritten, BeFsm_create_from_sexp_fsm(be_enc, boolean), false);
    } else {
      // Otherwise only the monitor is converted to BE, and the source joins through its existing
      // BE machine. This avoids converting the source model again.
      BoolSexpFsm_ptr monitor_only = FsmBuilder_create_boolean_sexp_fsm(
          builder, self->hierarchy, FlatHierarchy_get_vars(self->hierarchy), enc,
          det_layer_of(self));
      if (Prop_get_scalar_sexp_fsm(self->prop) != nullptr) {
        // The rewritten property's Boolean machine should cover the source model as well as the
        // monitor, so it is made from the scalar product. Its determinization variables go into
        // the same layer, which is why the commit waits until after this step.
        if (scalar == nullptr) scalar = monitor_product(self);
        boolean = BoolSexpFsm_create_from_scalar_fsm(scalar, enc, det_layer_of(self));
      }
      commit_det_layer(self);
      BeFsm_ptr be = BeFsm_create_from_sexp_fsm(be_enc, monitor_only);
      BeFsm_apply_synchronous_product(be, source_be);
      prop_set_be_fsm(self->rewritten, be, false);
      // Exactly one Boolean machine survives: the product if it was made, or else the monitor-only
      // one, which then passes to the held slot.
      if (boolean != nullptr) {
        BoolSexpFsm_destroy(monitor_only);
      } else {
        boolean = monitor_only;
      }
    }
  }
  // Covers the requests without BE; after the BE branch the layer is already in place and this
  // changes nothing.
  commit_det_layer(self);
  if (boolean != nullptr) prop_set_bool_sexp_fsm(self->rewritten, boolean, false);
  boolean = nullptr;
  if (scalar != nullptr) prop_set_scalar_sexp_fsm(self->rewritten, scalar, false);
  scalar = nullptr;
}

// The shared body of the rewrite for variants. It returns a property that the rewriter still owns
// and that dies with it.
Prop_ptr prop_rewriter_rewrite_as(Prop_Rewriter_ptr self, const char* who, bool keep_bounded_ops,
                                  void (*commit_more)(Prop_Rewriter_ptr self, const char* layer)) {
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  if (get_verbose_level(opts) >= 3) {
    Logger_log(logger, "%s: ", who);
    Logger_nlog(logger, printer, "Input property\n%N\n", Prop_get_expr(self->prop));
  }
  // Without monitors no layer or hierarchy is created and nothing is committed. The copy gets
  // index -1, so that it does not pass for the source under the source's index.
  if (!prop_rewriter_needs_monitors(self)) {
    self->rewritten = Prop_copy(self->prop);
    Prop_set_index(self->rewritten, -1);
    return self->rewritten;
  }
  // Visibility is read only here, when the layer is created, so changing it after the rewrite has
  // no effect.
  if (self->layer == nullptr) {
    self->layer = SymbTable_create_layer(self->st, nullptr, SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(
        self->st, SymbLayer_get_name(self->layer),
        self->monitors_visible ? MODEL_LAYERS_CLASS : ARTIFACTS_LAYERS_CLASS);
  }
  self->hierarchy = FlatHierarchy_create(self->st);
  // Only this step depends on keep_bounded_ops; the next one runs in both cases.
  node_ptr formula = keep_bounded_ops ? Prop_get_expr_core(self->prop)
                                      : Compile_remove_ltl_bop(env, Prop_get_expr_core(self->prop));
  formula = Compile_temporal_out_of_atoms(env, formula);
  MasterWffRewriter_ptr rw = MasterWffRewriter_create(env);
  Pair_ptr result = nullptr;
  // The master rewriter is a raw pointer, so it is destroyed by hand on both paths.
  try {
    result = MasterWffRewriter_rewrite_formula(
        rw, self->st, static_cast<WffRewriteMethod>(self->method),
        static_cast<WffRewriterExpectedProperty>(self->kind), self->layer, self->hierarchy, formula,
        PropType_to_node_type(Prop_get_type(self->prop)), self->monitors_true, self->negate);
  } catch (...) {
    MasterWffRewriter_destroy(rw);
    throw;
  }
  MasterWffRewriter_destroy(rw);
  node_ptr expr = static_cast<node_ptr>(Pair_get_first(result));
  // The pair carries the specification kind as an integer stored in a pointer. It decides the type
  // of the new property, so an LTL source can come back as an invariant. Both halves must be read
  // before the pair is destroyed.
  const int spec_kind = static_cast<int>(reinterpret_cast<intptr_t>(Pair_get_second(result)));
  Pair_destroy(result);
  self->rewritten = Prop_create_partial(env, expr, spec_kind == INVARSPEC ? Prop_Invar : Prop_Ltl);

  // The commits stand between the rewrite, which declares the monitor variables in this layer, and
  // the building of machines, which needs those variables encoded.
  const char* name = SymbLayer_get_name(self->layer);
  commit_once(bool_enc_of(self), name);
  commit_once(BASE_ENC(bdd_enc_of(self)), name);
  commit_once(be_enc_of(self), name);
  if (commit_more != nullptr) commit_more(self, name);

  build_machines(self);
  // A source with an empty cone leaves the rewritten property's cone unset. Otherwise it gets its
  // own copy of the variable set, because the hierarchy is destroyed separately.
  if (!Set_IsEmpty(Prop_get_cone(self->prop))) {
    Prop_set_cone(self->rewritten, Set_Copy(FlatHierarchy_get_vars(self->hierarchy)));
  }
  if (get_verbose_level(opts) >= 3) {
    Logger_log(logger, "%s: ", who);
    Logger_nlog(logger, printer, "Output property\n%N\n", expr);
  }
  // The dump reads the hierarchy of the scalar machine, so it is skipped when none was built, as
  // for BE alone on a source without one.
  if (get_verbose_level(opts) >= 5 && Prop_get_scalar_sexp_fsm(self->rewritten) != nullptr) {
    write_monitor_model(self);
  }
  return self->rewritten;
}

static Prop_ptr prop_rewriter_rewrite(Prop_Rewriter_ptr self) {
  return prop_rewriter_rewrite_as(self, "prop_rewriter_rewrite", false, nullptr);
}

// Variants can chain to this from their own finalizers; it releases what the record holds but not
// the record itself.
void prop_rewriter_deinit(Prop_Rewriter_ptr self) {
  if (!self->updated) {
    fprintf(stderr,
            "Error: You have to call Prop_Rewriter_update_original_property before destroying "
            "the Property Rewriter");
    UTIL_REACHED_INVALID_CODE();
  }
  // Layers go in the reverse order of their commits, and for each layer the Boolean encoding comes
  // last, after its clients have let go. The source property is still needed here, to find the BE
  // encoding.
  for (SymbLayer_ptr layer : {self->det_layer, self->layer}) {
    if (layer == nullptr || !prop_rewriter_needs_monitors(self)) continue;
    const char* name = SymbLayer_get_name(layer);
    remove_if_there(be_enc_of(self), name);
    remove_if_there(BASE_ENC(bdd_enc_of(self)), name);
    remove_if_there(bool_enc_of(self), name);
  }
  // Pointers obtained from the rewrite call or from the hierarchy getter are invalid from here on.
  if (self->rewritten != nullptr) Prop_destroy(self->rewritten);
  if (self->hierarchy != nullptr) FlatHierarchy_destroy(self->hierarchy);
  env_object_deinit(ENV_OBJECT(self));
}

static void prop_rewriter_finalize(Object_ptr object, void*) {
  Prop_Rewriter_ptr self = PROP_REWRITER(object);
  prop_rewriter_deinit(self);
  FREE(self);
}

Prop_Rewriter_ptr Prop_Rewriter_create(KorvuEnv_ptr env, Prop_ptr prop, int method, int kind,
                                       int fsm_types, void* encoding) {
  Prop_Rewriter_ptr self = ALLOC(Prop_Rewriter_TAG, 1);
  prop_rewriter_init(self, env, prop, method, kind, fsm_types, encoding);
  return self;
}

// Besides filling the record, this installs missing machines on the caller's property, where they
// remain after the rewriter is gone. Each one is either restricted to the cone or copied from the
// environment.
void prop_rewriter_init(Prop_Rewriter_ptr self, KorvuEnv_ptr env, Prop_ptr prop, int method,
                        int kind, int fsm_types, void* encoding) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = prop_rewriter_finalize;
  OBJECT(self)->copy = nullptr;
  const bool coi = prop_cone_applies(env);
  // The scalar machine comes first because the cone-restricted BDD machine is built from it.
  if (Prop_get_scalar_sexp_fsm(prop) == nullptr) {
    if (coi) {
      Prop_apply_coi_for_scalar(env, prop);
    } else if (KorvuEnv_has_value(env, ENV_SEXP_FSM)) {
      Prop_set_scalar_sexp_fsm(prop, fsm_env_sexp_fsm(env));
    }
  }
  // A BE request also asks for the Boolean machine. With the cone in force, one call builds both,
  // so the BE test further down then finds its machine already present.
  if ((fsm_types & (FSM_TYPE_BOOL_SEXP | FSM_TYPE_BE)) && Prop_get_bool_sexp_fsm(prop) == nullptr) {
    if (coi) {
      Prop_apply_coi_for_bmc(env, prop);
    } else if (KorvuEnv_has_value(env, ENV_BOOL_FSM)) {
      Prop_set_bool_sexp_fsm(prop, fsm_env_bool_fsm(env));
    }
  }
  if ((fsm_types & FSM_TYPE_BDD) && Prop_get_bdd_fsm(prop) == nullptr) {
    if (coi) {
      Prop_apply_coi_for_bdd(env, prop);
    } else if (KorvuEnv_has_value(env, ENV_BDD_FSM)) {
      Prop_set_bdd_fsm(prop, fsm_env_bdd_fsm(env));
    }
  }
  if ((fsm_types & FSM_TYPE_BE) && Prop_get_be_fsm(prop) == nullptr &&
      KorvuEnv_has_value(env, ENV_BE_FSM)) {
    Prop_set_be_fsm(prop, fsm_env_be_fsm(env));
  }
  self->prop = prop;
  self->method = method;
  self->kind = kind;
  // The table is looked up through the BDD, BE or scalar machine, so it must follow the steps
  // above; a Boolean machine alone does not provide one.
  self->st = Prop_get_symb_table(prop);
  if (self->st == nullptr) {
    fprintf(stderr, "At least one FSM built is assumed");
    UTIL_REACHED_INVALID_CODE();
  }
  self->updated = false;
  self->layer = nullptr;
  self->det_layer = nullptr;
  // The encoding is borrowed: it is never destroyed here and must outlive the rewriter, whose
  // layers are removed from it at the end.
  self->enc = encoding;
  self->fsm_types = fsm_types;
  self->monitors_visible = false;
  self->monitors_true = true;
  self->negate = false;
  self->rewritten = nullptr;
  self->hierarchy = nullptr;
  // Variants may replace this pointer after init to supply their own rewrite.
  self->rewrite = prop_rewriter_rewrite;
}

Prop_ptr Prop_Rewriter_rewrite(Prop_Rewriter_ptr self) {
  return self->rewrite(self);
}

// Must run after the check has set the verdict on the rewritten property. With no rewrite done it
// only sets the flag, which still allows the rewriter to be destroyed.
void Prop_Rewriter_update_original_property(Prop_Rewriter_ptr self) {
  if (self->rewritten != nullptr) {
    Prop_set_status(self->prop, Prop_get_status(self->rewritten));
    Prop_set_trace(self->prop, Prop_get_trace(self->rewritten));
  }
  self->updated = true;
}

void Prop_Rewriter_destroy(Prop_Rewriter_ptr self) {
  // The table, the decision and the layer names are saved first, since the next step frees the
  // record. Names are copied as strings so that they do not depend on the layers' storage.
  SymbTable_ptr st = self->st;
  const bool remove = self->layer != nullptr && prop_rewriter_needs_monitors(self);
  std::vector<std::string> names;
  for (SymbLayer_ptr layer : {self->layer, self->det_layer}) {
    if (layer != nullptr) names.emplace_back(SymbLayer_get_name(layer));
  }
  Object_destroy(OBJECT(self), nullptr);
  // Only now, with the encodings released by deinit, do the layers leave the symbol table, taking
  // their variables with them.
  for (const std::string& name : names) {
    if (remove && SymbTable_has_layer(st, name.c_str())) {
      SymbTable_remove_layer(st, SymbTable_get_layer(st, name.c_str()));
    }
  }
}

Prop_ptr Prop_Rewriter_get_original_property(Prop_Rewriter_ptr self) {
  return self->prop;
}
// Null until a rewrite with monitors has run; the rewriter keeps ownership.
FlatHierarchy_ptr Prop_Rewriter_get_flat_hierarchy(Prop_Rewriter_ptr self) {
  return self->hierarchy;
}
// This and the setters below only store flags that the rewrite reads, so they must be called
// before it. The defaults are invisible monitors, initialized to true, with no negation.
void Prop_Rewriter_make_monitor_vars_visible(Prop_Rewriter_ptr self) {
  self->monitors_visible = true;
}
void Prop_Rewriter_make_monitor_vars_invisible(Prop_Rewriter_ptr self) {
  self->monitors_visible = false;
}
void Prop_Rewriter_initialize_monitor_vars_to_true(Prop_Rewriter_ptr self) {
  self->monitors_true = true;
}
void Prop_Rewriter_initialize_monitor_vars_to_false(Prop_Rewriter_ptr self) {
  self->monitors_true = false;
}
void Prop_Rewriter_ltl2invar_negate_property_to_true(Prop_Rewriter_ptr self) {
  self->negate = true;
}
void Prop_Rewriter_ltl2invar_negate_property_to_false(Prop_Rewriter_ptr self) {
  self->negate = false;
}

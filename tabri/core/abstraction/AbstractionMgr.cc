/*
 * Maintains an abstraction of a concrete model in a second environment with its own symbol table,
 * encoders and machines. Boolean variables there stand for predicates, and mirrors carry concrete
 * variables over. Both are declared in an open layer; making the abstraction commits that layer to
 * the encoders, builds a BDD machine and derives the other requested outputs from it. Adding a
 * predicate or mirror afterwards first discards those outputs and opens a new layer, so predicates
 * can be added round after round. Translated expressions are cached until the set of predicates or
 * mirrors changes.
 */
#include "tabri/core/abstraction/AbstractionMgr.h"

#include <cstdio>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbCache.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/BiMap.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff.h"
#include "tabri/core/abstraction/abstraction.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendleOpt.h"

struct AbstractionMgr_TAG {
  unsigned input_mask;
  unsigned output_mask;
  KorvuEnv_ptr concrete;
  unsigned layer_counter;
  // The layer that takes new declarations; null from the moment make commits it until unmake opens
  // the next.
  SymbLayer_ptr current_layer;
  KorvuEnv_ptr abstract;
  // Both maps lead from the concrete side to the abstract variable, and they outlive make and
  // unmake.
  BiMap_ptr predicates;
  BiMap_ptr mirrors;
  // Concrete expression to abstract expression, created on first use; null while nothing is
  // cached.
  hash_ptr expression_cache;
  bool made;
};

namespace {

// The services the abstract environment borrows from the concrete one.
const char* const kShared[] = {ENV_ERROR_MANAGER, ENV_STREAM_MANAGER, ENV_LOGGER};

// Copies the printed text into a string so that the allocated buffer can be released here and
// callers have nothing to free.
std::string printed(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string res = text;
  MMfree(text);
  return res;
}

// Opens the layer for the next round of declarations. Layers of earlier rounds stay in the symbol
// table, so the counter gives each its own name: model00, model01, and model100 after a hundred.
// Sixteen characters hold the prefix, the ten digits of the largest 32-bit counter and the
// terminator.
void create_abstract_layer(AbstractionMgr_ptr self) {
  SymbTable_ptr st = compile_env_symb_table(self->abstract);
  char name[16];
  snprintf(name, sizeof(name), "model%02u", self->layer_counter);
  self->current_layer = SymbTable_create_layer(st, name, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, name, MODEL_LAYERS_CLASS);
  SymbTable_set_default_layers_class_name(st, MODEL_LAYERS_CLASS);
  ++self->layer_counter;
}

// Must follow each change to the predicates or mirrors, since cached results were computed with
// the old set.
void drop_cache(AbstractionMgr_ptr self) {
  if (self->expression_cache == nullptr) return;
  free_assoc(self->expression_cache);
  self->expression_cache = nullptr;
}

// Takes the outputs of make out of the abstract environment and destroys them. It goes by the
// present output_mask, so the mask has to stay as it was at make until this has run. The value
// tests let it pass over outputs that were never stored.
void unmake_output(AbstractionMgr_ptr self) {
  KorvuEnv_ptr abs = self->abstract;
  const unsigned mask = self->output_mask;
  if ((mask & ABSTRACTION_MASK_BOOL_FSM) && KorvuEnv_has_value(abs, ENV_BOOL_FSM)) {
    BoolSexpFsm_destroy(static_cast<BoolSexpFsm_ptr>(KorvuEnv_remove_value(abs, ENV_BOOL_FSM)));
  }
  if ((mask & ABSTRACTION_MASK_SEXP_FSM) && KorvuEnv_has_value(abs, ENV_SEXP_FSM)) {
    SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(abs, ENV_SEXP_FSM)));
  }
  // The hierarchy serves both expression machines, so it goes after them and when either bit is
  // set. Quitting the flattener pairs with its start in make_sexp_output.
  if ((mask & (ABSTRACTION_MASK_SEXP_FSM | ABSTRACTION_MASK_BOOL_FSM)) &&
      KorvuEnv_has_value(abs, ENV_FLAT_HIERARCHY)) {
    FlatHierarchy_destroy(
        static_cast<FlatHierarchy_ptr>(KorvuEnv_remove_value(abs, ENV_FLAT_HIERARCHY)));
    CompileFlatten_quit_flattener(abs);
  }
  if ((mask & ABSTRACTION_MASK_BDD_FSM) && KorvuEnv_has_value(abs, ENV_BDD_FSM)) {
    BddFsm_destroy(static_cast<BddFsm_ptr>(KorvuEnv_remove_value(abs, ENV_BDD_FSM)));
  }
}

// The flat hierarchy and s-expression machines over the abstract BDD
// machine's expressions.
void make_sexp_output(AbstractionMgr_ptr self, BddFsm_ptr fsm) {
  KorvuEnv_ptr abs = self->abstract;
  SymbTable_ptr st = compile_env_symb_table(abs);
  BddEnc_ptr enc = enc_env_bdd_encoder(abs);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  CompileFlatten_init_flattener(abs);
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  // The class covers the layers of all rounds, not just the latest, so variables declared before
  // an earlier unmake still enter the hierarchy.
  array_t* layers = SymbTable_get_class_layer_names(st, MODEL_LAYERS_CLASS);
  for (int i = 0; i < array_n(layers); ++i) {
    SymbLayer_ptr layer = SymbTable_get_layer(st, array_fetch(const char*, layers, i));
    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, STT_VAR);
    for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
      FlatHierarchy_add_var(fh, SymbLayer_iter_get_symbol(layer, &iter));
    }
  }
  // Takes over the BDD it is given: the expression is built first, then the BDD is freed, so
  // callers pass a getter's result directly and keep nothing.
  auto expr_of = [&](bdd_ptr b) {
    node_ptr e = BddEnc_bdd_to_expr(enc, b);
    bdd_free(dd, b);
    return e;
  };
  FlatHierarchy_set_init(fh, expr_of(BddFsm_get_init(fsm)));
  FlatHierarchy_set_invar(fh, expr_of(BddFsm_get_state_constraints(fsm)));
  FlatHierarchy_set_input(fh, expr_of(BddFsm_get_input_constraints(fsm)));
  FlatHierarchy_set_trans(fh, expr_of(BddFsm_get_monolithic_trans_bdd(fsm)));
  if (self->output_mask & ABSTRACTION_MASK_SEXP_FSM) {
    KorvuEnv_set_value(abs, ENV_SEXP_FSM, SexpFsm_create(fh, FlatHierarchy_get_vars(fh)));
  }
  if (self->output_mask & ABSTRACTION_MASK_BOOL_FSM) {
    SymbLayer_ptr det = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT_ZERO);
    KorvuEnv_set_value(abs, ENV_BOOL_FSM,
                       BoolSexpFsm_create(fh, FlatHierarchy_get_vars(fh), enc, det));
  }
  // Stored for either output bit, because unmake_output finds the hierarchy through the
  // environment to destroy it.
  KorvuEnv_set_value(abs, ENV_FLAT_HIERARCHY, fh);
}

// The common path of the four public ways to add a predicate; they differ in where the name comes
// from and in whether the variable is an input or a state variable.
void add_predicate(AbstractionMgr_ptr self, node_ptr p, const char* name, bool input) {
  // Has to come first: after make there is no open layer, and unmake supplies the one the variable
  // is declared in below.
  if (self->made) AbstractionMgr_unmake(self);
  node_ptr var = abstraction_make_fresh_symbol(compile_env_symb_table(self->abstract), name);
  SymbType_ptr type = SymbType_create(self->abstract, SYMB_TYPE_BOOLEAN, nullptr);
  if (input) {
    SymbLayer_declare_input_var(self->current_layer, var, type);
  } else {
    SymbLayer_declare_state_var(self->current_layer, var, type);
  }
  BiMap_put(self->predicates, p, var);
  drop_cache(self);
}

// Asks the concrete symbol table for a fresh name; the symbol itself is then made in the abstract
// table by add_predicate.
std::string fresh_predicate_name(AbstractionMgr_ptr self) {
  return printed(self->concrete,
                 SymbTable_get_fresh_symbol_name(compile_env_symb_table(self->concrete),
                                                 ABSTRACTION_PREDICATE_PREFIX));
}

}  // namespace

AbstractionMgr_ptr AbstractionMgr_create(KorvuEnv_ptr concrete) {
  // The braces zero the fields, and later code relies on it: made is false, the layer counter
  // starts at 0, and the cache and layer pointers are null.
  auto* self = new AbstractionMgr_TAG{};
  self->concrete = concrete;
  KorvuEnv_ptr abs = KorvuEnv_create();
  self->abstract = abs;
  init_string(abs);
  // These services are set before the packages start and are only borrowed, so destroy takes them
  // out again instead of ending them.
  for (const char* key : kShared) KorvuEnv_set_value(abs, key, KorvuEnv_get_value(concrete, key));
  Opt_Pkg_init(abs);
  node_pkg_init(abs);
  WordNumber_init(abs);
  Quendle_init_opt(abs);
  ProbPkg_init(abs);
  WffPkg_init(abs);
  Compile_init(abs);
  TabriCompilePkg_init(abs);
  Dd_init(abs);
  TracePkg_init(abs);
  Enc_init_bool_encoding(abs);
  Enc_init_be_encoding(abs);
  // The abstract variables come in the order the manager declares them.
  OptsHandler_set_enum_option_value(node_env_options(abs), "bdd_static_order_heuristics", "none");
  Enc_init_bdd_encoding(abs, get_input_order_file(node_env_options(abs)));
  Brox_init_brox_encoding(abs);

  self->predicates = BiMap_create();
  self->mirrors = BiMap_create();
  // Needs the symbol table set up above, and leaves the manager ready to accept predicates and
  // mirrors at once.
  create_abstract_layer(self);
  self->input_mask = ABSTRACTION_MASK_SEXP_FSM;
  self->output_mask =
      ABSTRACTION_MASK_BDD_FSM | ABSTRACTION_MASK_SEXP_FSM | ABSTRACTION_MASK_BOOL_FSM;
  return self;
}

void AbstractionMgr_destroy(AbstractionMgr_ptr self) {
  // Only the outputs are released; AbstractionMgr_unmake would also open a new layer in an
  // environment about to be destroyed.
  if (self->made) unmake_output(self);
  drop_cache(self);
  BiMap_destroy(self->mirrors);
  BiMap_destroy(self->predicates);
  KorvuEnv_ptr abs = self->abstract;
  Brox_quit_encodings(abs);
  Enc_quit_encodings(abs);
  TracePkg_quit(abs);
  ProbPkg_quit(abs);
  WffPkg_quit(abs);
  TabriCompilePkg_quit(abs);
  Compile_quit(abs);
  Dd_quit(abs);
  WordNumber_quit(abs);
  node_pkg_quit(abs);
  Opt_Pkg_deinit(abs);
  quit_string(abs);
  // The shared services stay with the concrete environment.
  for (const char* key : kShared) KorvuEnv_remove_value(abs, key);
  KorvuEnv_destroy(abs);
  delete self;
}

unsigned AbstractionMgr_get_input_mask(AbstractionMgr_ptr self) {
  return self->input_mask;
}
// Takes effect at the next make, which accepts exactly the BDD or exactly the s-expression bit,
// not a combination of them.
void AbstractionMgr_set_input_mask(AbstractionMgr_ptr self, unsigned mask) {
  self->input_mask = mask;
}
unsigned AbstractionMgr_get_output_mask(AbstractionMgr_ptr self) {
  return self->output_mask;
}
// The bits may be combined. Change them only while no abstraction is made, since the release of
// the outputs reads the same mask.
void AbstractionMgr_set_output_mask(AbstractionMgr_ptr self, unsigned mask) {
  self->output_mask = mask;
}
KorvuEnv_ptr AbstractionMgr_get_abstract_environment(AbstractionMgr_ptr self) {
  return self->abstract;
}
KorvuEnv_ptr AbstractionMgr_get_concrete_environment(AbstractionMgr_ptr self) {
  return self->concrete;
}
// The list holds the concrete predicates, not the variables that stand for them;
// abstractionmgr_get_mirrors likewise gives the concrete side.
NodeList_ptr abstractionmgr_get_predicates(AbstractionMgr_ptr self) {
  return BiMap_domain(self->predicates);
}
NodeList_ptr abstractionmgr_get_mirrors(AbstractionMgr_ptr self) {
  return BiMap_domain(self->mirrors);
}
const char* abstractionmgr_get_current_layer_name(AbstractionMgr_ptr self) {
  return self->current_layer == nullptr ? nullptr : SymbLayer_get_name(self->current_layer);
}

bool AbstractionMgr_has_predicate(AbstractionMgr_ptr self, node_ptr p) {
  return BiMap_domain_contains(self->predicates, p);
}

void AbstractionMgr_add_predicate(AbstractionMgr_ptr self, node_ptr p) {
  // The temporary string lives until the end of this statement, so the pointer stays valid for the
  // whole call.
  add_predicate(self, p, fresh_predicate_name(self).c_str(), false);
}

void AbstractionMgr_add_predicate_with_name(AbstractionMgr_ptr self, node_ptr p, const char* name) {
  add_predicate(self, p, name, false);
}

void AbstractionMgr_add_input_predicate(AbstractionMgr_ptr self, node_ptr p) {
  add_predicate(self, p, fresh_predicate_name(self).c_str(), true);
}

void AbstractionMgr_add_input_predicate_with_name(AbstractionMgr_ptr self, node_ptr p,
                                                  const char* name) {
  add_predicate(self, p, name, true);
}

// Looks the map up backwards, from the abstract variable to the concrete predicate.
node_ptr AbstractionMgr_get_predicate(AbstractionMgr_ptr self, node_ptr var) {
  return BiMap_inverse_get(self->predicates, var);
}

// Accepts a variable from either side, the concrete one or its abstract counterpart.
bool AbstractionMgr_has_mirror(AbstractionMgr_ptr self, node_ptr x) {
  return BiMap_codomain_contains(self->mirrors, x) || BiMap_domain_contains(self->mirrors, x);
}

// Carries a concrete variable, or one bit of a variable's boolean encoding, into the abstract
// model. For a bit the whole scalar variable is declared there, and the map then pairs the
// concrete bit with the abstract bit of the same index.
void AbstractionMgr_add_mirror(AbstractionMgr_ptr self, node_ptr m) {
  if (self->made) AbstractionMgr_unmake(self);
  SymbTable_ptr cst = compile_env_symb_table(self->concrete);
  const bool is_bit = node_get_type(m) == BIT;
  node_ptr scalar =
      is_bit ? BoolEnc_get_scalar_var_from_bit(enc_env_bool_encoder(self->concrete), m) : m;
  node_ptr copy = E2E_port_node(self->concrete, self->abstract, scalar);
  SymbLayer_ptr layer = self->current_layer;
  // The copy may be declared already, by another bit of the same variable or in an earlier round.
  // Mirroring bit 0 of x declares x; mirroring bit 1 afterwards skips the declaration and only
  // adds its own pair to the map.
  if (SymbLayer_can_declare_var(layer, copy) &&
      !SymbTable_is_symbol_declared(compile_env_symb_table(self->abstract), copy)) {
    // A bit needs the full type of its variable, so that the abstract encoder has the same bits to
    // index. A variable mirrored directly is declared boolean whatever its concrete type, so it
    // has to be a boolean one.
    SymbType_ptr type =
        is_bit ? E2E_port_type(self->concrete, self->abstract, SymbTable_get_var_type(cst, scalar))
               : SymbType_create(self->abstract, SYMB_TYPE_BOOLEAN, nullptr);
    // The copy keeps the kind of the original: frozen, state or input. No other kind of symbol can
    // be mirrored.
    if (SymbTable_is_symbol_frozen_var(cst, scalar)) {
      SymbLayer_declare_frozen_var(layer, copy, type);
    } else if (SymbTable_is_symbol_state_var(cst, scalar)) {
      SymbLayer_declare_state_var(layer, copy, type);
    } else if (SymbTable_is_symbol_input_var(cst, scalar)) {
      SymbLayer_declare_input_var(layer, copy, type);
    } else {
      UTIL_REACHED_INVALID_CODE();
    }
  }
  node_ptr abstract_mirror =
      is_bit ? BoolEnc_make_var_bit(
                   enc_env_bool_encoder(self->abstract), copy,
                   BoolEnc_get_index_from_bit(enc_env_bool_encoder(self->concrete), m))
             : copy;
  BiMap_put(self->mirrors, m, abstract_mirror);
  drop_cache(self);
}

// Takes a predicate or a mirrored concrete variable and tries them in that order; null means it
// has no abstract counterpart.
node_ptr AbstractionMgr_get_abstract_variable(AbstractionMgr_ptr self, node_ptr x) {
  if (BiMap_domain_contains(self->predicates, x)) return BiMap_get(self->predicates, x);
  return BiMap_domain_contains(self->mirrors, x) ? BiMap_get(self->mirrors, x) : nullptr;
}

bool AbstractionMgr_has_been_made(AbstractionMgr_ptr self) {
  return self->made;
}

// Fetches both machines of the concrete environment, though the input mask lets only one of them
// be used.
int AbstractionMgr_make(AbstractionMgr_ptr self, const AbstractionOpts* opts) {
  return AbstractionMgr_make_from_fsm(self, fsm_env_sexp_fsm(self->concrete),
                                      fsm_env_bdd_fsm(self->concrete), opts);
}

// Builds the abstraction from the machine the input mask selects; the other argument is not read.
// The outputs go into the abstract environment, where unmake_output later finds them.
int AbstractionMgr_make_from_fsm(AbstractionMgr_ptr self, SexpFsm_ptr sexp, BddFsm_ptr bdd,
                                 const AbstractionOpts* opts) {
  if (self->input_mask != ABSTRACTION_MASK_BDD_FSM &&
      self->input_mask != ABSTRACTION_MASK_SEXP_FSM) {
    UTIL_REACHED_INVALID_CODE();
  }
  KorvuEnv_ptr abs = self->abstract;
  // Each layer is committed once. The encoders need its variables before the abstract machine is
  // built over them, and clearing the pointer closes the layer to further declarations.
  if (self->current_layer != nullptr) {
    const char* name = SymbLayer_get_name(self->current_layer);
    for (const char* key : {ENV_BOOL_ENCODER, ENV_BE_ENCODER, ENV_BDD_ENCODER}) {
      BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(abs, key)), name);
    }
    BaseEnc_commit_layer(BASE_ENC(Brox_get_brox_encoding(abs)), name);
    TraceMgr_register_layer(trace_env_trace_mgr(abs), name);
    self->current_layer = nullptr;
  }
  BddFsm_ptr fsm =
      self->input_mask == ABSTRACTION_MASK_BDD_FSM
          ? Abstraction_overapprox_bddfsm_from_bddfsm(self->concrete, abs, self->predicates,
                                                      BiMap_domain(self->mirrors), bdd, opts)
          : Abstraction_overapprox_bddfsm_from_sexpfsm(self->concrete, abs, self->predicates,
                                                       BiMap_domain(self->mirrors), sexp, opts);
  // Runs while fsm still exists, because it reads the initial states, constraints and transitions
  // from it; the machine may be destroyed just below.
  if (self->output_mask & (ABSTRACTION_MASK_SEXP_FSM | ABSTRACTION_MASK_BOOL_FSM)) {
    make_sexp_output(self, fsm);
  }
  // A machine not kept is not needed once the other outputs exist.
  if (self->output_mask & ABSTRACTION_MASK_BDD_FSM) {
    KorvuEnv_set_value(abs, ENV_BDD_FSM, fsm);
  } else {
    BddFsm_destroy(fsm);
  }
  self->made = true;
  return 0;
}

// Discards the outputs but keeps predicates, mirrors and their variables, so a later make builds
// on all of them. Each call opens another layer, which is why the callers here test made first.
int AbstractionMgr_unmake(AbstractionMgr_ptr self) {
  unmake_output(self);
  create_abstract_layer(self);
  self->made = false;
  return 0;
}

// Translates a concrete expression once for a given set of predicates and mirrors. The key is the
// expression alone: opts counts only when the expression is not cached yet.
node_ptr AbstractionMgr_get_abstract_expression(AbstractionMgr_ptr self, node_ptr expr,
                                                const AbstractionOpts* opts) {
  if (self->expression_cache == nullptr) self->expression_cache = new_assoc();
  node_ptr known = static_cast<node_ptr>(find_assoc(self->expression_cache, expr));
  // Null stands for "not found", so a null translation would be computed anew at each call.
  if (known != nullptr) return known;
  NodeList_ptr mirrors = BiMap_domain(self->mirrors);
  node_ptr result = Abstraction_overapprox_expr_from_expr(self->concrete, self->abstract,
                                                          self->predicates, mirrors, expr, opts);
  insert_assoc(self->expression_cache, expr, result);
  return result;
}

// Declares the predicates and mirrors anew instead of copying the maps, because their abstract
// variables belong to the environment of self. The copy shares the concrete environment, starts
// with the default masks and has not been made.
AbstractionMgr_ptr abstractionmgr_copy(AbstractionMgr_ptr self) {
  AbstractionMgr_ptr copy = AbstractionMgr_create(self->concrete);
  NodeList_ptr preds = BiMap_domain(self->predicates);
  NODE_LIST_FOREACH(preds, it) {
    AbstractionMgr_add_predicate(copy, NodeList_get_elem_at(preds, it));
  }
  NodeList_ptr mirrors = BiMap_domain(self->mirrors);
  NODE_LIST_FOREACH(mirrors, it) {
    AbstractionMgr_add_mirror(copy, NodeList_get_elem_at(mirrors, it));
  }
  return copy;
}

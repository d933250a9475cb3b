/*
 * Gives the abstraction code its shared helpers for layers, symbols, machines and expressions. The
 * layer functions walk a copied list of a class's layer names and apply one operation to each,
 * either on an encoding or on another class. The expression functions walk node trees recursively,
 * treating a variable name as a unit, and the rewriting ones return the original node where
 * nothing changed. The remaining helpers build symbol nodes, list an encoding's variables and wrap
 * initial and transition diagrams into a BDD machine.
 */
#include "tabri/core/abstraction/abstractionUtils.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trans/bdd/BddTrans.h"
#include "korvu/core/trans/bdd/Cluster.h"
#include "korvu/core/trans/bdd/ClusterList.h"
#include "korvu/core/trans/bdd/ClusterOptions.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/qe/qeKinds.h"

namespace {

// Copies of the class's layer names: a commit or a class change may move
// the table's own array.
std::vector<std::string> class_layers(SymbTable_ptr st, const char* class_name) {
  std::vector<std::string> names;
  array_t* layers = SymbTable_get_class_layer_names(st, class_name);
  // A null array counts as a class without layers and gives an empty list, so the loops of the
  // callers simply do nothing.
  for (int i = 0; layers != nullptr && i < array_n(layers); ++i) {
    names.emplace_back(array_fetch(const char*, layers, i));
  }
  return names;
}

bool is_constant_kind(int kind) {
  return kind == FALSE || kind == TRUE || qe_kind_is_number(kind);
}

// A failure node carries its message and kind, not subexpressions.
bool is_kept_leaf(int kind) {
  return kind == FAILURE || is_constant_kind(kind);
}

// Nodes are shared, so comparing pointers is enough to see that neither child changed. The
// original is then returned without a lookup; otherwise a node of the same kind is found or made
// for the new children.
node_ptr rebuild(KorvuEnv_ptr env, node_ptr expr, node_ptr left, node_ptr right) {
  if (left == car(expr) && right == cdr(expr)) return expr;
  return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(expr), left, right);
}

// Appends the names of the cube's variables from the top down. The walk
// takes no references: the children of a node the caller holds stay alive,
// and bdd_then gives a child without one.
void append_cube_vars(BddEnc_ptr enc, bdd_ptr cube, NodeList_ptr vars) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // In a cube of positive literals the else branch is false, so following the then branch meets
  // each variable once. The empty cube is the constant true and appends nothing; the test for
  // false ends the walk on that constant too.
  for (bdd_ptr node = cube; !bdd_is_true(dd, node) && !bdd_is_false(dd, node);
       node = bdd_then(dd, node)) {
    NodeList_append(vars, BddEnc_get_var_name_from_index(enc, bdd_index(dd, node)));
  }
}

}  // namespace

void abstraction_commit_layer_class(SymbTable_ptr st, const char* class_name, BaseEnc_ptr enc) {
  // A layer committed already (the model's, by the encoding step) stays.
  for (const std::string& name : class_layers(st, class_name)) {
    if (!BaseEnc_layer_occurs(enc, name.c_str())) BaseEnc_commit_layer(enc, name.c_str());
  }
}

// Returns the number of layers in the class, not the number removed: with three layers of which
// one is in the encoding, one is removed and 3 is returned. The layers stay in the symbol table
// and in the class.
int abstraction_remove_layer_class(SymbTable_ptr st, const char* class_name, BaseEnc_ptr enc) {
  const std::vector<std::string> names = class_layers(st, class_name);
  for (const std::string& name : names) {
    if (BaseEnc_layer_occurs(enc, name.c_str())) BaseEnc_remove_layer(enc, name.c_str());
  }
  return static_cast<int>(names.size());
}

void abstraction_add_layers_of_class_to_class(SymbTable_ptr st, const char* from_class,
                                              const char* to_class) {
  for (const std::string& name : class_layers(st, from_class)) {
    SymbTable_layer_add_to_class(st, name.c_str(), to_class);
  }
}

// Takes the layers out of to_class only; their membership of from_class and their variables stay.
// The names are read from from_class at the time of the call, so it should hold the same layers as
// when they were added.
void abstraction_remove_layers_of_class_from_class(SymbTable_ptr st, const char* from_class,
                                                   const char* to_class) {
  for (const std::string& name : class_layers(st, from_class)) {
    SymbTable_layer_remove_from_class(st, name.c_str(), to_class);
  }
}

// The Boolean layer names are derived from the scalar layers by the Boolean encoder. The matching
// removal derives them again in the same way, so from_class must not change between the two calls.
void abstraction_add_bool_layers_of_class_to_class(SymbTable_ptr st, const char* from_class,
                                                   const char* to_class) {
  BoolEnc_ptr benc = enc_env_bool_encoder(node_env_of(st));
  for (const std::string& name : class_layers(st, from_class)) {
    SymbTable_layer_add_to_class(st, BoolEnc_scalar_layer_to_bool_layer(benc, name.c_str()),
                                 to_class);
  }
}

void abstraction_remove_bool_layers_of_class_from_class(SymbTable_ptr st, const char* from_class,
                                                        const char* to_class) {
  BoolEnc_ptr benc = enc_env_bool_encoder(node_env_of(st));
  for (const std::string& name : class_layers(st, from_class)) {
    SymbTable_layer_remove_from_class(st, BoolEnc_scalar_layer_to_bool_layer(benc, name.c_str()),
                                      to_class);
  }
}

// Nothing is declared here, and a name already in use gives the node of that existing symbol.
// Choosing an unused name is the caller's part.
node_ptr abstraction_make_fresh_symbol(SymbTable_ptr st, const char* name) {
  KorvuEnv_ptr env = node_env_of(st);
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  // The interned string serves as the left child, so equal names lead to the same atom. Resolving
  // and normalising it afterwards gives the form of name node that can be compared by pointer.
  node_ptr atom =
      NodeMgr_find_node(node_env_node_mgr(env), ATOM,
                        reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name)), nullptr);
  node_ptr resolved = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, atom, nullptr));
  return MasterNormalizer_normalize_node(node_env_normalizer(env), resolved);
}

// Joins prefix and number without a separator: "_____a_p_" with 3 gives "_____a_p_3". The
// temporary string lives until the call has returned.
node_ptr abstraction_make_fresh_indexed_symbol(SymbTable_ptr st, const char* prefix, int index) {
  return abstraction_make_fresh_symbol(st, (std::string(prefix) + std::to_string(index)).c_str());
}

// The lists of fairness conditions are passed on to the machine as they are and are not destroyed
// here.
BddFsm_ptr abstraction_bddfsm_from_bdd(KorvuEnv_ptr env, bdd_ptr init, bdd_ptr trans,
                                       FairnessList_ptr justice, FairnessList_ptr compassion) {
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  OptsHandler_ptr opts = node_env_options(env);

  // The whole transition relation goes in as a single cluster. Any further partitioning is left to
  // BddTrans_create, which gets the method and the cluster settings from the environment's
  // options.
  ClusterList_ptr clusters = ClusterList_create(dd);
  Cluster_ptr cluster = Cluster_create(dd);
  Cluster_set_trans(cluster, dd, trans);
  ClusterList_append_cluster(clusters, cluster);

  bdd_ptr state_cube = BddEnc_get_state_vars_cube(enc);
  bdd_ptr input_cube = BddEnc_get_input_vars_cube(enc);
  bdd_ptr next_cube = BddEnc_get_next_state_vars_cube(enc);
  ClusterOptions_ptr cluster_opts = ClusterOptions_create(opts);
  BddTrans_ptr relation =
      BddTrans_create(dd, clusters, state_cube, input_cube, next_cube,
                      static_cast<TransType>(get_partition_method(opts)), cluster_opts);
  ClusterOptions_destroy(cluster_opts);
  ClusterList_destroy(clusters);
  // The cubes were obtained for this call, so each must be freed once the relation exists. The
  // relation itself is not freed, because it is handed to the machine below.
  bdd_free(dd, next_cube);
  bdd_free(dd, input_cube);
  bdd_free(dd, state_cube);

  // The constant true fills the two arguments between the initial states and the relation, so they
  // add no constraint of their own.
  bdd_ptr one = bdd_true(dd);
  BddFsm_ptr fsm = BddFsm_create(enc, init, one, one, relation, justice, compassion);
  bdd_free(dd, one);
  return fsm;
}

NodeList_ptr abstraction_get_vars_of_bddenc(BddEnc_ptr enc) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  NodeList_ptr vars = NodeList_create();
  // The order of this list fixes the order of the result: input variables, then state variables,
  // then frozen ones. Next-state variables are left out. The list is new and becomes the caller's.
  for (bdd_ptr (*cube_of)(const BddEnc_ptr) :
       {BddEnc_get_input_vars_cube, BddEnc_get_state_vars_cube, BddEnc_get_frozen_vars_cube}) {
    bdd_ptr cube = cube_of(enc);
    append_cube_vars(enc, cube, vars);
    bdd_free(dd, cube);
  }
  return vars;
}

Set_t abstraction_get_vars_of_expr(KorvuEnv_ptr env, node_ptr expr) {
  Set_t set = Set_MakeEmpty();
  extract_vars_of_expr(env, expr, &set);
  return set;
}

// The set is passed by pointer because adding a member yields a new set value that must be stored
// back. Only left children recurse; right children are followed by the loop, so a long
// right-nested list does not deepen the stack.
void extract_vars_of_expr(KorvuEnv_ptr env, node_ptr expr, Set_t* set) {
  while (expr != nullptr) {
    const int kind = node_get_type(expr);
    switch (kind) {
      case ARRAY:
      // A next node is added whole, without its operand: for a & next(b), with a a variable, the
      // set gets a and next(b) but not b.
      case NEXT:
      case DOT:
      case BIT:
        *set = Set_AddMember(*set, expr);
        return;
      case ATOM:
        // An atom may also be a constant or a define, which is not added; a define is not expanded
        // into its variables either.
        if (SymbTable_is_symbol_var(compile_env_symb_table(env), expr))
          *set = Set_AddMember(*set, expr);
        return;
      case CASE:
        extract_vars_of_expr(env, car(expr), set);
        // The last branch of a case may end in a failure node, whose children are a message and a
        // kind and must not be walked as expressions.
        if (cdr(expr) != nullptr && node_get_type(cdr(expr)) == FAILURE) return;
        expr = cdr(expr);
        break;
      default:
        if (is_constant_kind(kind)) return;
        extract_vars_of_expr(env, car(expr), set);
        expr = cdr(expr);
    }
  }
}

// Moves the variables of an expression to the next state: for a variable x, x + 1 becomes next(x)
// + 1. Symbols that are not variables stay as they are, and a dotted or indexed name is looked up
// whole instead of being split.
node_ptr abstraction_make_next(KorvuEnv_ptr env, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  const int kind = node_get_type(expr);
  if (is_kept_leaf(kind)) return expr;
  switch (kind) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT: {
      SymbTable_ptr st = compile_env_symb_table(env);
      if (!SymbTable_is_symbol_var(st, expr)) return expr;
      return ExprMgr_next(wff_env_expr_mgr(env), expr, st);
    }
    default:
      return rebuild(env, expr, abstraction_make_next(env, car(expr)),
                     abstraction_make_next(env, cdr(expr)));
  }
}

// Replaces each SMALLINIT node by its operand, so that SMALLINIT(x) = 1 becomes x = 1. The operand
// is processed too, which removes nested ones. Names are returned unopened, since their children
// are parts of a name.
node_ptr abstraction_remove_smallinit(KorvuEnv_ptr env, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  const int kind = node_get_type(expr);
  if (is_kept_leaf(kind)) return expr;
  switch (kind) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
      return expr;
    case SMALLINIT:
      return abstraction_remove_smallinit(env, car(expr));
    default:
      return rebuild(env, expr, abstraction_remove_smallinit(env, car(expr)),
                     abstraction_remove_smallinit(env, cdr(expr)));
  }
}

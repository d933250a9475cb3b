/*
 * Drives the rewriting of a formula by a list of translator walkers. The recursion translates the
 * children of a node, rebuilds the node if one changed, and asks the first translator that can
 * handle it for a map of rewriting, new symbols and constraints. Symbols are declared at once,
 * local constraints wait in the master until a Boolean node takes them, and global ones go to the
 * module or wait for the end of the outermost formula. Defines are translated in place, so a
 * reference to one stays the same symbol. The cache and the set of declared symbols last as long
 * as the master.
 */
#include "tesk/core/walkers/MasterTransWff.h"

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/walkers/TransWffBase_private.h"

// The node walker must be the first member, because the cast macros read this record as its base.
struct MasterTransWff_TAG {
  MasterNodeWalker_TAG __parent__;
  HrcNode_ptr hrc;
  hash_ptr cache;  // normalized subformula -> (subformula . translation)
  // Constraints waiting for an enclosing Boolean node; the node that takes them empties the set.
  Set_t local_constraints;
  Set_t global_constraints;  // symbol-table mode only
  // Declarations already made, kept across translations so that none of them is made twice.
  Set_t new_symbols;
  bool hierarchy_mode;
  SymbTable_ptr st;
  // The normalized form of each node met in the translation under way: the
  // cache key of every subformula is its normalized form, which would
  // otherwise walk the subformula's nodes again at each level. Emptied
  // when the outermost translation returns.
  hash_ptr normalized;
  // Number of calls to the public translate routine now active on this master; a translator may
  // call it again from inside a translation.
  int depth;
};

namespace {

KorvuEnv_ptr env_of(const MasterTransWff_ptr self) {
  return ENV_OBJECT(self)->environment;
}

NodeMgr_ptr nodes_of(const MasterTransWff_ptr self) {
  return node_env_node_mgr(env_of(self));
}

// The contract tool's log, at level 3, behind the tag of the routine.
template <typename... Args>
void trace(const MasterTransWff_ptr self, const char* tag, const char* fmt, Args... args) {
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr log = tesk_logger(env);
  Logger_vnlog(log, node_env_wff_printer(env), opts, 3, "%s: ", tag);
  Logger_vnlog(log, node_env_wff_printer(env), opts, 3, fmt, args...);
}

const char* const kTranslate = "MasterTransWff_translate";
const char* const kRecur = "master_trans_wff_translate";

// The conjunction, from TRUE, of the set; the set is emptied.
node_ptr conjoin_and_clear(MasterTransWff_ptr self, Set_t* set, const char* log_fmt) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of(self));
  // An empty set therefore gives TRUE. A null log format means the members are joined without
  // being logged.
  node_ptr all = ExprMgr_true(exprs);
  for (Set_Iterator_t it = Set_GetFirstIter(*set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr c = static_cast<node_ptr>(Set_GetMember(*set, it));
    if (log_fmt != nullptr) trace(self, kTranslate, log_fmt, c);
    all = ExprMgr_and(exprs, all, c);
  }
  // The old set is released and replaced by a fresh empty one, so the same constraints cannot be
  // joined again further up.
  Set_ReleaseSet(*set);
  *set = Set_MakeEmpty();
  return all;
}

int variable_kind(node_ptr declaration) {
  switch (node_get_type(declaration)) {
    case VAR:
      return Compile_State_Var;
    case FROZENVAR:
      return Compile_Frozen_Var;
    case IVAR:
      return Compile_Input_Var;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// A declaration is a node whose kind tells the sort of variable, with the name on the left and the
// type on the right. Without a hierarchy the type is first instantiated in the "model" layer,
// which must exist; in hierarchy mode the module is given the bare name and type pair.
void declare(MasterTransWff_ptr self, node_ptr declaration) {
  const int kind = variable_kind(declaration);
  node_ptr name = car(declaration);
  node_ptr type = cdr(declaration);
  if (!self->hierarchy_mode) {
    SymbLayer_ptr layer = SymbTable_get_layer(self->st, "model");
    SymbType_ptr symb_type = Compile_InstantiateType(self->st, layer, name, type, nullptr);
    Compile_DeclareVariable(self->st, layer, name, symb_type, nullptr, kind);
    return;
  }
  node_ptr pair = NodeMgr_new_node(nodes_of(self), CONS, name, type);
  if (kind == Compile_State_Var) {
    HrcNode_add_state_variable(self->hrc, pair);
  } else if (kind == Compile_Frozen_Var) {
    HrcNode_add_frozen_variable(self->hrc, pair);
  } else {
    HrcNode_add_input_variable(self->hrc, pair);
  }
}

// In symbol-table mode the constraint is wrapped in a "globally" operator before it is kept,
// because it later stands as a premise and has to hold at every step there, not just the first.
void add_global_constraint(MasterTransWff_ptr self, node_ptr constraint) {
  if (self->hierarchy_mode) {
    HrcNode_add_trans_expr(self->hrc, constraint);
    trace(self, "master_trans_wff_add_global_constraint", "added trans %N\n", constraint);
  } else {
    self->global_constraints =
        Set_AddMember(self->global_constraints, Wff_make_globally(nodes_of(self), constraint));
  }
}

void apply(MasterTransWff_ptr self, TransWffMap_ptr map) {
  if (TransWffMap_get_local_constraint(map) != nullptr) {
    self->local_constraints =
        Set_AddMember(self->local_constraints, TransWffMap_get_local_constraint(map));
  }
  Set_t symbols = TransWffMap_get_new_symbols(map);
  for (Set_Iterator_t it = Set_GetFirstIter(symbols); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr declaration = static_cast<node_ptr>(Set_GetMember(symbols, it));
    // Several nodes may ask for the same declaration, and declaring a name again would clash with
    // the first, so a known one is skipped.
    if (Set_IsMember(self->new_symbols, declaration)) continue;
    declare(self, declaration);
    self->new_symbols = Set_AddMember(self->new_symbols, declaration);
    trace(self, kRecur, "added symbol %N\n", declaration);
  }
  Set_t globals = TransWffMap_get_global_constraints(map);
  for (Set_Iterator_t it = Set_GetFirstIter(globals); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    add_global_constraint(self, static_cast<node_ptr>(Set_GetMember(globals, it)));
  }
}

// The answer of the first translator that handles the node, or null.
TransWffMap_ptr ask_translators(MasterTransWff_ptr self, node_ptr node) {
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr walker = NODE_WALKER(NodeList_get_elem_at(walkers, it));
    if (NodeWalker_can_handle(walker, node)) {
      return TransWffBase_compute_trans_wff_map(TRANS_WFF_BASE(walker), node);
    }
  }
  return nullptr;
}

bool is_boolean(MasterTransWff_ptr self, node_ptr expr) {
  SymbType_ptr type =
      TypeChecker_get_expression_type(SymbTable_get_type_checker(self->st), expr, nullptr);
  // An expression without a type counts as not Boolean, so waiting constraints move on to its
  // parent.
  return type != nullptr && SymbType_is_boolean(type);
}

node_ptr translate(MasterTransWff_ptr self, node_ptr e);

// A changed body replaces the define's: in its layer, or in every DEFINE of
// the module that names it.
void update_define(MasterTransWff_ptr self, node_ptr name, node_ptr body) {
  if (!self->hierarchy_mode) {
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(self->st, name);
    // The name has to leave its layer before it can be declared again with the new body.
    SymbLayer_remove_symbol(layer, name);
    SymbLayer_declare_define(layer, name, nullptr, body);
    return;
  }
  KorvuEnv_ptr env = env_of(self);
  node_ptr instance = HrcNode_get_flattened_instance_name(self->hrc);
  for (Oiter it = HrcNode_get_defines_iter(self->hrc); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr define = static_cast<node_ptr>(Oiter_element(it));
    // The module may hold the define under its local name while the caller has the name qualified
    // by the instance, so both forms are compared. Names are compared as pointers, which relies on
    // shared nodes. The loop does not stop at a match, since a name may occur again.
    if (car(define) != name && CompileFlatten_concat_contexts(env, instance, car(define)) != name) {
      continue;
    }
    setcdr(define, body);
    trace(self, kRecur, "Updated body of define %N\n", car(define));
  }
}

// The symbol itself comes back even when its define changed: the new body is written where the
// define lives, so each formula that mentions the symbol sees it. A symbol that is not a define
// has nothing to translate.
node_ptr translate_symbol(MasterTransWff_ptr self, node_ptr symbol) {
  if (!SymbTable_is_symbol_define(self->st, symbol)) return symbol;
  node_ptr body = SymbTable_get_define_flatten_body(self->st, symbol);
  node_ptr translated = translate(self, body);
  if (translated != body) update_define(self, symbol, translated);
  return symbol;
}

node_ptr translate_node(MasterTransWff_ptr self, node_ptr e) {
  KorvuEnv_ptr env = env_of(self);
  // This expansion serves the log alone and is skipped at lower verbosity. Colon nodes are left
  // out because they cannot be printed.
  if (opt_verbose_level_ge(node_env_options(env), 3) && node_get_type(e) != COLON) {
    node_ptr flat = tesk_normalize(env, Compile_FlattenSexpExpandDefine(self->st, e, nullptr));
    if (flat != e) trace(self, kRecur, "Considering flattened %N\n", flat);
  }
  // Keyed by the normalized subformula, defines kept: a key with the
  // defines expanded would hand back another formula that only means the
  // same, such as d = 2 for x + 1 = 2. An entry is (subformula .
  // translation); a subformula left as it was comes back itself.
  node_ptr key =
      MasterNormalizer_normalize_node_with(node_env_normalizer(env), self->normalized, e);
  node_ptr cached = static_cast<node_ptr>(find_assoc(self->cache, key));
  if (cached != nullptr) {
    trace(self, kRecur, "%s\n", "Reusing cached value");
    // An equal pair means nothing changed, and then the caller's own node is returned rather than
    // the equal one stored earlier. Callers detect a change by comparing pointers, so another copy
    // would look like a rewriting.
    return cdr(cached) == car(cached) ? e : cdr(cached);
  }
  node_ptr left = car(e) != nullptr ? translate(self, car(e)) : nullptr;
  node_ptr right = cdr(e) != nullptr ? translate(self, cdr(e)) : nullptr;
  node_ptr result = e;
  // An untouched node is kept as it is, so a formula that no translator changes comes back as the
  // same pointer.
  if (left != car(e) || right != cdr(e)) {
    result = NodeMgr_find_node(nodes_of(self), node_get_type(e), left, right);
  }
  // The translator sees the node with its children already translated. A map without a rewriting
  // keeps the node but may still bring symbols and constraints.
  TransWffMap_ptr map = ask_translators(self, result);
  if (map != nullptr) {
    trace(self, kRecur, "Processing %N\n", result);
    if (TransWffMap_get_rewriting(map) != nullptr) result = TransWffMap_get_rewriting(map);
    apply(self, map);
    TransWffMap_destroy(map);
  }
  // Suppose f inside f + 1 = 2 is rewritten to v with local constraint c. Neither f nor the sum is
  // Boolean, so c waits; the equality is, and becomes (v + 1 = 2) & c. The type is asked of the
  // node as it was met, before its rewriting.
  if (!Set_IsEmpty(self->local_constraints) && is_boolean(self, e)) {
    result = ExprMgr_and(wff_env_expr_mgr(env), result,
                         conjoin_and_clear(self, &self->local_constraints, nullptr));
  }
  // Stored last, so that the entry holds the final result together with the constraints joined to
  // it.
  insert_assoc(self->cache, key, NodeMgr_find_node(nodes_of(self), CONS, e, result));
  return result;
}

node_ptr translate(MasterTransWff_ptr self, node_ptr e) {
  if (e == nullptr) return nullptr;
  if (node_get_type(e) == COLON) {
    trace(self, kRecur, "Traversing %s\n", "unprintable colon expression");
  } else {
    trace(self, kRecur, "Traversing %N\n", e);
  }
  Logger_ptr log = tesk_logger(env_of(self));
  Logger_inc_indent_size(log);
  // Leaves are sorted out first and symbols next, so that a qualified name is treated as one unit
  // and its parts are not translated as operands.
  node_ptr result = node_is_leaf(e)     ? e
                    : Node_is_symbol(e) ? translate_symbol(self, e)
                                        : translate_node(self, e);
  if (result != e) trace(self, kRecur, "rewritten as %N\n", result);
  // Matches the increase above; a new early return between the two would leave the later log lines
  // indented too far.
  Logger_dec_indent_size(log);
  return result;
}

void master_trans_wff_finalize(Object_ptr object, void*) {
  MasterTransWff_ptr self = MASTER_TRANS_WFF(object);
  free_assoc(self->cache);
  free_assoc(self->normalized);
  Set_ReleaseSet(self->local_constraints);
  Set_ReleaseSet(self->global_constraints);
  Set_ReleaseSet(self->new_symbols);
  master_node_walker_deinit(MASTER_NODE_WALKER(self));
  FREE(self);
}

}  // namespace

MasterTransWff_ptr MasterTransWff_create(KorvuEnv_ptr env, HrcNode_ptr hrc, SymbTable_ptr st,
                                         bool hierarchy_mode) {
  // The base is set up before the finalize routine is installed, and the sets and tables start
  // empty because the translation reads them without a null test. In hierarchy mode the module
  // must be given, as the symbol table is taken from it.
  MasterTransWff_ptr self = ALLOC(MasterTransWff_TAG, 1);
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  OBJECT(self)->finalize = master_trans_wff_finalize;
  self->hrc = hrc;
  self->cache = new_assoc();
  self->normalized = new_assoc();
  self->depth = 0;
  self->local_constraints = Set_MakeEmpty();
  self->global_constraints = Set_MakeEmpty();
  self->new_symbols = Set_MakeEmpty();
  self->hierarchy_mode = hierarchy_mode;
  self->st = hierarchy_mode ? HrcNode_get_symbol_table(hrc) : st;
  return self;
}

void MasterTransWff_destroy(MasterTransWff_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

HrcNode_ptr MasterTransWff_get_hrc(const MasterTransWff_ptr self) {
  return self->hrc;
}

SymbTable_ptr MasterTransWff_get_symb_table(const MasterTransWff_ptr self) {
  return self->st;
}

Set_t MasterTransWff_get_new_symbols(const MasterTransWff_ptr self) {
  return self->new_symbols;
}

node_ptr MasterTransWff_translate(MasterTransWff_ptr self, node_ptr formula) {
  // Counts this call in and out by scope, so that each way out lowers the depth. With a nested
  // call the depth goes 1, 2, 1, 0, and only the last step clears the table of normalized forms
  // that the outer call is still using.
  struct Outermost {
    MasterTransWff_ptr m;
    explicit Outermost(MasterTransWff_ptr self) : m(self) { ++m->depth; }
    Outermost(const Outermost&) = delete;
    Outermost& operator=(const Outermost&) = delete;
    ~Outermost() {
      if (--m->depth == 0) clear_assoc(m->normalized);
    }
  } outermost(self);
  node_ptr result = translate(self, formula);
  if (!self->hierarchy_mode) {
    // Taken after the translation, which is what fills the set. With global constraints g1 and g2
    // the answer is (G g1 & G g2) -> f, where f is the rewritten formula; with none the premise is
    // TRUE.
    node_ptr premise =
        conjoin_and_clear(self, &self->global_constraints, "added global constraint %N\n");
    result = ExprMgr_implies(wff_env_expr_mgr(env_of(self)), premise, result);
  }
  if (result != formula) trace(self, kTranslate, "rewritten as %N\n", result);
  return result;
}

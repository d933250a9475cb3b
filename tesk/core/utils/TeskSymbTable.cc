/*
 * Makes symbol tables for the contract language, lists a table's variables in a flat hierarchy,
 * and copies the symbols of one table's layers into another under a context. In a merge,
 * Tesk_merge_symb_tables walks the source layers, symbol_kind classifies each symbol, and
 * merge_symbol works out the new name with in_context and declares it in the target layer. The
 * body of a plain define is not rewritten: its context is moved instead. One map of placed names
 * serves all layers of a merge, which holds because the context stays the same throughout.
 */
#include "tesk/core/utils/TeskSymbTable.h"

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/OAHash.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "tabri/core/compile/TabriSymbTable.h"
#include "tabri/core/time/TimedCheckers.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/walkers/CheckerTesk.h"

// A timed table (the extended language, transcendental functions
// included, with the timed type rules, so that time intervals are typed by
// the time domain) whose type checker also knows the contract-language
// kinds and the HRELTL operators, in that order.
TeskSymbTable_ptr TeskSymbTable_create(KorvuEnv_ptr env) {
  SymbTable_ptr self = TabriSymbTable_create(env);
  TypeChecker_ptr tc = SymbTable_get_type_checker(self);
  TimedCheckerPkg_register_walkers(tc);
  TimedTypeInExprWalkerPkg_register_walkers(tc);
  MasterNodeWalker_ptr checker = MASTER_NODE_WALKER(tc);
  MasterNodeWalker_register_walker(checker, NODE_WALKER(CheckerTesk_create(env)));
  MasterNodeWalker_register_walker(checker, NODE_WALKER(CheckerSenvilHreltl_create(env)));
  return self;
}

void TeskSymbTable_destroy(TeskSymbTable_ptr self) {
  SymbTable_destroy(self);
}

node_ptr TeskSymbTable_resolve_symbol(TeskSymbTable_ptr self, node_ptr name, node_ptr context) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(node_env_of(self));
  // Simplified before the lookup, so that the table is asked for the simplified form and not for
  // the name as written.
  node_ptr simplified = ExprMgr_simplify(exprs, self, name);
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(self, simplified, context);
  return ResolveSymbol_get_resolved_name(rs);
}

FlatHierarchy_ptr ts_create_flat_hierarchy_with_language(KorvuEnv_ptr env, SymbTable_ptr st) {
  (void)env;  // the table knows its environment
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, STT_VAR); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    FlatHierarchy_add_var(fh, SymbTable_iter_get_symbol(st, &it));
  }
  return fh;
}

namespace {

// What merge_symbol and its helpers need for one target layer. It is rebuilt for each source
// layer, while placed is shared by them all.
struct Merge {
  KorvuEnv_ptr env;
  SymbTable_ptr dst;
  SymbTable_ptr src;
  SymbLayer_ptr layer;
  node_ptr context;
  // When false, can_declare agrees to everything and a clash is left to the declaring call.
  bool check;
  // The names already put in the context, by the name: the symbols of a
  // table share their contexts, so each prefix is rebuilt once. Without it
  // a chain of n nested components cost n^3 node lookups.
  OAHash_ptr placed;
};

// TeskNode_concat_contexts_without_normalization, remembering prefixes.
node_ptr in_context(const Merge& m, node_ptr name) {
  // Only the left children are followed, down to an empty context or a leaf. Under the context c,
  // DOT(DOT(nil, a), x) becomes DOT(DOT(c, a), x), and ARRAY(DOT(nil, a), 2) becomes ARRAY(DOT(c,
  // a), 2): the right child, here the index, is kept as it is.
  if (m.context == nullptr) return name;
  // A symbol without a context of its own, such as a define with a null context, thus ends up
  // directly in the merge's context.
  if (name == nullptr) return m.context;
  if (void* found = OAHash_lookup(m.placed, name)) return static_cast<node_ptr>(found);
  NodeMgr_ptr nmgr = node_env_node_mgr(m.env);
  const int kind = node_get_type(name);
  node_ptr result = nullptr;
  if (kind == DOT && car(name) == nullptr) {
    result = NodeMgr_find_node(nmgr, DOT, m.context, cdr(name));
  } else if (kind == ATOM || kind == NUMBER) {
    result = NodeMgr_find_node(nmgr, DOT, m.context, name);
  } else {
    result = NodeMgr_find_node(nmgr, kind, in_context(m, car(name)), cdr(name));
  }
  OAHash_insert(m.placed, name, result);
  return result;
}

// Constants are shared by the whole table: each is declared once.
void merge_constant(const Merge& m, node_ptr value) {
  // Tested whatever check says, since the same constant comes up repeatedly: two variables of one
  // enumeration bring the same values, and the second time there is nothing to declare.
  if (SymbLayer_can_declare_constant(m.layer, value) &&
      !SymbTable_is_symbol_declared(m.dst, value)) {
    SymbLayer_declare_constant(m.layer, value);
  }
}

void merge_var(const Merge& m, node_ptr sym, node_ptr name) {
  SymbType_ptr type = SymbTable_get_var_type(m.src, sym);
  if (SymbType_is_enum(type)) {
    // The values of an enumeration are declared with the variable, as constants and without the
    // merge's context. A dotted value is first resolved in the source table; any other is replaced
    // by the node manager's own node for it.
    for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
      node_ptr value = car(l);
      if (node_get_type(value) == DOT) {
        value = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(m.src, value, nullptr));
      } else {
        value = NodeMgr_find_atom(node_env_node_mgr(m.env), value);
      }
      merge_constant(m, value);
    }
  }
  // The layer gets a type of its own, because the source table goes on using the original.
  SymbType_ptr copy = SymbType_copy(type);
  if (SymbTable_is_symbol_state_var(m.src, sym)) {
    SymbLayer_declare_state_var(m.layer, name, copy);
  } else if (SymbTable_is_symbol_frozen_var(m.src, sym)) {
    SymbLayer_declare_frozen_var(m.layer, name, copy);
  } else {
    // merge_symbol calls this for the three variable kinds only, so what is neither state nor
    // frozen is an input.
    SymbLayer_declare_input_var(m.layer, name, copy);
  }
}

bool can_declare(const Merge& m, uint32_t kind, node_ptr name) {
  if (!m.check) return true;
  switch (kind) {
    case STT_STATE_VAR:
    case STT_INPUT_VAR:
    case STT_FROZEN_VAR:
      return SymbLayer_can_declare_var(m.layer, name);
    case STT_VARIABLE_ARRAY:
      return SymbLayer_can_declare_variable_array(m.layer, name);
    case STT_ARRAY_DEFINE:
      return SymbLayer_can_declare_array_define(m.layer, name);
    case STT_DEFINE:
      return SymbLayer_can_declare_define(m.layer, name);
    case STT_PARAMETER:
      return SymbLayer_can_declare_parameter(m.layer, name);
    case STT_FUNCTION:
      return SymbLayer_can_declare_function(m.layer, name);
    default:
      // A symbol of no known kind passes here on purpose of the switch in merge_symbol, which then
      // reports it; false would drop it silently.
      return true;
  }
}

[[noreturn]] void not_handled(const Merge& m, node_ptr sym) {
  StreamMgr_nprint_error(node_env_streams(m.env), node_env_wff_printer(m.env),
                         "%s: Symbol %N not handled.\n", "Tesk_merge_symb_tables", sym);
  ErrorMgr_korvu_exit(node_env_error_mgr(m.env), 1);
}

void merge_symbol(const Merge& m, uint32_t kind, node_ptr sym) {
  // Constants leave before any name is built: they keep their name in every context.
  if (kind == STT_CONSTANT) {
    merge_constant(m, sym);
    return;
  }
  node_ptr name = in_context(m, sym);
  if (kind == STT_PARAMETER) {
    // The name goes first into the parameter's own context, then into the merge's. For the
    // parameter context a, the symbol p and the merge context c, it is declared as c.a.p with the
    // context c.a; the actual parameter is passed on as written, beside that context.
    node_ptr pctx = SymbTable_get_actual_parameter_context(m.src, sym);
    node_ptr ctx = in_context(m, pctx);
    name = in_context(m, TeskNode_concat_contexts_without_normalization(m.env, pctx, sym));
    if (!can_declare(m, kind, name)) return;
    SymbLayer_declare_parameter(m.layer, name, ctx, SymbTable_get_actual_parameter(m.src, sym));
    return;
  }
  if (kind == STT_FUNCTION) {
    node_ptr fctx = SymbTable_get_function_context(m.src, sym);
    // Named in the same two steps as a parameter, here from the function's context.
    name = in_context(m, TeskNode_concat_contexts_without_normalization(m.env, fctx, sym));
    if (!can_declare(m, kind, name)) return;
    SymbLayer_declare_function(m.layer, name, in_context(m, fctx),
                               SymbType_copy(SymbTable_get_function_type(m.src, sym)));
    return;
  }
  if (!can_declare(m, kind, name)) return;
  switch (kind) {
    case STT_STATE_VAR:
    case STT_INPUT_VAR:
    case STT_FROZEN_VAR:
      merge_var(m, sym, name);
      break;
    case STT_VARIABLE_ARRAY:
      SymbLayer_declare_variable_array(
          m.layer, name, SymbType_copy(SymbTable_get_variable_array_type(m.src, sym)));
      break;
    case STT_ARRAY_DEFINE:
      Flatten_remove_symbol_info(m.env, sym);
      SymbLayer_declare_array_define(m.layer, name, nullptr,
                                     SymbTable_get_array_define_flatten_body(m.src, sym));
      break;
    case STT_DEFINE:
      Flatten_remove_symbol_info(m.env, sym);
      // The body is handed over unchanged and its context is moved: a body x whose context was
      // null is now read in c, thus as c.x.
      SymbLayer_declare_define(m.layer, name,
                               in_context(m, SymbTable_get_define_context(m.src, sym)),
                               SymbTable_get_define_body(m.src, sym));
      break;
    default:
      not_handled(m, sym);
  }
}

// The kind of a symbol of the source table, one bit of the iteration mask.
uint32_t symbol_kind(SymbTable_ptr st, node_ptr sym) {
  // The source table is asked, one kind after the other, and the first match decides.
  if (SymbTable_is_symbol_constant(st, sym)) return STT_CONSTANT;
  if (SymbTable_is_symbol_state_var(st, sym)) return STT_STATE_VAR;
  if (SymbTable_is_symbol_input_var(st, sym)) return STT_INPUT_VAR;
  if (SymbTable_is_symbol_frozen_var(st, sym)) return STT_FROZEN_VAR;
  if (SymbTable_is_symbol_define(st, sym)) return STT_DEFINE;
  if (SymbTable_is_symbol_array_define(st, sym)) return STT_ARRAY_DEFINE;
  if (SymbTable_is_symbol_parameter(st, sym)) return STT_PARAMETER;
  if (SymbTable_is_symbol_function(st, sym)) return STT_FUNCTION;
  if (SymbTable_is_symbol_variable_array(st, sym)) return STT_VARIABLE_ARRAY;
  return STT_NONE;
}

}  // namespace

int Tesk_merge_symb_tables(SymbTable_ptr dst, SymbTable_ptr src, Olist_ptr src_layers,
                           SymbLayer_ptr dst_layer, node_ptr context, Set_t skip, bool check) {
  // Names from src are rebuilt in the node manager of this environment, so both tables must belong
  // to it.
  KorvuEnv_ptr env = node_env_of(dst);
  OAHash_ptr placed =
      OAHash_create(OAHash_pointer_eq_fun, OAHash_address_hash_fun, nullptr, nullptr);
  // A clash of names unwinds through here.
  struct Release {
    OAHash_ptr map;
    ~Release() { OAHash_destroy(map); }
  } release{placed};
  // Each symbol and, for the first symbol under it, each prefix of its name
  // are placed once: room for twice the symbols spares the rebuilds.
  uint64_t symbols = 0;
  for (Oiter li = Olist_first(src_layers); !Oiter_is_end(li); li = Oiter_next(li)) {
    symbols += static_cast<uint64_t>(SymbLayer_get_symbols_num(SYMB_LAYER(Oiter_element(li))));
  }
  // Without a context in_context returns before it touches the map, so no room is needed.
  // Otherwise 100 symbols reserve 200 entries.
  if (context != nullptr && symbols > 0) OAHash_reserve(placed, 2 * symbols);
  // Declared in one go, the symbols fill a table sized for them instead of
  // one grown fourfold as they come.
  SymbTable_reserve_symbols(dst, symbols);
  for (Oiter li = Olist_first(src_layers); !Oiter_is_end(li); li = Oiter_next(li)) {
    SymbLayer_ptr src_layer = SYMB_LAYER(Oiter_element(li));
    SymbLayer_ptr target = dst_layer;
    // Without a given layer each source layer gets its own counterpart; with one, all of them end
    // up in it. The layer has to exist before it can join a class, and a source layer without a
    // class leaves the new one without.
    if (target == nullptr) {
      const char* name = SymbLayer_get_name(src_layer);
      target = SymbTable_create_layer(dst, name, SymbLayer_get_insert_policy(src_layer));
      const char* cls = SymbTable_get_class_of_layer(src, name);
      if (cls != nullptr) SymbTable_layer_add_to_class(dst, name, cls);
    }
    const Merge m{env, dst, src, target, context, check, placed};
    SymbLayerIter it;
    for (SymbLayer_gen_iter(src_layer, &it, STT_ALL); !SymbLayer_iter_is_end(src_layer, &it);
         SymbLayer_iter_next(src_layer, &it)) {
      node_ptr sym = SymbLayer_iter_get_symbol(src_layer, &it);
      // The set holds names as the source table has them, before the context is added. An
      // enumeration value in it is still declared when a merged variable has it in its type, since
      // merge_var does not consult the set.
      if (skip != nullptr && Set_IsMember(skip, sym)) continue;
      merge_symbol(m, symbol_kind(src, sym), sym);
    }
  }
  return 0;
}

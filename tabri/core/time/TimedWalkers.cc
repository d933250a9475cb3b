/*
 * Adds the timed node kinds to flattening, dependency computation, predicate handling and
 * printing. The methods look at a node's kind, deal with the timed ones themselves and pass other
 * kinds on to the tabri_ function of the same role. Operands do not recurse directly: they go back
 * through the throw functions of the walker base, so that a child of an untimed kind finds its own
 * handler. The create functions install these methods in walker records, and the init functions
 * swap the walkers, or their creation functions, in for Tabri entries that are found by name.
 */
#include "tabri/core/time/TimedWalkers.h"

#include <initializer_list>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/dependency/DependencyBase_private.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/compile/pne/PredicateExtractor_private.h"
#include "korvu/core/compile/pne/PredicateNormaliser_private.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/node/printers/PrinterSexpCore_private.h"
#include "korvu/core/node/printers/PrinterWffCore_private.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/compile/TabriCompileWalkers.h"
#include "tabri/core/node/TabriPrinters.h"
#include "tabri/core/utils/tabriWalkers.h"
#include "korvu/core/node/NodeLineScope.h"
#include "tabri/core/time/timeUtils.h"

namespace {

// The flattener, the dependency core and both printers are initialised with this same pair. The
// range has to take in the kinds that are merely handed on to the tabri_ functions as well,
// because these walkers stand where the Tabri ones stood.
constexpr int kFirstTimedKind = 100;
constexpr size_t kKinds = 173;
// Operands at or above this priority are put in parentheses.
constexpr int kTemporalPriority = 8;

// The operators that share one shape, a single operand in car. TIME is left out because it has no
// operand, so callers test for it separately.
bool is_time_operator(int kind) {
  return kind == TIME_UNTIL || kind == TIME_SINCE || kind == X_TILDE || kind == Y_TILDE;
}

node_ptr timed_flattener_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                                 node_ptr e, node_ptr context, int mode) {
  // Has to come before the kind is read, since a null node has none. A null expression flattens to
  // null.
  if (e == nullptr) return nullptr;
  const int kind = node_get_type(e);
  if (!is_time_operator(kind) && kind != TWODOTS && kind != TIME) {
    return tabri_flatten(self, st, def_hash, e, context, mode);
  }
  // Nodes built below take the line of the expression they replace, so the scope must stay alive
  // until the return.
  const NodeLineScope line(node_get_lineno(e));
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  // Looked up rather than newly made, so that occurrences of `time` flatten to one shared node.
  if (kind == TIME) return NodeMgr_find_node(nodes, TIME, nullptr, nullptr);
  node_ptr left = flattener_base_throw_flatten(self, st, def_hash, car(e), context, mode);
  // Only an interval has a second operand: 2..5 gets both bounds flattened, while X~ p gets a null
  // right side.
  node_ptr right = kind == TWODOTS
                       ? flattener_base_throw_flatten(self, st, def_hash, cdr(e), context, mode)
                       : nullptr;
  return NodeMgr_new_node(nodes, kind, left, right);
}

void deinit_and_free_flattener(Object_ptr object, void*) {
  flattener_core_deinit(reinterpret_cast<FlattenerCore_ptr>(object));
  MMfree(object);
}

void deinit_and_free_dependency(Object_ptr object, void*) {
  dependency_core_deinit(reinterpret_cast<DependencyCore_ptr>(object));
  MMfree(object);
}

// `time` depends on nothing; the timed operators on their operand.
Set_t timed_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr e,
                             node_ptr context, DependencyFilter filter, bool preserve_time,
                             int time, hash_ptr hash) {
  // Kind 0 stands in for a null expression. It matches no timed kind, so null goes to the Tabri
  // function without being dereferenced.
  const int kind = e == nullptr ? 0 : node_get_type(e);
  if (kind != TIME && !is_time_operator(kind)) {
    return tabri_get_dependencies(self, st, e, context, filter, preserve_time, time, hash);
  }
  // An empty filter admits no symbol, so the answer is empty whatever the operand holds, and
  // nothing is stored in the hash.
  if (filter == 0) return Set_MakeEmpty();
  Set_t res = kind == TIME ? Set_MakeEmpty()
                           : dependency_base_throw_get_dependencies(
                                 self, st, car(e), context, filter, preserve_time, time, hash);
  Tuple5 key;
  formula_dependency_mk_hash_key(e, context, filter, preserve_time, time, &key);
  // An empty result is stored as the mark, not as a set, so code that reads this table has to
  // recognise the mark before treating an entry as a Set_t. The key also covers context, filter
  // and time, so the same expression asked about at another time gets an entry of its own.
  formula_dependency_insert_hash(hash, &key, Set_IsEmpty(res) ? DEPENDENCY_EMPTY_MARK : res);
  return res;
}

// `time` is a term of its own: it normalises to the expression manager's
// node and is no predicate.
node_ptr timed_normalise_expr(PredicateNormaliserBase_ptr self,
                              PredicateNormaliserSupport_ptr support, node_ptr e, node_ptr context,
                              bool expand) {
  if (e == nullptr || node_get_type(e) != TIME) {
    return tabri_normalise_expr(self, support, e, context, expand);
  }
  const NodeLineScope line(-1);
  return ExprMgr_resolve(wff_env_expr_mgr(node_env_of(self)), support->symb_table, TIME, car(e),
                         cdr(e));
}

void timed_get_predicates_only(PredicateNormaliserBase_ptr self,
                               PredicateNormaliserSupport_ptr support, Set_t* preds, node_ptr e) {
  // Returning without touching preds is what keeps `time` from being counted as a predicate.
  if (e != nullptr && node_get_type(e) == TIME) return;
  tabri_get_predicates_only(self, support, preds, e);
}

// The predicates of `time`: the term itself, as for any variable.
Set_t timed_compute_preds(PredicateExtractorBase_ptr self, PredicateExtractorSupport_ptr support,
                          node_ptr e, node_ptr context) {
  if (e == nullptr || node_get_type(e) != TIME) {
    return tabri_compute_preds(self, support, e, context);
  }
  const NodeLineScope line(-1);
  KorvuEnv_ptr env = node_env_of(self);
  // The context is part of the key, so one expression met in two contexts has two memo entries.
  node_ptr key = NodeMgr_find_node(node_env_node_mgr(env), CONTEXT, context, e);
  void* hit = nullptr;
  if (st_lookup(support->memo, key, &hit)) return static_cast<Set_t>(hit);
  TypeChecker_get_expression_type(support->type_checker, e, context);
  node_ptr time =
      ExprMgr_resolve(wff_env_expr_mgr(env), support->symb_table, TIME, nullptr, nullptr);
  Set_t res = pred_extract_own(support, Set_MakeSingleton(time));
  // The set returned is the very one the memo holds, and later hits return it again. Callers share
  // it and must not change or destroy it.
  insert_assoc(support->memo, key, res);
  return res;
}

// Puts the entry (name, create) in the predicate walker list of the key in
// place of the entry named old.
void replace_entry(KorvuEnv_ptr env, const char* key, const char* old, const char* msg,
                   void (*register_entry)(KorvuEnv_ptr, PneWalkerEntry*), const char* name,
                   PneWalkerCreateFun create) {
  // The entry's own name is unlinked too, so running init again replaces the earlier timed entry
  // instead of adding a second one. A name that is not in the list is skipped, and an unlinked
  // entry is freed here because the list no longer refers to it.
  for (const char* gone : {old, name}) {
    if (PneWalkerEntry* entry = pne_walkers_unlink(env, key, gone, "")) MMfree(entry);
  }
  pne_walkers_add(env, msg, register_entry, name, create);
}

// Does nothing when the entry is absent. The Tabri entry that init removed is not put back.
void drop_entry(KorvuEnv_ptr env, const char* key, const char* name) {
  if (PneWalkerEntry* entry = pne_walkers_unlink(env, key, name, "")) MMfree(entry);
}

// Returns non-zero when all the text was printed: the && chains stop at the first piece that
// fails. Null and the no-value mark are passed on first because neither may be asked for its kind.
int timed_print_wff(PrinterBase_ptr self, node_ptr n, int priority) {
  if (n == nullptr || n == NODE_NO_VALUE) return tabri_print_wff(self, n, priority);
  auto str = [&](const char* s) { return printer_base_print_string(self, s); };
  auto node = [&](node_ptr m, int p) { return printer_base_throw_print_node(self, m, p); };
  const int kind = node_get_type(n);
  switch (kind) {
    case CLOCK:
      return str("clock");
    case TIME:
      return str("time");
    case TIME_UNTIL:
    case TIME_SINCE:
      return str(kind == TIME_UNTIL ? "time_until(" : "time_since(") && node(car(n), 0) && str(")");
    case X_TILDE:
    case Y_TILDE: {
      // As the operand of G [0,+oo), X~ p is printed at priority 8 and becomes ( X~ p); at
      // priority 0 it gets no parentheses.
      const bool brackets = priority >= kTemporalPriority;
      return (!brackets || str("(")) && str(kind == X_TILDE ? " X~ " : " Y~ ") && node(car(n), 0) &&
             (!brackets || str(")"));
    }
    case G:
    case F:
    case H:
    case O: {
      // Null for an operator without an interval. The tests below depend on their order: the range
      // is checked before its bound, and the bound's kind before its integer value. Bounds 3 and
      // -1 print as [3,+oo), while 3 and 5 go to the Tabri printer.
      node_ptr range = cdr(n);
      // The upper bound -1 stands for +oo in timed models.
      const bool open = range != nullptr && time_domain_of(node_env_of(self)) != 1 &&
                        cdr(range) != nullptr && node_get_type(cdr(range)) == NUMBER &&
                        node_get_int(cdr(range)) == -1;
      if (!open) return tabri_print_wff(self, n, priority);
      const char* head = kind == G ? " G [" : kind == F ? " F [" : kind == H ? " H [" : " O [";
      return str(head) && node(car(range), 0) && str(",+oo) ") && node(car(n), kTemporalPriority);
    }
    default:
      return tabri_print_wff(self, n, priority);
  }
}

int timed_print_sexp(PrinterBase_ptr self, node_ptr n, int priority) {
  // Both special values are answered here, before node_get_type, so the Tabri printer is not
  // called for them.
  if (n == NODE_NO_VALUE) return printer_base_print_string(self, "*no value*");
  if (n == nullptr) return printer_base_print_string(self, " Nil ");
  auto str = [&](const char* s) { return printer_base_print_string(self, s); };
  // Operands are printed at priority 0, since the surrounding parentheses already delimit them.
  auto node = [&](node_ptr m) { return printer_base_throw_print_node(self, m, 0); };
  switch (node_get_type(n)) {
    case URGENT:
      return str("\n(URGENT ") && node(car(n)) && str(")") && str("\n");
    case CLOCK:
      return str("(CLOCK)") && str("\n");
    case TIME:
      return str("(TIME)") && str("\n");
    // A second parenthesis opens after the keyword, here and for TIME_SINCE, hence the two that
    // close.
    case TIME_UNTIL:
      return str("\n(TIME_UNTIL( ") && node(car(n)) && str("))") && str("\n");
    case TIME_SINCE:
      return str("\n(TIME_SINCE( ") && node(car(n)) && str("))") && str("\n");
    case X_TILDE:
      return str("\n(X~ ") && node(car(n)) && str(")") && str("\n");
    case Y_TILDE:
      return str("\n(Y~ ") && node(car(n)) && str(")") && str("\n");
    default:
      return tabri_print_sexp(self, n, priority);
  }
}

// The walker passes to the master found under key, so the caller must not destroy it afterwards.
void replace(KorvuEnv_ptr env, const char* key, const char* old, NodeWalker_ptr walker) {
  tabri_replace(tabri_master(env, key), old, walker);
}

}  // namespace

// The method pointers are set after the core init, which would otherwise overwrite them. The name
// given here must stay equal to the one TimedFlatteningPkg_quit unregisters.
NodeWalker_ptr TimedFlattener_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(FlattenerCore_TAG, 1);
  flattener_core_init(self, env, "Timed Flattener", kFirstTimedKind, kKinds, true);
  OBJECT(self)->finalize = deinit_and_free_flattener;
  FLATTENER_BASE(self)->flatten = timed_flattener_flatten;
  return NODE_WALKER(self);
}

NodeWalker_ptr TimedDependencyCore_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(DependencyCore_TAG, 1);
  dependency_core_init(self, env, name, kFirstTimedKind, kKinds, true);
  OBJECT(self)->finalize = deinit_and_free_dependency;
  DEPENDENCY_BASE(self)->get_dependencies = timed_get_dependencies;
  return NODE_WALKER(self);
}

// Starts from a complete Tabri normaliser and overrides two methods. Everything else, the
// finalizer included, stays as Tabri set it, so nothing may be added here that needs its own
// release.
NodeWalker_ptr TimedPredicateNormaliser_create(KorvuEnv_ptr env, const char* name) {
  NodeWalker_ptr self = TabriPredicateNormaliser_create(env, name);
  PredicateNormaliserBase_ptr base = PREDICATE_NORMALISER_BASE(self);
  base->normalise_expr = timed_normalise_expr;
  base->get_predicates_only = timed_get_predicates_only;
  return self;
}

NodeWalker_ptr TimedPredicateExtractor_create(KorvuEnv_ptr env, const char* name) {
  NodeWalker_ptr self = TabriPredicateExtractor_create(env, name);
  PREDICATE_EXTRACTOR_BASE(self)->compute_preds = timed_compute_preds;
  return self;
}

// Only the print method is replaced; destruction stays with what the core init installed.
PrinterBase_ptr TimedPrinterWff_create(KorvuEnv_ptr env, const char* name) {
  PrinterWffCore_ptr self = ALLOC(PrinterWffCore_TAG, 1);
  printer_wff_core_init(self, env, name, kFirstTimedKind, kKinds);
  PRINTER_BASE(self)->print_node = timed_print_wff;
  return PRINTER_BASE(self);
}

PrinterBase_ptr TimedPrinterSexp_create(KorvuEnv_ptr env, const char* name) {
  PrinterSexpCore_ptr self = ALLOC(PrinterSexpCore_TAG, 1);
  printer_sexp_core_init(self, env, name, kFirstTimedKind, kKinds);
  PRINTER_BASE(self)->print_node = timed_print_sexp;
  return PRINTER_BASE(self);
}

void TimedFlatteningPkg_init(KorvuEnv_ptr env) {
  replace(env, ENV_FLATTENER, "Tabri Flattener", TimedFlattener_create(env));
}

void TimedFlatteningPkg_quit(KorvuEnv_ptr env) {
  tabri_unregister(tabri_master(env, ENV_FLATTENER), "Timed Flattener");
}

void TimedDependencyPkg_init(KorvuEnv_ptr env) {
  replace(env, ENV_DEPENDENCY, "Tabri Dependency core",
          TimedDependencyCore_create(env, "Timed Dependency core"));
}

// Takes nothing back: the timed dependency core stays registered with its master.
void TimedDependencyPkg_quit(KorvuEnv_ptr) {}

void TimedPredicateNormaliserPkg_init(KorvuEnv_ptr env) {
  // The list has to exist before entries are exchanged in it. What is added is a creation
  // function, so no normaliser is built at this point.
  PnePkg_init_predicate_normaliser_walkers_list(env);
  replace_entry(env, PNE_NORMALISER_WALKERS, "Tabri Predicate Normaliser",
                "Instantiating the Timed Predicate Normaliser instance within the given "
                "environment...\n",
                PnePkg_register_predicate_normaliser_walker, "Timed Predicate Normaliser",
                TimedPredicateNormaliser_create);
}

void TimedPredicateNormaliserPkg_quit(KorvuEnv_ptr env) {
  drop_entry(env, PNE_NORMALISER_WALKERS, "Timed Predicate Normaliser");
}

void TimedPredicateExtractorPkg_init(KorvuEnv_ptr env) {
  PnePkg_init_predicate_extractor_walkers_list(env);
  replace_entry(env, PNE_EXTRACTOR_WALKERS, "Tabri Predicate Extractor",
                "Instantiating the Predicate Extractor Tabri instance within the given "
                "environment...\n",
                PnePkg_register_predicate_extractor_walker, "Timed Predicate Extractor",
                TimedPredicateExtractor_create);
}

void TimedPredicateExtractorPkg_quit(KorvuEnv_ptr env) {
  drop_entry(env, PNE_EXTRACTOR_WALKERS, "Timed Predicate Extractor");
}

// The two printers belong to separate masters, so each is exchanged under its own key.
void TimedPrinterPkg_init(KorvuEnv_ptr env) {
  replace(env, ENV_WFF_PRINTER, "Tabri Printer Wff",
          NODE_WALKER(TimedPrinterWff_create(env, "Timed Wff Printer")));
  replace(env, ENV_SEXP_PRINTER, "Tabri Printer Sexp",
          NODE_WALKER(TimedPrinterSexp_create(env, "Timed Sexp Printer")));
}

void TimedPrinterPkg_quit(KorvuEnv_ptr) {}

// The master logic recognizer and the recognizer of the core kinds.

#include <algorithm>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/lr/MasterLogicRecognizer_private.h"

// Sorts a formula into a logic class by walking its nodes and merging the classes of the children.
// The master picks the first registered recognizer that can handle a node, and a recognizer hands
// children it cannot handle back to the master, so the two recurse through each other. They share
// the master's cache, keyed by expression and context, which the core recognizer fills. The core
// recognizer therefore needs a master set on its walker before it is used.
static void master_logic_recognizer_finalize(Object_ptr object, void* dummy);
static void logic_recognizer_base_finalize(Object_ptr object, void* dummy);

MasterLogicRecognizer_ptr MasterLogicRecognizer_create(KorvuEnv_ptr env) {
  MasterLogicRecognizer_ptr self = ALLOC(MasterLogicRecognizer_TAG, 1);
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  OBJECT(self)->finalize = master_logic_recognizer_finalize;
  self->cache = new_assoc();
  return self;
}

MasterLogicRecognizer_ptr MasterLogicRecognizer_create_with_default_recognizers(KorvuEnv_ptr env) {
  MasterLogicRecognizer_ptr self = MasterLogicRecognizer_create(env);
  MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self),
                                   NODE_WALKER(LogicRecognizerCore_create(env)));
  return self;
}

void MasterLogicRecognizer_destroy(MasterLogicRecognizer_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

static void master_logic_recognizer_finalize(Object_ptr object, void*) {
  MasterLogicRecognizer_ptr self = MASTER_LOGIC_RECOGNIZER(object);
  free_assoc(self->cache);
  master_node_walker_deinit(MASTER_NODE_WALKER(self));
  MMfree(self);
}

// The numeric order of LogicType is the ranking, so reordering its values changes results.
// EXP_SIMPLE has to rank below the other classes, since the loops over children start from it.
LogicType MasterLogicRecognizer_merge(LogicType a, LogicType b) {
  return std::max(a, b);
}

// The same expression can differ in class between contexts, so the context is part of the key.
// Lookups hit only if the same pair leads to the same CONTEXT node each time.
node_ptr master_logic_recognizer_key(MasterLogicRecognizer_ptr self, node_ptr expression,
                                     node_ptr context) {
  if (context == nullptr) return expression;
  return NodeMgr_find_node(node_env_node_mgr(node_env_of(self)), CONTEXT, context, expression);
}

// Callers read EXP_NONE as a miss, so it must be the value that an absent key converts to.
LogicType master_logic_recognizer_lookup_cache(MasterLogicRecognizer_ptr self, node_ptr key) {
  return static_cast<LogicType>(reinterpret_cast<intptr_t>(find_assoc(self->cache, key)));
}

void master_logic_recognizer_insert_cache(MasterLogicRecognizer_ptr self, node_ptr key,
                                          LogicType type) {
  insert_assoc(self->cache, key, reinterpret_cast<void*>(static_cast<intptr_t>(type)));
}

// Skips the cache and tries the walkers in list order. If none fits, the expression is printed in
// two forms and EXP_ERROR comes back as an ordinary result, which a parent merges like any class.
LogicType master_logic_recognizer_recognize(MasterLogicRecognizer_ptr self, node_ptr expression,
                                            node_ptr context) {
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  NODE_LIST_FOREACH(walkers, it) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(walkers, it));
    if (NodeWalker_can_handle(w, expression)) {
      return LogicRecognizerBase_recognize(LOGIC_RECOGNIZER_BASE(w), expression, context);
    }
  }
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "Warning: no compatible logic recognizer found for expression:\n");
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N", expression);
  StreamMgr_print_error(streams, "\n");
  StreamMgr_nprint_error(streams, node_env_sexp_printer(env), "%N", expression);
  return EXP_ERROR;
}

LogicType MasterLogicRecognizer_recognize(MasterLogicRecognizer_ptr self, node_ptr expression,
                                          node_ptr context) {
  LogicType cached = master_logic_recognizer_lookup_cache(
      self, master_logic_recognizer_key(self, expression, context));
  if (cached != EXP_NONE) return cached;
  // Nothing is inserted here: the core recognizer stores its own results, and only for nodes whose
  // children it had to visit.
  return master_logic_recognizer_recognize(self, expression, context);
}

// ---------------------------------------------------------------------------

static LogicType logic_recognizer_base_pure_recognize(LogicRecognizerBase_ptr self, node_ptr,
                                                      node_ptr) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)), "%s: Pure virtual method\n",
                          "logic_recognizer_base_recognize");
}

void logic_recognizer_base_init(LogicRecognizerBase_ptr self, KorvuEnv_ptr env, const char* name,
                                int low, size_t num) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, false);
  OBJECT(self)->finalize = logic_recognizer_base_finalize;
  // A placeholder that reports an error when called. A subclass must set its own recognize after
  // this init, or it would be overwritten here.
  self->recognize = logic_recognizer_base_pure_recognize;
}

static void logic_recognizer_base_finalize(Object_ptr object, void*) {
  node_walker_deinit(NODE_WALKER(object));
  MMfree(object);
}

LogicType LogicRecognizerBase_recognize(LogicRecognizerBase_ptr self, node_ptr expression,
                                        node_ptr context) {
  return self->recognize(self, expression, context);
}

enum { LOGIC_RECOGNIZER_CORE_LOW = 132, LOGIC_RECOGNIZER_CORE_HIGH = 266 };

LogicRecognizerCore_ptr LogicRecognizerCore_create(KorvuEnv_ptr env) {
  LogicRecognizerCore_ptr self = ALLOC(LogicRecognizerCore_TAG, 1);
  // Both ends belong to the range, hence the + 1: 266 - 132 + 1 = 135 kinds.
  logic_recognizer_core_init(self, env, "Core WFF Logic Recognizer", LOGIC_RECOGNIZER_CORE_LOW,
                             LOGIC_RECOGNIZER_CORE_HIGH - LOGIC_RECOGNIZER_CORE_LOW + 1);
  return self;
}

void logic_recognizer_core_init(LogicRecognizerCore_ptr self, KorvuEnv_ptr env, const char* name,
                                int low, size_t num) {
  logic_recognizer_base_init(LOGIC_RECOGNIZER_BASE(self), env, name, low, num);
  LOGIC_RECOGNIZER_BASE(self)->recognize = logic_recognizer_core_recognize;
}

// A child: by this recognizer when it handles it, else by the master. An
// absent child adds nothing.
static LogicType logic_recognizer_child(LogicRecognizerBase_ptr self, node_ptr child,
                                        node_ptr context) {
  if (child == nullptr) return EXP_SIMPLE;
  if (NodeWalker_can_handle(NODE_WALKER(self), child)) {
    return LogicRecognizerBase_recognize(self, child, context);
  }
  // Goes past the cache test of the public function; the core recognizer makes that test itself.
  return master_logic_recognizer_recognize(MASTER_LOGIC_RECOGNIZER(NODE_WALKER(self)->master),
                                           child, context);
}

// Decides from the kind alone. Operands of next and of temporal operators are not visited, so an
// LTL operator on top gives EXP_LTL whatever lies below it. EXP_NONE tells the caller that the
// children decide.
static LogicType logic_recognizer_by_kind(int kind) {
  static constexpr NodeKindSet simple =
      node_kinds_constant_leaf | node_kinds_name | NodeKindSet{TWODOTS, COUNT};
  if (simple.has(kind)) return EXP_SIMPLE;
  switch (kind) {
    case NEXT:
      return EXP_NEXT;
    default:
      if (node_kind_is_ctl_unary(kind) || kind == EU || kind == AU) return EXP_CTL;
      // Triggered and releases are LTL too (negation normal forms produce
      // them); leaving them out would stop the program on valid formulas.
      if (node_kind_is_ltl_unary(kind) || kind == S || kind == BOUNDED_S || kind == U ||
          kind == BOUNDED_U || kind == T || kind == V) {
        return EXP_LTL;
      }
      return EXP_NONE;
  }
}

LogicType logic_recognizer_core_recognize(LogicRecognizerBase_ptr self, node_ptr e,
                                          node_ptr context) {
  const int kind = node_get_type(e);
  const LogicType immediate = logic_recognizer_by_kind(kind);
  if (immediate != EXP_NONE) return immediate;
  // The inner context replaces the current one. The CONTEXT node gets no entry here; the child is
  // cached under its own key if it needs one.
  if (kind == CONTEXT) return logic_recognizer_child(self, cdr(e), car(e));

  MasterLogicRecognizer_ptr master = MASTER_LOGIC_RECOGNIZER(NODE_WALKER(self)->master);
  node_ptr key = master_logic_recognizer_key(master, e, context);
  const LogicType cached = master_logic_recognizer_lookup_cache(master, key);
  if (cached != EXP_NONE) return cached;

  LogicType result;
  switch (kind) {
    case CONS:
      // Along the list with a loop: lists can be long.
      result = EXP_SIMPLE;
      for (node_ptr l = e; l != nullptr; l = cdr(l)) {
        // A list may end in something other than null; that tail is classified as one child and
        // ends the walk.
        if (node_get_type(l) != CONS) {
          result = MasterLogicRecognizer_merge(result, logic_recognizer_child(self, l, context));
          break;
        }
        result = MasterLogicRecognizer_merge(result, logic_recognizer_child(self, car(l), context));
      }
      break;
    case NOT:
    case UMINUS:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case WSIZEOF:
    case CAST_TOINT:
      result = logic_recognizer_child(self, car(e), context);
      break;
    case NFUNCTION:
      result = EXP_SIMPLE;
      // The arguments are the list in the cdr; the car is not looked at.
      for (node_ptr l = cdr(e); l != nullptr; l = cdr(l)) {
        result = MasterLogicRecognizer_merge(result, logic_recognizer_child(self, car(l), context));
      }
      break;
    default:
      // Operators whose car and cdr both count. The ranges rest on the numeric order of the node
      // kinds, so a kind added inside one is treated the same way. For next(x) & y the children
      // give EXP_NEXT and EXP_SIMPLE, and the result is EXP_NEXT.
      if (kind == CASE || kind == COLON || kind == IFTHENELSE || (kind >= IMPLIES && kind <= AND) ||
          (kind >= EQUAL && kind <= DIVIDE) || (kind >= LSHIFT && kind <= CONCATENATION) ||
          kind == EXTEND || kind == WAREAD || kind == WAWRITE || kind == WRESIZE) {
        result = MasterLogicRecognizer_merge(logic_recognizer_child(self, car(e), context),
                                             logic_recognizer_child(self, cdr(e), context));
        break;
      }
      {
        // Unlike an expression without a recognizer, which yields EXP_ERROR, a kind that reaches
        // this point ends the program with status 1.
        KorvuEnv_ptr env = node_env_of(self);
        StreamMgr_nprint_error(node_env_streams(env), node_env_sexp_printer(env),
                               "Internal Error: unhandled operator in expr \n%N\n", e);
        ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
      }
  }
  // Stored once all visited children are merged, so a later query for the same pair skips the
  // whole subtree.
  master_logic_recognizer_insert_cache(master, key, result);
  return result;
}

// The flattener master, the walker base, definitions and the entry points.

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"

#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/util.h"

// ---------------------------------------------------------------------------
// Walker base

static node_ptr flattener_base_flatten(FlattenerBase_ptr self, SymbTable_ptr, hash_ptr, node_ptr,
                                       node_ptr, int) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "FlattenerBase: Pure virtual method flatten not implemented\n");
}

static void flattener_base_finalize(Object_ptr object, void*) {
  flattener_base_deinit(FLATTENER_BASE(object));
  FREE(object);
}

void flattener_base_init(FlattenerBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool can_handle_null) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, can_handle_null);
  reinterpret_cast<Object_ptr>(self)->finalize = flattener_base_finalize;
  self->flatten = flattener_base_flatten;
  self->pure = false;
}

void flattener_base_deinit(FlattenerBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

FlattenerBase_ptr FlattenerBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num) {
  FlattenerBase_ptr self = ALLOC(FlattenerBase_TAG, 1);
  flattener_base_init(self, env, name, low, num, false);
  return self;
}

node_ptr FlattenerBase_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                               node_ptr sexp, node_ptr context, int mode) {
  return self->flatten(self, st, def_hash, sexp, context, mode);
}

static node_ptr flattener_memo_flatten(MasterCompileFlattener_ptr master, FlattenerBase_ptr walker,
                                       SymbTable_ptr st, hash_ptr def_hash, node_ptr sexp,
                                       node_ptr context, int mode);

node_ptr flattener_base_throw_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                                      node_ptr sexp, node_ptr context, int mode) {
  StackDepth_check(node_env_of(self));
  auto* master = MASTER_COMPILE_FLATTENER(NODE_WALKER(self)->master);
  if (NodeWalker_can_handle(NODE_WALKER(self), sexp)) {
    return flattener_memo_flatten(master, self, st, def_hash, sexp, context, mode);
  }
  return master_compile_flattener_flatten(master, st, def_hash, sexp, context, mode);
}

// ---------------------------------------------------------------------------
// Master

namespace {

struct MemoKey {
  node_ptr sexp;
  node_ptr context;
  SymbTable_ptr st;
  hash_ptr def_hash;
  int mode;
  bool operator==(const MemoKey&) const = default;
};

struct MemoKeyHash {
  size_t operator()(const MemoKey& k) const {
    size_t h = std::hash<const void*>()(k.sexp);
    for (const void* p : {static_cast<const void*>(k.context), static_cast<const void*>(k.st),
                          static_cast<const void*>(k.def_hash)}) {
      h = h * 1000003u ^ std::hash<const void*>()(p);
    }
    return h * 31u + static_cast<size_t>(k.mode);
  }
};

}  // namespace

// An expression whose subexpressions are shared (the expanded body of a
// define read twice, a tableau built over a formula's subformulas) is
// flattened once per node rather than once per path to it: the core rules
// depend on the node, its context and the mode alone, so a node met again
// in the same flattening gets the same flat node. The result is then a
// graph with the sharing of its input, where it used to be a tree that
// doubles with each define of a chain naming the previous one twice.
struct FlattenMemo {
  std::unordered_map<MemoKey, node_ptr, MemoKeyHash> done;
  // Whether a flat node is free of the nodes below, which stay apart.
  std::unordered_map<node_ptr, bool> plain;
  // The answer of plain for the flat body of each define (keyed by the
  // cache of flat bodies and the define's name), with the body it was given
  // for. Unlike the above it outlives a flattening: a chain of defines,
  // each flattened on its own, would otherwise search the bodies below each
  // one again. An answer counts only while the cache still holds its body.
  std::map<std::pair<hash_ptr, node_ptr>, std::pair<node_ptr, bool>> define_plain;
};

namespace {

// One flattening under way, the outermost of which empties the memo on
// its way out, so that no result outlives a change of the symbol table.
struct FlattenSession {
  MasterCompileFlattener_ptr m;
  explicit FlattenSession(MasterCompileFlattener_ptr master) : m(master) { ++m->depth; }
  FlattenSession(const FlattenSession&) = delete;
  FlattenSession& operator=(const FlattenSession&) = delete;
  ~FlattenSession() {
    if (--m->depth == 0) {
      m->memo->done.clear();
      m->memo->plain.clear();
    }
  }
};

}  // namespace

// Nodes whose occurrences are told apart after flattening: each
// nondeterministic choice (a set, a range) is a choice of its own, and
// each case without a default is reported where it occurs. A flat node
// that holds one is built afresh for each occurrence, as before, so that
// only nodes free of them are shared. A case or if-then-else is no choice
// by itself (it is one only through a set or range among its operands,
// which the walk below finds), so it stays apart only for its note: the
// last cell of every case chain ends in a failure, which the checks
// report unless the cell's condition is TRUE (a default).
static bool flattener_apart_node(node_ptr n) {
  switch (node_get_type(n)) {
    case UNION:
    case TWODOTS:
      return true;
    case CASE:
    case IFTHENELSE: {
      node_ptr rest = cdr(n);
      if (rest == nullptr || node_get_type(rest) != FAILURE) return false;
      node_ptr item = car(n);
      return item == nullptr || node_get_type(item) != COLON || car(item) == nullptr ||
             node_get_type(car(item)) != TRUE;
    }
    default:
      return false;
  }
}

// The kinds whose children are no expressions to search (names, numbers,
// words, array structures, types).
static bool flattener_opaque_kind(node_ptr n) {
  switch (node_get_type(n)) {
    case ATOM:
    case BIT:
    case TYPEOF:
    case ITYPE:
    case INTERNAL_ARRAY_STRUCT:
      return true;
    default:
      return node_is_leaf(n);
  }
}

static bool flattener_is_plain(FlattenMemo& memo, node_ptr root) {
  std::vector<std::pair<node_ptr, bool>> todo{{root, false}};
  auto known = [&](node_ptr n, bool* value) {
    if (n == nullptr || flattener_opaque_kind(n)) {
      *value = true;
      return true;
    }
    if (flattener_apart_node(n)) {
      *value = false;
      return true;
    }
    auto it = memo.plain.find(n);
    if (it == memo.plain.end()) return false;
    *value = it->second;
    return true;
  };
  while (!todo.empty()) {
    auto [n, children_done] = todo.back();
    todo.pop_back();
    bool value;
    if (known(n, &value)) continue;
    if (children_done) {
      bool l;
      bool r;
      known(car(n), &l);
      known(cdr(n), &r);
      memo.plain.emplace(n, l && r);
      continue;
    }
    todo.push_back({n, true});
    todo.push_back({cdr(n), false});
    todo.push_back({car(n), false});
  }
  bool value;
  known(root, &value);
  return value;
}

// The core kinds that are expressions, whose flat form may be shared. A
// list, an assignment or a statement is built afresh for each occurrence,
// as callers may extend it in place.
static bool flattener_memo_kind(node_ptr sexp) {
  if (sexp == nullptr || node_is_leaf(sexp)) return false;
  switch (node_get_type(sexp)) {
    case CONS:
    case EQDEF:
    case PRED:
    case SPEC:
    case LTLSPEC:
    case PSLSPEC:
    case INVARSPEC:
    case COMPUTE:
    case DEFINE_PROPERTY:
    case PSYNTH_PROB:
    case KLTL_PROB:
    case INTERNAL_ARRAY_STRUCT:
      return false;
    default:
      return true;
  }
}

static node_ptr flattener_memo_flatten(MasterCompileFlattener_ptr master, FlattenerBase_ptr walker,
                                       SymbTable_ptr st, hash_ptr def_hash, node_ptr sexp,
                                       node_ptr context, int mode) {
  const bool memo = walker->pure && flattener_memo_kind(sexp);
  const MemoKey key{sexp, context, st, def_hash, mode};
  if (memo) {
    auto it = master->memo->done.find(key);
    if (it != master->memo->done.end()) return it->second;
  }
  const FlattenSession session(master);
  node_ptr res = FlattenerBase_flatten(walker, st, def_hash, sexp, context, mode);
  if (memo && flattener_is_plain(*master->memo, res)) master->memo->done.emplace(key, res);
  return res;
}

static void master_compile_flattener_finalize(Object_ptr object, void*) {
  delete MASTER_COMPILE_FLATTENER(object)->memo;
  Slist_ptr blocks = MASTER_COMPILE_FLATTENER(object)->array_blocks;
  while (!Slist_is_empty(blocks)) MMfree(Slist_pop(blocks));
  Slist_destroy(blocks);
  master_node_walker_deinit(MASTER_NODE_WALKER(object));
  FREE(object);
}

void master_compile_flattener_init(MasterCompileFlattener_ptr self, KorvuEnv_ptr env) {
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  self->array_blocks = Slist_create();
  self->memo = new FlattenMemo;
  self->depth = 0;
  reinterpret_cast<Object_ptr>(self)->finalize = master_compile_flattener_finalize;
}

MasterCompileFlattener_ptr MasterCompileFlattener_create(KorvuEnv_ptr env) {
  MasterCompileFlattener_ptr self = ALLOC(MasterCompileFlattener_TAG, 1);
  master_compile_flattener_init(self, env);
  return self;
}

void MasterCompileFlattener_destroy(MasterCompileFlattener_ptr self) {
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

hash_ptr master_compile_flattener_get_def_hash(MasterCompileFlattener_ptr, SymbTable_ptr st) {
  return SymbTable_get_handled_hash_ptr(st, "compile_flatten_def_hash", nullptr, nullptr, nullptr,
                                        nullptr, SymbTable_clear_handled_remove_action_hash,
                                        nullptr);
}

node_ptr master_compile_flattener_flatten(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                          hash_ptr def_hash, node_ptr sexp, node_ptr context,
                                          int mode) {
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(walkers, it));
    if (NodeWalker_can_handle(w, sexp)) {
      return flattener_memo_flatten(self, FLATTENER_BASE(w), st, def_hash, sexp, context, mode);
    }
  }
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "Error: no compatible flattener found for expression:\n");
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N", sexp);
  StreamMgr_print_error(streams, "\n");
  StreamMgr_nprint_error(streams, node_env_sexp_printer(env), "%N", sexp);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

node_ptr MasterCompileFlattener_flatten(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                        node_ptr sexp, node_ptr context) {
  return master_compile_flattener_flatten(self, st, master_compile_flattener_get_def_hash(self, st),
                                          sexp, context, Flattener_Get_Def_Mode);
}

node_ptr MasterCompileFlattener_flatten_expand_define(MasterCompileFlattener_ptr self,
                                                      SymbTable_ptr st, node_ptr sexp,
                                                      node_ptr context) {
  return master_compile_flattener_flatten(self, st, master_compile_flattener_get_def_hash(self, st),
                                          sexp, context, Flattener_Expand_Def_Mode);
}

// The defines a body names directly (through parameters too), in order of
// appearance, each once.
static void flattener_collect_defines(SymbTable_ptr st, node_ptr body, node_ptr context,
                                      std::vector<node_ptr>* out) {
  std::vector<std::pair<node_ptr, node_ptr>> work{{body, context}};
  // A body that shares subexpressions is walked as a graph: a
  // subexpression met again names nothing new.
  std::set<std::pair<node_ptr, node_ptr>> seen;
  while (!work.empty()) {
    auto [e, ctx] = work.back();
    work.pop_back();
    if (e == nullptr || node_is_leaf(e)) continue;
    if (!seen.insert({e, ctx}).second) continue;
    const int kind = node_get_type(e);
    if (kind == CONTEXT) {
      work.push_back({cdr(e), car(e)});
      continue;
    }
    if (kind == ATOM || kind == DOT || kind == ARRAY) {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, ctx);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      if (ResolveSymbol_is_error(rs)) continue;  // reported by the real flattening
      if (ResolveSymbol_is_define(rs)) {
        out->push_back(name);
        continue;
      }
      if (ResolveSymbol_is_parameter(rs)) {
        work.push_back({SymbTable_get_flatten_actual_parameter(st, name), nullptr});
        continue;
      }
      if (kind == ATOM || kind == DOT || ResolveSymbol_is_defined(rs)) continue;
    }
    if (kind == ATOM || kind == NUMBER) continue;
    // Right first so that the left operand's defines come out first.
    work.push_back({cdr(e), ctx});
    work.push_back({car(e), ctx});
  }
}

static node_ptr flattener_flatten_define_body(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                              hash_ptr def_hash, node_ptr name) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(self));
  const FlattenSession session(self);
  node_ptr body = master_compile_flattener_flatten(
      self, st, def_hash, SymbTable_get_define_body(st, name),
      SymbTable_get_define_context(st, name), Flattener_Expand_Def_Mode);
  ErrorMgr_io_atom_pop(errmgr);
  insert_assoc(def_hash, name, body);
  if (body != nullptr) {
    self->memo->define_plain[{def_hash, name}] = {body, flattener_is_plain(*self->memo, body)};
  }
  return body;
}

// Fills the cache for a define whose entry is missing. The defines its body
// names are done first, depth first with an explicit stack, so that a long
// chain of defines does not nest one flattening inside the other.
static void flattener_build_definition(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                       hash_ptr def_hash, node_ptr name) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(self));
  struct Frame {
    node_ptr name;
    std::vector<node_ptr> children;
    size_t next;
  };
  std::vector<Frame> stack;
  NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(self));
  auto open = [&](node_ptr n) {
    insert_assoc(def_hash, n, FLATTENER_BUILDING_MARK);
    // The stack entry carries the line of the definition, for the report.
    node_ptr body = SymbTable_get_define_body(st, n);
    ErrorMgr_io_atom_push(errmgr,
                          NodeMgr_new_lined_node(nmgr, node_get_type(n), car(n), cdr(n),
                                                 body == nullptr ? 0 : node_get_lineno(body)));
    Frame f{n, {}, 0};
    flattener_collect_defines(st, SymbTable_get_define_body(st, n),
                              SymbTable_get_define_context(st, n), &f.children);
    stack.push_back(std::move(f));
  };
  try {
    open(name);
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.children.size()) {
        node_ptr child = top.children[top.next++];
        node_ptr cached = static_cast<node_ptr>(find_assoc(def_hash, child));
        if (cached == FLATTENER_BUILDING_MARK) ErrorMgr_error_circular(errmgr, child);
        if (cached == nullptr) open(child);
        continue;
      }
      flattener_flatten_define_body(self, st, def_hash, top.name);
      stack.pop_back();
    }
  } catch (...) {
    // Leave no define marked as being built: a later request must not be
    // taken for a circular definition.
    for (const Frame& f : stack) {
      if (find_assoc(def_hash, f.name) == FLATTENER_BUILDING_MARK) remove_assoc(def_hash, f.name);
    }
    throw;
  }
}

static node_ptr flattener_get_definition(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                         hash_ptr def_hash, node_ptr name, int mode) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(self));
  if (SymbTable_is_symbol_var(st, name) || SymbTable_is_symbol_constant(st, name)) return name;
  if (SymbTable_is_symbol_define(st, name)) {
    node_ptr body = static_cast<node_ptr>(find_assoc(def_hash, name));
    if (body == FLATTENER_BUILDING_MARK) ErrorMgr_error_circular(errmgr, name);
    if (body == nullptr) {
      flattener_build_definition(self, st, def_hash, name);
      body = static_cast<node_ptr>(find_assoc(def_hash, name));
    }
    if (mode == Flattener_Expand_Def_Mode ||
        (body != nullptr && node_get_type(body) == INTERNAL_ARRAY_STRUCT)) {
      if (body != nullptr && self->depth > 0) {
        auto known = self->memo->define_plain.find({def_hash, name});
        if (known != self->memo->define_plain.end() && known->second.first == body) {
          self->memo->plain.emplace(body, known->second.second);
        }
      }
      return body;
    }
    return name;
  }
  if (SymbTable_is_symbol_array_define(st, name) || SymbTable_is_symbol_variable_array(st, name) ||
      SymbTable_is_symbol_function(st, name)) {
    return name;
  }
  ErrorMgr_error_undefined(errmgr, name);
}

node_ptr master_compile_flattener_get_definition(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                                 hash_ptr def_hash, node_ptr name, int mode) {
  return flattener_get_definition(self, st, def_hash, name, mode);
}

node_ptr MasterCompileFlattener_get_definition(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                               node_ptr name, int mode) {
  return flattener_get_definition(self, st, master_compile_flattener_get_def_hash(self, st), name,
                                  mode);
}

void MasterCompileFlattener_remove_define_info(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                               node_ptr name) {
  hash_ptr h = master_compile_flattener_get_def_hash(self, st);
  if (find_assoc(h, name) != nullptr) insert_assoc(h, name, nullptr);
  self->memo->define_plain.erase({h, name});
}

// ---------------------------------------------------------------------------
// Entry points

static node_ptr flatten_protected(SymbTable_ptr st, node_ptr sexp, node_ptr context, int mode) {
  KorvuEnv_ptr env = node_env_of(st);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  MasterCompileFlattener_ptr master = compile_env_flattener(env);
  node_ptr res = nullptr;
  const bool ok = ErrorMgr_protect(errmgr, [&] {
    res = master_compile_flattener_flatten(
        master, st, master_compile_flattener_get_def_hash(master, st), sexp, context, mode);
  });
  // The pending definition stack goes out, then the error moves on outwards.
  if (!ok) ErrorMgr_rpterr(errmgr, "");
  return res;
}

node_ptr Compile_FlattenSexp(SymbTable_ptr st, node_ptr sexp, node_ptr context) {
  return flatten_protected(st, sexp, context, Flattener_Get_Def_Mode);
}

node_ptr Compile_FlattenSexpExpandDefine(SymbTable_ptr st, node_ptr sexp, node_ptr context) {
  return flatten_protected(st, sexp, context, Flattener_Expand_Def_Mode);
}

node_ptr Flatten_GetDefinition(SymbTable_ptr st, node_ptr name, bool expand) {
  return MasterCompileFlattener_get_definition(
      compile_env_flattener(node_env_of(st)), st, name,
      expand ? Flattener_Expand_Def_Mode : Flattener_Get_Def_Mode);
}

void Flatten_remove_symbol_info(KorvuEnv_ptr env, node_ptr name) {
  auto* modules = static_cast<hash_ptr>(KorvuEnv_get_value(env, "compile_module_hash"));
  if (modules != nullptr && find_assoc(modules, name) != nullptr) {
    insert_assoc(modules, name, nullptr);
  }
  auto* st = compile_env_symb_table(env);
  MasterCompileFlattener_ptr master = compile_env_flattener(env);
  if (st != nullptr && master != nullptr)
    MasterCompileFlattener_remove_define_info(master, st, name);
}

// ---------------------------------------------------------------------------
// Package

void FlatteningPkg_init(KorvuEnv_ptr env) {
  if (opt_verbose_level_gt(node_env_options(env), 4)) {
    Logger_log(node_env_logger(env),
               "Instantiating the Flattener instance within the given environment...\n");
  }
  MasterCompileFlattener_ptr master = MasterCompileFlattener_create(env);
  MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master),
                                   NODE_WALKER(FlattenerCore_create(env, "Flattener core")));
  KorvuEnv_set_value(env, ENV_FLATTENER, master);
}

void FlatteningPkg_quit(KorvuEnv_ptr env) {
  auto* master = static_cast<MasterCompileFlattener_ptr>(KorvuEnv_remove_value(env, ENV_FLATTENER));
  if (opt_verbose_level_gt(node_env_options(env), 4)) {
    Logger_log(node_env_logger(env),
               "Clearing the Flattener instance in the given environment...\n");
  }
  if (master != nullptr) MasterCompileFlattener_destroy(master);
}

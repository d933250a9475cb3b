// The dependency master, the base walker, the memo table and the symbol
// dependencies shared by every walker.

#include "korvu/core/compile/dependency/FormulaDependency.h"

#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/DependencyBase_private.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// ---------------------------------------------------------------------------
// Memo table

static enum st_retval formula_dependency_hash_free(void* key, void* value, void* arg) {
  (void)arg;
  // The table owns its heap keys and its sets, so both are released. The two markers are not real
  // sets and must never reach Set_ReleaseSet.
  Tuple5_destroy(static_cast<Tuple5_ptr>(key));
  Set_t set = static_cast<Set_t>(value);
  if (set != DEPENDENCY_EMPTY_MARK && set != DEPENDENCY_IN_PROGRESS_MARK) Set_ReleaseSet(set);
  return ST_DELETE;
}

static enum st_retval formula_dependency_constants_free(void*, void* value, void*) {
  // Used at shutdown for the constants table, whose keys are nodes and are left alone.
  Set_ReleaseSet(static_cast<Set_t>(value));
  return ST_DELETE;
}

hash_ptr formula_dependency_get_hash(FormulaDependency_ptr self, SymbTable_ptr st) {
  (void)self;
  // The table is attached to the symbol table under a fixed name, so queries on one symbol table
  // share their answers. self is not used, which is what lets DependencyPkg_quit pass null.
  return SymbTable_get_handled_hash_ptr(st, "fdh", Tuple5_compare, Tuple5_hash,
                                        formula_dependency_hash_free, nullptr,
                                        SymbTable_clear_handled_remove_action_hash, nullptr);
}

// Fills storage supplied by the caller. The five parts are what an answer varies with, and leaving
// one out would give one query the answer of another: x asked with time -2 and again with time -1
// has two separate entries.
void formula_dependency_mk_hash_key(node_ptr e, node_ptr c, DependencyFilter filter,
                                    bool preserve_time, int time, Tuple5_ptr key) {
  Tuple5_init(key, e, c, PTR_FROM_INT(void*, static_cast<int>(filter)),
              PTR_FROM_INT(void*, preserve_time ? 1 : 0), PTR_FROM_INT(void*, time));
  Tuple5_freeze(key);
}

Set_t formula_dependency_lookup_hash(hash_ptr table, Tuple5_ptr key) {
  return static_cast<Set_t>(find_assoc(table, key));
}

// Callers build their keys in a stack frame, whereas a key in the table has to last as long as its
// entry.
static Tuple5_ptr dep_heap_key(Tuple5_ptr key) {
  Tuple5_ptr k = Tuple5_create(Tuple5_get_first(key), Tuple5_get_second(key), Tuple5_get_third(key),
                               Tuple5_get_forth(key), Tuple5_get_fifth(key));
  Tuple5_freeze(k);
  return k;
}

// Stores a value under a key; the key is copied to the heap when new.
void formula_dependency_insert_hash(hash_ptr table, Tuple5_ptr key, Set_t value) {
  if (value != nullptr && value != DEPENDENCY_EMPTY_MARK && value != DEPENDENCY_IN_PROGRESS_MARK) {
    // The table keeps a copy of its own, so the caller still owns value. The copy is taken before
    // the old entry is dropped, which matters if both are the same set.
    value = Set_Copy(Set_Freeze(value));
  }
  // st_delete takes the key through this pointer and writes back the one that was stored, which is
  // the heap copy to destroy; the caller's key is never freed here.
  void* old_key = key;
  void* old_value = nullptr;
  // Replacement is the normal course for a define, whose in-progress marker gives way to its
  // answer. The old entry leaves together with its key, since a new heap key is made below.
  if (st_lookup(table, key, &old_value)) {
    st_delete(table, &old_key, nullptr);
    Tuple5_destroy(static_cast<Tuple5_ptr>(old_key));
    Set_t old = static_cast<Set_t>(old_value);
    if (old != nullptr && old != DEPENDENCY_EMPTY_MARK && old != DEPENDENCY_IN_PROGRESS_MARK) {
      Set_ReleaseSet(old);
    }
  }
  insert_assoc(table, dep_heap_key(key), value);
}

// Drops an entry with its key and, unless the value is a marker, its set. A key that is not in the
// table changes nothing.
static void dep_remove_key(hash_ptr table, Tuple5_ptr key) {
  void* stored = key;
  void* value = nullptr;
  if (st_delete(table, &stored, &value)) {
    Tuple5_destroy(static_cast<Tuple5_ptr>(stored));
    Set_t old = static_cast<Set_t>(value);
    if (old != nullptr && old != DEPENDENCY_EMPTY_MARK && old != DEPENDENCY_IN_PROGRESS_MARK) {
      Set_ReleaseSet(old);
    }
  }
}

Set_t formula_dependency_lookup_result(KorvuEnv_ptr env, hash_ptr table, Tuple5_ptr key,
                                       node_ptr name, bool* hit) {
  Set_t res = formula_dependency_lookup_hash(table, key);
  *hit = res != nullptr;
  if (res == nullptr) return nullptr;
  // The marker separates an answer known to be empty from one not yet known, which a null value
  // could not do.
  if (res == DEPENDENCY_EMPTY_MARK) return Set_MakeEmpty();
  // Raises the error and does not come back; the marker must not reach Set_Copy below.
  if (res == DEPENDENCY_IN_PROGRESS_MARK) ErrorMgr_error_circular(node_env_error_mgr(env), name);
  return Set_Copy(res);
}

// The table gets its own copy and result is handed back still owned by the caller, so a caller
// that does not want it has to release it.
static Set_t dep_store(hash_ptr table, Tuple5_ptr key, Set_t result) {
  formula_dependency_insert_hash(table, key, Set_IsEmpty(result) ? DEPENDENCY_EMPTY_MARK : result);
  return result;
}

// ---------------------------------------------------------------------------
// Base walker

static Set_t dependency_base_get_dependencies(DependencyBase_ptr self, SymbTable_ptr, node_ptr,
                                              node_ptr, DependencyFilter, bool, int, hash_ptr) {
  // Reached when the slot is left as the base init set it, as in a walker made by
  // DependencyBase_create.
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "DependencyBase: Pure virtual method get_dependencies not implemented\n");
}

// Runs for core and PSL walkers too, as their init routines install no finalizer. That is enough
// because their records add nothing that needs releasing.
static void dependency_base_finalize(Object_ptr object, void*) {
  dependency_base_deinit(DEPENDENCY_BASE(object));
  FREE(object);
}

void dependency_base_init(DependencyBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num, bool can_handle_null) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, can_handle_null);
  // Set after the parent's init so that this finalizer is the one in place. Its FREE pairs with
  // the ALLOC in the create functions.
  reinterpret_cast<Object_ptr>(self)->finalize = dependency_base_finalize;
  self->get_dependencies = dependency_base_get_dependencies;
}

void dependency_base_deinit(DependencyBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

DependencyBase_ptr DependencyBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num) {
  DependencyBase_ptr self = ALLOC(DependencyBase_TAG, 1);
  // The last argument makes this walker refuse a null formula, unlike the core and PSL walkers.
  dependency_base_init(self, env, name, low, num, false);
  return self;
}

void DependencyBase_destroy(DependencyBase_ptr self) {
  // Goes through the finalizer stored in the object, so it also works for a derived walker.
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

Set_t DependencyBase_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr formula,
                                      node_ptr context, DependencyFilter filter, bool preserve_time,
                                      int time, hash_ptr dependencies_hash) {
  // Plain dispatch, with neither a null check nor a memo lookup; the routines in this file that
  // call it have done both beforehand.
  return self->get_dependencies(self, st, formula, context, filter, preserve_time, time,
                                dependencies_hash);
}

Set_t dependency_base_throw_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st,
                                             node_ptr formula, node_ptr context,
                                             DependencyFilter filter, bool preserve_time, int time,
                                             hash_ptr dependencies_hash) {
  // The recursion through operands passes this point, so a formula nested too deeply ends in an
  // error here instead of running out of stack.
  StackDepth_check(node_env_of(self));
  if (!NodeWalker_can_handle(NODE_WALKER(self), formula)) {
    return formula_dependency_get_dependencies(FORMULA_DEPENDENCY(NODE_WALKER(self)->master), st,
                                               formula, context, filter, preserve_time, time,
                                               dependencies_hash);
  }
  // A zero filter selects nothing, so the answer is known without a walk and takes no room in the
  // table.
  if (formula == nullptr || filter == 0) return Set_MakeEmpty();
  Tuple5 key;
  formula_dependency_mk_hash_key(formula, context, filter, preserve_time, time, &key);
  bool hit;
  Set_t res =
      formula_dependency_lookup_result(node_env_of(self), dependencies_hash, &key, formula, &hit);
  if (hit) return res;
  return DependencyBase_get_dependencies(self, st, formula, context, filter, preserve_time, time,
                                         dependencies_hash);
}

// ---------------------------------------------------------------------------
// Master

static void formula_dependency_finalize(Object_ptr object, void*) {
  master_node_walker_deinit(MASTER_NODE_WALKER(object));
  FREE(object);
}

void formula_dependency_init(FormulaDependency_ptr self, KorvuEnv_ptr env) {
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  reinterpret_cast<Object_ptr>(self)->finalize = formula_dependency_finalize;
}

FormulaDependency_ptr FormulaDependency_create(KorvuEnv_ptr env) {
  FormulaDependency_ptr self = ALLOC(FormulaDependency_TAG, 1);
  formula_dependency_init(self, env);
  return self;
}

void FormulaDependency_destroy(FormulaDependency_ptr self) {
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

// Entry point for a node of any kind: the first walker in the list that can handle the formula
// answers, after the same checks and memo lookup as in the base routine. If none can, the result
// is the empty set and not an error.
Set_t formula_dependency_get_dependencies(FormulaDependency_ptr self, SymbTable_ptr st,
                                          node_ptr formula, node_ptr context,
                                          DependencyFilter filter, bool preserve_time, int time,
                                          hash_ptr dependencies_hash) {
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    DependencyBase_ptr walker = DEPENDENCY_BASE(NodeList_get_elem_at(walkers, it));
    if (!NodeWalker_can_handle(NODE_WALKER(walker), formula)) continue;
    if (formula == nullptr || filter == 0) return Set_MakeEmpty();
    Tuple5 key;
    formula_dependency_mk_hash_key(formula, context, filter, preserve_time, time, &key);
    bool hit;
    Set_t res =
        formula_dependency_lookup_result(node_env_of(self), dependencies_hash, &key, formula, &hit);
    if (hit) return res;
    return DependencyBase_get_dependencies(walker, st, formula, context, filter, preserve_time,
                                           time, dependencies_hash);
  }
  return Set_MakeEmpty();
}

// Gives a member the time at which it was read. For x, time -1 gives next(x), time 3 gives x at
// time 3, and -2, the value a query starts with, leaves x as it is.
static node_ptr dep_wrap_time(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr name, int time) {
  if (time == -1) return ExprMgr_next(wff_env_expr_mgr(env), name, st);
  if (time >= 0) return ExprMgr_attime(wff_env_expr_mgr(env), name, time, st);
  return name;
}

// The end of a lookup whose name matched no class of symbol: prints the name with the
// environment's printer and exits through the error manager.
[[noreturn]] static void dep_undefined_symbol(KorvuEnv_ptr env, node_ptr name) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  StreamMgr_nprint_error(streams, printer, "Undefined symbol \"%N\"\n", name);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The defines a body names directly, outside next and timed operators (so
// that they are asked with the same filter and time), through parameters.
static void dep_collect_defines(SymbTable_ptr st, node_ptr body, node_ptr context,
                                std::vector<node_ptr>* out) {
  // Each item pairs an expression with the context it is read in. The explicit stack keeps a
  // deeply nested body from using up the call stack.
  std::vector<std::pair<node_ptr, node_ptr>> work{{body, context}};
  // A body that shares subexpressions (an expanded define read twice) is
  // walked as a graph: a subexpression met again names nothing new.
  std::set<std::pair<node_ptr, node_ptr>> seen;
  while (!work.empty()) {
    auto [e, ctx] = work.back();
    work.pop_back();
    if (e == nullptr || node_is_leaf(e)) continue;
    // The context is part of the pair, as the same node can name different symbols in two
    // contexts.
    if (!seen.insert({e, ctx}).second) continue;
    const int kind = node_get_type(e);
    // Skipping a subexpression loses no dependency: a define left out here is still found when the
    // body itself is walked, and then starts a chain of its own inside that walk. Under NEXT and
    // ATTIME the filter or time may change, so an entry made ahead with the present ones could
    // have the wrong key.
    if (kind == NEXT || kind == ATTIME || kind == NUMBER || kind >= 1000) continue;
    if (kind == CONTEXT) {
      work.push_back({cdr(e), car(e)});
      continue;
    }
    if (kind == ATOM || kind == DOT || kind == ARRAY) {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, ctx);
      // Not reported here; the walk of the body resolves its symbols again and deals with them
      // there.
      if (ResolveSymbol_is_error(rs)) continue;
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      if (ResolveSymbol_is_define(rs)) {
        // The body of this define is not entered, as it gets its own frame in dep_define_chain.
        // Two spellings of one define can put its name in the list twice; the second is found
        // answered by then and is skipped.
        out->push_back(name);
        continue;
      }
      if (ResolveSymbol_is_parameter(rs)) {
        // The actual parameter comes already flattened, so it is read in the null context.
        work.push_back({SymbTable_get_flatten_actual_parameter(st, name), nullptr});
        continue;
      }
      // An ARRAY with no symbol of its own goes on to its operands, since the array or the index
      // may name defines. Other names end here.
      if (kind != ARRAY || ResolveSymbol_is_defined(rs)) continue;
    }
    // The cdr is pushed first so that the car is taken first and the defines are collected from
    // left to right.
    work.push_back({cdr(e), ctx});
    work.push_back({car(e), ctx});
  }
}

// The dependencies of a define not yet in the memo table. The defines its
// body names are done first, depth first with an explicit stack, so that a
// long chain of defines does not nest one walk inside the other.
static Set_t dep_define_chain(FormulaDependency_ptr self, SymbTable_ptr st, node_ptr name,
                              DependencyFilter filter, bool preserve_time, int time,
                              hash_ptr hash) {
  KorvuEnv_ptr env = node_env_of(self);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // A define being worked on: its name, the defines collected from its body, and the index of the
  // next of these to look at. While its frame is on the stack, its table entry is the in-progress
  // marker.
  struct Frame {
    node_ptr name;
    std::vector<node_ptr> children;
    size_t next;
  };
  // The names are resolved, so the context is null. The key must match the one built in
  // formula_dependency_get_definition_dependencies, or the answers stored here would not be found.
  auto key_of = [&](node_ptr n, Tuple5* key) {
    formula_dependency_mk_hash_key(n, nullptr, filter, preserve_time, time, key);
  };
  std::vector<Frame> stack;
  auto open = [&](node_ptr n) {
    Tuple5 key;
    key_of(n, &key);
    // The marker goes in before the children are visited, so that a path leading back to this
    // define meets it.
    formula_dependency_insert_hash(hash, &key, DEPENDENCY_IN_PROGRESS_MARK);
    ErrorMgr_io_atom_push(errmgr, n);
    Frame f{n, {}, 0};
    dep_collect_defines(st, SymbTable_get_define_body(st, n), SymbTable_get_define_context(st, n),
                        &f.children);
    stack.push_back(std::move(f));
  };
  Set_t res = nullptr;
  try {
    open(name);
    // With d1 := d2 & x and d2 := y, d1 is opened and then d2. The body of d2 gives {y}, which is
    // stored; the body of d1 then finds d2 in the table and gives {y, x}. With DEFINE in the
    // filter, d2 and d1 join the sets as well.
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.children.size()) {
        // The child is read and the index moved on before open is called, because open can grow
        // the vector and leave top dangling. The loop then starts over with a fresh reference.
        node_ptr child = top.children[top.next++];
        Tuple5 key;
        key_of(child, &key);
        Set_t known = formula_dependency_lookup_hash(hash, &key);
        // The child is itself still unfinished, so its definition has led back to it: with a := b
        // and b := a, the error comes when b looks at a.
        if (known == DEPENDENCY_IN_PROGRESS_MARK) ErrorMgr_error_circular(errmgr, child);
        // A child that has an answer, even the empty marker, needs no frame. known belongs to the
        // table and is not released.
        if (known == nullptr) open(child);
        continue;
      }
      node_ptr n = top.name;
      // The defines collected from the body have their entries by now, so this walk reads them
      // from the table instead of descending into them.
      Set_t deps = formula_dependency_get_dependencies(self, st, SymbTable_get_define_body(st, n),
                                                       SymbTable_get_define_context(st, n), filter,
                                                       preserve_time, time, hash);
      ErrorMgr_io_atom_pop(errmgr);
      // Added before the set is stored, so that a define reading this one receives its name
      // through the memo too.
      if (filter & DEPENDENCY_FILTER_DEFINE) deps = Set_AddMember(deps, n);
      Tuple5 key;
      key_of(n, &key);
      stack.pop_back();
      // The bottom frame is the define that was asked for, and its set goes to the caller. The
      // others were computed for the table, which has its own copy, so theirs are released.
      if (stack.empty()) {
        res = dep_store(hash, &key, deps);
      } else {
        Set_ReleaseSet(dep_store(hash, &key, deps));
      }
    }
  } catch (...) {
    // A failed walk must not leave a define looking circular to a later,
    // unrelated request.
    for (const Frame& f : stack) {
      Tuple5 key;
      key_of(f.name, &key);
      // Answers finished before the failure are complete in themselves and stay in the table; the
      // marker is what gets removed.
      if (formula_dependency_lookup_hash(hash, &key) == DEPENDENCY_IN_PROGRESS_MARK)
        dep_remove_key(hash, &key);
    }
    throw;
  }
  return res;
}

// Answers for a resolved name according to its class of symbol. The tests run in order and the
// first that matches decides; a name that matches none ends the program with the undefined symbol
// error.
Set_t formula_dependency_get_definition_dependencies(FormulaDependency_ptr self, SymbTable_ptr st,
                                                     node_ptr name, DependencyFilter filter,
                                                     bool preserve_time, int time,
                                                     hash_ptr dependencies_hash) {
  KorvuEnv_ptr env = node_env_of(self);
  if (SymbTable_is_symbol_var(st, name) || SymbTable_is_symbol_parameter(st, name)) {
    const bool is_input = SymbTable_is_symbol_input_var(st, name);
    bool selected;
    if (SymbTable_is_symbol_parameter(st, name)) {
      // A parameter is reported whatever the filter says.
      selected = true;
    } else if (is_input) {
      selected = (filter & DEPENDENCY_FILTER_INPUT) != 0;
    } else if (SymbTable_is_symbol_frozen_var(st, name)) {
      selected = (filter & DEPENDENCY_FILTER_FROZEN) != 0;
    } else {
      // There is no test for NEXT, because the walk has already turned that bit into CURRENT below
      // a next. With NEXT alone in the filter, a plain x gives nothing, while next(x) gives x.
      selected = (filter & DEPENDENCY_FILTER_CURRENT) != 0;
    }
    if (!selected) return Set_MakeEmpty();
    node_ptr member = name;
    // A parameter is never given a time, and an input variable gets no next around it, though it
    // is still wrapped for a time of 0 or more.
    const bool bare = SymbTable_is_symbol_parameter(st, name) || (is_input && time == -1);
    if (preserve_time && !bare) member = dep_wrap_time(env, st, name, time);
    return Set_MakeSingleton(member);
  }
  if (SymbTable_is_symbol_function(st, name)) {
    return (filter & DEPENDENCY_FILTER_FUNCTION) ? Set_MakeSingleton(name) : Set_MakeEmpty();
  }
  if (SymbTable_is_symbol_define(st, name)) {
    Tuple5 key;
    formula_dependency_mk_hash_key(name, nullptr, filter, preserve_time, time, &key);
    bool hit;
    Set_t res = formula_dependency_lookup_result(env, dependencies_hash, &key, name, &hit);
    if (hit) return res;
    // The chain stores the answer for this name itself, so nothing is inserted here.
    return dep_define_chain(self, st, name, filter, preserve_time, time, dependencies_hash);
  }
  if (SymbTable_is_symbol_array_define(st, name)) {
    Set_t res =
        formula_dependency_get_dependencies(self, st, SymbTable_get_array_define_body(st, name),
                                            SymbTable_get_array_define_context(st, name), filter,
                                            preserve_time, time, dependencies_hash);
    if (filter & DEPENDENCY_FILTER_DEFINE) res = Set_AddMember(res, name);
    return res;
  }
  if (SymbTable_is_symbol_variable_array(st, name)) {
    NodeMgr_ptr nmgr = node_env_node_mgr(env);
    SymbType_ptr type = SymbTable_get_variable_array_type(st, name);
    Set_t res = Set_MakeEmpty();
    // A whole array stands for its elements. Each becomes an ARRAY node that is looked up as a
    // name in its own right, so an array of arrays unfolds by recursion until variables are
    // reached, and the filter is applied there.
    auto add_element = [&](node_ptr index) {
      node_ptr elem = NodeMgr_find_node(nmgr, ARRAY, name, index);
      Set_t part = formula_dependency_get_definition_dependencies(
          self, st, elem, filter, preserve_time, time, dependencies_hash);
      res = Set_Union(res, part);
      Set_ReleaseSet(part);
    };
    if (SymbType_is_wordarray(type)) {
      auto* wmgr = utils_env_word_number_mgr(env);
      const int width = SymbType_get_wordarray_awidth(type);
      const uint64_t count = width >= 64 ? 0 : (uint64_t{1} << width);
      // An address width of 2 gives four elements, indexed by the word constants 0 to 3.
      for (uint64_t i = 0; i < count; ++i) {
        add_element(NodeMgr_find_node(
            nmgr, NUMBER_UNSIGNED_WORD,
            NODE_PTR(WordNumberMgr_integer_to_word_number(wmgr, i, width)), nullptr));
      }
    } else {
      // Counted wide: the highest index may be the largest int.
      const long long high = SymbType_get_array_upper_bound(type);
      ExprMgr_ptr emgr = wff_env_expr_mgr(env);
      // Both bounds are included, so -1 to 1 adds three elements. A lower bound above the upper
      // one leaves the set empty.
      for (long long i = SymbType_get_array_lower_bound(type); i <= high; ++i) {
        add_element(ExprMgr_number(emgr, static_cast<int>(i)));
      }
    }
    return res;
  }
  // A constant is accepted when its name is an ATOM, DOT or CONTEXT node; another kind goes on to
  // the undefined symbol error.
  if (SymbTable_is_symbol_constant(st, name) &&
      (node_get_type(name) == ATOM || node_get_type(name) == DOT ||
       node_get_type(name) == CONTEXT)) {
    return (filter & DEPENDENCY_FILTER_CONSTANT) ? Set_MakeSingleton(name) : Set_MakeEmpty();
  }
  dep_undefined_symbol(env, name);
}

// ---------------------------------------------------------------------------
// Package and queries

void DependencyPkg_init(KorvuEnv_ptr env) {
  if (opt_verbose_level_gt(node_env_options(env), 4)) {
    Logger_log(node_env_logger(env),
               "Instantiating the FormulaDependency instance within the given environment...\n");
  }
  // The two walkers are registered with one master, and that is how an operand passes from PSL to
  // core: a walker that cannot handle a node asks its master.
  FormulaDependency_ptr dep = FormulaDependency_create(env);
  MasterNodeWalker_register_walker(MASTER_NODE_WALKER(dep),
                                   NODE_WALKER(DependencyCore_create(env, "Dependency core")));
  MasterNodeWalker_register_walker(MASTER_NODE_WALKER(dep),
                                   NODE_WALKER(DependencyPsl_create(env, "Dependency psl")));
  KorvuEnv_set_value(env, ENV_DEPENDENCY, dep);
}

void DependencyPkg_quit(KorvuEnv_ptr env) {
  // The symbol table frees its memo tables but not what they hold; the
  // entries of the environment's own table are released here.
  auto* st = compile_env_symb_table(env);
  // The symbol table must still be in the environment at this point, so this has to run before it
  // is taken down.
  if (st != nullptr) {
    clear_assoc_and_free_entries(formula_dependency_get_hash(nullptr, st),
                                 formula_dependency_hash_free);
    // The name has to be the one Formula_GetConstants uses, or another table would be cleared.
    clear_assoc_and_free_entries(SymbTable_get_handled_hash_ptr(st, "cccoh", nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr),
                                 formula_dependency_constants_free);
  }
  // Taken out of the environment before it is destroyed, so that no later lookup can return a
  // freed master. The value may be null, which is checked below.
  auto* dep = static_cast<FormulaDependency_ptr>(KorvuEnv_remove_value(env, ENV_DEPENDENCY));
  if (opt_verbose_level_gt(node_env_options(env), 4)) {
    Logger_log(node_env_logger(env),
               "Clearing the formula dependency instance in the given environment...\n");
  }
  if (dep != nullptr) FormulaDependency_destroy(dep);
}

Set_t FormulaDependency_get_dependencies_by_type(FormulaDependency_ptr self, SymbTable_ptr st,
                                                 node_ptr formula, node_ptr context,
                                                 DependencyFilter filter, bool preserve_time) {
  if (formula == nullptr) return Set_MakeEmpty();
  const int saved = korvu_yylineno;
  // Points the global line number at the formula while it is walked, so that an error raised on
  // the way can be placed there. The old value is put back on both ways out.
  korvu_yylineno = node_get_lineno(formula);
  Set_t res;
  try {
    // -2 means that no time is set yet: members stay plain names until a NEXT or ATTIME supplies
    // one.
    res = formula_dependency_get_dependencies(self, st, formula, context, filter, preserve_time, -2,
                                              formula_dependency_get_hash(self, st));
  } catch (...) {
    korvu_yylineno = saved;
    throw;
  }
  korvu_yylineno = saved;
  return res;
}

Set_t FormulaDependency_get_dependencies(FormulaDependency_ptr self, SymbTable_ptr st,
                                         node_ptr formula, node_ptr context) {
  // Time is not preserved here, so a variable read under next is listed by its plain name, the
  // same member as when it is read directly.
  return FormulaDependency_get_dependencies_by_type(self, st, formula, context,
                                                    DEPENDENCY_FILTER_ALL_VARS, false);
}

Set_t FormulaDependency_formulae_get_dependencies_by_type(FormulaDependency_ptr self,
                                                          SymbTable_ptr st, node_ptr formula,
                                                          node_ptr justice, node_ptr compassion,
                                                          DependencyFilter filter,
                                                          bool preserve_time) {
  Set_t res = Set_MakeEmpty();
  // The three parts are optional and null ones are skipped, so with nothing given the result is
  // the empty set. Each is read in the null context.
  for (node_ptr e : {formula, justice, compassion}) {
    if (e == nullptr) continue;
    Set_t part =
        FormulaDependency_get_dependencies_by_type(self, st, e, nullptr, filter, preserve_time);
    res = Set_Union(res, part);
    Set_ReleaseSet(part);
  }
  return res;
}

Set_t FormulaDependency_formulae_get_dependencies(FormulaDependency_ptr self, SymbTable_ptr st,
                                                  node_ptr formula, node_ptr justice,
                                                  node_ptr compassion) {
  return FormulaDependency_formulae_get_dependencies_by_type(self, st, formula, justice, compassion,
                                                             DEPENDENCY_FILTER_ALL_VARS, false);
}

// The master comes from the environment the symbol table belongs to, so the functions below need
// DependencyPkg_init to have run on that environment.
static FormulaDependency_ptr dep_of(SymbTable_ptr st) {
  return compile_env_dependency(node_env_of(st));
}

Set_t Formula_GetDependencies(SymbTable_ptr st, node_ptr formula, node_ptr context) {
  return FormulaDependency_get_dependencies(dep_of(st), st, formula, context);
}
Set_t Formula_GetDependenciesByType(SymbTable_ptr st, node_ptr formula, node_ptr context,
                                    DependencyFilter filter, bool preserve_time) {
  return FormulaDependency_get_dependencies_by_type(dep_of(st), st, formula, context, filter,
                                                    preserve_time);
}
// Takes no context, so a name that belongs to an inner scope needs a CONTEXT node around it in the
// formula.
Set_t Formulae_GetDependencies(SymbTable_ptr st, node_ptr formula, node_ptr justice,
                               node_ptr compassion) {
  return FormulaDependency_formulae_get_dependencies(dep_of(st), st, formula, justice, compassion);
}
Set_t Formulae_GetDependenciesByType(SymbTable_ptr st, node_ptr formula, node_ptr justice,
                                     node_ptr compassion, DependencyFilter filter,
                                     bool preserve_time) {
  return FormulaDependency_formulae_get_dependencies_by_type(dep_of(st), st, formula, justice,
                                                             compassion, filter, preserve_time);
}

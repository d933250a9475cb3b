// The flat model writer and the daggifier.

#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compileWrite_private.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Restriction is no parameter here: compile_write_model sets it on the result afterwards, while
// the writers of the model part alone or of the properties alone use the result as it comes.
W compile_writer_of(KorvuEnv_ptr env, ModelWriterContext* ctx) {
  return W{env,  node_env_node_mgr(env), node_env_wff_printer(env), node_env_normalizer(env), ctx,
           false};
}

static NodeAnonymizerBase_ptr anonymizer_of(const W& w) {
  return NODE_ANONYMIZER_BASE(w.ctx->anonymizer);
}

// An identifier or an expression as written: anonymized by the obfuscated
// writer, unchanged otherwise.
static node_ptr compile_anonymize(const W& w, node_ptr e) {
  return w.ctx->anonymizer == nullptr ? e : NodeAnonymizerBase_map_expr(anonymizer_of(w), e);
}

static void compile_print_name(const W& w, node_ptr name) {
  print_node(w.printer, w.ctx->out, compile_anonymize(w, name));
}

// An unrestricted writer lets each symbol through without looking at the hierarchy; a restricted
// one keeps just the members of the hierarchy's variable set. Functions pass through the same
// test.
static bool compile_write_is_var_in_set(const W& w, node_ptr v) {
  return !w.restricted || Set_IsMember(FlatHierarchy_get_vars(w.ctx->hierarchy), v);
}

// ---------------------------------------------------------------------------
// DagInfo and DagDefine records

static uint32_t dag_count(node_ptr info) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(caar(info)));
}
static uint32_t dag_depth(node_ptr info) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cdar(info)));
}
// The flag is compared with null, which relies on NODE_FROM_INT(0) giving the null pointer for an
// inadmissible node.
static bool dag_admissible(node_ptr info) {
  return cdr(info) != nullptr;
}

// Built with NodeMgr_new_node and not NodeMgr_find_node: the count is later raised in place with
// setcar, and a shared node would change the counts of other expressions that happen to have equal
// records.
static node_ptr dag_info_new(NodeMgr_ptr nmgr, uint32_t count, uint32_t depth, bool admissible) {
  return NodeMgr_new_node(
      nmgr, COLON,
      NodeMgr_new_node(nmgr, COLON, reinterpret_cast<node_ptr>(uintptr_t{count}),
                       reinterpret_cast<node_ptr>(uintptr_t{depth})),
      NODE_FROM_INT(admissible ? 1 : 0));
}

// Frees the two nodes dag_info_new made and nothing below them, since what hangs there is
// integers. It must not be given a record that is still in the table, which
// Compile_destroy_dag_info frees.
static void dag_info_free(NodeMgr_ptr nmgr, node_ptr info) {
  NodeMgr_free_node(nmgr, car(info));
  NodeMgr_free_node(nmgr, info);
}

// Leaves are never given a name of their own: a name in place of a name or a constant would save
// nothing.
static bool dag_is_leaf_kind(int kind) {
  static constexpr NodeKindSet leaves =
      node_kinds_constant_leaf | node_kinds_name | NodeKindSet{TIME};
  return leaves.has(kind);
}

// The test depends on the numeric order of the node kinds: a kind added within either range counts
// as temporal, and with that its parents can no longer be named.
static bool dag_is_temporal(int kind) {
  return (kind >= EU && kind <= MAXU) || (kind >= EX && kind <= O);
}

// The count pass, with an explicit stack so that long chains do not deepen
// the native one. Records of unstored kinds are freed once their parent has
// read them.
static node_ptr compile_make_dag_info_aux(NodeMgr_ptr nmgr, node_ptr root, hash_ptr table) {
  if (root == nullptr) return nullptr;
  // The stage is the index of the next child to enter, so the child being worked on has its slot
  // at stage - 1. Three slots are enough for WAWRITE, the widest case.
  struct Frame {
    node_ptr e;
    int stage;
    node_ptr infos[3];
  };
  std::vector<Frame> stack;
  node_ptr result = nullptr;
  // WAWRITE keeps its second and third operands in a nested node. They are read as direct children
  // here, so that the inner node is not counted as an expression of its own.
  auto children = [](node_ptr e, node_ptr out[3]) {
    if (node_get_type(e) == WAWRITE) {
      out[0] = car(e);
      out[1] = cdr(e) == nullptr ? nullptr : cadr(e);
      out[2] = cdr(e) == nullptr ? nullptr : cddr(e);
      return 3;
    }
    out[0] = car(e);
    out[1] = cdr(e);
    return 2;
  };
  // Entry: returns the finished record (for leaves and hits) or pushes.
  auto enter = [&](node_ptr e) -> node_ptr {
    node_ptr info = static_cast<node_ptr>(find_assoc(table, e));
    // A node met before is not walked again: its own count goes up, but not those of its operands.
    // If a & b appears under two parents, its count becomes 2 while an operand within it keeps the
    // count of the single walk.
    if (info != nullptr) {
      setcar(car(info), reinterpret_cast<node_ptr>(uintptr_t{dag_count(info) + 1u}));
      return info;
    }
    // Each occurrence of a leaf gets a fresh record outside the table, which lasts just until the
    // parent has read it.
    if (dag_is_leaf_kind(node_get_type(e))) return dag_info_new(nmgr, 1, 0, true);
    stack.push_back(Frame{e, 0, {nullptr, nullptr, nullptr}});
    return nullptr;
  };
  // A root that is a leaf or was counted by an earlier call is finished here, without any frame.
  node_ptr first = enter(root);
  if (first != nullptr) return first;
  node_ptr returned = nullptr;
  bool has_returned = false;
  while (!stack.empty()) {
    Frame& fr = stack.back();
    node_ptr kids[3];
    const int n = children(fr.e, kids);
    // The frame popped in the previous round was the child that made this one wait, so its record
    // goes into the slot of the child entered last.
    if (has_returned) {
      fr.infos[fr.stage - 1] = returned;
      has_returned = false;
    }
    bool pushed = false;
    while (fr.stage < n) {
      // The stage moves on before enter is called, because enter may push a frame and so move the
      // vector's storage. After a push the reference fr is no longer valid, and the loop leaves
      // without touching it.
      node_ptr kid = kids[fr.stage++];
      if (kid == nullptr) {
        fr.infos[fr.stage - 1] = nullptr;
        continue;
      }
      node_ptr info = enter(kid);
      if (info == nullptr) {
        pushed = true;
        break;
      }
      fr.infos[fr.stage - 1] = info;
    }
    if (pushed) continue;
    // The frame is copied before it is popped, since its records are still needed to work out the
    // parent's and to free the children's.
    Frame done = stack.back();
    stack.pop_back();
    const int kind = node_get_type(done.e);
    uint32_t depth = 0;
    for (int i = 0; i < n; ++i) {
      if (done.infos[i] != nullptr) depth = std::max(depth, dag_depth(done.infos[i]));
    }
    ++depth;
    // A missing left operand makes the node inadmissible, while a missing right one does not: a
    // negation, which has just a left operand, is admissible whenever that operand is.
    const bool left_ok = done.infos[0] != nullptr && dag_admissible(done.infos[0]);
    const bool right_ok = done.infos[1] == nullptr || dag_admissible(done.infos[1]);
    node_ptr info;
    bool stored = false;
    // Temporal operators and array writes are inadmissible, and through left_ok and right_ok so is
    // what is built on them: a define would otherwise stand for a temporal formula. Their operands
    // can still be named. Being unstored, they are walked again at each occurrence.
    if (dag_is_temporal(kind) || kind == WAWRITE) {
      info = dag_info_new(nmgr, 1, depth, false);
    } else if (kind == COLON || kind == NEXT) {
      info = dag_info_new(nmgr, 1, depth, left_ok && right_ok);
    } else {
      info = dag_info_new(nmgr, 1, depth, left_ok && right_ok);
      insert_assoc(table, done.e, info);
      stored = true;
    }
    (void)stored;
    // Children records that are not in the table are no longer needed.
    for (int i = 0; i < n; ++i) {
      node_ptr ci = done.infos[i];
      // The table is asked for the child's record, and the record is freed only if it is a
      // different one: stored records are shared by later occurrences and have to outlive this
      // parent.
      if (ci != nullptr && kids[i] != nullptr && find_assoc(table, kids[i]) != ci)
        dag_info_free(nmgr, ci);
    }
    if (stack.empty()) {
      result = info;
    } else {
      returned = info;
      has_returned = true;
    }
  }
  return result;
}

// The table is keyed by normalized nodes, and Compile_convert_to_dag normalizes in the same way
// before it looks them up; counting an expression that was not normalized would leave its counts
// unfound. The caller frees the returned record if it is not in the table.
node_ptr Compile_make_dag_info(KorvuEnv_ptr env, node_ptr expr, hash_ptr dag_info) {
  if (expr == nullptr) return nullptr;
  auto* norm = node_env_normalizer(env);
  return compile_make_dag_info_aux(node_env_node_mgr(env),
                                   MasterNormalizer_normalize_node(norm, expr), dag_info);
}

// The rebuilt form of each node already met in one conversion whose
// rewriting touched no define, so that a node shared by several parents
// (max, min, abs and ?: name their operands twice) is rebuilt once instead
// of once per path. A rewriting that introduced or used a define is done
// again at every occurrence: each counts its uses.
struct DagRebuilt {
  std::unordered_map<node_ptr, node_ptr> nodes;
  // Rises each time a define is introduced or used. Comparing the value before and after a rebuild
  // tells whether the subtree touched any define.
  unsigned long define_events = 0;
};

// The steps go from cheapest to dearest: a leaf is returned as it is, a node that already has a
// define becomes its name, a node rebuilt without defines is taken from the memo, and only then is
// the node weighed for a new define or rebuilt. Without a count table no new define is made,
// though those in defines are still used.
static node_ptr compile_convert_to_dag_aux(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr e,
                                           hash_ptr info_table, hash_ptr defines, uint32_t c_thr,
                                           uint32_t d_thr, DagRebuilt& rebuilt) {
  if (e == nullptr) return nullptr;
  const int kind = node_get_type(e);
  if (dag_is_leaf_kind(kind) || kind == NFUNCTION) return e;
  StackDepth_check(env);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  if (defines != nullptr) {
    // An entry is COLON(EQDEF(name, body), uses), so caar gives the name. This lookup comes before
    // the memo of rebuilt nodes so that each occurrence adds to the uses.
    node_ptr def = static_cast<node_ptr>(find_assoc(defines, e));
    if (def != nullptr) {
      setcdr(def, NODE_FROM_INT(NODE_TO_INT(cdr(def)) + 1));
      ++rebuilt.define_events;
      return caar(def);
    }
  }
  if (auto done = rebuilt.nodes.find(e); done != rebuilt.nodes.end()) return done->second;
  auto convert = [&](node_ptr kid) {
    return compile_convert_to_dag_aux(env, st, kid, info_table, defines, c_thr, d_thr, rebuilt);
  };
  auto rebuild = [&]() {
    // The counter is read before the operands are converted. If it is unchanged afterwards, no
    // define lies below and the result can be reused; otherwise a reuse would skip the use counts
    // of the defines inside.
    const unsigned long events = rebuilt.define_events;
    node_ptr result;
    // The nested shape of WAWRITE is taken apart and put back by hand, to match the count pass:
    // the inner node is never converted as an expression, so it cannot be replaced by a name.
    if (kind == WAWRITE) {
      node_ptr a = convert(car(e));
      node_ptr i = convert(cadr(e));
      node_ptr v = convert(cddr(e));
      result = NodeMgr_find_node(nmgr, WAWRITE, a, NodeMgr_find_node(nmgr, WAWRITE, i, v));
    } else {
      node_ptr l = convert(car(e));
      node_ptr r = convert(cdr(e));
      result = NodeMgr_find_node(nmgr, kind, l, r);
    }
    if (rebuilt.define_events == events) rebuilt.nodes.emplace(e, result);
    return result;
  };
  node_ptr info =
      info_table == nullptr ? nullptr : static_cast<node_ptr>(find_assoc(info_table, e));
  // A name is given to a node seen often, or to one seen at least twice that is deep enough. With
  // thresholds of 3 for the count and 2 for the depth, a node met twice at depth 1 is written out,
  // one met twice at depth 2 is named, and one met three times is named whatever its depth.
  if (info != nullptr && defines != nullptr && dag_admissible(info) &&
      (dag_count(info) >= c_thr || (dag_count(info) >= 2 && dag_depth(info) >= d_thr))) {
    // The operands are converted first, so a define nested in this body enters the table earlier
    // and gets a lower order number: the written DEFINEs run from inner to outer.
    node_ptr body = rebuild();
    node_ptr name = SymbTable_get_fresh_symbol_name(st, "__expr");
    // The line of the EQDEF records the order of introduction, so that the
    // DEFINEs come out in the same order on every run.
    node_ptr eqdef = NodeMgr_new_lined_node(nmgr, EQDEF, name, body, defines->num_entries);
    // The key is the expression before conversion, which is what later occurrences look like; the
    // converted body would never be looked up. The uses start at 1 for the occurrence being
    // replaced now.
    insert_assoc(defines, e, NodeMgr_new_node(nmgr, COLON, eqdef, NODE_FROM_INT(1)));
    ++rebuilt.define_events;
    return name;
  }
  return rebuild();
}

// The expression should have been counted into dag_info beforehand. With a null defines table
// nothing is named, and the result is the normalized expression rebuilt. The memo of rebuilt nodes
// lasts for this one call, while defines carries names over to later calls.
node_ptr Compile_convert_to_dag(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                hash_ptr dag_info, hash_ptr defines) {
  auto* norm = node_env_normalizer(env);
  OptsHandler_ptr opts = node_env_options(env);
  DagRebuilt rebuilt;
  return compile_convert_to_dag_aux(
      env, st, MasterNormalizer_normalize_node(norm, expr), dag_info, defines,
      static_cast<uint32_t>(opt_get_daggifier_counter_threshold(opts)),
      static_cast<uint32_t>(opt_get_daggifier_depth_threshold(opts)), rebuilt);
}

// Walking a hash table gives no dependable order, so the entries are sorted by the line of their
// EQDEF, which holds the number of defines that existed when each was introduced.
static std::vector<node_ptr> dag_defines_in_order(hash_ptr defines) {
  std::vector<node_ptr> entries;
  st_generator* gen = st_init_gen(defines);
  void* key;
  void* value;
  while (st_gen(gen, &key, &value)) entries.push_back(static_cast<node_ptr>(value));
  st_free_gen(gen);
  std::sort(entries.begin(), entries.end(), [](node_ptr a, node_ptr b) {
    return node_get_lineno(car(a)) < node_get_lineno(car(b));
  });
  return entries;
}

// The heading is printed just before the first define that is really written, so a model without
// shared expressions gets no empty heading. The body is printed as stored, since it went through
// the conversion when the define was made.
static bool compile_write_dag_defines_cb(KorvuEnv_ptr env, FILE* out, node_ptr eqdef, int uses,
                                         bool* first, NodeAnonymizerBase_ptr anonymizer) {
  if (uses == 0) return true;
  if (*first) {
    fprintf(out, "-- Symbols introduced by the dumper:\n");
    *first = false;
  }
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env), "-- occurrences: %d\n", uses + 1);
  }
  fprintf(out, "DEFINE ");
  // The whole equation is mapped at once, so the generated name changes in the same way here as
  // where the model part uses it.
  if (anonymizer != nullptr) eqdef = NodeAnonymizerBase_map_expr(anonymizer, eqdef);
  print_node(node_env_wff_printer(env), out, eqdef);
  fprintf(out, " ;\n\n");
  return true;
}

// To be called after the model and the properties have been printed, since printing them is what
// introduces defines and adds to their uses.
void compile_visit_dag_defines(KorvuEnv_ptr env, FILE* out, hash_ptr defines,
                               NodeAnonymizerBase_ptr anonymizer) {
  bool first = true;
  for (node_ptr entry : dag_defines_in_order(defines)) {
    if (!compile_write_dag_defines_cb(env, out, car(entry), NODE_TO_INT(cdr(entry)), &first,
                                      anonymizer)) {
      break;
    }
  }
}

void Compile_write_dag_defines(KorvuEnv_ptr env, FILE* out, hash_ptr defines) {
  compile_visit_dag_defines(env, out, defines, nullptr);
}

// The declarations have a null context because the bodies come from converted expressions. Inner
// defines are declared before the outer ones that name them, by the order of introduction.
void Compile_declare_dag_defines_in_layer(SymbLayer_ptr layer, hash_ptr defines) {
  for (node_ptr entry : dag_defines_in_order(defines)) {
    if (NODE_TO_INT(cdr(entry)) == 0) continue;
    SymbLayer_declare_define(layer, caar(entry), nullptr, cdar(entry));
  }
}

// Frees the records and empties both tables, but leaves the tables themselves to the caller, who
// can fill them again or free them. Either may be null. Names and bodies are left alone, as they
// belong to the node manager.
void Compile_destroy_dag_info(KorvuEnv_ptr env, hash_ptr dag_info, hash_ptr defines) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  if (dag_info != nullptr) {
    st_generator* gen = st_init_gen(dag_info);
    void* key;
    void* value;
    while (st_gen(gen, &key, &value)) dag_info_free(nmgr, static_cast<node_ptr>(value));
    st_free_gen(gen);
    clear_assoc(dag_info);
  }
  if (defines != nullptr) {
    st_generator* gen = st_init_gen(defines);
    void* key;
    void* value;
    while (st_gen(gen, &key, &value)) {
      node_ptr d = static_cast<node_ptr>(value);
      // Both the equation and the pair around it were made as new, unshared nodes, so both are
      // freed one by one; the equation has to be read from the pair before the pair goes.
      NodeMgr_free_node(nmgr, car(d));
      NodeMgr_free_node(nmgr, d);
    }
    st_free_gen(gen);
    clear_assoc(defines);
  }
}

// Nested array definitions recurse into their elements, so a two by two matrix comes out as [ [ 1,
// 2 ], [ 3, 4 ] ]. Anything else, elements included, goes to the plain printer, without
// normalizing or sharing.
void Compile_print_array_define(KorvuEnv_ptr env, FILE* out, node_ptr expr) {
  if (expr != nullptr && node_get_type(expr) == ARRAY_DEF) {
    fprintf(out, "[ ");
    for (node_ptr l = car(expr); l != nullptr; l = cdr(l)) {
      Compile_print_array_define(env, out, car(l));
      if (cdr(l) != nullptr) fprintf(out, ", ");
    }
    fprintf(out, " ]");
    return;
  }
  print_node(node_env_wff_printer(env), out, expr);
}

// ---------------------------------------------------------------------------
// Expression pipeline

// What a define finally stands for. A chain of defines each naming the next
// is followed once, and every define on it remembers the end, so that
// writing n defines of one chain costs n steps rather than n * n.
static node_ptr compile_define_chain_end(const W& w, node_ptr define) {
  SymbTable_ptr st = w.ctx->st;
  std::vector<node_ptr> path;
  node_ptr cur = define;
  node_ptr res = nullptr;
  for (;;) {
    res = static_cast<node_ptr>(find_assoc(w.ctx->define_chain_cache, cur));
    // A hit on the first step leaves the path empty, and then path.back() below is not reached,
    // because res is set.
    if (res != nullptr) break;
    path.push_back(cur);
    node_ptr body = SymbTable_get_define_body(st, cur);
    const int kind = body == nullptr ? 0 : node_get_type(body);
    if (kind != ATOM && kind != DOT && kind != ARRAY) break;
    // A body is read in the context of its own define, not in that of the define the walk started
    // from: the same name may mean another symbol there.
    node_ptr next = ResolveSymbol_get_resolved_name(
        SymbTable_resolve_symbol(st, body, SymbTable_get_define_context(st, cur)));
    // The walk ends at a name that is no define, such as a variable, and also at a define that
    // names itself, which would otherwise loop forever.
    if (!SymbTable_is_symbol_define(st, next) || next == cur) break;
    cur = next;
  }
  if (res == nullptr) res = CompileFlatten_resolve_define_chains(st, path.back(), nullptr);
  for (node_ptr d : path) insert_assoc(w.ctx->define_chain_cache, d, res);
  return res;
}

// Replaces each define name in an expression by what its chain ends in and rebuilds the nodes
// above. Names are resolved with a null context, so a CONTEXT has to be unwrapped first, as
// compile_write_section does. Results are cached by node, for whole expressions as well as for
// names.
node_ptr compile_get_rid_of_define_chain(const W& w, node_ptr e) {
  if (e == nullptr) return nullptr;
  node_ptr cached = static_cast<node_ptr>(find_assoc(w.ctx->define_chain_cache, e));
  if (cached != nullptr) return cached;
  const int kind = node_get_type(e);
  switch (kind) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case TIME:
    // Its elements are flattened already, and its right child is no node.
    case INTERNAL_ARRAY_STRUCT:
      return e;
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
    case NFUNCTION: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(w.ctx->st, e, nullptr);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      // Constants, variables and functions come back under their resolved name and are not cached,
      // since finding them again takes just a resolution. A name that is none of these and no
      // define either stays as it was written.
      if (SymbTable_is_symbol_constant(w.ctx->st, name) ||
          SymbTable_is_symbol_var(w.ctx->st, name) ||
          SymbTable_is_symbol_function(w.ctx->st, name)) {
        return name;
      }
      node_ptr res =
          SymbTable_is_symbol_define(w.ctx->st, name) ? compile_define_chain_end(w, name) : e;
      insert_assoc(w.ctx->define_chain_cache, e, res);
      return res;
    }
    // Both children are followed as expressions, so a kind whose children hold values instead of
    // nodes has to be listed among the cases above, or the recursion would read those values as
    // pointers.
    default: {
      node_ptr res = NodeMgr_find_node(w.nmgr, kind, compile_get_rid_of_define_chain(w, car(e)),
                                       compile_get_rid_of_define_chain(w, cdr(e)));
      insert_assoc(w.ctx->define_chain_cache, e, res);
      return res;
    }
  }
}

// More than a pure rewriting: while sharing is on, each call may introduce defines and adds to
// their uses. It should be called once for each expression printed, or the use counts come out too
// high.
node_ptr compile_rewrite_expr(const W& w, node_ptr e) {
  node_ptr n = MasterNormalizer_normalize_node(w.normalizer, e);
  if (w.ctx->dag_defines != nullptr)
    n = Compile_convert_to_dag(w.env, w.ctx->st, n, w.ctx->dag_info, w.ctx->dag_defines);
  return n;
}

// Anonymizing comes last, because the count and define tables are keyed by the nodes with their
// original names; mapped earlier, no shared expression would be found.
void compile_print_expr(const W& w, node_ptr e) {
  print_node(w.printer, w.ctx->out, compile_anonymize(w, compile_rewrite_expr(w, e)));
}

namespace {

// The items of a chain of the given kinds, in order, without recursion
// along the chain; absent operands are skipped.
template <int... Kinds>
std::vector<node_ptr> split_chain(node_ptr e) {
  std::vector<node_ptr> items;
  std::vector<node_ptr> work{e};
  while (!work.empty()) {
    node_ptr x = work.back();
    work.pop_back();
    if (x == nullptr) continue;
    if (((node_get_type(x) == Kinds) || ...)) {
      // The right child is pushed before the left so that the left is popped first and the items
      // keep their order: (a & b) & c gives a, b, c. A null expression gives no items.
      work.push_back(cdr(x));
      work.push_back(car(x));
      continue;
    }
    items.push_back(x);
  }
  return items;
}

}  // namespace

// Conjunctions and lists as their items.
std::vector<node_ptr> compile_split(node_ptr e) {
  return split_chain<CONS, AND>(e);
}

// Splits at OR alone, for urgent constraints, which combine by disjunction where INIT, INVAR and
// TRANS combine by conjunction.
std::vector<node_ptr> compile_split_disjuncts(node_ptr e) {
  return split_chain<OR>(e);
}

// A CONTEXT with a null context is flattened only when flattening is forced; otherwise it is
// returned with its wrapper, like an expression that has none.
node_ptr compile_unwrap_context(const W& w, node_ptr e) {
  if (e != nullptr && node_get_type(e) == CONTEXT &&
      (w.ctx->force_flattening || car(e) != nullptr)) {
    return Compile_FlattenSexp(w.ctx->st, cdr(e), car(e));
  }
  return e;
}

static void compile_write_section(const W& w, const char* keyword, node_ptr e) {
  // The context goes first: following define chains resolves names without one, so names still
  // relative to a module instance would be looked up at the top level.
  e = compile_unwrap_context(w, e);
  e = compile_get_rid_of_define_chain(w, e);
  fprintf(w.ctx->out, "%s ", keyword);
  compile_print_expr(w, e);
  fprintf(w.ctx->out, "\n\n");
}

// A TRUE constraint restricts nothing and is left out. The test is made on the expression as
// given, before flattening, so one that only becomes true by flattening is still written.
void compile_write_flatten_expr(const W& w, const char* keyword, node_ptr e) {
  if (ExprMgr_is_true(wff_env_expr_mgr(w.env), e)) return;
  compile_write_section(w, keyword, e);
}

// The result tells whether there was anything to split, not whether anything was printed: a
// section made of TRUE alone prints nothing and still returns true, so the caller adds its blank
// line.
bool compile_write_flatten_expr_split(const W& w, const char* keyword, node_ptr e) {
  if (e == nullptr) return false;
  for (node_ptr item : compile_split(e)) compile_write_flatten_expr(w, keyword, item);
  return true;
}

bool compile_write_urgent_split(const W& w, node_ptr e) {
  const std::vector<node_ptr> items = compile_split_disjuncts(e);
  // A TRUE disjunct forbids every time elapse: unlike a TRUE constraint it
  // is not dropped.
  for (node_ptr item : items) compile_write_section(w, "URGENT\n", item);
  return !items.empty();
}

// An entry holds the property in car and its optional name in cdr. A named one is written as the
// keyword, then NAME n := and the formula.
static void compile_write_flatten_spec_split(const W& w, const char* keyword, node_ptr list) {
  auto* emgr = wff_env_expr_mgr(w.env);
  for (node_ptr entry : compile_split(list)) {
    if (ExprMgr_is_true(emgr, entry)) continue;
    fprintf(w.ctx->out, "%s ", keyword);
    if (cdr(entry) != nullptr) {
      fprintf(w.ctx->out, "NAME ");
      print_node(w.printer, w.ctx->out, cdr(entry));
      fprintf(w.ctx->out, " := ");
    }
    compile_print_expr(w, compile_unwrap_context(w, car(entry)));
    // An obfuscated property has no ";" after it.
    fprintf(w.ctx->out, w.ctx->anonymizer != nullptr ? "\n\n" : ";\n\n");
  }
}

// A node as the printer writes it.
static std::string compile_node_text(const W& w, node_ptr n) {
  // The printer hands over an allocated string: it is copied into the result and then freed here,
  // and a null one becomes empty text.
  char* text = sprint_node(w.printer, n);
  std::string result = text == nullptr ? "" : text;
  MMfree(text);
  return result;
}

void compile_write_flatten_psl(const W& w, node_ptr list) {
  for (node_ptr entry : compile_split(list)) {
    // The property is first turned into text in full, since its line breaks have to be found
    // before it can be written as comments.
    std::string text;
    if (cdr(entry) != nullptr) text = "NAME " + compile_node_text(w, cdr(entry)) + " := ";
    text += compile_node_text(w, compile_rewrite_expr(w, car(entry)));
    // Every line of a property printed over several lines (a case, for
    // one) is commented out, or the written model would not read back.
    fprintf(w.ctx->out, "-- PSLSPEC\n--   ");
    // A text of two lines, p and q, becomes two comment lines, each starting with the same "--"
    // prefix, because the prefix is printed again after each line break.
    for (char c : text) {
      fputc(c, w.ctx->out);
      if (c == '\n') fprintf(w.ctx->out, "--   ");
    }
    fprintf(w.ctx->out, "\n\n");
  }
}

// Does nothing for a model without PSL properties. Otherwise the warning goes to the error stream
// and a note goes into the written model, followed by the properties as comments. The argument
// what completes the warning's sentence, "flattening" for one.
void compile_write_psl_as_comments(const W& w, const char* what) {
  node_ptr psl = FlatHierarchy_get_pslspec(w.ctx->hierarchy);
  if (psl == nullptr) return;
  StreamMgr_ptr streams = node_env_streams(w.env);
  StreamMgr_print_error(streams, "\n********   WARNING   ********\n");
  StreamMgr_print_error(streams,
                        "This version does not support the %s of PSL properties.\n"
                        "However, for user's convenience all the PSL properties will be dumped\n"
                        "as comments in the output file.\n",
                        what);
  StreamMgr_print_error(streams, "******** END WARNING ********\n\n");
  fprintf(w.ctx->out,
          "--- Dumping of PSL properties is not supported by this version of the system.\n"
          "--- However, the PSL properties had been dumped here for user's convenience,\n"
          "--- as the occurred in the original model. \n");
  compile_write_flatten_psl(w, psl);
}

// ---------------------------------------------------------------------------
// Sections

// Types as the obfuscated writer prints them: array bounds kept, the values
// of an enumeration anonymized one by one.
static void compile_symbtype_obfuscated_print(const W& w, SymbType_ptr type) {
  // Array layers are peeled off one at a time, so nested arrays give one "array l..u of" for each
  // dimension before the element type.
  while (SymbType_is_array(type)) {
    fprintf(w.ctx->out, "array %d..%d of ", SymbType_get_array_lower_bound(type),
            SymbType_get_array_upper_bound(type));
    type = SymbType_get_array_subtype(type);
  }
  // The values are mapped one by one with the same anonymizer as the expressions, so that a value
  // in a type still matches its use in a constraint. The boolean type is kept out, as its values
  // are part of the language and not names.
  if (SymbType_is_enum(type) && !SymbType_is_boolean(type)) {
    fprintf(w.ctx->out, "{");
    for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
      compile_print_name(w, car(l));
      if (cdr(l) != nullptr) fprintf(w.ctx->out, ", ");
    }
    fprintf(w.ctx->out, "}");
    return;
  }
  SymbType_print(type, w.printer, w.ctx->out);
}

static void compile_print_type(const W& w, SymbType_ptr type) {
  if (w.ctx->anonymizer != nullptr) {
    compile_symbtype_obfuscated_print(w, type);
  } else {
    SymbType_print(type, w.printer, w.ctx->out);
  }
}

// The mask picks the symbols visited. The heading is printed when the kind differs from that of
// the variable before, so a run of variables of one kind shares one heading, and a layer where no
// variable passes the filter prints nothing.
static void compile_write_flatten_vars(const W& w, SymbLayer_ptr layer, uint32_t mask) {
  SymbTable_ptr st = w.ctx->st;
  int last_kind = -1;
  bool any = false;
  // The elements of an array are variables of their own in the layer, but the model declares the
  // array once. This table holds the names of the arrays already written.
  hash_ptr arrays_done = new_assoc();
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, mask); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
    if (!compile_write_is_var_in_set(w, v)) continue;
    any = true;
    const int kind = SymbTable_is_symbol_input_var(st, v)    ? IVAR
                     : SymbTable_is_symbol_frozen_var(st, v) ? FROZENVAR
                                                             : VAR;
    if (kind != last_kind) {
      fprintf(w.ctx->out, kind == IVAR ? "IVAR\n" : kind == FROZENVAR ? "FROZENVAR\n" : "VAR\n");
      last_kind = kind;
    }
    node_ptr name = v;
    // An element such as m[0][1] loses one index at a time for as long as what is left names a
    // variable array, so it ends at m, which is declared with its full array type.
    while (node_get_type(name) == ARRAY && SymbTable_is_symbol_variable_array(st, car(name)))
      name = car(name);
    SymbType_ptr type;
    if (name != v) {
      if (find_assoc(arrays_done, name) != nullptr) continue;
      insert_assoc(arrays_done, name, NODE_FROM_INT(1));
      type = SymbTable_get_variable_array_type(st, name);
    } else {
      type = SymbTable_get_var_type(st, v);
    }
    compile_print_name(w, name);
    fprintf(w.ctx->out, " : ");
    compile_print_type(w, type);
    // The mark is read from the variable visited, which for an array is the first element met, not
    // the array's own name.
    if (w.ctx->anonymizer == nullptr && SymbTable_is_var_non_continuous(st, v))
      fprintf(w.ctx->out, " noncontinuous");
    fprintf(w.ctx->out, ";\n");
  }
  free_assoc(arrays_done);
  if (any) fprintf(w.ctx->out, "\n");
}

// Each function gets its own FUN heading and is written as f : T1 * T2 -> R, with the stars placed
// between the arguments only.
static void compile_write_flatten_funs(const W& w, SymbLayer_ptr layer) {
  SymbTable_ptr st = w.ctx->st;
  bool any = false;
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_FUNCTION); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr f = SymbLayer_iter_get_symbol(layer, &iter);
    // Functions are filtered like variables: a cone keeps the functions its
    // variables depend on in the same set, so a model restricted to a cone
    // declares every function it applies.
    if (!compile_write_is_var_in_set(w, f)) continue;
    any = true;
    NFunction_ptr fun = SymbTable_get_function(st, f);
    fprintf(w.ctx->out, "FUN\n");
    compile_print_name(w, f);
    fprintf(w.ctx->out, " : ");
    NodeList_ptr args = NFunction_get_args(fun);
    bool first = true;
    for (ListIter_ptr it = NodeList_get_first_iter(args); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      if (!first) fprintf(w.ctx->out, " * ");
      first = false;
      // The argument list stores types behind node pointers, so each element is cast back before
      // it is printed.
      compile_print_type(w, reinterpret_cast<SymbType_ptr>(NodeList_get_elem_at(args, it)));
    }
    fprintf(w.ctx->out, " -> ");
    compile_print_type(w, NFunction_get_return_type(fun));
    fprintf(w.ctx->out, ";\n");
  }
  if (any) fprintf(w.ctx->out, "\n");
}

// True for a[i] where a is an array define and i a literal index within its length: with three
// elements 0, 1 and 2 pass, while 3, or an index that is not a plain number, does not.
static bool is_array_define_element(SymbTable_ptr st, node_ptr name) {
  if (node_get_type(name) != ARRAY || !SymbTable_is_symbol_array_define(st, car(name)))
    return false;
  if (node_get_type(cdr(name)) != NUMBER) return false;
  const int i = node_get_int(cdr(name));
  return i >= 0 && i < llength(car(SymbTable_get_array_define_body(st, car(name))));
}

// An element of an array define is traced back to the array, which is written whole at the first
// of its elements and skipped afterwards; arrays_done keeps track across one layer.
static void compile_write_flat_define_aux(const W& w, node_ptr name, hash_ptr arrays_done) {
  SymbTable_ptr st = w.ctx->st;
  while (is_array_define_element(st, name)) name = car(name);
  node_ptr body;
  node_ptr context;
  if (SymbTable_is_symbol_array_define(st, name)) {
    if (find_assoc(arrays_done, name) != nullptr) return;
    insert_assoc(arrays_done, name, NODE_FROM_INT(1));
    body = SymbTable_get_array_define_body(st, name);
    context = SymbTable_get_array_define_context(st, name);
  } else {
    body = SymbTable_get_define_body(st, name);
    context = SymbTable_get_define_context(st, name);
  }
  // A top-level body stays as written unless flattening is forced; one with a context has to be
  // flattened, since its names mean nothing in a model without modules.
  if (context != nullptr || w.ctx->force_flattening) {
    node_ptr flat = Compile_FlattenSexp(st, body, context);
    // A constant array or a write flattens to a structure of its elements,
    // which has no text in the model language: at the top level the body
    // as written says the same.
    const bool array_value = flat != nullptr && node_get_type(flat) == INTERNAL_ARRAY_STRUCT;
    if (!array_value || context != nullptr) body = flat;
  }
  compile_print_name(w, name);
  fprintf(w.ctx->out, " := ");
  // A body that is just a name goes through the cached chain walk, so a long chain of defines is
  // not followed anew for each of them. Any other body is resolved directly.
  const int kind = body == nullptr ? 0 : node_get_type(body);
  node_ptr target = nullptr;
  if (kind == ATOM || kind == DOT || kind == ARRAY) {
    target = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, body, nullptr));
  }
  node_ptr resolved = target != nullptr && SymbTable_is_symbol_define(st, target)
                          ? compile_define_chain_end(w, target)
                          : CompileFlatten_resolve_define_chains(st, body, nullptr);
  // An array definition goes to the bracket printer, which the expression printer stands in no
  // relation to: its elements are neither normalized nor replaced by shared defines.
  if (resolved != nullptr && node_get_type(resolved) == ARRAY_DEF) {
    Compile_print_array_define(w.env, w.ctx->out, compile_anonymize(w, resolved));
  } else {
    compile_print_expr(w, resolved);
  }
  fprintf(w.ctx->out, ";\n");
}

// Whether every variable the define's body depends on, in its context, is
// one the restricted writer keeps.
static bool compile_define_depends_on_set(const W& w, node_ptr name) {
  SymbTable_ptr st = w.ctx->st;
  while (is_array_define_element(st, name)) name = car(name);
  const bool array = SymbTable_is_symbol_array_define(st, name);
  node_ptr body =
      array ? SymbTable_get_array_define_body(st, name) : SymbTable_get_define_body(st, name);
  node_ptr context =
      array ? SymbTable_get_array_define_context(st, name) : SymbTable_get_define_context(st, name);
  Set_t deps = Formula_GetDependencies(st, body, context);
  Set_t vars = FlatHierarchy_get_vars(w.ctx->hierarchy);
  bool inside = true;
  // The loop stops at the first dependency outside the set. A define with no dependencies, such as
  // a constant, is therefore kept. The dependency set is released here, while the hierarchy's set
  // is only read.
  for (Set_Iterator_t it = Set_GetFirstIter(deps); inside && !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    inside = Set_IsMember(vars, Set_GetMember(deps, it));
  }
  Set_ReleaseSet(deps);
  return inside;
}

static void compile_write_flat_define(const W& w, SymbLayer_ptr layer) {
  // The defines are chosen before anything is printed, so a layer whose defines are all filtered
  // out does not leave a DEFINE heading with nothing under it.
  std::vector<node_ptr> selected;
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_DEFINE | STT_ARRAY_DEFINE);
       !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
    node_ptr name = SymbLayer_iter_get_symbol(layer, &iter);
    if (!w.restricted || compile_define_depends_on_set(w, name)) selected.push_back(name);
  }
  if (selected.empty()) return;
  fprintf(w.ctx->out, "DEFINE\n");
  hash_ptr arrays_done = new_assoc();
  for (node_ptr name : selected) compile_write_flat_define_aux(w, name, arrays_done);
  free_assoc(arrays_done);
  fprintf(w.ctx->out, "\n");
}

// Walks the whole symbol table instead of the written layers, and is not filtered in a restricted
// model. The result lets the caller put a blank line after the section when there is one.
bool compile_write_constants(const W& w) {
  SymbTable_ptr st = w.ctx->st;
  bool any = false;
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_CONSTANT); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr c = SymbTable_iter_get_symbol(st, &iter);
    // Only symbolic constants need declaring; others in the table, such as numbers, are understood
    // without it.
    if (node_get_type(c) != ATOM && node_get_type(c) != DOT) continue;
    // The first constant is preceded by the heading and each later one by a comma, so no comma is
    // left at the end.
    fprintf(w.ctx->out, any ? ", " : "CONSTANTS\n ");
    compile_print_name(w, c);
    any = true;
  }
  if (any) fprintf(w.ctx->out, " ;\n");
  return any;
}

static void compile_write_flat_asgn(const W& w, SymbLayer_ptr layer) {
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
    if (!compile_write_is_var_in_set(w, v)) continue;
    // The hierarchy stores assignments under init(v), v and next(v). The keys are made with
    // NodeMgr_find_node, which gives back the very node used when they were stored. The three are
    // written in this order.
    const node_ptr keys[] = {NodeMgr_find_node(w.nmgr, SMALLINIT, v, nullptr), v,
                             NodeMgr_find_node(w.nmgr, NEXT, v, nullptr)};
    node_ptr rhs[3];
    // All right-hand sides are fetched before printing, so that a variable with no assignment gets
    // no ASSIGN heading. A null one passes through the chain rewriting unchanged.
    bool any = false;
    for (int i = 0; i < 3; ++i) {
      rhs[i] = compile_get_rid_of_define_chain(
          w, FlatHierarchy_lookup_assign(w.ctx->hierarchy, keys[i]));
      any = any || rhs[i] != nullptr;
    }
    if (!any) continue;
    fprintf(w.ctx->out, "ASSIGN\n");
    for (int i = 0; i < 3; ++i) {
      if (rhs[i] == nullptr) continue;
      compile_print_name(w, keys[i]);
      fprintf(w.ctx->out, " := ");
      compile_print_expr(w, rhs[i]);
      fprintf(w.ctx->out, ";\n");
    }
    fprintf(w.ctx->out, "\n");
  }
  fprintf(w.ctx->out, "\n");
}

static void compile_write_model_annotations(const W& w) {
  // A domain that was never set counts as 1, for which no annotation is written. A value other
  // than 1, 2 or 3 ends the process with status 4.
  const int domain = KorvuEnv_has_value(w.env, ENV_TIME_DOMAIN_TYPE)
                         ? PTR_TO_INT(KorvuEnv_get_value(w.env, ENV_TIME_DOMAIN_TYPE))
                         : 1;
  switch (domain) {
    case 1:
      return;
    case 2:
      fprintf(w.ctx->out, "@TIME_DOMAIN discrete\n\n");
      return;
    case 3:
      fprintf(w.ctx->out, "@TIME_DOMAIN continuous\n\n");
      return;
    default:
      fprintf(stderr, "%s:%d:%s: reached invalid code\n", "korvu/core/compile/compileWrite", 2568,
              "compile_write_model_annotations");
      exit(4);
  }
}

static void compile_for_layers(const W& w, const char* comment,
                               const std::function<void(SymbLayer_ptr)>& fn);

// Writes declarations first and constraints after them. Printing the expressions fills the define
// table as a side effect when sharing is on, which is why the shared DEFINEs are written by the
// caller later. Predicates and mirrors appear only in the whole model, not in the restricted or
// anonymized ones.
static void compile_write_flat_fsm(const W& w) {
  FILE* out = w.ctx->out;
  const char* input = get_input_file(node_env_options(w.env));
  const bool obfuscated = w.ctx->anonymizer != nullptr;
  // An obfuscated model is handed out without its names, and a file is
  // mostly named after what it models: its source is not written.
  if (obfuscated) {
    fprintf(out, "-- Obfuscated and flattened FSM model\n-- Dumped layers are: ");
  } else {
    fprintf(out, "-- Flattened FSM model generated from %s\n-- Dumped layers are: ",
            input == nullptr ? "stdin" : input);
  }
  const int n =
      w.ctx->layer_names == nullptr ? 0 : array_n(const_cast<array_t*>(w.ctx->layer_names));
  for (int i = 0; i < n; ++i)
    fprintf(out, "%s ", array_fetch(const char*, const_cast<array_t*>(w.ctx->layer_names), i));
  fprintf(out, "\n\n");
  if (!obfuscated) compile_write_model_annotations(w);
  fprintf(out, "%s\n", w.ctx->fsm_name);
  compile_for_layers(w, "-- Input variables from layer '%s'\n",
                     [&](SymbLayer_ptr l) { compile_write_flatten_vars(w, l, STT_INPUT_VAR); });
  compile_for_layers(w, "-- State variables from layer '%s'\n",
                     [&](SymbLayer_ptr l) { compile_write_flatten_vars(w, l, STT_STATE_VAR); });
  compile_for_layers(w, "-- Frozen variables from layer '%s'\n",
                     [&](SymbLayer_ptr l) { compile_write_flatten_vars(w, l, STT_FROZEN_VAR); });
  compile_for_layers(w, "-- Functions from layer '%s'\n",
                     [&](SymbLayer_ptr l) { compile_write_flatten_funs(w, l); });
  compile_for_layers(w, "-- Defines from layer '%s'\n",
                     [&](SymbLayer_ptr l) { compile_write_flat_define(w, l); });
  // The CONSTANTS section is written by the second operand of this condition, so backward
  // compatibility, tested first, leaves the section out altogether.
  if (!opt_backward_comp(node_env_options(w.env)) && compile_write_constants(w)) fprintf(out, "\n");
  compile_for_layers(w, "-- Assignments from layer '%s'\n",
                     [&](SymbLayer_ptr l) { compile_write_flat_asgn(w, l); });

  FlatHierarchy_ptr fh = w.ctx->hierarchy;
  if (compile_write_flatten_expr_split(w, "INIT\n", FlatHierarchy_get_init(fh))) fprintf(out, "\n");
  if (compile_write_flatten_expr_split(w, "INVAR\n", FlatHierarchy_get_invar(fh)))
    fprintf(out, "\n");
  if (compile_write_flatten_expr_split(w, "TRANS\n", FlatHierarchy_get_trans(fh)))
    fprintf(out, "\n");
  auto* emgr = wff_env_expr_mgr(w.env);
  node_ptr urgent = FlatHierarchy_get_urgent(fh);
  // The variants write a FALSE urgent constraint as well.
  const bool whole = !obfuscated && !w.restricted;
  // A FALSE urgent constraint forbids no time elapse and is dropped from the whole model. The
  // split comes last in the condition because it does the writing.
  if (urgent != nullptr && (!whole || !ExprMgr_is_false(emgr, urgent)) &&
      compile_write_urgent_split(w, urgent)) {
    fprintf(out, "\n");
  }
  // A model with compassion constraints names its justice constraints JUSTICE; without any, the
  // same list is written as FAIRNESS.
  const char* fairness = FlatHierarchy_get_compassion(fh) != nullptr ? "JUSTICE\n" : "FAIRNESS\n";
  for (node_ptr l = FlatHierarchy_get_justice(fh); l != nullptr; l = cdr(l)) {
    compile_write_flatten_expr(w, fairness, car(l));
    fprintf(out, "\n");
  }
  // Each entry is a pair, written as COMPASSION (p, q). Both halves are unwrapped from their
  // context before their define chains are followed, as for the other sections.
  for (node_ptr l = FlatHierarchy_get_compassion(fh); l != nullptr; l = cdr(l)) {
    fprintf(out, "%s (", "COMPASSION\n");
    compile_print_expr(w, compile_get_rid_of_define_chain(w, compile_unwrap_context(w, caar(l))));
    fprintf(out, ", ");
    compile_print_expr(w, compile_get_rid_of_define_chain(w, compile_unwrap_context(w, cdar(l))));
    fprintf(out, ")\n\n");
  }
  if (FlatHierarchy_get_compassion(fh) != nullptr) fprintf(out, "\n");
  if (!whole) return;
  // A predicate with both optional parts is written as PRED [c] <n> := e; the bracket comes from
  // the entry's right child and the name from the left child of its equation. Either is left out
  // when null.
  for (node_ptr l = FlatHierarchy_get_preds(fh); l != nullptr; l = cdr(l)) {
    node_ptr pred = car(l);
    node_ptr eq = car(pred);
    fprintf(out, "PRED ");
    if (cdr(pred) != nullptr) {
      fprintf(out, "[");
      print_node(w.printer, out, cdr(pred));
      fprintf(out, "] ");
    }
    if (car(eq) != nullptr) {
      fprintf(out, "<");
      print_node(w.printer, out, car(eq));
      fprintf(out, "> := ");
    }
    print_node(w.printer, out, cdr(eq));
    fprintf(out, ";\n");
  }
  fprintf(out, "\n");
  for (node_ptr l = FlatHierarchy_get_mirrors(fh); l != nullptr; l = cdr(l)) {
    fprintf(out, "MIRROR ");
    print_node(w.printer, out, car(car(l)));
    fprintf(out, ";\n");
  }
}

// The comment is used as the format string and has to hold exactly one %s, for the layer's name.
// It is written even when the table has no layer of that name; only the callback is skipped then.
static void compile_for_layers(const W& w, const char* comment,
                               const std::function<void(SymbLayer_ptr)>& fn) {
  const int n =
      w.ctx->layer_names == nullptr ? 0 : array_n(const_cast<array_t*>(w.ctx->layer_names));
  for (int i = 0; i < n; ++i) {
    const char* name = array_fetch(const char*, const_cast<array_t*>(w.ctx->layer_names), i);
    fprintf(w.ctx->out, comment, name);
    SymbLayer_ptr layer = SymbTable_get_layer(w.ctx->st, name);
    if (layer != nullptr) fn(layer);
  }
}

// Writes the four kinds of property the writer supports in a fixed order, then the PSL ones as
// comments. An anonymized model ends there; the others go on with synthesis problems and property
// patterns, which are printed without the shared-expression rewriting.
static void compile_write_flat_specs(const W& w) {
  FILE* out = w.ctx->out;
  FlatHierarchy_ptr fh = w.ctx->hierarchy;
  const std::pair<node_ptr, const char*> lists[] = {
      {FlatHierarchy_get_spec(fh), "CTLSPEC\n"},
      {FlatHierarchy_get_compute(fh), "COMPUTE\n"},
      {FlatHierarchy_get_ltlspec(fh), "LTLSPEC\n"},
      {FlatHierarchy_get_invarspec(fh), "INVARSPEC\n"}};
  for (const auto& [list, keyword] : lists) {
    compile_write_flatten_spec_split(w, keyword, list);
    if (list != nullptr) fprintf(out, "\n");
  }
  compile_write_psl_as_comments(w, "flattening");
  if (w.ctx->anonymizer != nullptr) return;
  fprintf(out, "\n");
  for (node_ptr l = FlatHierarchy_get_psynth_problems(fh); l != nullptr; l = cdr(l)) {
    // The problem is flattened at the top level first, and the part printed is taken from the
    // flattened node.
    node_ptr p = Compile_FlattenSexp(w.ctx->st, car(l), nullptr);
    fprintf(out, "PARSYNTH ");
    print_node(w.printer, out, cdr(car(p)));
    fprintf(out, ";\n");
    // Blank lines go between entries; the one after the last comes from the end of the section, so
    // it is there even when the list is empty.
    if (cdr(l) != nullptr) fprintf(out, "\n");
  }
  fprintf(out, "\n");
  for (node_ptr l = FlatHierarchy_get_kltl_problems(fh); l != nullptr; l = cdr(l)) {
    fprintf(out, "KLTLPROBLEM ");
    print_node(w.printer, out, cdr(car(car(l))));
    fprintf(out, ";\n");
    if (cdr(l) != nullptr) fprintf(out, "\n");
  }
  fprintf(out, "\n");
  for (node_ptr l = FlatHierarchy_get_property_patterns(fh); l != nullptr; l = cdr(l)) {
    node_ptr p = Compile_FlattenSexp(w.ctx->st, car(l), nullptr);
    fprintf(out, "DEFINE_PROPERTY ");
    print_node(w.printer, out, cdr(p));
    fprintf(out, " := ");
    print_node(w.printer, out, car(p));
    fprintf(out, ";\n");
    if (cdr(l) != nullptr) fprintf(out, "\n");
  }
  fprintf(out, "\n");
}

// Counts every expression the writer will print, each conjunct of a section
// on its own (the writer prints them one by one).
void compile_create_dag_info_from_hierarchy(const W& w) {
  FlatHierarchy_ptr fh = w.ctx->hierarchy;
  SymbTable_ptr st = w.ctx->st;
  auto count = [&](node_ptr e) {
    if (e == nullptr) return;
    node_ptr info =
        Compile_make_dag_info(w.env, compile_get_rid_of_define_chain(w, e), w.ctx->dag_info);
    // The normalized form is worked out again because it is the table's key. If the table does not
    // hold the returned record under it, as for a leaf or a temporal root, the record belongs to
    // this function and is freed.
    node_ptr norm =
        MasterNormalizer_normalize_node(w.normalizer, compile_get_rid_of_define_chain(w, e));
    if (info != nullptr && find_assoc(w.ctx->dag_info, norm) != info) dag_info_free(w.nmgr, info);
  };
  auto count_split = [&](node_ptr e) {
    for (node_ptr item : compile_split(e)) count(compile_unwrap_context(w, item));
  };
  count_split(FlatHierarchy_get_init(fh));
  count_split(FlatHierarchy_get_invar(fh));
  count_split(FlatHierarchy_get_trans(fh));
  for (node_ptr item : compile_split_disjuncts(FlatHierarchy_get_urgent(fh)))
    count(compile_unwrap_context(w, item));
  for (node_ptr l = FlatHierarchy_get_justice(fh); l != nullptr; l = cdr(l))
    count(compile_unwrap_context(w, car(l)));
  for (node_ptr l = FlatHierarchy_get_compassion(fh); l != nullptr; l = cdr(l)) {
    count(compile_unwrap_context(w, caar(l)));
    count(compile_unwrap_context(w, cdar(l)));
  }
  // Each variable may have three right-hand sides, under the same keys compile_write_flat_asgn
  // uses; missing ones are null and skipped by count.
  Set_t vars = FlatHierarchy_get_vars(fh);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(vars, it);
    count(FlatHierarchy_lookup_assign(fh, v));
    count(FlatHierarchy_lookup_assign(fh, NodeMgr_find_node(w.nmgr, SMALLINIT, v, nullptr)));
    count(FlatHierarchy_lookup_assign(fh, NodeMgr_find_node(w.nmgr, NEXT, v, nullptr)));
  }
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_DEFINE); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr d = SymbTable_iter_get_symbol(st, &iter);
    node_ptr body = SymbTable_get_define_body(st, d);
    node_ptr c = SymbTable_get_define_context(st, d);
    if (c != nullptr || w.ctx->force_flattening) body = Compile_FlattenSexp(st, body, c);
    count(body);
  }
  // The Boolean writer booleanizes the properties as it writes them, so
  // their Boolean form is counted too. Each property is booleanized on its
  // own, as it is written, rather than the list with its names.
  if (w.ctx->det_layer != nullptr) {
    auto* enc = static_cast<BddEnc_ptr>(w.ctx->enc);
    const node_ptr lists[] = {FlatHierarchy_get_spec(fh), FlatHierarchy_get_compute(fh),
                              FlatHierarchy_get_ltlspec(fh), FlatHierarchy_get_invarspec(fh)};
    for (node_ptr list : lists) {
      for (node_ptr entry : compile_split(list)) {
        // A TRUE entry carries no property and is passed over, as the property writer does.
        if (node_get_type(entry) == TRUE) continue;
        count(Compile_expr2bexpr(enc, w.ctx->det_layer,
                                 Compile_FlattenSexp(st, car(entry), nullptr)));
      }
    }
  }
}

// Occurrences replaced by an already introduced name: each define counts
// the one it was introduced for, then one per hit.
static long dag_hits(hash_ptr defines) {
  long hits = 0;
  for (node_ptr entry : dag_defines_in_order(defines)) hits += NODE_TO_INT(cdr(entry)) - 1;
  return hits;
}

// Needs the define table, so it can be called only while sharing is on and before the tables are
// emptied. The figures go to the error stream, not into the model.
void compile_print_dag_statistics(const W& w) {
  StreamMgr_ptr streams = node_env_streams(w.env);
  const std::string stars(80, '*');
  StreamMgr_print_error(streams, "%s\n DAG Statistics:\n", stars.c_str());
  StreamMgr_print_error(streams, "\tNumber of introduced defines: %d\n",
                        w.ctx->dag_defines->num_entries);
  StreamMgr_print_error(streams, "\tNumber of hits: %ld\n", dag_hits(w.ctx->dag_defines));
  StreamMgr_print_error(streams, "%s\n", stars.c_str());
}

static ModelWriterContext compile_context(SymbTable_ptr st, FILE* out, const array_t* layer_names,
                                          const char* fsm_name, FlatHierarchy_ptr fh, bool force) {
  // Starting from all zeros leaves the anonymizer, det_layer and both sharing tables null, so
  // sharing stays off until a caller creates the tables. The chain cache made here has to be freed
  // by the caller.
  ModelWriterContext ctx{};
  ctx.st = st;
  ctx.out = out;
  ctx.force_flattening = force;
  ctx.fsm_name = fsm_name;
  ctx.layer_names = layer_names;
  ctx.hierarchy = fh;
  ctx.define_chain_cache = new_assoc();
  return ctx;
}

// The whole-model pass shared by the flat, restricted and obfuscated
// writers: count, model part, properties part, shared DEFINEs.
static int compile_write_model(KorvuEnv_ptr env, ModelWriterContext* ctx, bool restricted,
                               bool print_map) {
  W w = compile_writer_of(env, ctx);
  w.restricted = restricted;
  OptsHandler_ptr opts = node_env_options(env);
  const bool dag = opt_is_daggifier_enabled(opts);
  NodeAnonymizerBase_ptr anonymizer = anonymizer_of(w);
  try {
    // Counting has to be complete before the first expression is printed: whether a node gets a
    // name at its first occurrence depends on how often it will occur in all.
    if (dag) {
      ctx->dag_info = new_assoc();
      ctx->dag_defines = new_assoc();
      compile_create_dag_info_from_hierarchy(w);
    }
    compile_write_flat_fsm(w);
    compile_write_flat_specs(w);
    // The shared DEFINEs come after both parts, since the properties can still add to them, and
    // before the tables are emptied.
    if (dag) compile_visit_dag_defines(env, ctx->out, ctx->dag_defines, anonymizer);
    // The map from original to replaced names goes to the environment's output stream and not into
    // the model, which would otherwise reveal the names it hides.
    if (print_map && anonymizer != nullptr && !NodeAnonymizerBase_is_map_empty(anonymizer)) {
      NodeAnonymizerBase_print_map(anonymizer, StreamMgr_get_output_stream(node_env_streams(env)));
    }
    if (dag && opt_get_daggifier_statistics(opts)) compile_print_dag_statistics(w);
  } catch (...) {
    // An error raised while flattening or printing passes through here: the records are freed
    // first, as they can be reached only through the tables, then the tables and the cache, and
    // the error goes on to the caller.
    if (dag) Compile_destroy_dag_info(env, ctx->dag_info, ctx->dag_defines);
    if (ctx->dag_info != nullptr) free_assoc(ctx->dag_info);
    if (ctx->dag_defines != nullptr) free_assoc(ctx->dag_defines);
    free_assoc(ctx->define_chain_cache);
    throw;
  }
  if (dag) {
    Compile_destroy_dag_info(env, ctx->dag_info, ctx->dag_defines);
    free_assoc(ctx->dag_info);
    free_assoc(ctx->dag_defines);
  }
  free_assoc(ctx->define_chain_cache);
  return 0;
}

int Compile_WriteFlattenModel(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                              const array_t* layer_names, const char* fsm_name,
                              FlatHierarchy_ptr hierarchy, bool force_flattening) {
  ModelWriterContext ctx =
      compile_context(st, out, layer_names, fsm_name, hierarchy, force_flattening);
  return compile_write_model(env, &ctx, false, false);
}

// Variables, functions and assignments are kept by membership in the hierarchy's variable set, and
// defines when all they depend on is in it. The constraints are written as the hierarchy holds
// them, without a filter.
int Compile_WriteRestrictedFlattenModel(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                                        const array_t* layer_names, const char* fsm_name,
                                        FlatHierarchy_ptr hierarchy, bool force_flattening) {
  ModelWriterContext ctx =
      compile_context(st, out, layer_names, fsm_name, hierarchy, force_flattening);
  return compile_write_model(env, &ctx, true, false);
}

// The anonymizer stays the caller's: it is used here and not freed, so the caller can read its map
// afterwards.
int Compile_WriteObfuscatedFlattenModel(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                                        const array_t* layer_names, const char* fsm_name,
                                        FlatHierarchy_ptr hierarchy, bool print_map,
                                        bool force_flattening, NodeAnonymizerBase_ptr anonymizer) {
  ModelWriterContext ctx =
      compile_context(st, out, layer_names, fsm_name, hierarchy, force_flattening);
  ctx.anonymizer = anonymizer;
  return compile_write_model(env, &ctx, false, print_map);
}

// Writes the model part alone. No sharing tables are created, so expressions are written out in
// full whatever the daggifier option says.
int Compile_WriteFlattenFsm(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                            const array_t* layer_names, const char* fsm_name,
                            FlatHierarchy_ptr hierarchy, bool force_flattening) {
  ModelWriterContext ctx =
      compile_context(st, out, layer_names, fsm_name, hierarchy, force_flattening);
  compile_write_flat_fsm(compile_writer_of(env, &ctx));
  free_assoc(ctx.define_chain_cache);
  return 0;
}

// Writes the properties alone. The layer names and the model's name are null, which works because
// the property part reads neither.
int Compile_WriteFlattenSpecs(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st,
                              FlatHierarchy_ptr hierarchy, bool force_flattening) {
  ModelWriterContext ctx = compile_context(st, out, nullptr, nullptr, hierarchy, force_flattening);
  compile_write_flat_specs(compile_writer_of(env, &ctx));
  free_assoc(ctx.define_chain_cache);
  return 0;
}

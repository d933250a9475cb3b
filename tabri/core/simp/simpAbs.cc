/*
 * Groups a model's variables into clusters linked by common predicates, builds a small model per
 * cluster, and can replace predicates over outside variables by fresh Booleans. The report writer
 * at the end drives this: an extractor yields the clusters, a hierarchy restricted to one cluster
 * is built, optionally abstracted with the cluster as the set to keep, and written to a numbered
 * file. The abstraction rewrites copies of the hierarchy and its symbol table, which its caller
 * must destroy. Sets read from an extractor are used or copied before the extractor is destroyed.
 */
#include "tabri/core/simp/simpAbs.h"

#include <ctime>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/pne/PredicateExtractor.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/simp/simp.h"

namespace {

constexpr const char* kAbstractionLayer = "boolean_abstraction";

// The state of one abstraction run. The two rewriting methods share the memo but store different
// results in it, so one object must serve one mode only. The set to keep is only read and stays
// the caller's.
struct Abstraction {
  KorvuEnv_ptr env;
  SymbTable_ptr st;  // the copy
  FlatHierarchy_ptr fh;
  SymbLayer_ptr layer;
  Set_t keep;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  // Kept beside by_pred because the hash map has no useful order: the map file lists the pairs in
  // the order the variables were made.
  std::vector<std::pair<node_ptr, node_ptr>> map;  // predicate -> fresh variable, in order
  std::unordered_map<node_ptr, node_ptr> by_pred;
  // Rewritten node and, for weak(), whether the whole node may be abstracted; aggressive() stores
  // false and ignores the flag.
  std::unordered_map<node_ptr, std::pair<node_ptr, bool>> memo;

  // A missing type counts as not Boolean, so an expression the checker cannot type is never
  // replaced through this test.
  bool is_boolean(node_ptr e) {
    SymbType_ptr t = TypeChecker_get_expression_type(SymbTable_get_type_checker(st), e, nullptr);
    return t != nullptr && SymbType_is_boolean(t);
  }
  // The set is new for each call and the caller releases it.
  Set_t vars_of(node_ptr e) { return Formula_GetDependencies(st, e, nullptr); }

  // One variable per predicate node: a predicate met again, even in another assignment, gets the
  // same variable, so both places keep agreeing on its value. The variable is declared in the
  // layer and also added to the copied hierarchy, and it receives no assignment here.
  node_ptr fresh(node_ptr pred, const char* prefix) {
    auto found = by_pred.find(pred);
    if (found != by_pred.end()) return found->second;
    node_ptr v = SymbTable_get_fresh_symbol_name(st, prefix);
    SymbLayer_declare_state_var(layer, v, SymbType_copy(SymbTablePkg_boolean_type(env)));
    FlatHierarchy_add_var(fh, v);
    by_pred.emplace(pred, v);
    map.emplace_back(pred, v);
    return v;
  }

  // Depends on exactly one variable, itself Boolean.
  bool one_boolean_var(Set_t vars) {
    // Such an expression gains nothing from abstraction: a fresh Boolean would merely stand in for
    // another Boolean. The cardinality test must come first, as the member is read from the set's
    // first position.
    return Set_GiveCardinality(vars) == 1 &&
           SymbTable_is_symbol_bool_var(st, Set_GetMember(vars, Set_GetFirstIter(vars)));
  }

  // Works from the top down and replaces the largest Boolean expression that reads a variable
  // outside the kept set. With x kept, "x & y < z" is Boolean and depends on y and z too, so the
  // whole conjunction becomes one "__AA_" variable and x disappears from it. Only expressions that
  // are not Boolean are entered, in search of Boolean parts such as the conditions of a case.
  node_ptr aggressive(node_ptr x) {
    if (x == nullptr) return x;
    auto hit = memo.find(x);
    if (hit != memo.end()) return hit->second.first;
    const int k = node_get_type(x);
    node_ptr r = x;
    if (k == ATOM || node_is_leaf(x)) {
      r = x;
    } else if (k != COLON && is_boolean(x)) {
      Set_t deps = vars_of(x);
      // The difference is taken on a copy because deps is read again just below and released
      // separately.
      Set_t outside = Set_Difference(Set_Copy(deps), keep);
      if (!Set_IsEmpty(outside) && !one_boolean_var(deps)) r = fresh(x, "__AA_");
      Set_ReleaseSet(outside);
      Set_ReleaseSet(deps);
    } else if (k == CASE || k == IFTHENELSE) {
      // A branching node holds its condition and value in a pair on the left and the remaining
      // branches on the right. The condition is Boolean, so it may be replaced even where the
      // values are numbers.
      r = ExprMgr_ite(exprs, aggressive(car(car(x))), aggressive(cdr(car(x))), aggressive(cdr(x)),
                      st);
    } else if (k != DOT && k != ARRAY && k != BIT) {
      // Identifiers and bit selections are left whole: rebuilding them from rewritten children
      // could change the name they stand for. Other nodes are rebuilt through the node manager's
      // lookup, as by_pred and the memo compare nodes by address.
      r = NodeMgr_find_node(nodes, k, aggressive(car(x)), aggressive(cdr(x)));
    }
    memo.emplace(x, std::make_pair(r, false));
    return r;
  }

  // A processed part that may be abstracted on its own.
  node_ptr replace(node_ptr raw, node_ptr part) {
    // A flagged part has had nothing replaced below it, so raw and part are the same expression
    // and the type of raw holds for part. A part that already has a variable takes it without the
    // tests that follow.
    auto found = by_pred.find(part);
    if (found != by_pred.end()) return found->second;
    // The absent operand of a unary operator arrives here as null, since weak() flags null as
    // abstractable. A part that is itself a declared symbol stays as it is.
    if (raw == nullptr || node_get_type(raw) == COLON || SymbTable_is_symbol_declared(st, part)) {
      return part;
    }
    Set_t deps = vars_of(part);
    // Constants have no dependencies and stay too; a variable in their place would lose a known
    // value.
    const bool stays = Set_IsEmpty(deps) || one_boolean_var(deps);
    Set_ReleaseSet(deps);
    if (stays || !is_boolean(raw)) return part;
    return fresh(part, "__BA_");
  }

  // Works from the bottom up and replaces only parts that mention no kept variable, at the point
  // where they meet one that does. With x kept, "x & y < z" becomes x and a "__BA_" variable: the
  // comparison is flagged, x is not, so the conjunction replaces its right side. In "x < y + z"
  // the sum is flagged as well but is not Boolean, so it stays.
  node_ptr weak(node_ptr x, bool* abstractable) {
    if (x == nullptr || node_is_leaf(x)) {
      *abstractable = true;
      return x;
    }
    auto hit = memo.find(x);
    if (hit != memo.end()) {
      *abstractable = hit->second.second;
      return hit->second.first;
    }
    const int k = node_get_type(x);
    node_ptr r = x;
    bool all = false;
    // The kept set decides at the identifiers; above them a node is abstractable only if its
    // operands all are.
    if (k == ATOM || k == DOT || k == ARRAY || k == BIT) {
      all = !Set_IsMember(keep, x);
    } else {
      const bool branching = k == CASE || k == IFTHENELSE;
      // The pair of condition and value is opened here so that each gets its own flag and can be
      // replaced separately; it is put together again when the node is rebuilt.
      std::vector<node_ptr> raw = branching
                                      ? std::vector<node_ptr>{car(car(x)), cdr(car(x)), cdr(x)}
                                      : std::vector<node_ptr>{car(x), cdr(x)};
      std::vector<node_ptr> done(raw.size());
      std::vector<bool> flags(raw.size());
      all = true;
      for (size_t i = 0; i < raw.size(); ++i) {
        bool f = false;
        done[i] = weak(raw[i], &f);
        flags[i] = f;
        all = all && f;
      }
      // When the flags are all set, the choice is left to the parent, so the largest suitable part
      // is replaced and not its pieces. If no parent clears the flag, the expression is returned
      // without any replacement.
      if (!all) {
        for (size_t i = 0; i < raw.size(); ++i) {
          if (flags[i]) done[i] = replace(raw[i], done[i]);
        }
      }
      r = branching ? NodeMgr_find_node(nodes, k, NodeMgr_find_node(nodes, COLON, done[0], done[1]),
                                        done[2])
                    : NodeMgr_find_node(nodes, k, done[0], done[1]);
    }
    // The stored node is the one before its parent replaces it. The same subexpression can thus
    // stay whole under one parent and become a variable under another.
    memo.emplace(x, std::make_pair(r, all));
    *abstractable = all;
    return r;
  }
};

// Logs how many variables the expression depends on, with their names only above verbosity 2. The
// abstraction calls it before and after rewriting, so the two counts show what was cut.
void log_cone(KorvuEnv_ptr env, SymbTable_ptr st, const char* title, node_ptr e) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  auto* printer = node_env_wff_printer(env);
  Set_t vars = Formula_GetDependencies(st, e, nullptr);
  Logger_log(logger, "%s: %d\n", title, Set_GiveCardinality(vars));
  if (opt_verbose_level_gt(opts, 2)) {
    FILE* f = Logger_get_stream(logger);
    fputs("Cone: [", f);
    const char* sep = "";
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      fputs(sep, f);
      print_node(printer, f, Set_GetMember(vars, it));
      sep = ", ";
    }
    fputs("]\n", f);
  }
  Set_ReleaseSet(vars);
}

}  // namespace

// Rewrites the next-state assignments only; the other parts of the copy change just by the final
// cleanup. The result and the symbol table it points to are both the caller's to destroy. The map
// stream may be null and is not closed here.
FlatHierarchy_ptr Simp_Abs_boolean_abstract(KorvuEnv_ptr env, FlatHierarchy_ptr fh, Set_t keep,
                                            bool aggressive, FILE* map) {
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  FlatHierarchy_ptr copy = FlatHierarchy_copy(fh);
  SymbTable_ptr st_copy = SymbTable_copy(st, nullptr);
  // The copied hierarchy must point to the copied table before fresh variables are declared, or
  // the two would disagree about them.
  FlatHierarchy_set_symb_table(copy, st_copy);
  SymbLayer_ptr layer = SymbTable_create_layer(st_copy, kAbstractionLayer, SYMB_LAYER_POS_TOP);
  // The null class is the default one. The map below and the model writer take their variables
  // from the layers of that class, so without this step the fresh variables would have no
  // declarations there.
  SymbTable_layer_add_to_class(st_copy, kAbstractionLayer, nullptr);
  MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
  auto* normalizer = node_env_normalizer(env);
  auto* printer = node_env_wff_printer(env);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  Abstraction abs{env, st_copy, copy, layer, keep, node_env_node_mgr(env), wff_env_expr_mgr(env),
                  {},  {},      {}};
  const std::string dashes(70, '-');
  // The loop runs over the given hierarchy's variables, not the copy's, because the abstraction
  // adds variables to the copy while the loop is under way.
  Set_t vars = FlatHierarchy_get_vars(fh);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(vars, it);
    // Only state variables can have a next-state assignment, so inputs and frozen variables are
    // passed over.
    if (!SymbTable_is_symbol_state_var(st, v)) continue;
    node_ptr next_v = NodeMgr_find_node(abs.nodes, NEXT, v, nullptr);
    node_ptr e = FlatHierarchy_lookup_assign(fh, next_v);
    if (e == nullptr) continue;
    // The abstraction looks up predicates by node address, so the expression is brought to its
    // normal form before the rewriting sees it.
    e = MasterCompilePredicateNormaliser_normalise_expr(
        pn, MasterNormalizer_normalize_node(normalizer, e), true);
    bool whole = false;
    // The flag returned by weak() is dropped: an assignment that mentions no kept variable keeps
    // its whole right side.
    node_ptr result = aggressive ? abs.aggressive(e) : abs.weak(e, &whole);
    FlatHierarchy_insert_assign(copy, next_v, result);
    if (opt_verbose_level_gt(opts, 1)) {
      Logger_log(logger, "%s\n", dashes.c_str());
      Logger_nlog(
          logger, printer, "%s%N\n",
          aggressive ? "Aggressive Boolean Abstraction:" : "Weak Boolean Abstraction:", next_v);
      log_cone(env, st_copy, "Original cone depth one size", e);
      log_cone(env, st_copy, "Abstracted cone depth one size", result);
      Logger_log(logger, "%s\n", dashes.c_str());
    }
  }
  // The map is written before the cleanup, so it still declares variables that the cleanup then
  // removes and that the replaced predicates mention. Each fresh variable is defined by its
  // predicate, for example a "__BA_" variable := y < z.
  if (map != nullptr) {
    if (abs.map.empty()) {
      fputs("-- No boolean abstraction performed\n", map);
    } else {
      NodeList_ptr all = SymbTable_get_layers_sf_i_vars(
          st_copy, SymbTable_get_class_layer_names(st_copy, nullptr));
      NODE_LIST_FOREACH(all, vit) {
        node_ptr v = NodeList_get_elem_at(all, vit);
        fputs("VAR ", map);
        print_node(printer, map, v);
        fputs(" : ", map);
        SymbType_print(SymbTable_get_var_type(st_copy, v), printer, map);
        fputs(";\n", map);
      }
      NodeList_destroy(all);
      fputs("\n", map);
      for (const auto& [pred, v] : abs.map) {
        fputs("ASSIGN ", map);
        print_node(printer, map, v);
        fputs(" := ", map);
        print_node(printer, map, pred);
        fputs(";\n", map);
      }
    }
  }
  // Replaced predicates can leave variables without a use. Removing them from the layers as well
  // affects only the copied table.
  simp_cleanup_hierarchy(env, copy, true);
  MasterCompilePredicateNormaliser_destroy(pn);
  return copy;
}

// Returns a set of cells, each pairing a cluster with its predicates. Both sets are copied because
// the extractor that owns the originals is destroyed before the return. Release the result with
// Simp_Abs_free_clusters_and_predicates.
Set_t Simp_Abs_get_clusters_and_predicates(KorvuEnv_ptr env, FlatHierarchy_ptr fh) {
  MasterCompilePredicateExtractor_ptr pe =
      MasterCompilePredicateExtractor_create(FlatHierarchy_get_symb_table(fh), false);
  MasterCompilePredicateExtractor_compute_preds_from_hierarchy(pe, fh);
  Set_t clusters = MasterCompilePredicateExtractor_get_all_clusters(pe);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  Set_t result = Set_MakeEmpty();
  for (Set_Iterator_t it = Set_GetFirstIter(clusters); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    auto cluster = reinterpret_cast<Set_t>(Set_GetMember(clusters, it));
    Set_t preds = MasterCompilePredicateExtractor_get_preds_of_a_cluster(pe, cluster);
    result =
        Set_AddMember(result, NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(Set_Copy(cluster)),
                                           reinterpret_cast<node_ptr>(Set_Copy(preds))));
  }
  if (opt_verbose_level_gt(node_env_options(env), 1)) {
    Logger_log(node_env_logger(env),
               "\nNEW predicate computation is done:\n  computation %d preds,  %d cluster\n",
               Set_GiveCardinality(MasterCompilePredicateExtractor_get_all_preds(pe)),
               Set_GiveCardinality(clusters));
  }
  MasterCompilePredicateExtractor_destroy(pe);
  return result;
}

// Takes apart what Simp_Abs_get_clusters_and_predicates built. The two sets are released before
// their cell, since they are reached only through it; the outer set goes last because the loop
// walks it.
void Simp_Abs_free_clusters_and_predicates(KorvuEnv_ptr env, Set_t clusters) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  for (Set_Iterator_t it = Set_GetFirstIter(clusters); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr cell = Set_GetMember(clusters, it);
    Set_ReleaseSet(reinterpret_cast<Set_t>(car(cell)));
    Set_ReleaseSet(reinterpret_cast<Set_t>(cdr(cell)));
    NodeMgr_free_node(nodes, cell);
  }
  Set_ReleaseSet(clusters);
}

// Computes the clusters by merging: variables of one predicate end in one cluster, and clusters
// that meet in a predicate become one. Take a < b, c = d and b = c in that order: the first two
// give {a, b} in slot 0 and {c, d} in slot 1; the third starts at b in slot 0, finds c in slot 1
// and moves a and b there. A variable in no predicate is in no cluster. The sets and the outer set
// are the caller's.
Set_t Simp_Abs_compute_clusters(FlatHierarchy_ptr fh) {
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  MasterCompilePredicateExtractor_ptr pe = MasterCompilePredicateExtractor_create(st, false);
  MasterCompilePredicateExtractor_compute_preds_from_hierarchy(pe, fh);
  Set_t preds = MasterCompilePredicateExtractor_get_all_preds(pe);
  // The slots are never erased, because the map below refers to clusters by their index.
  std::vector<Set_t> clusters;              // null once merged away
  std::unordered_map<node_ptr, size_t> of;  // variable -> its cluster
  for (Set_Iterator_t it = Set_GetFirstIter(preds); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    Set_t vars = Formula_GetDependencies(st, Set_GetMember(preds, it), nullptr);
    // SIZE_MAX means that no cluster has been chosen for this predicate. A predicate without
    // variables leaves it so and adds nothing.
    size_t current = SIZE_MAX;
    for (Set_Iterator_t v = Set_GetFirstIter(vars); !Set_IsEndIter(v); v = Set_GetNextIter(v)) {
      node_ptr x = Set_GetMember(vars, v);
      auto found = of.find(x);
      if (current == SIZE_MAX) {
        if (found != of.end()) {
          current = found->second;
        } else {
          current = clusters.size();
          clusters.push_back(Set_MakeSingleton(x));
          of[x] = current;
        }
        continue;
      }
      if (found == of.end()) {
        // Adding can change the set's handle, so the result must be stored back in the slot.
        clusters[current] = Set_AddMember(clusters[current], x);
        of[x] = current;
      } else if (found->second != current) {
        // The current cluster moves into the other one.
        const size_t target = found->second;
        Set_t moving = clusters[current];
        for (Set_Iterator_t m = Set_GetFirstIter(moving); !Set_IsEndIter(m);
             m = Set_GetNextIter(m)) {
          node_ptr y = Set_GetMember(moving, m);
          clusters[target] = Set_AddMember(clusters[target], y);
          // Each moved variable is redirected to the target, so no entry of the map is left on the
          // slot that is about to become null.
          of[y] = target;
        }
        Set_ReleaseSet(moving);
        clusters[current] = nullptr;
        // The remaining variables of the predicate must join the merged cluster, not the emptied
        // slot.
        current = target;
      }
    }
    Set_ReleaseSet(vars);
  }
  Set_t result = Set_MakeEmpty();
  for (Set_t c : clusters) {
    if (c != nullptr) result = Set_AddMember(result, reinterpret_cast<node_ptr>(c));
  }
  MasterCompilePredicateExtractor_destroy(pe);
  return result;
}

// Builds the model of one cluster over the caller's table. Constraints come from the cluster's
// machine without their assignments, which are entered from the machine's assignment sections
// instead, and only for the cluster's variables. A variable that merely appears in a constraint is
// declared but gets no assignment. The result is the caller's to destroy.
FlatHierarchy_ptr Simp_Abs_ComputeClusterFlatHierarchy(SymbTable_ptr st, FsmBuilder_ptr builder,
                                                       FlatHierarchy_ptr fh, Set_t cluster) {
  KorvuEnv_ptr env = node_env_of(st);
  SexpFsm_ptr fsm = FsmBuilder_create_scalar_sexp_fsm(builder, fh, cluster);
  FlatHierarchy_ptr h = SexpFsm_get_hierarchy(fsm);
  FlatHierarchy_ptr result = FlatHierarchy_create_from_members_timed(
      st, simp_remove_assignments(env, FlatHierarchy_get_init(h)),
      simp_remove_assignments(env, FlatHierarchy_get_invar(h)),
      simp_remove_assignments(env, FlatHierarchy_get_trans(h)),
      simp_remove_assignments(env, FlatHierarchy_get_urgent(h)), FlatHierarchy_get_input(h),
      FlatHierarchy_get_justice(h), FlatHierarchy_get_compassion(h));
  // Variables outside the cluster that these sections mention must be in the hierarchy too, or the
  // written model would use undeclared names.
  for (node_ptr e : {FlatHierarchy_get_init(result), FlatHierarchy_get_trans(result),
                     FlatHierarchy_get_invar(result), FlatHierarchy_get_input(result),
                     FlatHierarchy_get_justice(result), FlatHierarchy_get_compassion(result)}) {
    if (e == nullptr) continue;
    Set_t deps = Formula_GetDependencies(st, e, nullptr);
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      FlatHierarchy_add_var(result, Set_GetMember(deps, it));
    }
    Set_ReleaseSet(deps);
  }
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  for (Set_Iterator_t it = Set_GetFirstIter(cluster); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(cluster, it);
    FlatHierarchy_add_var(result, v);
    node_ptr a = FlatHierarchy_lookup_assign(h, v);
    // A plain assignment fixes the variable in every state, which rules out init and next
    // assignments for it, so those are looked up only when it is absent.
    if (a != nullptr) {
      FlatHierarchy_insert_assign(result, v, a);
      continue;
    }
    for (int kind : {SMALLINIT, NEXT}) {
      node_ptr lhs = NodeMgr_find_node(nodes, kind, v, nullptr);
      a = FlatHierarchy_lookup_assign(h, lhs);
      if (a != nullptr) FlatHierarchy_insert_assign(result, lhs, a);
    }
  }
  // The hierarchy h belongs to this machine, so the machine is destroyed only after the last
  // assignment has been read from it.
  SexpFsm_destroy(fsm);
  return result;
}

namespace {

// True when the expression holds a node of the kind (NEXT or SMALLINIT);
// identifiers and constants are leaves, a bit is its word's.
bool expr_contains(node_ptr e, int kind) {
  // Operators with one operand have a null side, which holds nothing.
  if (e == nullptr) return false;
  const int k = node_get_type(e);
  if (k == kind) return true;
  if (node_is_leaf(e) || k == ATOM || k == DOT || k == ARRAY || k == FAILURE) return false;
  if (k == BIT) return expr_contains(car(e), kind);
  return expr_contains(car(e), kind) || expr_contains(cdr(e), kind);
}

bool expr_contains_next(node_ptr e) {
  return expr_contains(e, NEXT);
}
bool expr_contains_init(node_ptr e) {
  return expr_contains(e, SMALLINIT);
}

// The PRED lines of a test model: the cluster's current-state predicates.
// A predicate that is not Boolean ends them.
void write_test_preds(KorvuEnv_ptr env, SymbTable_ptr st, FILE* f, Set_t preds, Set_t cluster) {
  auto* printer = node_env_wff_printer(env);
  TypeChecker_ptr tc = SymbTable_get_type_checker(st);
  for (Set_Iterator_t it = Set_GetFirstIter(preds); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr p = Set_GetMember(preds, it);
    if (expr_contains_next(p) || expr_contains_init(p)) continue;
    SymbType_ptr t = TypeChecker_get_expression_type(tc, p, nullptr);
    if (t == nullptr || !SymbType_is_boolean(t)) {
      // An error type ends the lines without a message; a missing type or another non-Boolean type
      // is reported. The lines already written stay in the file, and the caller still completes
      // the model.
      if (t == nullptr || !SymbType_is_error(t)) {
        StreamMgr_nprint_error(node_env_streams(env), printer,
                               "Error: found non boolean predicate\n%N\n", p);
      }
      return;
    }
    Set_t deps = Formula_GetDependencies(st, p, nullptr);
    // The test model declares the cluster's variables only, so a predicate that reads any other
    // variable is left out.
    const bool inside = Set_Contains(cluster, deps);
    Set_ReleaseSet(deps);
    if (!inside) continue;
    fputs("PRED (", f);
    print_node(printer, f, p);
    fputs(");\n", f);
  }
}

// Writes a model with declarations and predicates but no transitions or assignments. The final
// invariant is trivially true and gives the model a property to check.
void write_test_model(KorvuEnv_ptr env, SymbTable_ptr st, FILE* f, Set_t preds, Set_t cluster) {
  auto* printer = node_env_wff_printer(env);
  fputs("MODULE main\nVAR\n", f);
  for (Set_Iterator_t v = Set_GetFirstIter(cluster); !Set_IsEndIter(v); v = Set_GetNextIter(v)) {
    node_ptr x = Set_GetMember(cluster, v);
    print_node(printer, f, x);
    fputs(" : ", f);
    SymbType_print(SymbTable_get_var_type(st, x), printer, f);
    fputs(";\n", f);
  }
  fputs("\n", f);
  write_test_preds(env, st, f, preds, cluster);
  fputs("\nINVARSPEC TRUE;\n", f);
}

}  // namespace

// Prints the selected clusters and, when a prefix is given, writes a model file, an abstraction
// map or a test model for each. A null set of numbers or variables does not filter; when both are
// given, a cluster must pass both. Asking for the aggressive mode is enough to turn abstraction
// on, and it wins over the weak one.
void Simp_Abs_compute_clusters_and_write(KorvuEnv_ptr env, SymbTable_ptr st, FsmBuilder_ptr builder,
                                         FlatHierarchy_ptr fh, FILE* out, bool print_preds,
                                         Set_t numbers, Set_t vars, const char* model_prefix,
                                         bool abstraction, bool aggressive, const char* map_prefix,
                                         const char* test_prefix) {
  if (out == nullptr) out = StreamMgr_get_output_stream(node_env_streams(env));
  auto* printer = node_env_wff_printer(env);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterCompilePredicateExtractor_ptr pe = MasterCompilePredicateExtractor_create(st, false);
  // clock() measures processor time, so the logged seconds are not elapsed time.
  const clock_t start = clock();
  MasterCompilePredicateExtractor_compute_preds_from_hierarchy(pe, fh);
  const clock_t preds_done = clock();
  Set_t clusters = MasterCompilePredicateExtractor_get_all_clusters(pe);
  const clock_t clusters_done = clock();
  if (opt_verbose_level_gt(node_env_options(env), 1)) {
    Logger_log(
        node_env_logger(env),
        "\nPredicateExtractor compute done:\n  %d preds (done in %.2f sec), %d cluster (done "
        "in %.2f sec)\n",
        Set_GiveCardinality(MasterCompilePredicateExtractor_get_all_preds(pe)),
        static_cast<double>(preds_done - start) / CLOCKS_PER_SEC, Set_GiveCardinality(clusters),
        static_cast<double>(clusters_done - preds_done) / CLOCKS_PER_SEC);
  }
  fputs("------------ Predicate Clustering Information ------------\n", out);
  int n = 0;
  // Each kind of output is switched off at its first file that cannot be opened, so the error is
  // printed once while the report goes on. A null prefix also starts it off, which keeps null from
  // reaching std::string.
  bool writing = model_prefix != nullptr;
  bool testing = test_prefix != nullptr;
  // The number advances for skipped clusters as well, so a cluster has the same number in the
  // report and file names whatever the filters.
  for (Set_Iterator_t it = Set_GetFirstIter(clusters); !Set_IsEndIter(it);
       it = Set_GetNextIter(it), ++n) {
    auto cluster = reinterpret_cast<Set_t>(Set_GetMember(clusters, it));
    // The set holds plain integers stored as node pointers, so the number is converted the same
    // way for the test.
    if (numbers != nullptr && !Set_IsMember(numbers, NODE_FROM_INT(n))) continue;
    if (vars != nullptr && !Set_Intersects(vars, cluster)) continue;
    fprintf(out, "\n--------------------------------------------------\n---- Cluster %d \n \t [\n",
            n);
    for (Set_Iterator_t v = Set_GetFirstIter(cluster); !Set_IsEndIter(v); v = Set_GetNextIter(v)) {
      node_ptr x = Set_GetMember(cluster, v);
      fputs(" \t   ", out);
      print_node(printer, out, x);
      fputs(" : ", out);
      SymbType_print(SymbTable_get_var_type(st, x), printer, out);
      fputs("\n", out);
    }
    fputs(" \t ]\n", out);
    if (print_preds) {
      fprintf(out, " \t Predicates for Cluster %d\n \t (\n", n);
      Set_t preds = MasterCompilePredicateExtractor_get_preds_of_a_cluster(pe, cluster);
      for (Set_Iterator_t p = Set_GetFirstIter(preds); !Set_IsEndIter(p); p = Set_GetNextIter(p)) {
        fputs(" \t   ", out);
        print_node(printer, out, Set_GetMember(preds, p));
        fputs("\n", out);
      }
      fputs(" \t )\n\n", out);
    }
    // False when the file cannot be opened.
    auto write_model = [&]() {
      // With the prefix "m", cluster 3 goes to "m_3.smv"; its map follows the same pattern with
      // the ending ".map".
      const std::string file = std::string(model_prefix) + "_" + std::to_string(n) + ".smv";
      fprintf(out, "---- Printing FSM SMV model for Cluster %d on file \"%s\"\n", n, file.c_str());
      FILE* f = fopen(file.c_str(), "w");
      if (f == nullptr) {
        StreamMgr_print_error(
            streams, "Error: unable to open file '%s'.\nFSM SVM model output is cancelled\n",
            file.c_str());
        return false;
      }
      // Built only once the file is open, so a failed open leaves nothing to release.
      FlatHierarchy_ptr model = Simp_Abs_ComputeClusterFlatHierarchy(st, builder, fh, cluster);
      if (abstraction || aggressive) {
        FILE* map = nullptr;
        if (map_prefix != nullptr) {
          const std::string map_file = std::string(map_prefix) + "_" + std::to_string(n) + ".map";
          map = fopen(map_file.c_str(), "w");
          // A map that cannot be opened costs only the map: the null stream makes the abstraction
          // skip it, and the model is still written.
          if (map == nullptr) {
            StreamMgr_print_error(streams,
                                  "Warning: unable to open file '%s'.\nThe boolean abstraction map "
                                  "will not be produced.\n",
                                  map_file.c_str());
          }
        }
        // The cluster is the set to keep, so only predicates that reach outside it can be
        // replaced.
        FlatHierarchy_ptr abstract =
            Simp_Abs_boolean_abstract(env, model, cluster, aggressive, map);
        if (map != nullptr) fclose(map);
        FlatHierarchy_destroy(model);
        // The table is fetched while the hierarchy still exists and destroyed after it. In the
        // other branch the model uses the caller's table, which must survive.
        SymbTable_ptr abstract_st = FlatHierarchy_get_symb_table(abstract);
        Compile_WriteRestrictedFlattenModel(env, f, abstract_st,
                                            SymbTable_get_class_layer_names(abstract_st, nullptr),
                                            "MODULE main", abstract, true);
        FlatHierarchy_destroy(abstract);
        SymbTable_destroy(abstract_st);
      } else {
        Compile_WriteRestrictedFlattenModel(
            env, f, st, SymbTable_get_class_layer_names(st, nullptr), "MODULE main", model, true);
        FlatHierarchy_destroy(model);
      }
      fclose(f);
      return true;
    };
    if (writing) writing = write_model();
    if (testing) {
      const std::string file = std::string(test_prefix) + "_" + std::to_string(n) + ".smv";
      fprintf(out, "---- Printing CEGAR test model for Cluster %d on file \"%s\"\n", n,
              file.c_str());
      FILE* f = fopen(file.c_str(), "w");
      if (f == nullptr) {
        StreamMgr_print_error(
            streams, "Error: unable to open file '%s'.\nCegar Test Model output is cancelled\n",
            file.c_str());
        testing = false;
      } else {
        write_test_model(env, st, f,
                         MasterCompilePredicateExtractor_get_preds_of_a_cluster(pe, cluster),
                         cluster);
        fclose(f);
      }
    }
  }
  fprintf(out, "%s\n", std::string(50, '-').c_str());
  // The clusters and predicate sets used in the loop are the extractor's own, so it is destroyed
  // last and they are not released separately.
  MasterCompilePredicateExtractor_destroy(pe);
}

/*
 * Decides whether a populated model obeys the rules of the chosen semantics, with two kinds of
 * outcome. Type errors make the result false, while a broken structural rule goes through fail,
 * which hands it to the error manager and does not return. Defines are checked first, then the
 * types in the model layer, then the hierarchy from main downwards. At a node, placement comes
 * before typing, and typing before the rules on der, next, inputs and continuous variables. The
 * symbol table must already hold the model's symbols, because expressions are resolved there by
 * name and context.
 */
#include "senvil/core/compile/SenvilModelCheck.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbCache.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/hrc/hrcPrefixUtils.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/compile/senvilCompileUtils.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilUtils.h"

namespace {

// Bundles what the checks share for one run; the pointers are borrowed from the environment and
// nothing is released at the end. Methods returning bool pass a type error up to the caller, while
// the void ones either return normally or end in fail.
struct Check {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  TypeChecker_ptr tc;
  bool discrete;
  bool convexity;

  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }

  [[noreturn]] void fail(node_ptr where, int fallback_line, const std::string& text) {
    const int line =
        where != nullptr && node_get_lineno(where) > 0 ? node_get_lineno(where) : fallback_line;
    if (line > 0) korvu_yylineno = line;
    ErrorMgr_rpterr(node_env_error_mgr(env), "%s", text.c_str());
  }

  // Conjunctions and list cells split into their operands, left first.
  static std::vector<node_ptr> leaves(node_ptr e) {
    std::vector<node_ptr> out, stack = {e};
    while (!stack.empty()) {
      node_ptr n = stack.back();
      stack.pop_back();
      if (n == nullptr) continue;
      if (node_get_type(n) == AND || node_get_type(n) == CONS) {
        // The right operand is pushed first so that the left one is popped first. For (a & b) & c
        // the stack yields a, b, c, which keeps errors in source order.
        stack.push_back(cdr(n));
        stack.push_back(car(n));
      } else {
        out.push_back(n);
      }
    }
    return out;
  }

  // Unlike leaves, this leaves the splitting to the hybrid expression iterator, which must be
  // destroyed after use.
  static std::vector<node_ptr> conjuncts(node_ptr e) {
    std::vector<node_ptr> out;
    SenvilExprIter_ptr it = SenvilExprIter_create(e);
    for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it))
      out.push_back(SenvilExprIter_get_expr(it));
    SenvilExprIter_destroy(it);
    return out;
  }

  static std::vector<node_ptr> elements(Oiter it) {
    std::vector<node_ptr> out;
    for (; !Oiter_is_end(it); it = Oiter_next(it))
      out.push_back(static_cast<node_ptr>(Oiter_element(it)));
    return out;
  }

  bool has_der(node_ptr e, node_ptr context) {
    return e != nullptr && sen_vil_compile_utils_has_der_operator(st, e, context);
  }

  // The dependency set is reduced to a yes or no before it is released. A null expression depends
  // on nothing, so callers may pass a missing operand.
  bool depends_on(node_ptr e, node_ptr context, DependencyFilter filter) {
    if (e == nullptr) return false;
    Set_t deps = Formula_GetDependenciesByType(st, e, context, filter, false);
    const bool any = !Set_IsEmpty(deps);
    Set_ReleaseSet(deps);
    return any;
  }

  bool continuous(node_ptr e, node_ptr context) {
    return e != nullptr &&
           sen_vil_compile_utils_has_var_of_type(env, st, e, context, SymbType_is_continuous);
  }

  // The leaf is prefixed with its context and wrapped in a node of the section's kind, because the
  // type checker takes a whole specification. The line scope is taken from the original leaf and
  // has to stay alive until the checker returns.
  bool spec_ok(int kind, node_ptr leaf, node_ptr context) {
    const NodeLineScope at(leaf);
    node_ptr e = hrc_prefix_utils_contextualize_expr(env, leaf, context);
    return TypeChecker_is_specification_wellformed(tc,
                                                   NodeMgr_find_node(nodes(), kind, e, nullptr));
  }

  bool type_check_list(int kind, Oiter it, node_ptr context) {
    for (node_ptr e : elements(it))
      for (node_ptr leaf : leaves(e))
        if (!spec_ok(kind, leaf, context)) return false;
    return true;
  }

  // Rebuilds the assignment as an equation and checks it as ASSIGN. wrap is the operator put
  // around the target, with 0 for none: for NEXT, a target x with value x + 1 is checked as
  // next(x) = x + 1.
  bool type_check_assigns(Oiter it, int wrap, node_ptr context) {
    for (node_ptr a : elements(it)) {
      // The equation is shared: its nodes take the assignment's line.
      const NodeLineScope at(a);
      node_ptr target = wrap == 0 ? car(a) : NodeMgr_find_node(nodes(), wrap, car(a), nullptr);
      node_ptr eq = NodeMgr_find_node(nodes(), EQDEF, target, cdr(a));
      if (!spec_ok(ASSIGN, eq, context)) return false;
    }
    return true;
  }

  // For formulas about a single state. The false passed to Compile_check_next refuses next, where
  // next_formula passes true; der and input variables are refused here as well.
  void state_formula(node_ptr f, node_ptr context) {
    Compile_check_next(st, f, context, false);
    if (has_der(f, context)) fail(f, 0, "Unexpected DER operator in a state formula!\n");
    if (depends_on(f, context, DEPENDENCY_FILTER_INPUT))
      fail(f, 0, "Unexpected input variable in a state formula!\n");
  }

  void next_formula(node_ptr f, node_ptr context) {
    Compile_check_next(st, f, context, true);
    if (has_der(f, context)) fail(f, 0, "Unexpected DER in a next formula!\n");
  }

  // Takes the rules of next_formula and adds a ban on continuous variables.
  void urgent_formula(node_ptr f, node_ptr context) {
    next_formula(f, context);
    if (continuous(f, context)) fail(f, 0, "Unexpected continuous variable in a URGENT formula.\n");
  }

  // positive is the polarity: true at the top of an invariant and flipped by each NOT on the way
  // down. It decides which relations over continuous variables are acceptable.
  void convex(node_ptr f, node_ptr context, bool positive) {
    for (node_ptr e : conjuncts(f)) convex_conjunct(e, context, positive);
  }

  // Refuses shapes that could split the region of the continuous variables; parts without such
  // variables pass. With x continuous, x != 5 is refused because it leaves two separate pieces,
  // while !(x != 5) is accepted: NOT makes positive false, and NOTEQUAL is then let through. In
  // the same way x <= 5 passes and !(x <= 5) is refused.
  void convex_conjunct(node_ptr e, node_ptr context, bool positive) {
    // A constant (the value of a case branch, say) has no operands to walk.
    if (e == nullptr || node_is_leaf(e)) return;
    auto refuse_if_continuous = [&](node_ptr part) {
      if (continuous(part, context))
        fail(e, 0, "The invariant condition is not a convex formula.\n");
    };
    switch (node_get_type(e)) {
      case TRUE:
      case ATOM:
      case DOT:
      case ARRAY:
        return;
      case CASE:
        // car(car(e)) is the branch condition and cdr(car(e)) its value. The condition must be
        // free of continuous variables, so that it selects a value without cutting the continuous
        // region; the value is then checked by itself. Implication below follows the same pattern.
        refuse_if_continuous(car(car(e)));
        convex(cdr(car(e)), context, positive);
        return;
      case IMPLIES:
        refuse_if_continuous(car(e));
        convex(cdr(e), context, positive);
        return;
      case IFF:
      case OR:
      case XOR:
      case XNOR:
        // These operators can join separate regions, so a continuous variable on either side is
        // enough for refusal, whatever the polarity.
        refuse_if_continuous(e);
        return;
      case NOT:
        convex(car(e), context, !positive);
        return;
      case EQUAL:
      case LT:
      case GT:
      case LE:
      case GE:
        if (!positive) refuse_if_continuous(e);
        return;
      case NOTEQUAL:
        if (positive) refuse_if_continuous(e);
        return;
      default:
        convex(car(e), context, positive);
        convex(cdr(e), context, positive);
    }
  }

  // A null type, which stands for an expression without a usable type, counts as not numeric, as
  // do types outside the four tested here.
  static bool numeric(SymbType_ptr t) {
    return t != nullptr && (SymbType_is_real(t) || SymbType_is_continuous(t) ||
                            SymbType_is_integer(t) || SymbType_is_pure_int_enum(t));
  }

  // Accepts conjunctions of numeric relations and TRUE. If d is defined as der(x) = 2 & der(y) <=
  // 1, the conjunct d is replaced by its body and the two relations are checked one by one, so a
  // define cannot hide a disjunction.
  void der_formula(node_ptr f, node_ptr context) {
    for (node_ptr e : conjuncts(f)) {
      node_ptr name = CompileFlatten_concat_contexts(env, context, e);
      if (Node_is_symbol(e) && SymbTable_is_symbol_define(st, name)) {
        // The body is read in the caller's context, and an error about its shape is then reported
        // at the body rather than at the use of the define.
        der_formula(SymbTable_get_define_body(st, name), context);
        continue;
      }
      switch (node_get_type(e)) {
        case EQUAL:
        case LT:
        case GT:
        case LE:
        case GE:
          for (node_ptr side : {car(e), cdr(e)})
            if (!numeric(TypeChecker_get_expression_type(tc, side, context)))
              fail(e, 0, "DER expression is not numeric!\n");
          Compile_check_next(st, e, context, false);
          break;
        case TRUE:
          Compile_check_next(st, e, context, false);
          break;
        default:  // a negation, a disjunction, a disequality, ...
          fail(f, 0, "Non-convex expression found in DER formula.\n");
      }
    }
  }

  // Peels off an optional guard and checks the rest by kind of flow. For mode = on -> der(x) = 2,
  // the guard mode = on must be a state formula without continuous variables, and der(x) = 2 goes
  // to der_formula. In an explicit flow the rest goes to next_formula instead, where der is
  // refused.
  void flow_formula(node_ptr f, node_ptr context, bool explicit_flow) {
    for (node_ptr e : conjuncts(f)) {
      // Atoms and dots are left out because their cdr is not a right-hand side.
      if (node_get_type(e) != ATOM && node_get_type(e) != DOT &&
          depends_on(cdr(e), context, DEPENDENCY_FILTER_FUNCTION))
        fail(f, 0, "Unexpected uninterpreted function in the right-hand side of a FLOW formula.\n");
      node_ptr body = e;
      if (node_get_type(e) == CASE) {
        state_formula(car(car(e)), context);
        if (continuous(car(car(e)), context))
          fail(f, 0, "Unexpected continuous variable in the right-hand side of a FLOW formula.\n");
        body = cdr(car(e));
      } else if (node_get_type(e) == IMPLIES) {
        state_formula(car(e), context);
        if (continuous(car(e), context))
          fail(f, 0, "Unexpected continuous variable in the left-hand side of a FLOW formula.\n");
        body = cdr(e);
      }
      if (explicit_flow)
        next_formula(body, context);
      else
        der_formula(body, context);
    }
  }

  static bool type_has_continuous(node_ptr type) {
    if (type == nullptr) return false;
    // Tested before the leaf check, so that a CONTINUOUS node without children still counts. The
    // recursion finds it inside compound types too, as in an array of continuous elements.
    if (node_get_type(type) == CONTINUOUS) return true;
    // An atom's car is its name, not a node: the values of a symbolic enum
    // end the walk.
    if (node_is_leaf(type) || node_get_type(type) == ATOM) return false;
    return type_has_continuous(car(type)) || type_has_continuous(cdr(type));
  }

  // Entries are pairs of name and type, hence the cdr. State, input and frozen variables are all
  // covered.
  bool declares_continuous(HrcNode_ptr n) {
    for (Oiter it : {HrcNode_get_state_variables_iter(n), HrcNode_get_input_variables_iter(n),
                     HrcNode_get_frozen_variables_iter(n)})
      for (node_ptr pair : elements(it))
        if (type_has_continuous(cdr(pair))) return true;
    return false;
  }

  // Gives equal expressions one representative node, so that callers can compare by pointer.
  node_ptr norm(node_ptr n) {
    auto* normalizer = node_env_normalizer(env);
    return MasterNormalizer_normalize_node(normalizer, n);
  }

  // sprint_node returns an allocated string, which is copied and then freed here.
  std::string printed(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    std::string out = text;
    FREE(text);
    return out;
  }

  // Synchronisations pair processes: instances declared in main.
  bool is_instance_of_main(HrcNode_ptr root, node_ptr name) {
    Slist_ptr children = HrcNode_get_child_hrc_nodes(root);
    for (Siter i = Slist_first(children); !Siter_is_end(i); i = Siter_next(i))
      if (norm(HrcNode_get_instance_name(static_cast<HrcNode_ptr>(Siter_element(i)))) == norm(name))
        return true;
    return false;
  }

  // The first FLOW, else EXPLICIT_FLOW, else URGENT declaration.
  static std::pair<const char*, node_ptr> first_flow(SenvilHrcNode_ptr n) {
    const std::pair<const char*, Oiter> sections[] = {
        {"FLOW", SenvilHrcNode_get_flow_exprs_iter(n)},
        {"EXPLICIT_FLOW", SenvilHrcNode_get_explicit_flow_exprs_iter(n)},
        {"URGENT", SenvilHrcNode_get_urgent_exprs_iter(n)}};
    for (const auto& [keyword, it] : sections)
      if (!Oiter_is_end(it)) return {keyword, static_cast<node_ptr>(Oiter_element(it))};
    return {nullptr, nullptr};
  }

  // Checks which sections may appear where; a node without a parent is main. Main may hold
  // synchronisations between its own instances but no flows, events or continuous variables, and
  // the other nodes may hold no synchronisations. Violations end in fail, so a normal return means
  // that the placement holds.
  void placement(SenvilHrcNode_ptr n) {
    HrcNode_ptr h = HRC_NODE(n);
    const int line = HrcNode_get_lineno(h);
    if (HrcNode_get_parent(h) == nullptr) {
      auto [keyword, where] = first_flow(n);
      if (keyword != nullptr)
        fail(where, line,
             std::string("Error, found ") + keyword + " declarations in the main node.\n");
      if (SenvilHrcNode_get_event_var(n) != nullptr)
        fail(SenvilHrcNode_get_event_var(n), line,
             "Error, found EVENT declarations in the main node.\n");
      if (declares_continuous(h))
        fail(nullptr, line,
             "Error, found the declaration of a continuous variable in the main node.\nThe main "
             "node cannot declare continuous variables.\n");
      for (node_ptr sync : elements(SenvilHrcNode_get_sync_exprs_iter(n)))
        for (node_ptr name :
             {senvil_expr_sync_get_p1_name(sync), senvil_expr_sync_get_p2_name(sync)})
          if (!is_instance_of_main(h, name))
            fail(sync, line, "process \"" + printed(name) + "\" is not a process of the network");
      return;
    }
    Oiter syncs = SenvilHrcNode_get_sync_exprs_iter(n);
    if (!Oiter_is_end(syncs))
      fail(static_cast<node_ptr>(Oiter_element(syncs)), line,
           "Error, found an SYNC or WEAK declaration in the definition of a process.\nA process "
           "cannot declare synchronizations.");
  }

  // Events that the hybrid layer reserves for itself.
  bool reserved_events(SenvilHrcNode_ptr n) {
    node_ptr event = SenvilHrcNode_get_event_var(n);
    if (event == nullptr) return true;
    auto* normalizer = node_env_normalizer(env);
    node_ptr stutter = sen_vil_utils_get_stutter_event_value(env);
    node_ptr timed = sen_vil_utils_get_time_event_value(env);
    bool ok = true;
    for (node_ptr l = car(event); l != nullptr; l = cdr(l)) {
      node_ptr value = MasterNormalizer_normalize_node(normalizer, car(l));
      // The stutter value is refused in both semantics, the time value in the hybrid one alone.
      // The comparison is by pointer, which is why the value was normalized above.
      if (value != stutter && (discrete || value != timed)) continue;
      ok = false;
      StreamMgr_ptr streams = node_env_streams(env);
      const char* input = OptsHandler_get_string_option_value(node_env_options(env), "input_file");
      const char* subject = ErrorMgr_built_subject(node_env_error_mgr(env));
      // A subject held by the error manager takes the place of the file and line in the message.
      if (subject != nullptr) {
        StreamMgr_print_error(streams, "\nTYPE ERROR %s", subject);
      } else {
        StreamMgr_print_error(streams, "\nTYPE ERROR file %s", input != nullptr ? input : "stdin");
        if (node_get_lineno(event) != 0)
          StreamMgr_print_error(streams, ": line %d", node_get_lineno(event));
      }
      StreamMgr_nprint_error(
          streams, node_env_wff_printer(env),
          " : duplicate constants in the enum type of variable '%N'\n",
          sen_vil_utils_get_event_var(env, HrcNode_get_flattened_instance_name(HRC_NODE(n))));
    }
    return ok;
  }

  // Checks a node and then its hybrid children, with context as the prefix of the node's names. ok
  // gathers the type results, and a false one does not skip the structural checks below, so a
  // model error can still be raised after a type error has been reported.
  bool node(SenvilHrcNode_ptr n, node_ptr context) {
    HrcNode_ptr h = HRC_NODE(n);
    placement(n);
    // The chain stops at the first section with a type error, so later sections are not type
    // checked in that case.
    bool ok = type_check_list(INIT, HrcNode_get_init_exprs_iter(h), context) &&
              type_check_list(TRANS, HrcNode_get_trans_exprs_iter(h), context) &&
              type_check_list(INVAR, HrcNode_get_invar_exprs_iter(h), context) &&
              type_check_list(JUSTICE, HrcNode_get_justice_exprs_iter(h), context) &&
              type_check_list(COMPASSION, HrcNode_get_compassion_exprs_iter(h), context) &&
              type_check_assigns(HrcNode_get_init_assign_exprs_iter(h), SMALLINIT, context) &&
              type_check_assigns(HrcNode_get_invar_assign_exprs_iter(h), 0, context) &&
              type_check_assigns(HrcNode_get_next_assign_exprs_iter(h), NEXT, context);
    // In the discrete semantics flows and continuous variables are errors at whatever level they
    // occur, so this branch runs even when ok is already false.
    if (discrete) {
      auto [keyword, where] = first_flow(n);
      if (keyword != nullptr)
        fail(where, HrcNode_get_lineno(h),
             std::string("Error, found unexpected ") + keyword + " declaration!\n");
      if (declares_continuous(h))
        fail(nullptr, HrcNode_get_lineno(h),
             "Error, found the declaration of a continuous variable.\nContinuous variables cannot "
             "be used when using the discrete semantic.\n");
    } else if (ok) {
      ok = type_check_list(FLOW, SenvilHrcNode_get_flow_exprs_iter(n), context) &&
           type_check_list(EXPLICIT_FLOW, SenvilHrcNode_get_explicit_flow_exprs_iter(n), context) &&
           type_check_list(SENVIL_URGENT, SenvilHrcNode_get_urgent_exprs_iter(n), context);
    }
    // Called whatever ok holds, so that reserved events are reported next to an earlier type
    // error.
    if (!reserved_events(n)) ok = false;
    for (node_ptr sync : elements(SenvilHrcNode_get_sync_exprs_iter(n))) {
      if (!ok) break;
      if (node_get_lineno(sync) > 0) korvu_yylineno = node_get_lineno(sync);
      ok = TypeChecker_is_expression_wellformed(tc, sync, context);
    }
    // These sections speak about one state, whereas TRANS in the next loop may relate two.
    for (Oiter it : {HrcNode_get_init_exprs_iter(h), HrcNode_get_invar_exprs_iter(h),
                     HrcNode_get_justice_exprs_iter(h), HrcNode_get_compassion_exprs_iter(h)})
      for (node_ptr e : elements(it))
        for (node_ptr leaf : leaves(e)) state_formula(leaf, context);
    for (node_ptr e : elements(HrcNode_get_trans_exprs_iter(h)))
      for (node_ptr leaf : leaves(e)) next_formula(leaf, context);
    if (!discrete) {
      // Convexity is a hybrid requirement on invariants. The formula is passed whole, because
      // convex splits it into conjuncts itself.
      if (convexity)
        for (node_ptr e : elements(HrcNode_get_invar_exprs_iter(h))) convex(e, context, true);
      for (node_ptr e : elements(SenvilHrcNode_get_flow_exprs_iter(n)))
        for (node_ptr leaf : leaves(e)) flow_formula(leaf, context, false);
      for (node_ptr e : elements(SenvilHrcNode_get_explicit_flow_exprs_iter(n)))
        for (node_ptr leaf : leaves(e)) flow_formula(leaf, context, true);
      for (node_ptr e : elements(SenvilHrcNode_get_urgent_exprs_iter(n)))
        for (node_ptr leaf : leaves(e)) urgent_formula(leaf, context);
    }
    // Right-hand sides alone are checked from here on: init and plain assignments must be state
    // formulas, while a next assignment may use next in its value.
    for (node_ptr a : elements(HrcNode_get_init_assign_exprs_iter(h)))
      state_formula(cdr(a), context);
    for (node_ptr a : elements(HrcNode_get_next_assign_exprs_iter(h)))
      next_formula(cdr(a), context);
    for (node_ptr a : elements(HrcNode_get_invar_assign_exprs_iter(h)))
      state_formula(cdr(a), context);
    for (node_ptr sync : elements(SenvilHrcNode_get_sync_exprs_iter(n))) sync_parts(sync, context);
    Slist_ptr children = HrcNode_get_child_hrc_nodes(h);
    for (Siter i = Slist_first(children); !Siter_is_end(i) && ok; i = Siter_next(i)) {
      auto* child = static_cast<HrcNode_ptr>(Siter_element(i));
      // A child that is not hybrid is skipped together with its subtree. For the others the
      // instance name extends the context: null for main, p for its instance p, and p.c for an
      // instance c inside p.
      if (!SenvilHrcNode_is_hybrid(child)) continue;
      ok = node(SENVIL_HRC_NODE(child),
                CompileFlatten_concat_contexts(env, context, HrcNode_get_instance_name(child)));
    }
    return ok;
  }

  // Pairs the pieces of a synchronisation with the context in which their names are resolved. A
  // CONS condition has one half for each process, the first read in p1 and the second in p2;
  // another condition is read in the enclosing context. The guards of a weak synchronisation are
  // read in p1 and p2 in the same way.
  void sync_parts(node_ptr sync, node_ptr context) {
    node_ptr p1 = CompileFlatten_concat_contexts(env, context, senvil_expr_sync_get_p1_name(sync));
    node_ptr p2 = CompileFlatten_concat_contexts(env, context, senvil_expr_sync_get_p2_name(sync));
    std::vector<std::pair<node_ptr, node_ptr>> parts;
    node_ptr c = senvil_expr_sync_get_condition(sync);
    if (c != nullptr && node_get_type(c) == CONS) {
      parts.push_back({car(c), p1});
      parts.push_back({cdr(c), p2});
    } else if (c != nullptr) {
      parts.push_back({c, context});
    }
    if (node_get_type(sync) == WEAK) {
      node_ptr can_do = senvil_expr_weak_sync_get_can_do(sync);
      parts.push_back({senvil_expr_can_do_get_guard1(can_do), p1});
      parts.push_back({senvil_expr_can_do_get_guard2(can_do), p2});
    }
    for (const auto& [part, where] : parts) {
      // Conditions and guards are optional, so an absent half is passed over.
      if (part == nullptr) continue;
      Compile_check_next(st, part, where, true);
      if (has_der(part, where)) fail(part, 0, "Unexpected DER in a next formula!\n");
    }
  }
};

}  // namespace

bool senvil_model_is_well_formed(KorvuEnv_ptr env, SenvilHrcNode_ptr root, bool discrete) {
  auto* st = compile_env_symb_table(env);
  Check check{
      env, st, SymbTable_get_type_checker(st), discrete,
      !OptsHandler_is_option_registered(node_env_options(env), "_senvil_disable_conv_check")};
  // Defines are checked once here with their own contexts, whether or not a formula uses them.
  // next is allowed in a body, since a define may be used in a transition; places that need a
  // state formula refuse it themselves.
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_DEFINE | STT_ARRAY_DEFINE);
       !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
    node_ptr name = SymbTable_iter_get_symbol(st, &iter);
    if (!SymbTable_is_symbol_define(st, name)) continue;
    node_ptr body = SymbTable_get_define_body(st, name);
    node_ptr context = SymbTable_get_define_context(st, name);
    const NodeLineScope at(body);
    Compile_check_next(st, body, context, true);
    Compile_check_input_next(st, body, context);
  }
  SymbLayer_ptr model = SymbTable_get_layer(st, "model");
  // This is the layer filled by SenvilCompiler_populate_symbol_table. A type error in it ends the
  // check before the hierarchy is walked; without the layer the walk goes ahead.
  if (model != nullptr && !TypeChecker_check_layer(check.tc, model)) return false;
  return check.node(root, nullptr);
}

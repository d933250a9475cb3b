#include "tesk/core/param/ParamRefinementChecker.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterWffCore.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/TypeCheckerTesk.h"
#include "tesk/core/dumpers/CheckParamRefinementDumper.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamNodes.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskAssignmentsCollector.h"
#include "tesk/core/param/TeskAssignmentsGetter.h"
#include "tesk/core/param/TeskGetParamRegion.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamExprResolver.h"
#include "tesk/core/param/TeskParamRefinement.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk/core/utils/TeskUtils.h"

namespace {

// The regions are read off the counterexamples, so the checks build them
// whatever "counter_examples" says; the parametric writer prints none, and
// the option is given its value back however the obligation ends.
class CounterExamplesOn {
 public:
  explicit CounterExamplesOn(OptsHandler_ptr options)
      : options_(options), saved_(opt_counter_examples(options)) {
    set_counter_examples(options);
  }
  CounterExamplesOn(const CounterExamplesOn&) = delete;
  CounterExamplesOn& operator=(const CounterExamplesOn&) = delete;
  ~CounterExamplesOn() {
    if (!saved_) unset_counter_examples(options_);
  }

 private:
  OptsHandler_ptr options_;
  bool saved_;
};

struct IterationBoundDestroy {
  void operator()(IterationBound_TAG* bound) const { IterationBound_destroy(bound); }
};

struct TypeCheckerTeskDestroy {
  void operator()(TypeCheckerTesk_TAG* types) const { TypeCheckerTesk_destroy(types); }
};

// What preparation knows of one component type.
struct Prepared {
  TeskParamRanges ranges;
  std::vector<node_ptr> candidates;  // assignments, in collection order
  // The assignment bound left values out: what holds for the candidates is
  // not known for the others.
  bool cut = false;
  // Values the component's own assumptions allow were left out, as they
  // break a subcomponent's: the candidates are not all the values those
  // assumptions allow.
  bool left_out = false;
  // Those values, over the component's own parameters.
  node_ptr left_out_region = nullptr;
  // Those that lie below a subcomponent without parameters of its own:
  // the component's model does not hold their names, and no obligation of
  // its own depends on them, so they leave only the regions printed.
  node_ptr left_out_below_region = nullptr;
};

}  // namespace

struct ParamRefinementChecker_TAG {
  KorvuEnv_ptr env;
  TeskInstantiator_ptr instantiator;
  TeskAssignmentsCollector_ptr collector;
  ParamCheckRefinementResult_ptr result;
  CheckParamRefinementDumper_ptr dumper;
  std::unordered_map<node_ptr, Prepared> prepared;  // component name -> preparation
  std::unordered_set<node_ptr> visited;
  hash_ptr user_indexes;  // fresh index name -> the name it replaced
  int algorithm;
  int alg_bound;
  int assign_bound;
  TeskOutputMgr_ptr manager;
  bool summarize;
};

ParamRefinementChecker_ptr ParamRefinementChecker_create(TeskInstantiator_ptr instantiator,
                                                         TeskAssignmentsCollector_ptr collector) {
  auto* self = new ParamRefinementChecker_TAG();
  self->env = node_env_of(instantiator);
  self->instantiator = instantiator;
  self->collector = collector;
  self->result = ParamCheckRefinementResult_create(instantiator);
  self->dumper = nullptr;
  self->user_indexes = new_assoc();
  self->algorithm = -1;
  self->alg_bound = -1;
  self->assign_bound = 256;
  self->manager = nullptr;
  self->summarize = false;
  if (collector != nullptr)
    TeskAssignmentsGetter_set_bound(TESK_ASSIGNMENTS_GETTER(collector), 256);
  return self;
}

void ParamRefinementChecker_destroy(ParamRefinementChecker_ptr self) {
  if (self == nullptr) return;
  TeskAssignmentsCollector_destroy(self->collector);
  free_assoc(self->user_indexes);
  delete self;
}

void ParamRefinementChecker_set_dumper(ParamRefinementChecker_ptr self,
                                       CheckParamRefinementDumper_ptr dumper) {
  self->dumper = dumper;
}
CheckParamRefinementDumper_ptr ParamRefinementChecker_get_dumper(
    const ParamRefinementChecker_ptr self) {
  return self->dumper;
}
void ParamRefinementChecker_set_algorithm(ParamRefinementChecker_ptr self, int algorithm) {
  self->algorithm = algorithm;
}
int ParamRefinementChecker_get_algorithm(const ParamRefinementChecker_ptr self) {
  return self->algorithm;
}
void ParamRefinementChecker_set_alg_bound(ParamRefinementChecker_ptr self, int bound) {
  self->alg_bound = bound;
}
int ParamRefinementChecker_get_alg_bound(const ParamRefinementChecker_ptr self) {
  return self->alg_bound;
}
void ParamRefinementChecker_set_assign_bound(ParamRefinementChecker_ptr self, int bound) {
  self->assign_bound = bound;
  if (self->collector != nullptr) {
    TeskAssignmentsGetter_set_bound(TESK_ASSIGNMENTS_GETTER(self->collector), bound);
  }
}
int ParamRefinementChecker_get_assign_bound(const ParamRefinementChecker_ptr self) {
  return self->assign_bound;
}
void ParamRefinementChecker_set_manager(ParamRefinementChecker_ptr self,
                                        TeskOutputMgr_ptr manager) {
  self->manager = manager;
}
TeskOutputMgr_ptr ParamRefinementChecker_get_manager(const ParamRefinementChecker_ptr self) {
  return self->manager;
}
void ParamRefinementChecker_set_summarize(ParamRefinementChecker_ptr self) {
  self->summarize = true;
}
void ParamRefinementChecker_unset_summarize(ParamRefinementChecker_ptr self) {
  self->summarize = false;
}
bool ParamRefinementChecker_get_summarize(const ParamRefinementChecker_ptr self) {
  return self->summarize;
}
void ParamRefinementChecker_set_result(ParamRefinementChecker_ptr self,
                                       ParamCheckRefinementResult_ptr result) {
  self->result = result;
}
ParamCheckRefinementResult_ptr ParamRefinementChecker_get_result(
    const ParamRefinementChecker_ptr self) {
  return self->result;
}

namespace {

struct Checker {
  ParamRefinementChecker_ptr self;
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  // Types the connections of every prepared component; set while preparing.
  TypeCheckerTesk_ptr types = nullptr;
  // The lines of the connections made parametric here: their left sides
  // may be shared names, whose line is not the connection's.
  std::unordered_map<ParamTeskConnection_ptr, int> converted_lines;

  explicit Checker(ParamRefinementChecker_ptr s)
      : self(s), env(s->env), nodes(node_env_node_mgr(s->env)), exprs(wff_env_expr_mgr(s->env)) {}

  TeskSpec_ptr spec() { return TeskInstantiator_get_tesk_spec(self->instantiator); }
  CheckRefinementDumper_ptr writer() {
    return CheckParamRefinementDumper_get_self_as_refinement_dumper(self->dumper);
  }
  node_ptr plain(node_ptr name) {
    return tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, name));
  }

  // The names of the component's subcomponent types.
  static std::vector<node_ptr> sub_types(TeskComponent_ptr component) {
    Set_t types = TeskComponent_get_sub_component_types(component);
    std::vector<node_ptr> names = tesk_set_members(types);
    Set_ReleaseSet(types);
    return names;
  }

  // ---- preparation ----

  // The expressions are shared graphs: a max or min written over another
  // repeats its operands, so forty nested ones are a tree of 2^40 paths.
  // Each shared node is walked once.
  static bool has_named_index(node_ptr e) {
    std::unordered_set<node_ptr> clean;
    return has_named_index(e, clean);
  }

  static bool has_named_index(node_ptr e, std::unordered_set<node_ptr>& clean) {
    if (e == nullptr || node_is_leaf(e)) return false;
    if (clean.count(e) != 0) return false;
    bool found;
    if (node_get_type(e) == ARRAY) {
      node_ptr index = cdr(e);
      if (index != nullptr && node_get_type(index) != NUMBER && !node_is_leaf(index)) return true;
      if (index != nullptr && node_get_type(index) == ATOM) return true;
      found = has_named_index(car(e), clean);
    } else if (node_get_type(e) == ATOM) {
      found = false;
    } else {
      found = has_named_index(car(e), clean) || has_named_index(cdr(e), clean);
    }
    if (!found) clean.insert(e);
    return found;
  }

  // A DEFINE whose body holds count, big_or or big_and gets the body the
  // obligations' operators get, expanded over the widest ranges: its index
  // variable is declared nowhere, and the model built for a check has no
  // meaning for the operator. Only the system's: a subcomponent's, met in
  // its parent's obligations, would keep the subcomponent's parameters
  // unbound there, so it is refused rather than answered wrongly.
  void expand_iterative_defines(TeskComponent_ptr component, const TeskParamRanges& ranges,
                                const TeskParamAssignments& candidates) {
    const bool system = component == TeskSpec_get_system(spec());
    for (node_ptr name :
         TeskCompSymbIter_symbols(component, TESK_ITER_LAYER_INTERFACE | TESK_ITER_LAYER_REFINEMENT,
                                  TESK_ITER_DEFINES)) {
      node_ptr body = TeskComponent_get_define_body(component, name);
      if (!TeskNode_contains_iteratives_nodes(body)) continue;
      if (!system) {
        Tesk_warning_or_error_message(
            env, 0,
            "Error at line %d: the DEFINE '%N' of component '%N' holds an iterative operator, "
            "which the parametric refinement check expands only in the system component.\n"
            "Instantiate the architecture to check it.\n",
            TeskComponent_get_define_line(component, name), name,
            TeskComponent_get_name(component));
      }
      TeskComponent_set_define_body(component, name,
                                    TeskParamRefinement_expand_iteratives(
                                        self->instantiator, component, ranges, candidates, body));
    }
  }

  // The behaviour's formulas become conjuncts of the constraint: INIT p is
  // p, INVAR p and TRANS p are G p, JUSTICE p is G F p. In the built model
  // they bound the paths of the engine, but the region of parameter values
  // a counterexample refutes is read from the obligation alone, which the
  // constraint is part of: a behaviour that made the refinement hold for
  // some values was taken to fail for all of them. Discrete time only, where
  // each step of the path is a transition of the behaviour.
  void fold_behaviour_into_constraint(TeskComponent_ptr component) {
    HrcNode_ptr behaviour = TeskComponent_get_behaviour(component);
    if (behaviour == nullptr || TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_DISCRETE) {
      return;
    }
    node_ptr folded = nullptr;
    auto add = [&](node_ptr f) { folded = folded == nullptr ? f : ExprMgr_and(exprs, folded, f); };
    for (Oiter it = HrcNode_get_init_exprs_iter(behaviour); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      add(static_cast<node_ptr>(Oiter_element(it)));
    }
    for (Oiter it = HrcNode_get_invar_exprs_iter(behaviour); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      add(Wff_make_globally(nodes, static_cast<node_ptr>(Oiter_element(it))));
    }
    for (Oiter it = HrcNode_get_trans_exprs_iter(behaviour); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      add(Wff_make_globally(nodes, static_cast<node_ptr>(Oiter_element(it))));
    }
    for (Oiter it = HrcNode_get_justice_exprs_iter(behaviour); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      add(Wff_make_globally(nodes,
                            Wff_make_eventually(nodes, static_cast<node_ptr>(Oiter_element(it)))));
    }
    if (folded == nullptr) return;
    HrcNode_replace_init_exprs(behaviour, Olist_create());
    HrcNode_replace_invar_exprs(behaviour, Olist_create());
    HrcNode_replace_trans_exprs(behaviour, Olist_create());
    HrcNode_replace_justice_exprs(behaviour, Olist_create());
    TeskComponent_add_constraint(component, folded);
  }

  // The refinement's own formulas, the constraint and the behaviour's, get
  // what the obligations get: an index that names a parameter (r[n - 1])
  // becomes the case of each value the ranges allow, and an iterative
  // operator is expanded. Left as written, the model built for the check
  // named r[n - 1].outp, which it does not declare.
  void expand_refinement_formulas(TeskComponent_ptr component, const TeskParamRanges& ranges,
                                  const TeskParamAssignments& candidates) {
    fold_behaviour_into_constraint(component);
    TeskUtils_map_refinement_formulas(component, [&](node_ptr f) {
      if (!has_named_index(f) && !TeskNode_contains_iteratives_nodes(f)) return f;
      return TeskParamRefinement_expand_iteratives(self->instantiator, component, ranges,
                                                   candidates, f);
    });
  }

  // The formula as it is typed here: a time bound that names parameters
  // has a value only per instance, and the core's check refuses any bound
  // that is not a number. Such bounds become [0, 0], a range every
  // operator accepts; the ranges the values make are refused by the checks
  // per instance.
  node_ptr with_fixed_time_bounds(node_ptr f, std::unordered_map<node_ptr, node_ptr>& done) {
    if (f == nullptr || node_is_leaf(f) || Node_is_symbol(f)) return f;
    auto it = done.find(f);
    if (it != done.end()) return it->second;
    auto fixed = [](node_ptr b) {
      return b == nullptr || node_get_type(b) == NUMBER || node_get_type(b) == PLUS_INFINITY;
    };
    const int kind = node_get_type(f);
    const bool bounded = kind == BOUNDED_U || kind == BOUNDED_S ||
                         ((kind == G || kind == F || kind == H || kind == O) && cdr(f) != nullptr &&
                          node_get_type(cdr(f)) == TWODOTS);
    node_ptr left = with_fixed_time_bounds(car(f), done);
    node_ptr right = cdr(f);
    if (bounded && (!fixed(car(right)) || !fixed(cdr(right)))) {
      right = NodeMgr_find_node(nodes, TWODOTS, ExprMgr_number(exprs, 0), ExprMgr_number(exprs, 0));
    } else if (!bounded) {
      right = with_fixed_time_bounds(right, done);
    }
    node_ptr result = f;
    if (left != car(f) || right != cdr(f)) result = NodeMgr_find_node(nodes, kind, left, right);
    done.emplace(f, result);
    return result;
  }

  // The formula as it is typed here: the type checker knows no iterative
  // operator, whose range is known only per instance. Each stands in for
  // what its instances expand to, over its body as written: a big_and the
  // conjunction of two instances, a big_or their disjunction, a count the
  // count of its list; an ill-typed operand is then the error an instance
  // reports. The ranges met are collected, to be typed as conditions.
  node_ptr with_iteratives_expanded(node_ptr f, std::unordered_map<node_ptr, node_ptr>& done,
                                    std::vector<node_ptr>& ranges) {
    if (f == nullptr || node_is_leaf(f) || Node_is_symbol(f)) return f;
    auto it = done.find(f);
    if (it != done.end()) return it->second;
    const int kind = node_get_type(f);
    node_ptr result = f;
    if (kind == TESK_BIG_AND || kind == TESK_BIG_OR || kind == TESK_COUNT_ITERATOR) {
      node_ptr body = with_iteratives_expanded(car(f), done, ranges);
      ranges.push_back(cdr(f));
      if (kind == TESK_COUNT_ITERATOR) {
        result = NodeMgr_find_node(nodes, COUNT, body, nullptr);
      } else {
        result = NodeMgr_find_node(nodes, kind == TESK_BIG_AND ? AND : OR, body, body);
      }
    } else {
      node_ptr left = with_iteratives_expanded(car(f), done, ranges);
      node_ptr right = with_iteratives_expanded(cdr(f), done, ranges);
      if (left != car(f) || right != cdr(f)) result = NodeMgr_find_node(nodes, kind, left, right);
    }
    done.emplace(f, result);
    return result;
  }

  // Declares the index variables of a formula's iterative operators that
  // are not declared yet, for as long as it lives.
  class IteratorIndexes {
   public:
    IteratorIndexes(TeskComponent_ptr component, node_ptr f)
        : st_(TeskComponent_get_symb_table(component)) {
      Set_t vars = TeskNode_get_it_index_vars_from_formula(node_env_node_mgr(node_env_of(st_)), f);
      for (node_ptr v : tesk_set_members(vars)) {
        if (SymbTable_is_symbol_declared(st_, TeskSymbTable_resolve_symbol(st_, v, nullptr))) {
          continue;
        }
        TeskParamUtil_add_index_var_to_symbtable(st_, TESK_COMPONENT_INTERNAL_LAYER, v);
        declared_.push_back(v);
      }
      Set_ReleaseSet(vars);
    }
    ~IteratorIndexes() {
      for (node_ptr v : declared_) {
        TeskParamUtil_remove_index_var_from_symbtable(st_, TESK_COMPONENT_INTERNAL_LAYER, v);
      }
    }
    IteratorIndexes(const IteratorIndexes&) = delete;
    IteratorIndexes& operator=(const IteratorIndexes&) = delete;

   private:
    SymbTable_ptr st_;
    std::vector<node_ptr> declared_;
  };

  void type_contract(TeskComponent_ptr component, TeskContract_ptr contract) {
    std::unordered_map<node_ptr, node_ptr> done;
    std::unordered_map<node_ptr, node_ptr> expanded;
    const std::pair<node_ptr, int> formulas[] = {
        {TeskContract_get_assumption(contract), TeskContract_get_assumption_line(contract)},
        {TeskContract_get_guarantee(contract), TeskContract_get_guarantee_line(contract)}};
    for (const auto& [f, line] : formulas) {
      if (f == nullptr) continue;
      // The rebuilt nodes name the formula's line.
      const NodeLineScope at(f);
      const IteratorIndexes indexes(component, f);
      std::vector<node_ptr> ranges;
      node_ptr typed = with_fixed_time_bounds(with_iteratives_expanded(f, expanded, ranges), done);
      TypeCheckerTesk_check_formula_at(types, component, typed, 0);
      // Then each range, a condition over its index variable, at the
      // formula's line: the range's relations carry the line the parser
      // had reached past them.
      for (node_ptr range : ranges) {
        TypeCheckerTesk_check_formula_at(
            types, component, NodeMgr_find_node(nodes, AND, car(range), cdr(range)), line);
      }
    }
  }

  void prepare_component(TeskComponent_ptr component) {
    node_ptr name = TeskComponent_get_name(component);
    if (self->prepared.count(name) != 0) return;
    Prepared& p = self->prepared[name];
    Set_t candidates = nullptr;
    const bool none = TeskAssignmentsCollector_collect_for_check_refinement(
        self->collector, component, nullptr, &candidates);
    p.left_out = TeskAssignmentsCollector_warn_left_out(
        self->collector, component,
        "the check leaves these values out of its regions, as an instantiation with them is "
        "refused");
    p.left_out_region = TeskAssignmentsCollector_left_out_region(self->collector, component);
    p.left_out_below_region =
        TeskAssignmentsCollector_left_out_below_region(self->collector, component);
    if (none) {
      Tesk_warning_or_error_message(env, 0,
                                    "Error: unable to find assignments that satisfy the "
                                    "parameters assumptions of component '%N'.\n",
                                    name);
    }
    if (Set_IsEmpty(candidates)) {
      Tesk_warning_or_error_message(env, 1, "Warning: component '%N' is not parametrized.\n", name);
    }
    p.candidates = tesk_set_members(candidates);
    p.cut = TeskAssignmentsCollector_was_cut(self->collector);
    Set_ReleaseSet(candidates);
    for (node_ptr candidate : p.candidates) {
      std::unordered_set<node_ptr> met;
      for (node_ptr l = candidate; l != nullptr; l = cdr(l)) {
        node_ptr parameter = plain(car(car(l)));
        node_ptr value = cdr(car(l));
        if (value == nullptr || node_get_type(value) != NUMBER) continue;
        if (!met.insert(parameter).second) continue;
        TeskParamRange* range = nullptr;
        for (TeskParamRange& r : p.ranges) {
          if (r.parameter == parameter) range = &r;
        }
        if (range == nullptr) {
          p.ranges.push_back({parameter, value, value});
          continue;
        }
        if (node_get_int(value) < node_get_int(range->least)) range->least = value;
        if (node_get_int(value) > node_get_int(range->greatest)) range->greatest = value;
      }
    }
    const TeskParamRanges& ranges = p.ranges;
    refuse_real_sizes(component, p.candidates);

    // Parametric ports as wide as any candidate makes them; those an
    // instantiation declared already are declared once.
    for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_ports(component))) {
      node_ptr decl = car(entry);
      node_ptr port = TeskComponent_get_port_name(component, decl);
      if (port != nullptr &&
          TeskComponent_is_symbol_declared(component, tesk_normalize(env, port))) {
        continue;
      }
      node_ptr size = TeskComponent_get_array_port_size_node(component, decl);
      if (size != nullptr && node_get_type(size) != NUMBER) {
        decl = TeskNode_substitute(
            nodes, decl, size,
            TeskParamRefinement_resolve_bounds_with_assoc(component, ranges, size, true));
      }
      node_ptr range = TeskParamUtil_get_param_port_type(component, decl);
      if (range != nullptr) {
        node_ptr widest = NodeMgr_find_node(
            nodes, TWODOTS,
            TeskParamRefinement_resolve_bounds_with_assoc(component, ranges, car(range), false),
            TeskParamRefinement_resolve_bounds_with_assoc(component, ranges, cdr(range), true));
        decl = TeskNode_substitute(nodes, decl, range, widest);
      }
      node_ptr declaration = TeskParamUtil_parse_param_port(
          component, NodeMgr_find_node(nodes, TESK_PARAM_PORT, decl, nullptr));
      if (declaration != nullptr) TeskComponent_declare_interface_var(component, declaration);
    }
    // Connections over parameter-dependent array indexes become parametric.
    for (node_ptr c : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(component))) {
      if (!has_named_index(car(c)) && !has_named_index(cdr(c))) continue;
      TeskComponent_remove_connection(component, c);
      ParamTeskConnection_ptr parametric =
          ParamTeskConnection_create(env, car(c), cdr(c), ExprMgr_true(exprs), nullptr);
      converted_lines[parametric] = node_get_lineno(c);
      TeskComponent_add_param_connection(component, parametric);
    }
    expand_iterative_defines(component, ranges, p.candidates);
    // The expansion's new nodes have no line: type errors name the
    // constraint's.
    const node_ptr written_constraint = TeskComponent_get_constraint(component);
    const int constraint_line =
        written_constraint == nullptr ? 0 : node_get_lineno(written_constraint);
    expand_refinement_formulas(component, ranges, p.candidates);
    refuse_negative_sizes(component, p.candidates);
    // Subcomponents as many as any candidate asks for; those an
    // instantiation declared already are declared once.
    for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_sub_list(component))) {
      node_ptr resolved =
          TeskParamExprResolver_resolve_param_sub(self->instantiator, component, entry);
      node_ptr name = TeskComponent_get_param_sub_name(component, resolved);
      if (TeskComponent_is_sub_declared(component, name)) continue;
      node_ptr decl = car(resolved);
      if (node_get_type(decl) == TESK_SUB_ARRAY) {
        node_ptr size = cdr(car(cdr(decl)));
        if (size == nullptr || node_get_type(size) != NUMBER) {
          size = TeskParamRefinement_resolve_bounds_with_assoc(component, ranges, size, true);
        }
        if (size != nullptr && node_get_type(size) == NUMBER) {
          TeskComponent_define_array_var(component, car(car(decl)), cdr(car(decl)),
                                         node_get_int(size));
        }
      } else {
        TeskComponent_declare_sub(component, decl);
      }
    }
    // The partial compilation types no contract: an ill-typed one went on
    // into the engines, which stopped on it with an internal error. A
    // contract names its own interface only, declared now; a component is
    // typed before its parts, as the complete compilation orders them.
    if (types != nullptr) {
      for (auto* k :
           tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
        type_contract(component, k);
      }
      // An indexed contract names its index variables, in scope for this.
      TeskParamUtil_add_all_indexes_to_component_symbtable(component);
      try {
        for (auto* k : tesk_olist_items<ParamTeskContract_ptr>(
                 TeskComponent_get_param_contracts(component))) {
          type_contract(component, TESK_CONTRACT(k));
        }
      } catch (...) {
        TeskParamUtil_remove_all_indexes_to_component_symbtable(component);
        throw;
      }
      TeskParamUtil_remove_all_indexes_to_component_symbtable(component);
    }
    for (node_ptr type_name : sub_types(component)) {
      TeskComponent_ptr type = TeskSpec_get_component(spec(), tesk_normalize(env, type_name));
      if (type != nullptr) prepare_component(type);
    }
    TeskSpec_declare_component_refinement_vars(spec(), component, true);
    check_array_reach(component, p.candidates);
    refuse_wrapped_connections(component, p.candidates);
    // Every symbol of the connections is declared now: a connection between
    // a truth value and a number is the type error the other checks report,
    // not a formula the engines cannot encode.
    if (types != nullptr) {
      TypeCheckerTesk_check_connections(types, component);
      type_param_connections(component, ranges, p.candidates);
      TypeCheckerTesk_check_formula_at(types, component, TeskComponent_get_constraint(component),
                                       constraint_line);
    }
    refuse_integer_mod(component);
  }

  // ---- connections reaching past their subcomponent arrays ----

  // The expression's value under the assignment and the index values: a
  // number or a truth value, or the expression left symbolic.
  node_ptr value_under(TeskComponent_ptr component, node_ptr e, node_ptr assignment,
                       const std::vector<std::pair<node_ptr, node_ptr>>& indexes) {
    if (e == nullptr) return ExprMgr_true(exprs);
    e = tesk_normalize(env, e);
    for (const auto& [index, value] : indexes) e = TeskNode_substitute(nodes, e, index, value);
    return TeskParamUtil_value_under_assignment(component, e, assignment);
  }

  static bool is_number(node_ptr v) { return v != nullptr && node_get_type(v) == NUMBER; }

  // Every combination of the index values that the ranges and the guard
  // allow under the assignment (a guard that stays symbolic is taken to
  // hold), each given to visit; false when a bound has no value.
  template <typename Visit>
  bool for_each_reach(TeskComponent_ptr component, const std::vector<IterationBound_ptr>& bounds,
                      node_ptr guard, node_ptr assignment, Visit&& visit) {
    // The ranges' own conditions and the guard, valued at each combination.
    node_ptr condition = guard;
    for (IterationBound_ptr b : bounds) {
      condition = ExprMgr_and(
          exprs, condition != nullptr ? condition : ExprMgr_true(exprs),
          ExprMgr_and(exprs, IterationBound_get_left_side(b), IterationBound_get_right_side(b)));
    }
    std::vector<std::pair<node_ptr, node_ptr>> indexes;
    bool known = true;
    auto step = [&](auto&& self_step, size_t k) -> void {
      if (!known) return;
      if (k == bounds.size()) {
        if (!ExprMgr_is_false(exprs, value_under(component, condition, assignment, indexes))) {
          visit(indexes);
        }
        return;
      }
      node_ptr lo = value_under(component, IterationBound_get_lower_bound_node(bounds[k]),
                                assignment, indexes);
      node_ptr hi = value_under(component, IterationBound_get_upper_bound_node(bounds[k]),
                                assignment, indexes);
      if (!is_number(lo) || !is_number(hi)) {
        known = false;
        return;
      }
      for (int v = node_get_int(lo); v <= node_get_int(hi) && known; ++v) {
        indexes.emplace_back(IterationBound_get_index_var(bounds[k]), ExprMgr_number(exprs, v));
        self_step(self_step, k + 1);
        indexes.pop_back();
      }
    };
    step(step, 0);
    return known;
  }

  // An array an index into may fall outside of: a subcomponent array, or a
  // port array whose size a parameter gives. Its elements run from lower
  // to size - 1, as an instance declares them.
  struct Extent {
    const char* kind;
    node_ptr lower;
    node_ptr size;
  };
  using Extents = std::unordered_map<node_ptr, Extent>;       // array name -> extent
  using Accesses = std::vector<std::pair<node_ptr, Extent>>;  // element -> its array's extent

  Extents port_extents(TeskComponent_ptr component) {
    Extents extents;
    for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_ports(component))) {
      node_ptr decl = car(entry);
      node_ptr name = TeskComponent_get_port_name(component, decl);
      node_ptr size = TeskComponent_get_array_port_size_node(component, decl);
      if (name == nullptr || size == nullptr || is_number(size)) continue;
      extents[tesk_normalize(env, name)] = {
          "port", car(car(TeskComponent_get_port_type(component, decl))), size};
    }
    return extents;
  }

  // The array elements the expressions name whose arrays the extents or
  // the subcomponent arrays give, each with its extent.
  Accesses array_accesses(TeskComponent_ptr component, const Extents& ports,
                          const std::vector<node_ptr>& exprs_in, bool sized_by_parameter) {
    Set_t found = Set_MakeEmpty();
    for (node_ptr e : exprs_in) TeskNode_get_arrays_in_expr(tesk_normalize(env, e), &found);
    Accesses accesses;
    for (node_ptr a : tesk_set_members(found)) {
      node_ptr size = TeskComponent_get_sub_array_size_node(component, car(a));
      if (size != nullptr && !(sized_by_parameter && is_number(size))) {
        accesses.push_back({a, {"subcomponent", ExprMgr_number(exprs, 0), size}});
      } else if (auto port = ports.find(car(a)); port != ports.end()) {
        accesses.push_back({a, port->second});
      } else if (auto extent = sub_port_extent(component, car(a))) {
        accesses.push_back({a, *extent});
      }
    }
    Set_ReleaseSet(found);
    return accesses;
  }

  // The extent of the port array sub.p of a subcomponent whose size the
  // subcomponent's parameters give, over those parameters as the component
  // names them (sub.m); each assignment and index values give them values.
  std::optional<Extent> sub_port_extent(TeskComponent_ptr component, node_ptr name) {
    if (name == nullptr || node_get_type(name) != DOT || car(name) == nullptr) return {};
    node_ptr type_name = TeskComponent_get_sub_type_name(component, car(name));
    TeskComponent_ptr type = type_name != nullptr
                                 ? TeskSpec_get_component(spec(), tesk_normalize(env, type_name))
                                 : nullptr;
    if (type == nullptr) return {};
    const Extents ports = port_extents(type);
    auto port = ports.find(cdr(name));
    if (port == ports.end()) return {};
    Extent extent = port->second;
    for (node_ptr* bound : {&extent.lower, &extent.size}) {
      Set_t names = Set_MakeEmpty();
      TeskNode_get_symbols_in_expr(*bound, &names);
      for (node_ptr parameter : tesk_set_members(names)) {
        *bound = TeskNode_substitute(nodes, *bound, parameter,
                                     NodeMgr_find_node(nodes, DOT, car(name), parameter));
      }
      Set_ReleaseSet(names);
    }
    return extent;
  }

  // The name with each array index valued under the assignment and the
  // index values; none when an index has no value.
  node_ptr valued_name(TeskComponent_ptr component, node_ptr name, node_ptr assignment,
                       const std::vector<std::pair<node_ptr, node_ptr>>& indexes) {
    if (name == nullptr || node_get_type(name) == ATOM || node_is_leaf(name)) return name;
    node_ptr context = car(name);
    if (context != nullptr) {
      context = valued_name(component, context, assignment, indexes);
      if (context == nullptr) return nullptr;
    }
    if (node_get_type(name) != ARRAY) {
      return NodeMgr_find_node(nodes, node_get_type(name), context, cdr(name));
    }
    node_ptr k = value_under(component, cdr(name), assignment, indexes);
    return is_number(k) ? NodeMgr_find_node(nodes, ARRAY, context, k) : nullptr;
  }

  // Per assignment, the subcomponent parameters that the parametric
  // connections set, each with its value: filled on demand.
  std::unordered_map<node_ptr, std::unordered_map<node_ptr, node_ptr>> parameters_set;

  const std::unordered_map<node_ptr, node_ptr>& parameters_set_under(TeskComponent_ptr component,
                                                                     node_ptr assignment) {
    auto found = parameters_set.find(assignment);
    if (found != parameters_set.end()) return found->second;
    auto& values = parameters_set[assignment];
    for (ParamTeskConnection_ptr c : open_param_connections(component)) {
      node_ptr left = ParamTeskConnection_get_left_side(c);
      if (!TeskParamUtil_is_subcomp_parameter(spec(), component, left)) continue;
      for_each_reach(
          component,
          tesk_olist_items<IterationBound_ptr>(ParamTeskConnection_get_iteration_bounds(c)),
          ParamTeskConnection_get_guard(c), assignment, [&](const auto& indexes) {
            node_ptr name = valued_name(component, left, assignment, indexes);
            if (name == nullptr) return;
            values.emplace(
                tesk_normalize(env, name),
                value_under(component, ParamTeskConnection_get_right_side(c), assignment, indexes));
          });
    }
    return values;
  }

  // A bound of an extent under the assignment and the index values: the
  // subcomponent parameters in it take the values their connections, plain
  // or parametric, give, or else the assignment's (a parameter no
  // connection sets is one of the component's candidates).
  node_ptr bound_under(TeskComponent_ptr component, node_ptr bound, node_ptr assignment,
                       const std::vector<std::pair<node_ptr, node_ptr>>& indexes) {
    if (bound == nullptr) return nullptr;
    Set_t names = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(bound, &names);
    hash_ptr connected = TeskComponent_get_connection_assoc(component);
    for (node_ptr name : tesk_set_members(names)) {
      if (node_get_type(name) != DOT || car(name) == nullptr) continue;
      node_ptr valued = valued_name(component, name, assignment, indexes);
      if (valued == nullptr) continue;
      valued = tesk_normalize(env, valued);
      auto* value = static_cast<node_ptr>(find_assoc(connected, valued));
      if (value == nullptr) {
        const auto& set = parameters_set_under(component, assignment);
        auto by_range = set.find(valued);
        value = by_range != set.end() ? by_range->second : valued;
      }
      bound = TeskNode_substitute(nodes, bound, name, value);
    }
    Set_ReleaseSet(names);
    return value_under(component, bound, assignment, indexes);
  }

  // An array sized by the parameters: its size as written, its kind, its
  // name and its declaration's line.
  struct SizedArray {
    node_ptr size;
    const char* kind;
    node_ptr name;
    int line;
  };

  // The subcomponent arrays, and the port arrays when asked, whose size
  // names a parameter.
  std::vector<SizedArray> parametric_arrays(TeskComponent_ptr component, bool with_ports) const {
    std::vector<SizedArray> sized;
    for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_ports(component))) {
      if (!with_ports) break;
      node_ptr decl = car(entry);
      sized.push_back({TeskComponent_get_array_port_size_node(component, decl), "port",
                       TeskComponent_get_port_name(component, decl), node_get_lineno(decl)});
    }
    for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_sub_list(component))) {
      node_ptr decl = car(entry);
      if (node_get_type(decl) != TESK_SUB_ARRAY) continue;
      sized.push_back({cdr(car(cdr(decl))), "subcomponent", car(car(decl)), node_get_lineno(decl)});
    }
    std::erase_if(sized,
                  [&](const SizedArray& a) { return a.size == nullptr || is_number(a.size); });
    return sized;
  }

  // A subcomponent array that an assignment the assumptions allow sizes
  // below zero is refused at its declaration, as that assignment's
  // instance refuses it; the widest array would otherwise hide it.
  void refuse_negative_sizes(TeskComponent_ptr component, const std::vector<node_ptr>& candidates) {
    for (const SizedArray& a : parametric_arrays(component, false)) {
      for (node_ptr assignment : candidates) {
        node_ptr value = value_under(component, a.size, assignment, {});
        if (!is_number(value) || node_get_int(value) >= 0) continue;
        Tesk_warning_or_error_message(
            env, 0,
            "Error at line %d: invalid size %d of array in SUB definition of array '%N' on "
            "component '%N', for the parameter values '%N' the assumptions allow\n\tcons array "
            "size has to be greater or equal to 0 \n",
            a.line, node_get_int(value), a.name, TeskComponent_get_name(component),
            region_formula(component, {assignment}));
      }
    }
  }

  // A port or subcomponent array that an assignment the assumptions allow
  // sizes with a real number is refused at its declaration, as that
  // assignment's instance refuses it.
  void refuse_real_sizes(TeskComponent_ptr component, const std::vector<node_ptr>& candidates) {
    for (const SizedArray& a : parametric_arrays(component, true)) {
      for (node_ptr assignment : candidates) {
        node_ptr value = value_under(component, a.size, assignment, {});
        if (!TeskParamUtil_is_real_size(value)) continue;
        Tesk_warning_or_error_message(
            env, 0,
            "Error at line %d: the size '%N' of %s array '%N' on component '%N' is a real "
            "number, not an integer, for the parameter values '%N' the assumptions allow\n",
            a.line, value, a.kind, a.name, TeskComponent_get_name(component),
            region_formula(component, {assignment}));
      }
    }
  }

  // Refuses at the line the first of the accesses whose index, under the
  // assignment and the index values, lies outside its array as wide as
  // that assignment makes it.
  void refuse_outside(TeskComponent_ptr component, const char* what, int line,
                      const Accesses& accesses, node_ptr assignment,
                      const std::vector<std::pair<node_ptr, node_ptr>>& indexes) {
    for (const auto& [a, extent] : accesses) {
      node_ptr k = value_under(component, cdr(a), assignment, indexes);
      node_ptr lower = bound_under(component, extent.lower, assignment, indexes);
      node_ptr size = bound_under(component, extent.size, assignment, indexes);
      node_ptr array = valued_name(component, car(a), assignment, indexes);
      if (!is_number(k) || !is_number(lower) || !is_number(size) || array == nullptr) continue;
      if (node_get_int(k) >= node_get_int(lower) && node_get_int(k) < node_get_int(size)) continue;
      node_ptr element = NodeMgr_find_node(nodes, ARRAY, array, k);
      // An error message ends the check: one of the two is printed.
      if (assignment == nullptr) {
        Tesk_warning_or_error_message(
            env, 0, "Error at line %d: the %s names %s \"%N\", outside array '%N' of size %d.\n",
            line, what, extent.kind, element, array, node_get_int(size));
        return;
      }
      Tesk_warning_or_error_message(
          env, 0,
          "Error at line %d: the %s names %s \"%N\", outside array '%N' of size %d, for the "
          "parameter values '%N' the assumptions allow.\n",
          line, what, extent.kind, element, array, node_get_int(size),
          region_formula(component, {assignment}));
    }
  }

  using Assignments = std::vector<node_ptr>;

  // Refuses an access outside its array for an assignment and the index
  // values that the ranges and the guard allow under it.
  void refuse_reached(TeskComponent_ptr component, const char* what, int line,
                      const Accesses& accesses, const std::vector<IterationBound_ptr>& bounds,
                      node_ptr guard, const Assignments& assignments) {
    if (accesses.empty()) return;
    for (node_ptr assignment : assignments) {
      for_each_reach(component, bounds, guard, assignment, [&](const auto& indexes) {
        refuse_outside(component, what, line, accesses, assignment, indexes);
      });
    }
  }

  // A connection, a refining element or a contract that, for an
  // assignment the parameter assumptions allow and index values its ranges
  // and guards allow, names an element past its array (as wide as that
  // assignment makes it) is an error, as it is in that assignment's
  // instance. The elements past the widest array that no such values
  // reach are left out of the obligations (see the transformation).
  void check_array_reach(TeskComponent_ptr component, const std::vector<node_ptr>& candidates) {
    const Assignments assignments = candidates.empty() ? Assignments{nullptr} : candidates;
    const Extents ports = port_extents(component);
    parameters_set.clear();
    reach_of_connections(component, ports, assignments);
    reach_of_refinements(component, ports, assignments);
    reach_of_contracts(component, ports, assignments);
  }

  // The parametric connections an instance still gets: neither expanded
  // already nor under a guard no value makes true.
  std::vector<ParamTeskConnection_ptr> open_param_connections(TeskComponent_ptr component) {
    std::vector<ParamTeskConnection_ptr> open;
    for (auto* c : tesk_olist_items<ParamTeskConnection_ptr>(
             TeskComponent_get_param_connections(component))) {
      if (!TeskComponent_is_param_connection_instantiated(component, c) &&
          !ParamTeskConnection_is_guard_false(c)) {
        open.push_back(c);
      }
    }
    return open;
  }

  int line_of(ParamTeskConnection_ptr c) const {
    auto converted = converted_lines.find(c);
    return converted != converted_lines.end()
               ? converted->second
               : node_get_lineno(ParamTeskConnection_get_left_side(c));
  }

  void reach_of_connections(TeskComponent_ptr component, const Extents& ports,
                            const Assignments& assignments) {
    // A fixed index is checked against the arrays whose size a parameter
    // gives; against a fixed size it is the plain undefined name.
    for (node_ptr c : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(component))) {
      refuse_reached(component, "connection", node_get_lineno(c),
                     array_accesses(component, ports, {car(c), cdr(c)}, true), {}, nullptr,
                     assignments);
    }
    for (ParamTeskConnection_ptr c : open_param_connections(component)) {
      node_ptr written = ParamTeskConnection_get_left_side(c);
      refuse_reached(
          component, "connection", line_of(c),
          array_accesses(component, ports, {written, ParamTeskConnection_get_right_side(c)}, false),
          tesk_olist_items<IterationBound_ptr>(ParamTeskConnection_get_iteration_bounds(c)),
          ParamTeskConnection_get_guard(c), assignments);
    }
  }

  // Each refining element of a contract, under its guard and the header's
  // of a parametric contract, for the values of its ranges and the
  // header's.
  void reach_of_refiners(TeskComponent_ptr component, const Extents& ports,
                         const Assignments& assignments, node_ptr refined, Set_t refiners,
                         node_ptr guard, node_ptr range) {
    const int line = TeskComponent_get_refinedby_line(component, refined);
    for (node_ptr m : tesk_set_members(refiners)) {
      if (m == nullptr) continue;
      node_ptr reference = m;
      node_ptr condition = guard;
      std::vector<node_ptr> ranges;
      if (range != nullptr) ranges.push_back(range);
      if (node_get_type(m) == TESK_PARAM_REFINEDBY_BODY) {
        ParamNodes_check_param_refinedby_body_instance(m);
        const bool guarded = car(m) != nullptr && node_get_type(car(m)) == CONS;
        reference = guarded ? car(car(m)) : car(m);
        if (guarded) {
          condition =
              condition != nullptr ? ExprMgr_and(exprs, condition, cdr(car(m))) : cdr(car(m));
        }
        if (cdr(m) != nullptr && ParamNodes_is_for_clause(cdr(m))) {
          for (node_ptr l = car(cdr(m)); l != nullptr; l = cdr(l)) ranges.push_back(car(l));
        } else if (cdr(m) != nullptr) {
          ranges.push_back(cdr(m));
        }
      }
      std::vector<std::unique_ptr<IterationBound_TAG, IterationBoundDestroy>> owned;
      std::vector<IterationBound_ptr> bounds;
      for (node_ptr r : ranges) {
        owned.emplace_back(IterationBound_create(env, r));
        bounds.push_back(owned.back().get());
      }
      refuse_reached(component, "refinement", line,
                     array_accesses(component, ports, {reference}, ranges.empty()), bounds,
                     condition, assignments);
    }
  }

  void reach_of_refinements(TeskComponent_ptr component, const Extents& ports,
                            const Assignments& assignments) {
    hash_ptr plain_table = TeskComponent_get_refine_assoc(component);
    for (node_ptr contract : TeskComponent_get_refinement_keys_in_order(component, plain_table)) {
      reach_of_refiners(component, ports, assignments, contract,
                        static_cast<Set_t>(find_assoc(plain_table, contract)), nullptr, nullptr);
    }
    hash_ptr param_table = TeskComponent_get_param_refine_assoc(component);
    for (node_ptr head : TeskComponent_get_refinement_keys_in_order(component, param_table)) {
      if (TeskComponent_is_param_refinedby_instantiated(component, head)) continue;
      ParamNodes_check_param_contract_header_instance(head);
      reach_of_refiners(component, ports, assignments, head,
                        static_cast<Set_t>(find_assoc(param_table, head)), cdr(car(cdr(head))),
                        cdr(cdr(head)));
    }
  }

  // The contracts name the component's own ports only.
  void reach_of_contracts(TeskComponent_ptr component, const Extents& ports,
                          const Assignments& assignments) {
    if (ports.empty()) return;
    auto formulas = [&](TeskContract_ptr k, const std::vector<IterationBound_ptr>& bounds,
                        node_ptr guard) {
      const std::pair<node_ptr, int> written[] = {
          {TeskContract_get_assumption(k), TeskContract_get_assumption_line(k)},
          {TeskContract_get_guarantee(k), TeskContract_get_guarantee_line(k)}};
      for (const auto& [formula, line] : written) {
        refuse_reached(component, "contract", line,
                       array_accesses(component, ports, {formula}, true), bounds, guard,
                       assignments);
      }
    };
    for (auto* k : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
      formulas(k, {}, nullptr);
    }
    for (auto* k :
         tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(component))) {
      if (TeskComponent_is_param_contract_instantiated(component, ParamTeskContract_get_id(k))) {
        continue;
      }
      std::vector<IterationBound_ptr> bounds;
      if (ParamTeskContract_get_iteration_bound(k) != nullptr) {
        bounds.push_back(ParamTeskContract_get_iteration_bound(k));
      }
      formulas(TESK_CONTRACT(k), bounds, ParamTeskContract_get_guard(k));
    }
  }

  bool names_declared(TeskComponent_ptr component, node_ptr e) {
    Set_t names = Tesk_get_vars_in_formula(component, e);
    bool declared = true;
    for (node_ptr name : tesk_set_members(names)) {
      declared = declared && TeskComponent_is_symbol_declared(component, name);
    }
    Set_ReleaseSet(names);
    return declared;
  }

  // The expression with the indexes of its names valued under the
  // assignment; none when one has no value.
  node_ptr names_valued(TeskComponent_ptr component, node_ptr e, node_ptr assignment) {
    Set_t names = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(e, &names);
    for (node_ptr name : tesk_set_members(names)) {
      node_ptr valued = valued_name(component, name, assignment, {});
      if (valued == nullptr) {
        e = nullptr;
        break;
      }
      e = TeskNode_substitute(nodes, e, name, valued);
    }
    Set_ReleaseSet(names);
    return e;
  }

  // The obligations go to the SMT engine, which has "mod" over names only
  // among words and in divisibility tests; its own refusal would name the
  // first line of its input, not the formula's.
  void refuse_integer_mod(TeskComponent_ptr component) {
    if (!TeskSpec_does_language_require_quendle(spec()) &&
        !TeskComponent_does_language_require_quendle(component)) {
      return;
    }
    TypeChecker_ptr checker = SymbTable_get_type_checker(TeskComponent_get_symb_table(component));
    // The contract's name, or none for a connection.
    auto refuse = [&](node_ptr formula, int line, node_ptr contract_name) {
      node_ptr found = TeskParamUtil_find_integer_mod(env, checker, formula);
      if (found == nullptr) return;
      const char* reason =
          "the parametric check supports \"mod\" only among words and in tests of divisibility "
          "by a constant (\"x mod 2 = 0\")";
      if (contract_name != nullptr) {
        Tesk_warning_or_error_message(env, 0,
                                      "Error at line %d: contract '%N' of component '%N' uses "
                                      "\"mod\" over integers in '%N': %s\n",
                                      line, contract_name, TeskComponent_get_name(component), found,
                                      reason);
      }
      Tesk_warning_or_error_message(env, 0,
                                    "Error at line %d: a connection of component '%N' uses \"mod\" "
                                    "over integers in '%N': %s\n",
                                    line, TeskComponent_get_name(component), found, reason);
    };
    auto contract = [&](TeskContract_ptr k) {
      refuse(TeskContract_get_assumption(k), TeskContract_get_assumption_line(k),
             TeskContract_get_id(k));
      refuse(TeskContract_get_guarantee(k), TeskContract_get_guarantee_line(k),
             TeskContract_get_id(k));
    };
    for (auto* k : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
      contract(k);
    }
    for (auto* k :
         tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(component))) {
      if (!TeskComponent_is_param_contract_instantiated(component, ParamTeskContract_get_id(k))) {
        contract(TESK_CONTRACT(k));
      }
    }
    for (node_ptr c : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(component))) {
      refuse(cdr(c), node_get_lineno(c), nullptr);
    }
    for (ParamTeskConnection_ptr c : open_param_connections(component)) {
      refuse(ParamTeskConnection_get_right_side(c), line_of(c), nullptr);
    }
  }

  // The expression with the parameters of the assignment and the index
  // values in place of their names, left unfolded.
  node_ptr substituted_under(node_ptr e, node_ptr assignment,
                             const std::vector<std::pair<node_ptr, node_ptr>>& indexes) {
    for (const auto& [index, value] : indexes) e = TeskNode_substitute(nodes, e, index, value);
    Set_t symbols = Set_MakeEmpty();
    TeskNode_get_symbols_in_expr(e, &symbols);
    for (node_ptr symbol : tesk_set_members(symbols)) {
      for (node_ptr l = assignment; l != nullptr; l = cdr(l)) {
        if (plain(car(car(l))) != plain(symbol)) continue;
        e = TeskNode_substitute(nodes, e, symbol, cdr(car(l)));
        break;
      }
    }
    Set_ReleaseSet(symbols);
    return e;
  }

  // A connection whose arithmetic a value the assumptions allow takes past
  // 32 bits is refused at its line, as that value's instance refuses it:
  // the obligations would otherwise meet the value only on a
  // counterexample, where nothing can say where it was written.
  void refuse_wrapped_connections(TeskComponent_ptr component,
                                  const std::vector<node_ptr>& candidates) {
    if (candidates.empty()) return;
    auto refuse = [&](node_ptr written, int line, node_ptr assignment,
                      const std::vector<std::pair<node_ptr, node_ptr>>& indexes) {
      if (written == nullptr) return;
      node_ptr original = tesk_normalize(env, written);
      TeskNode_refuse_wrapped_substitution(env, original,
                                           substituted_under(original, assignment, indexes), line);
    };
    for (node_ptr c : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(component))) {
      for (node_ptr assignment : candidates) {
        refuse(car(c), node_get_lineno(c), assignment, {});
        refuse(cdr(c), node_get_lineno(c), assignment, {});
      }
    }
    for (ParamTeskConnection_ptr c : open_param_connections(component)) {
      for (node_ptr assignment : candidates) {
        for_each_reach(
            component,
            tesk_olist_items<IterationBound_ptr>(ParamTeskConnection_get_iteration_bounds(c)),
            ParamTeskConnection_get_guard(c), assignment, [&](const auto& indexes) {
              refuse(ParamTeskConnection_get_left_side(c), line_of(c), assignment, indexes);
              refuse(ParamTeskConnection_get_right_side(c), line_of(c), assignment, indexes);
            });
      }
    }
  }

  // A parametric connection typed as its instance at the least values its
  // ranges start from and, for an index that names a parameter, the first
  // assignment whose instance declares every name: a truth value fed a
  // number is the error an instantiation would report.
  void type_param_connections(TeskComponent_ptr component, const TeskParamRanges& ranges,
                              const std::vector<node_ptr>& candidates) {
    const Assignments assignments = candidates.empty() ? Assignments{nullptr} : candidates;
    for (ParamTeskConnection_ptr c : open_param_connections(component)) {
      node_ptr written = ParamTeskConnection_get_left_side(c);
      node_ptr right = ParamTeskConnection_get_right_side(c);
      if (written == nullptr || right == nullptr) continue;
      // Shared names, as the index variables of the ranges are.
      node_ptr left = tesk_normalize(env, written);
      right = tesk_normalize(env, right);
      bool known = true;
      for (auto* bound :
           tesk_olist_items<IterationBound_ptr>(ParamTeskConnection_get_iteration_bounds(c))) {
        node_ptr least = TeskParamRefinement_resolve_bounds_with_assoc(
            component, ranges, IterationBound_get_lower_bound_node(bound), false);
        if (least == nullptr || node_get_type(least) != NUMBER) {
          known = false;
          break;
        }
        node_ptr index = IterationBound_get_index_var(bound);
        left = TeskNode_substitute(nodes, left, index, least);
        right = TeskNode_substitute(nodes, right, index, least);
      }
      if (!known) continue;
      left = TeskParamExprResolver_eval_array_indexes_in_expr(self->instantiator, component, left);
      right =
          TeskParamExprResolver_eval_array_indexes_in_expr(self->instantiator, component, right);
      for (node_ptr assignment : assignments) {
        node_ptr l = names_valued(component, left, assignment);
        node_ptr r = names_valued(component, right, assignment);
        if (l == nullptr || r == nullptr || !names_declared(component, l) ||
            !names_declared(component, r)) {
          continue;
        }
        TypeCheckerTesk_check_connection(
            types, component, NodeMgr_new_lined_node(nodes, TESK_CONNECTION, l, r, line_of(c)));
        break;
      }
    }
  }

  // ---- checks ----

  // The region of the assignments, as a formula.
  node_ptr region_formula(TeskComponent_ptr component, const std::vector<node_ptr>& region) {
    node_ptr r = ExprMgr_false(exprs);
    for (node_ptr a : region) {
      node_ptr conj = ExprMgr_true(exprs);
      for (node_ptr l = a; l != nullptr; l = cdr(l)) {
        conj = ExprMgr_and(exprs, conj,
                           ExprMgr_equal(exprs, plain(car(car(l))), cdr(car(l)),
                                         TeskComponent_get_symb_table(component)));
      }
      r = ExprMgr_or(exprs, r, conj);
    }
    return r;
  }

  // In timed time a counterexample refutes only the one assignment whose
  // values it carries (the obligation is not checked on its trace), and
  // each question asked again over the whole parameter space grows harder
  // as the refuted regions pile up in it: a chain of n delays against a
  // bound m took minutes where all its configurations alone take seconds.
  // There each assignment is asked on its own, its values in place of the
  // parameters, so that the conditions over them fold away before the
  // engine sees them.
  bool per_assignment(const std::vector<node_ptr>& candidates) const {
    return !candidates.empty() && TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_TIMED;
  }

  // The obligation with the assignment's values in place of its parameters,
  // and the parameters bound to those values: a DEFINE or the model may
  // still name them, and a parameter is frozen, so the binding at the
  // first step holds at every step.
  node_ptr obligation_under(TeskComponent_ptr component, node_ptr f, node_ptr assignment) {
    node_ptr fa = f;
    for (node_ptr l = assignment; l != nullptr; l = cdr(l)) {
      fa = TeskNode_substitute(nodes, fa, plain(car(car(l))), cdr(car(l)));
    }
    // The obligation was read over unbounded integers; the simplification
    // folds at 32 bits.
    TeskNode_refuse_wrapped_substitution(env, f, fa, 0);
    // The choices of min, max and abs come back from the simplification as
    // cases, whose text doubles with each nested call in the requirements
    // the log prints.
    fa = PrinterWffCore_choices_as_calls(
        nodes, ExprMgr_simplify(exprs, TeskComponent_get_symb_table(component), fa));
    return ExprMgr_and(exprs, region_formula(component, {assignment}), fa);
  }

  // The regions of perform_check_ppo's loop, found one assignment at a time.
  void check_each_assignment(TeskComponent_ptr component, TeskContract_ptr contract,
                             const Prepared& p, node_ptr f, node_ptr& valid, node_ptr& invalid,
                             int& status, bool& bounded) {
    std::vector<node_ptr> refuted;
    bool unknown = false;
    for (node_ptr a : p.candidates) {
      node_ptr fa = obligation_under(component, f, a);
      // Folded to a constant, it is decided as a constant obligation is
      // above: TRUE fails, FALSE holds.
      int v = TESK_SAT_SAT;
      if (ExprMgr_is_false(exprs, fa)) {
        v = TESK_SAT_UNSAT;
      } else if (!ExprMgr_is_true(exprs, fa)) {
        v = TeskSat_check_satisfiability(spec(), component, fa, self->algorithm,
                                         TESK_SAT_REFINEMENT_PROBLEM);
      }
      if (v == TESK_SAT_SAT) {
        refuted.push_back(a);
      } else if (v == TESK_SAT_UNSAT_UP_TO_BOUND) {
        bounded = true;
      } else if (v != TESK_SAT_UNSAT) {
        unknown = true;
      }
    }
    if (!refuted.empty()) {
      invalid = region_formula(component, refuted);
      status = PARAM_CRR_STATUS_INVALID;
    }
    if (unknown) {
      valid = undecided(component, contract);
      return;
    }
    if (refuted.size() == p.candidates.size()) {
      valid = ExprMgr_false(exprs);
      // Values the assignment bound or a subcomponent's assumptions left
      // out were never checked.
      if (!p.cut && !p.left_out) invalid = ExprMgr_true(exprs);
      return;
    }
    valid = ExprMgr_and(exprs, ExprMgr_not(exprs, invalid), valid);
    if (p.cut) {
      valid = ExprMgr_and(exprs, valid, region_formula(component, p.candidates));
      bounded = true;
    }
    if (refuted.empty()) status = bounded ? PARAM_CRR_STATUS_BOUND_OK : PARAM_CRR_STATUS_VALID;
  }

  void perform_check_ppo(TeskComponent_ptr component, TeskContract_ptr contract,
                         TeskContract_ptr subcontract, int proof_type, node_ptr f) {
    const BmcLengthScope bound(node_env_options(env), self->alg_bound);
    const CounterExamplesOn counterexamples(node_env_options(env));
    Prepared& p = self->prepared[TeskComponent_get_name(component)];
    node_ptr valid = TeskParamRefinement_get_refinement_param_assumption(spec(), component);
    // The parameter assumptions of the subcomponents in valid exclude the
    // values a subcomponent refuses only one level down, and only in the
    // subcomponents' parameters: the values refused at any depth are
    // excluded in the component's own, and those below a subcomponent
    // without parameters in theirs.
    for (node_ptr left_out : {p.left_out_region, p.left_out_below_region}) {
      if (left_out != nullptr) valid = ExprMgr_and(exprs, valid, ExprMgr_not(exprs, left_out));
    }
    node_ptr invalid = ExprMgr_false(exprs);
    std::vector<node_ptr> candidates = p.candidates;
    bool bounded = false;
    int status = PARAM_CRR_STATUS_UNKNOWN;
    // Set when the invalid region is made of the valid one, which leaves
    // out every value left out already.
    bool invalid_is_valid = false;
    if (ExprMgr_is_true(exprs, f)) {
      // The values left out fail nothing: they were not checked.
      invalid = p.left_out ? valid : ExprMgr_true(exprs);
      invalid_is_valid = p.left_out;
      valid = ExprMgr_false(exprs);
      status = PARAM_CRR_STATUS_INVALID;
    } else if (ExprMgr_is_false(exprs, f)) {
      status = PARAM_CRR_STATUS_VALID;
    } else {
      // A counterexample at a value left out would match no candidate.
      if (p.left_out_region != nullptr) {
        f = ExprMgr_and(exprs, f, ExprMgr_not(exprs, p.left_out_region));
      }
      const bool each = per_assignment(candidates);
      if (each) {
        check_each_assignment(component, contract, p, f, valid, invalid, status, bounded);
      }
      while (!each) {
        const int v = TeskSat_check_satisfiability(spec(), component, f, self->algorithm,
                                                   TESK_SAT_REFINEMENT_PROBLEM);
        if (v == TESK_SAT_UNSAT || v == TESK_SAT_UNSAT_UP_TO_BOUND) {
          valid = ExprMgr_and(exprs, ExprMgr_not(exprs, invalid), valid);
          if (v == TESK_SAT_UNSAT_UP_TO_BOUND) bounded = true;
          if (p.cut && !p.candidates.empty()) {
            // The model was built for the candidates only: the values the
            // assignment bound left out are not shown to refine, so the
            // refinement holds only as far as that bound.
            valid = ExprMgr_and(exprs, valid, region_formula(component, p.candidates));
            bounded = true;
          }
          if (ExprMgr_is_false(exprs, invalid)) {
            status = bounded ? PARAM_CRR_STATUS_BOUND_OK : PARAM_CRR_STATUS_VALID;
          }
          break;
        }
        if (v != TESK_SAT_SAT) {
          // No other answer tells the loop anything new (values refuted
          // before still fail).
          valid = undecided(component, contract);
          if (status != PARAM_CRR_STATUS_INVALID) status = PARAM_CRR_STATUS_UNKNOWN;
          break;
        }
        if (candidates.empty()) {
          // No parameter to blame: the obligation fails as it stands, for
          // every value but those left out, which were not checked.
          invalid = p.left_out ? valid : ExprMgr_true(exprs);
          invalid_is_valid = p.left_out;
          valid = ExprMgr_false(exprs);
          status = PARAM_CRR_STATUS_INVALID;
          break;
        }
        TraceMgr_ptr traces = trace_env_trace_mgr(env);
        Trace_ptr trace = TraceMgr_get_trace_at_index(traces, TraceMgr_get_size(traces) - 1);
        Set_t region = Set_MakeEmpty();
        Set_t remaining = Set_MakeEmpty();
        for (node_ptr c : candidates) remaining = Set_AddMember(remaining, c);
        const int failed =
            TeskGetParamRegion_find_region(spec(), component, remaining, trace, f, &region);
        Set_ReleaseSet(remaining);
        if (failed != 0) {
          Set_ReleaseSet(region);
          Tesk_warning_or_error_message(env, 0, "Internal error:\nTeskGetParamRegion failed!\n");
        }
        const std::vector<node_ptr> found = tesk_set_members(region);
        Set_ReleaseSet(region);
        if (found.empty()) {
          // The same question would come back with the same answer (the
          // counterexample's assignment lies outside the candidates, which
          // the assignments bound cut short). Values refuted before still
          // fail: the obligation stays failed then, or the summary would
          // say that no check failed.
          valid = undecided(component, contract);
          if (status != PARAM_CRR_STATUS_INVALID) status = PARAM_CRR_STATUS_UNKNOWN;
          break;
        }
        f = ExprMgr_and(exprs, f, ExprMgr_not(exprs, region_formula(component, found)));
        std::vector<node_ptr> left;
        for (node_ptr c : candidates) {
          bool in_region = false;
          for (node_ptr a : found) in_region = in_region || a == c;
          if (!in_region) left.push_back(c);
        }
        candidates.swap(left);
        // The refuted values in collection order, whichever counterexample
        // refuted each: the engine may find them in another order when the
        // same check runs again, and the region printed must not change.
        std::vector<node_ptr> refuted;
        for (node_ptr c : p.candidates) {
          bool kept = false;
          for (node_ptr a : candidates) kept = kept || a == c;
          if (!kept) refuted.push_back(c);
        }
        invalid = region_formula(component, refuted);
        status = PARAM_CRR_STATUS_INVALID;
        if (candidates.empty()) {
          valid = ExprMgr_false(exprs);
          // Values the assignment bound or a subcomponent's assumptions
          // left out were never checked.
          if (!p.cut && !p.left_out) invalid = ExprMgr_true(exprs);
          break;
        }
      }
    }
    // The values left out below the candidates fail nothing either: a
    // region refuted over the candidates' names still covers them.
    if (p.left_out_below_region != nullptr && !invalid_is_valid &&
        !ExprMgr_is_false(exprs, invalid)) {
      invalid = ExprMgr_and(exprs, invalid, ExprMgr_not(exprs, p.left_out_below_region));
    }
    // A check writes into the stored result: the verdict an earlier check
    // recorded for this obligation goes, and the summary is made again
    // from what stays, or a BOUND OK or a failure replaced by OK would
    // still speak in the summary line.
    node_ptr contract_name = TeskContract_get_id(contract);
    CheckRefinementResult_forget_obligation(
        CHECK_REFINEMENT_RESULT(self->result), TeskComponent_get_name(component), contract_name,
        subcontract != nullptr ? TeskContract_get_id(subcontract) : contract_name);
    CheckRefinementResult_set_res_summary(CHECK_REFINEMENT_RESULT(self->result),
                                          ParamCheckRefinementResult_value_of_status(status));
    ParamCheckRefinementResult_add_value(
        self->result, TeskComponent_get_name(component), TeskContract_get_id(contract),
        subcontract != nullptr ? TeskContract_get_id(subcontract) : nullptr, as_written(valid),
        as_written(invalid), proof_type, status, bounded);
    CheckRefinementDumper_print_value(writer(), component, contract, subcontract, proof_type);
  }

  // Warns that the loop stops undecided, and returns the region proved
  // valid then: none, as the obligation is still satisfiable outside the
  // refuted region and no assignment left is shown to refine.
  node_ptr undecided(TeskComponent_ptr component, TeskContract_ptr contract) {
    Tesk_warning_or_error_message(
        env, 1,
        "Warning: the parametric check of contract '%N' of component '%N' cannot progress: its "
        "counterexample refutes no candidate assignment left.\n",
        TeskContract_get_id(contract), TeskComponent_get_name(component));
    return ExprMgr_false(exprs);
  }

  // The expression in the index names the user wrote, for printing.
  node_ptr as_written(node_ptr expr) const {
    return TeskParamUtil_restore_index_names(nodes, self->user_indexes, expr);
  }

  // Prints the refinement header with its elements as the user wrote them.
  void print_refinedby(TeskComponent_ptr component, TeskContract_ptr contract, Set_t refinement) {
    Set_t written = Set_MakeEmpty();
    for (node_ptr element : tesk_set_members(refinement)) {
      written = Set_AddMember(written, as_written(element));
    }
    try {
      CheckRefinementDumper_print_refinedby(writer(), component, contract, written);
    } catch (...) {
      Set_ReleaseSet(written);
      throw;
    }
    Set_ReleaseSet(written);
  }

  // The reference an element names.
  static node_ptr reference_of(node_ptr element) {
    if (node_get_type(element) != TESK_PARAM_REFINEDBY_BODY) return element;
    node_ptr r = car(element);
    return node_get_type(r) == CONS ? car(r) : r;
  }

  // The name the element's verdict is stored under: its reference with the
  // index variable of its range in one fixed spelling and the index of a
  // contract array as written, as the check renames index variables and a
  // later reading of the model (which shows the stored result) does not.
  node_ptr result_key(node_ptr element) {
    node_ptr reference = as_written(reference_of(element));
    if (node_get_type(element) != TESK_PARAM_REFINEDBY_BODY || cdr(element) == nullptr) {
      return reference;
    }
    node_ptr range = cdr(element);
    while (range != nullptr && car(range) != nullptr && node_get_type(car(range)) == CONS) {
      range = car(range);
    }
    return TeskNode_substitute(nodes, reference, as_written(cdr(car(range))),
                               sym_intern(env, "__index"));
  }

  // Opens the environment obligation of the element under its reference
  // as written, then names it by its result key for the verdict.
  void print_environment(TeskContract_ptr shown, node_ptr element) {
    TeskContract_set_id(shown, as_written(reference_of(element)));
    CheckRefinementDumper_print_proof_type(writer(), shown, CRR_PROOF_SUBCONTRACT_ASSUMPTION);
    TeskContract_set_id(shown, result_key(element));
  }

  void perform_check_contract(TeskComponent_ptr component, TeskContract_ptr contract,
                              bool parametric) {
    Prepared& p = self->prepared[TeskComponent_get_name(component)];
    node_ptr imp = TeskParamRefinement_build_imp_ppo(self->instantiator, component, contract,
                                                     p.ranges, p.candidates, parametric);
    CheckRefinementDumper_print_proof_type(writer(), contract, CRR_PROOF_CONTRACT);
    perform_check_ppo(component, contract, nullptr, CRR_PROOF_CONTRACT, imp);
    for (node_ptr element :
         tesk_set_members(TeskParamRefinement_get_refinement(component, contract, parametric))) {
      node_ptr env_ppo = TeskParamRefinement_build_env_ppo(
          self->instantiator, component, contract, element, p.ranges, p.candidates, parametric);
      // The obligation is written and stored under the reference as it is
      // written in the refinement.
      TeskContract_ptr shown = TeskContract_create(env);
      try {
        print_environment(shown, element);
        perform_check_ppo(component, contract, shown, CRR_PROOF_SUBCONTRACT_ASSUMPTION, env_ppo);
      } catch (...) {
        TeskContract_destroy(shown);
        throw;
      }
      TeskContract_destroy(shown);
    }
  }

  static bool is_parametric(ParamTeskContract_ptr contract) {
    return ParamTeskContract_get_guard(contract) != nullptr ||
           ParamTeskContract_get_iteration_bound(contract) != nullptr;
  }

  void check_one(TeskComponent_ptr component, TeskContract_ptr contract, bool parametric,
                 Set_t refinement) {
    print_refinedby(component, contract, refinement);
    perform_check_contract(component, contract, parametric);
    CheckRefinementDumper_print_footer(writer());
  }

  void check_component(TeskComponent_ptr component, bool recursive) {
    CheckRefinementDumper_print_component(writer(), component);
    for (auto* k : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
      if (!TeskComponent_is_contract_refined(component, k)) continue;
      check_one(component, k, false, TeskComponent_get_contract_refinement(component, k));
    }
    for (auto* pk :
         tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(component))) {
      node_ptr header = ParamTeskContract_get_header_node(pk);
      if (!TeskComponent_is_param_contract_refined(component, header)) continue;
      check_one(component, TESK_CONTRACT(pk), is_parametric(pk),
                TeskComponent_get_param_contract_refinement(component, header));
    }
    CheckRefinementDumper_print_component_footer(writer(), component);
    if (recursive) {
      for (node_ptr type_name : sub_types(component)) {
        TeskComponent_ptr type = TeskSpec_get_component(spec(), tesk_normalize(env, type_name));
        if (type != nullptr && self->visited.count(TeskComponent_get_name(type)) == 0) {
          check_component(type, recursive);
        }
      }
    }
    self->visited.insert(TeskComponent_get_name(component));
  }

  TeskComponent_ptr component_named(node_ptr name) {
    TeskComponent_ptr c = TeskSpec_get_component(spec(), name);
    if (c == nullptr) {
      Tesk_warning_or_error_message(env, 0, "Error: component %N does not exist.\n", name);
    }
    return c;
  }

  // ---- writing again ----

  void dump_contract(TeskComponent_ptr component, TeskContract_ptr contract, Set_t refinement) {
    ParamCheckRefinementResult_ptr result = self->result;
    print_refinedby(component, contract, refinement);
    if (ParamCheckRefinementResult_get_single_result(result, TeskComponent_get_name(component),
                                                     TeskContract_get_id(contract),
                                                     nullptr) != nullptr) {
      CheckRefinementDumper_print_proof_type(writer(), contract, CRR_PROOF_CONTRACT);
      CheckRefinementDumper_print_value(writer(), component, contract, nullptr, CRR_PROOF_CONTRACT);
    }
    for (node_ptr element : tesk_set_members(refinement)) {
      if (ParamCheckRefinementResult_get_single_result(result, TeskComponent_get_name(component),
                                                       TeskContract_get_id(contract),
                                                       result_key(element)) == nullptr) {
        continue;
      }
      TeskContract_ptr shown = TeskContract_create(env);
      {
        print_environment(shown, element);
        CheckRefinementDumper_print_value(writer(), component, contract, shown,
                                          CRR_PROOF_SUBCONTRACT_ASSUMPTION);
      }
      TeskContract_destroy(shown);
    }
    CheckRefinementDumper_print_footer(writer());
  }

  void dump_component(TeskComponent_ptr component) {
    self->visited.insert(TeskComponent_get_name(component));
    CheckRefinementDumper_print_component(writer(), component);
    CheckRefinementResult_ptr base = CHECK_REFINEMENT_RESULT(self->result);
    for (auto* k : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
      if (!CheckRefinementResult_has_contract_been_checked(base, component, k)) continue;
      dump_contract(component, k, TeskComponent_get_contract_refinement(component, k));
    }
    for (auto* pk :
         tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(component))) {
      TeskContract_ptr k = TESK_CONTRACT(pk);
      if (!CheckRefinementResult_has_contract_been_checked(base, component, k)) continue;
      dump_contract(component, k,
                    TeskComponent_get_param_contract_refinement(
                        component, ParamTeskContract_get_header_node(pk)));
    }
    CheckRefinementDumper_print_component_footer(writer(), component);
    for (node_ptr type_name : sub_types(component)) {
      TeskComponent_ptr type = TeskSpec_get_component(spec(), tesk_normalize(env, type_name));
      if (type == nullptr || self->visited.count(TeskComponent_get_name(type)) != 0) continue;
      if (TeskComponent_has_contract_refinement(type)) dump_component(type);
    }
  }
};

// Runs a walk with a fresh visited set.
template <typename Walk>
void walk(ParamRefinementChecker_ptr self, Walk&& w) {
  self->visited.clear();
  Checker checker(self);
  try {
    w(checker);
  } catch (...) {
    self->visited.clear();
    throw;
  }
  self->visited.clear();
}

}  // namespace

void ParamRefinementChecker_prepare(ParamRefinementChecker_ptr self) {
  Checker checker(self);
  TeskSpec_ptr spec = checker.spec();
  // The model is compiled only partially: the refusal of a component type
  // under both a synchronous and an asynchronous refinement, which its
  // instances would meet, comes before the stutter ports it concerns.
  TeskSyntacticCheck_check_sync_async_refinement(spec);
  TeskAsync_tesk_declare_stutter_vars(spec);
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  std::unique_ptr<TypeCheckerTesk_TAG, TypeCheckerTeskDestroy> types(TypeCheckerTesk_create(spec));
  checker.types = types.get();
  if (system != nullptr) checker.prepare_component(system);
  // Building a hierarchy checks the connection directions of every
  // component type, also of those the system does not reach: their
  // subcomponent symbols are declared as the complete compilation declares
  // them, or a well-formed unused composite refuses the check. The types
  // prepared above keep what their preparation declared; a cycle among the
  // others is refused first, as it would make the declaration endless.
  TeskSyntacticCheck_check_unreached_param_components(spec);
  TeskSpec_declare_refinement_vars(spec, true);
  checker.types = nullptr;
  TypeCheckerTesk_leave_if_failed(types.get());
  TeskAssignmentsCollector_destroy(self->collector);
  self->collector = nullptr;
  NodeList_ptr renamed = TeskParamUtil_rename_all_indexes(spec, self->user_indexes);
  if (renamed != nullptr) NodeList_destroy(renamed);
}

void ParamRefinementChecker_check_specification(ParamRefinementChecker_ptr self) {
  TeskComponent_ptr system =
      TeskSpec_get_system(TeskInstantiator_get_tesk_spec(self->instantiator));
  walk(self, [&](Checker& c) { c.check_component(system, true); });
}

void ParamRefinementChecker_check_component_tree(ParamRefinementChecker_ptr self,
                                                 node_ptr component_name) {
  walk(self, [&](Checker& c) { c.check_component(c.component_named(component_name), true); });
}

void ParamRefinementChecker_check_component_single(ParamRefinementChecker_ptr self,
                                                   node_ptr component_name) {
  walk(self, [&](Checker& c) { c.check_component(c.component_named(component_name), false); });
}

void ParamRefinementChecker_check_contract(ParamRefinementChecker_ptr self, node_ptr contract_name,
                                           node_ptr component_name) {
  walk(self, [&](Checker& c) {
    TeskComponent_ptr component = c.component_named(component_name);
    TeskContract_ptr contract = TeskComponent_get_contract(component, contract_name);
    if (contract == nullptr || !TeskComponent_is_contract_refined(component, contract)) return;
    CheckRefinementDumper_print_component(c.writer(), component);
    c.check_one(component, contract, false,
                TeskComponent_get_contract_refinement(component, contract));
    CheckRefinementDumper_print_footer(c.writer());
  });
}

void ParamRefinementChecker_check_param_contract(ParamRefinementChecker_ptr self,
                                                 node_ptr contract_name, node_ptr component_name) {
  walk(self, [&](Checker& c) {
    TeskComponent_ptr component = c.component_named(component_name);
    ParamTeskContract_ptr contract = TeskComponent_get_param_contract(component, contract_name);
    if (contract == nullptr) return;
    node_ptr header = ParamTeskContract_get_header_node(contract);
    if (!TeskComponent_is_param_contract_refined(component, header)) return;
    CheckRefinementDumper_print_component(c.writer(), component);
    c.check_one(component, TESK_CONTRACT(contract), Checker::is_parametric(contract),
                TeskComponent_get_param_contract_refinement(component, header));
    CheckRefinementDumper_print_footer(c.writer());
  });
}

void ParamRefinementChecker_dump_result(ParamRefinementChecker_ptr self) {
  TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(self->instantiator);
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  walk(self, [&](Checker& c) {
    if (system != nullptr) c.dump_component(system);
  });
}

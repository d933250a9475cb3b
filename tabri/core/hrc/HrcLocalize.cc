/*
 * Cuts a module hierarchy down to what a set of symbols needs and returns it as a new tree.
 * Localizer walks the source tree, resolves the symbols of each formula, then works through
 * pending symbols: a symbol keeps the formulas it selects, and their symbols are declared or
 * queued in turn. Once none is pending, it builds nodes for the parts kept and for their
 * ancestors. start must run between construction and run, because run selects from the formulas
 * that start gathers. The self-tests at the end flatten localised trees or the full hierarchy and
 * report on the error stream.
 */
#include "tabri/core/hrc/HrcLocalize.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/hrc/hrcPrefixUtils.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/ParserOrd.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/compile/TabriSymbTable.h"

namespace {

typedef std::set<node_ptr> Symbols;

// One kept formula of a source node: the element of its list and the
// symbols that select it.
struct Formula {
  int list;  // index into kLists
  node_ptr element;
  // For an assignment these come from the left side alone: init(x) := y is selected by x and not
  // by y, though keeping it needs both. For the other lists they equal symbols.
  Symbols selectors;  // the symbols whose localisation pulls the formula in
  Symbols symbols;    // every symbol of the formula
};

// The lists of formulas, in the order a node keeps them.
enum List {
  INIT_ASSIGN,
  INVAR_ASSIGN,
  NEXT_ASSIGN,
  INIT,
  TRANS,
  INVAR,
  COMPASSION,
  JUSTICE,
  CTL,
  LTL,
  PSL,
  INVARSPEC,
  COMPUTE,
  LIST_COUNT
};

Oiter list_iter(HrcNode_ptr n, int list) {
  switch (list) {
    case INIT_ASSIGN:
      return HrcNode_get_init_assign_exprs_iter(n);
    case INVAR_ASSIGN:
      return HrcNode_get_invar_assign_exprs_iter(n);
    case NEXT_ASSIGN:
      return HrcNode_get_next_assign_exprs_iter(n);
    case INIT:
      return HrcNode_get_init_exprs_iter(n);
    case TRANS:
      return HrcNode_get_trans_exprs_iter(n);
    case INVAR:
      return HrcNode_get_invar_exprs_iter(n);
    case COMPASSION:
      return HrcNode_get_compassion_exprs_iter(n);
    case JUSTICE:
      return HrcNode_get_justice_exprs_iter(n);
    case CTL:
      return HrcNode_get_ctl_properties_iter(n);
    case LTL:
      return HrcNode_get_ltl_properties_iter(n);
    case PSL:
      return HrcNode_get_psl_properties_iter(n);
    case INVARSPEC:
      return HrcNode_get_invar_properties_iter(n);
    // COMPUTE lands here, and so would a list added without a case of its own; the same goes for
    // add_to_list.
    default:
      return HrcNode_get_compute_properties_iter(n);
  }
}

void add_to_list(HrcNode_ptr n, int list, node_ptr element) {
  switch (list) {
    case INIT_ASSIGN:
      return HrcNode_add_init_assign_expr(n, element);
    case INVAR_ASSIGN:
      return HrcNode_add_invar_assign_expr(n, element);
    case NEXT_ASSIGN:
      return HrcNode_add_next_assign_expr(n, element);
    case INIT:
      return HrcNode_add_init_expr(n, element);
    case TRANS:
      return HrcNode_add_trans_expr(n, element);
    case INVAR:
      return HrcNode_add_invar_expr(n, element);
    case COMPASSION:
      return HrcNode_add_compassion_expr(n, element);
    case JUSTICE:
      return HrcNode_add_justice_expr(n, element);
    case CTL:
      return HrcNode_add_ctl_property_expr(n, element);
    case LTL:
      return HrcNode_add_ltl_property_expr(n, element);
    case PSL:
      return HrcNode_add_psl_property_expr(n, element);
    case INVARSPEC:
      return HrcNode_add_invar_property_expr(n, element);
    default:
      return HrcNode_add_compute_property_expr(n, element);
  }
}

bool is_assignment(int list) {
  return list <= NEXT_ASSIGN;
}

// Pairs the node owns: assignments and compassion pairs are copied.
bool owned_pair(int list) {
  return is_assignment(list) || list == COMPASSION;
}

bool is_property(int list) {
  return list >= CTL;
}

class Localizer {
 public:
  Localizer(HrcNode_ptr root, bool follow)
      : env_(node_env_of(root)),
        st_(HrcNode_get_symbol_table(root)),
        nodes_(node_env_node_mgr(env_)),
        follow_(follow),
        root_(root) {
    collect(root);
  }

  // A symbol is localised once, since both need and this loop consult done_, so the loop ends even
  // when formulas depend on each other in a cycle. The sets it fills only grow, so the order in
  // which symbols leave pending_ does not change what is kept.
  HrcNode_ptr run(Set_t symbols) {
    for (Set_Iterator_t it = Set_GetFirstIter(symbols); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      seed(Set_GetMember(symbols, it));
    }
    while (!pending_.empty()) {
      node_ptr x = *pending_.begin();
      pending_.erase(pending_.begin());
      if (!done_.insert(x).second) continue;
      localise(x);
    }
    return build();
  }

 private:
  // What is known of one instance of the source tree. The formulas must not be reordered once run
  // has begun, because kept refers to them by index.
  struct Source {
    HrcNode_ptr node;
    HrcNode_ptr parent;
    node_ptr instance;                      // flattened; null for the root
    std::map<node_ptr, Symbols> params_of;  // symbol -> formal parameters
    Symbols declared;                       // flattened names it declares
    std::vector<Formula> formulas;
    std::set<size_t> kept;  // indexes into formulas
  };

  node_ptr qualify(node_ptr context, node_ptr name) {
    return hrc_prefix_utils_concat_context(env_, context, name);
  }

  // Walks in preorder, so a parent enters order_ before its children. Declared names are stored
  // qualified, v in instance a.b as a.b.v, to match the resolved names they are compared with. The
  // root has a null instance and is entered in by_instance_ under null.
  void collect(HrcNode_ptr n) {
    auto& s = sources_[n];
    s.node = n;
    s.parent = HrcNode_get_parent(n);
    s.instance = HrcNode_get_flattened_instance_name(n);
    order_.push_back(n);
    by_instance_[s.instance] = n;
    auto declare = [&](Oiter it) {
      for (; !Oiter_is_end(it); it = Oiter_next(it)) {
        s.declared.insert(qualify(s.instance, car(static_cast<node_ptr>(Oiter_element(it)))));
      }
    };
    declare(HrcNode_get_state_variables_iter(n));
    declare(HrcNode_get_input_variables_iter(n));
    declare(HrcNode_get_frozen_variables_iter(n));
    declare(HrcNode_get_formal_parameters_iter(n));
    declare(HrcNode_get_defines_iter(n));
    declare(HrcNode_get_array_defines_iter(n));
    // Children are kept newest first; the walk takes them in source order.
    std::vector<HrcNode_ptr> children;
    for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(n)); !Siter_is_end(it);
         it = Siter_next(it)) {
      children.push_back(static_cast<HrcNode_ptr>(Siter_element(it)));
    }
    for (auto c = children.rbegin(); c != children.rend(); ++c) collect(*c);
  }

  // Formulas and parameter maps need the whole tree's symbols in place.
  void prepare() {
    for (HrcNode_ptr n : order_) {
      Source& s = sources_[n];
      if (s.parent != nullptr) {
        Oiter formal = HrcNode_get_formal_parameters_iter(n);
        Oiter actual = HrcNode_get_actual_parameters_iter(n);
        for (; !Oiter_is_end(formal) && !Oiter_is_end(actual);
             formal = Oiter_next(formal), actual = Oiter_next(actual)) {
          node_ptr name = qualify(s.instance, car(static_cast<node_ptr>(Oiter_element(formal))));
          // An actual is written in the parent's terms and is resolved there, while the formal
          // belongs to this instance. For an instance m with formal p and actual x + y, both x and
          // y map to m.p, so localising x also searches m, although x is declared outside it.
          Symbols in_actual = symbols_of(car(static_cast<node_ptr>(Oiter_element(actual))),
                                         sources_[s.parent].instance);
          for (node_ptr sym : in_actual) s.params_of[sym].insert(name);
        }
      }
      for (int list = 0; list < LIST_COUNT; ++list) {
        for (Oiter it = list_iter(n, list); !Oiter_is_end(it); it = Oiter_next(it)) {
          node_ptr e = static_cast<node_ptr>(Oiter_element(it));
          Formula f{list, e, {}, {}};
          if (is_assignment(list)) {
            f.selectors = symbols_of(car(e), s.instance);
            f.symbols = symbols_of(e, s.instance);
          } else {
            // A property's name is no part of its formula.
            f.symbols = symbols_of(is_property(list) ? car(e) : e, s.instance);
            f.selectors = f.symbols;
          }
          s.formulas.push_back(std::move(f));
        }
      }
    }
  }

  // The symbols an expression mentions, in a context: resolved
  // identifiers, with the actual parameter behind a parameter and the body
  // behind a define.
  Symbols symbols_of(node_ptr e, node_ptr context) {
    Symbols out;
    std::set<std::pair<node_ptr, node_ptr>> visited;
    symbols_into(e, context, out, visited);
    return out;
  }

  void symbols_into(node_ptr e, node_ptr ctx, Symbols& out,
                    std::set<std::pair<node_ptr, node_ptr>>& visited) {
    // The context is part of the key because one node can be read in two instances, where v means
    // a.v in one and b.v in the other. Null ends the walk, which lets the default case descend
    // into both children without a test.
    if (e == nullptr || !visited.insert({e, ctx}).second) return;
    const int kind = node_get_type(e);
    // A range's bounds are numbers in a type, not symbols of the cone.
    if (node_kind_is_constant_leaf(kind) || kind == TWODOTS) return;
    switch (kind) {
      case SELF:
        // SELF stands for the current instance; in the root there is no instance name to record.
        if (ctx != nullptr) out.insert(ctx);
        return;
      case CONTEXT:
        // A CONTEXT node brings a context of its own in car, taken relative to the current one.
        symbols_into(cdr(e), qualify(ctx, car(e)), out, visited);
        return;
      case ATOM:
      case DOT:
      case ARRAY:
        identifier(e, ctx, out, visited);
        return;
      default:
        symbols_into(car(e), ctx, out, visited);
        symbols_into(cdr(e), ctx, out, visited);
    }
  }

  void identifier(node_ptr e, node_ptr ctx, Symbols& out,
                  std::set<std::pair<node_ptr, node_ptr>>& visited) {
    ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st_, e, ctx);
    node_ptr name = ResolveSymbol_get_resolved_name(rs);
    // Constants are left out of the symbol sets, so need does not have to deal with them; build
    // gives the identifier constants to the new root separately.
    if (SymbTable_is_symbol_constant(st_, name)) return;
    if (node_get_type(e) == ARRAY && !SymbTable_is_symbol_define(st_, name)) {
      // An element of a variable array stands for the array, and its index
      // may mention more.
      symbols_into(car(e), ctx, out, visited);
      symbols_into(cdr(e), ctx, out, visited);
      return;
    }
    // The name is recorded along with what lies behind it, since its declaration has to be kept
    // too. With a define d := x & y, a formula on d yields d, x and y, so x selects that formula
    // as well as d does.
    out.insert(name);
    if (SymbTable_is_symbol_parameter(st_, name)) {
      // The actual comes back flattened, hence the null context.
      symbols_into(SymbTable_get_flatten_actual_parameter(st_, name), nullptr, out, visited);
    } else if (SymbTable_is_symbol_define(st_, name)) {
      const Symbols& body = define_symbols(name);
      out.insert(body.begin(), body.end());
    } else if (SymbTable_is_symbol_array_define(st_, name)) {
      symbols_into(SymbTable_get_array_define_body(st_, name),
                   SymbTable_get_array_define_context(st_, name), out, visited);
    }
  }

  const Symbols& define_symbols(node_ptr name) {
    auto found = define_symbols_.find(name);
    if (found != define_symbols_.end()) return found->second;
    // Entered first so that a define reached again through itself stops.
    define_symbols_[name];
    Symbols body =
        symbols_of(SymbTable_get_define_body(st_, name), SymbTable_get_define_context(st_, name));
    // The entry is looked up again because the walk above may have added other defines. References
    // into a std::map survive later insertions, so callers can hold the result.
    return define_symbols_[name] = std::move(body);
  }

  // A requested array element such as a[3] stands for the array a. A null x would match the root's
  // entry in by_instance_, so it is tested for and does not count as an instance.
  void seed(node_ptr x) {
    if (x != nullptr && node_get_type(x) == ARRAY) x = car(x);
    auto inst = by_instance_.find(x);
    if (x != nullptr && inst != by_instance_.end()) {
      // An instance stands for everything declared in it and below it.
      for (HrcNode_ptr n : order_) {
        if (inside_or_at(sources_[n].instance, x)) {
          for (node_ptr d : sources_[n].declared) pending_.insert(d);
        }
      }
      return;
    }
    pending_.insert(x);
  }

  // Whether the name's context chain reaches the instance (for the root,
  // every name).
  static bool inside(node_ptr name, node_ptr instance) {
    // The walk starts at the context, so a name is not inside itself: a.b.v is inside a.b and
    // inside a, but a.b is not inside a.b. inside_or_at adds that case. Names are compared as node
    // pointers.
    if (instance == nullptr) return true;
    for (node_ptr c = name == nullptr ? nullptr : car(name); c != nullptr;
         c = (node_get_type(c) == DOT || node_get_type(c) == ARRAY) ? car(c) : nullptr) {
      if (c == instance) return true;
    }
    return false;
  }

  static bool inside_or_at(node_ptr name, node_ptr instance) {
    return name == instance || inside(name, instance);
  }

  // Whether x reaches this instance through an actual parameter. Prefixes count as well: when a
  // whole instance a is passed in, params_of holds a, and a.v is found by stepping up from a.v to
  // a.
  bool knows(const Source& s, node_ptr x) {
    for (node_ptr c = x; c != nullptr;
         c = (node_get_type(c) == DOT || node_get_type(c) == ARRAY) ? car(c) : nullptr) {
      if (s.params_of.count(c) != 0) return true;
    }
    return false;
  }

  void localise(node_ptr x) {
    to_declare_.insert(x);
    for (HrcNode_ptr n : order_) {
      Source& s = sources_[n];
      // Formulas are searched where x lies in or below the instance, or where it is passed in as a
      // parameter. The root passes this test for any x.
      if (!inside(x, s.instance) && !knows(s, x)) continue;
      for (size_t i = 0; i < s.formulas.size(); ++i) {
        if (s.formulas[i].selectors.count(x) == 0) continue;
        // kept is a set, so a formula selected by several symbols is copied once.
        s.kept.insert(i);
        for (node_ptr v : s.formulas[i].symbols) need(v);
      }
    }
    // A define that was asked for directly may appear in no kept formula, so the symbols of its
    // body are followed here as well.
    if (SymbTable_is_symbol_define(st_, x)) {
      for (node_ptr v : define_symbols(x)) need(v);
    }
  }

  // A symbol a kept formula depends on.
  void need(node_ptr v) {
    if (SymbTable_is_symbol_var(st_, v) || SymbTable_is_symbol_variable_array(st_, v)) {
      // With following on, a variable brings its own formulas: if x is localised and next(x) := y
      // is kept, y is queued and its assignments come too. Otherwise y is just declared, and a
      // formula that mentions y but none of the localised symbols stays out.
      if (follow_) {
        if (done_.count(v) == 0) pending_.insert(v);
      } else {
        to_declare_.insert(v);
      }
      return;
    }
    // Defines are queued in both modes, because a kept formula that names one cannot be read
    // without its body.
    if (SymbTable_is_symbol_define(st_, v) || SymbTable_is_symbol_array_define(st_, v)) {
      if (done_.count(v) == 0) pending_.insert(v);
      return;
    }
    if (SymbTable_is_symbol_parameter(st_, v)) {
      // Declaring the formal is enough here: identifier has already added the symbols of its
      // actual to the formula's symbols.
      to_declare_.insert(v);
      return;
    }
    // The context of a SELF or a whole instance.
    if (by_instance_.count(v) != 0) return;
    // This is reached before build starts, so no new node exists yet when the error manager takes
    // over.
    StreamMgr_ptr streams = node_env_streams(env_);
    StreamMgr_print_error(streams, "HrcLocalization: Undefined symbol \"");
    StreamMgr_nprint_error(streams, node_env_wff_printer(env_), "%N", v);
    StreamMgr_print_error(streams, "\"\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(env_), 1);
  }

  bool wanted(node_ptr name) const {
    return to_declare_.count(name) != 0 || done_.count(name) != 0;
  }

  // Creates the counterpart of n once, then those of its ancestors, so that a kept instance has a
  // chain up to the root even through instances that keep nothing themselves. Linking is left to
  // build.
  HrcNode_ptr new_node(HrcNode_ptr n) {
    auto found = new_nodes_.find(n);
    if (found != new_nodes_.end()) return found->second;
    HrcNode_ptr m = HrcNode_create(env_);
    HrcNode_set_symbol_table(m, HrcNode_get_symbol_table(n));
    // One module per instance: parts of two instances of a module differ.
    HrcNode_set_name(m, hrc_prefix_utils_assign_module_name(n, HrcNode_get_instance_name(n)));
    HrcNode_set_instance_name(m, HrcNode_get_instance_name(n));
    HrcNode_set_lineno(m, HrcNode_get_lineno(n));
    new_nodes_[n] = m;
    if (HrcNode_get_parent(n) != nullptr) new_node(HrcNode_get_parent(n));
    return m;
  }

  // Copies the declarations that are wanted. Each pair is made anew, so the two trees do not share
  // the pairs, but the nodes in car and cdr are shared.
  void copy_declarations(HrcNode_ptr n, HrcNode_ptr m, node_ptr instance) {
    auto copy = [&](Oiter it, void (*add)(HrcNode_ptr, node_ptr)) {
      for (; !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
        if (wanted(qualify(instance, car(pair)))) {
          add(m, NodeMgr_new_node(nodes_, node_get_type(pair), car(pair), cdr(pair)));
        }
      }
    };
    copy(HrcNode_get_state_variables_iter(n), HrcNode_add_state_variable);
    copy(HrcNode_get_input_variables_iter(n), HrcNode_add_input_variable);
    copy(HrcNode_get_frozen_variables_iter(n), HrcNode_add_frozen_variable);
    copy(HrcNode_get_defines_iter(n), HrcNode_add_define);
    copy(HrcNode_get_array_defines_iter(n), HrcNode_add_array_define);
    // The parameters the kept formulas reach, with their actuals.
    Oiter formal = HrcNode_get_formal_parameters_iter(n);
    Oiter actual = HrcNode_get_actual_parameters_iter(n);
    for (; !Oiter_is_end(formal); formal = Oiter_next(formal)) {
      node_ptr f = static_cast<node_ptr>(Oiter_element(formal));
      node_ptr a = Oiter_is_end(actual) ? nullptr : static_cast<node_ptr>(Oiter_element(actual));
      // Moves on before the test below, so that positions stay matched when a formal is dropped:
      // with formals p, q and actuals x, y, if q alone is wanted it still gets y. Once the actuals
      // run out, a is null and the formal is added alone.
      if (!Oiter_is_end(actual)) actual = Oiter_next(actual);
      if (!wanted(qualify(instance, car(f)))) continue;
      HrcNode_add_formal_parameter(m, NodeMgr_new_node(nodes_, node_get_type(f), car(f), cdr(f)));
      if (a != nullptr) {
        HrcNode_add_actual_parameter(m, NodeMgr_new_node(nodes_, node_get_type(a), car(a), cdr(a)));
      }
    }
  }

  // Looks at the node's own formulas and declarations. An ancestor that has neither is still
  // created, through new_node.
  bool needed(HrcNode_ptr n) {
    const Source& s = sources_.at(n);
    if (!s.kept.empty()) return true;
    for (node_ptr d : s.declared) {
      if (wanted(d)) return true;
    }
    return false;
  }

  HrcNode_ptr build() {
    // The nodes are all made before any is filled or linked, since both later loops look them up
    // in new_nodes_.
    for (HrcNode_ptr n : order_) {
      if (needed(n)) new_node(n);
    }
    // Made even when nothing was selected, so an empty set of symbols still gives a root.
    HrcNode_ptr root = new_node(root_);
    for (HrcNode_ptr n : order_) {
      auto m = new_nodes_.find(n);
      if (m == new_nodes_.end()) continue;
      Source& s = sources_[n];
      copy_declarations(n, m->second, s.instance);
      // The indexes come in ascending order, so the formulas are handed on in the order in which
      // prepare gathered them.
      for (size_t i : s.kept) {
        const Formula& f = s.formulas[i];
        node_ptr e = f.element;
        // Elements of the other lists are not copied and stay shared with the source tree.
        if (owned_pair(f.list)) e = NodeMgr_new_node(nodes_, node_get_type(e), car(e), cdr(e));
        add_to_list(m->second, f.list, e);
      }
    }
    // Children in source order, under the new node of their parent.
    for (auto n = order_.rbegin(); n != order_.rend(); ++n) {
      auto m = new_nodes_.find(*n);
      // An instance without an entry was dropped. For the others new_node has also made the
      // parent, so the lookup with at() below succeeds.
      if (m == new_nodes_.end() || HrcNode_get_parent(*n) == nullptr) continue;
      HrcNode_link_nodes(new_nodes_.at(HrcNode_get_parent(*n)), m->second);
    }
    // Every identifier constant of the model, used or not.
    Olist_ptr constants = Olist_create();
    SymbTableIter iter;
    for (SymbTable_gen_iter(st_, &iter, STT_CONSTANT); !SymbTable_iter_is_end(st_, &iter);
         SymbTable_iter_next(st_, &iter)) {
      node_ptr c = SymbTable_iter_get_symbol(st_, &iter);
      if (node_get_type(c) == ATOM || node_get_type(c) == DOT) Olist_append(constants, c);
    }
    HrcNode_replace_constants(root, constants);
    return root;
  }

 public:
  // Call it once: a second call would append the same formulas again.
  void start() { prepare(); }

 private:
  KorvuEnv_ptr env_;
  SymbTable_ptr st_;
  NodeMgr_ptr nodes_;
  bool follow_;
  HrcNode_ptr root_;
  std::map<HrcNode_ptr, Source> sources_;
  std::vector<HrcNode_ptr> order_;  // preorder, children in source order
  std::map<node_ptr, HrcNode_ptr> by_instance_;
  std::map<node_ptr, Symbols> define_symbols_;
  Symbols pending_;
  Symbols done_;
  // Names whose declarations are copied: the localised symbols and those that kept formulas merely
  // depend on.
  Symbols to_declare_;
  std::map<HrcNode_ptr, HrcNode_ptr> new_nodes_;
};

}  // namespace

// The result goes on using root's symbol table and shares formula nodes with it. The caller
// destroys the result, as localize_on_powerset does with HrcNode_destroy_recur.
HrcNode_ptr Hrc_localize_hierarchy(HrcNode_ptr root, Set_t symbols, bool follow_dependencies) {
  Localizer localizer(root, follow_dependencies);
  localizer.start();
  return localizer.run(symbols);
}

// The names read from the stream are the symbols to localise. The reader and the set are released
// on both paths, and the error is passed on to the caller.
HrcNode_ptr Hrc_localize_hierarchy_with_vars_file(KorvuEnv_ptr env, HrcNode_ptr root, FILE* stream,
                                                  bool follow_dependencies) {
  ParserOrd_ptr reader = ParserOrd_create(env);
  Set_t vars = Set_MakeEmpty();
  HrcNode_ptr result = nullptr;
  // Both readers fail through the error manager: free what was built first.
  try {
    ParserOrd_parse_from_file(reader, stream);
    vars = Set_AddMembersFromList(vars, ParserOrd_get_vars_list(reader));
    result = Hrc_localize_hierarchy(root, vars, follow_dependencies);
  } catch (...) {
    Set_ReleaseSet(vars);
    ParserOrd_destroy(reader);
    throw;
  }
  Set_ReleaseSet(vars);
  ParserOrd_destroy(reader);
  return result;
}

namespace {

// The non-empty subsets of vars by growing size, each of size k made by
// adding one member to a subset of size k - 1, duplicates dropped; members
// in the order they were added.
std::vector<std::vector<node_ptr>> subsets_by_size(const std::vector<node_ptr>& vars) {
  // For a, b, c this gives a, b, c, ab, ac, bc, abc. With n distinct variables there are 2^n - 1
  // subsets, so ten already make 1023. An empty list gives none.
  std::vector<std::vector<node_ptr>> all;
  // The empty set is the base for size 1 and is not returned itself.
  std::vector<std::vector<node_ptr>> previous{{}};
  std::set<std::set<node_ptr>> seen;
  for (size_t size = 1; size <= vars.size(); ++size) {
    std::vector<std::vector<node_ptr>> next;
    for (const std::vector<node_ptr>& base : previous) {
      for (node_ptr v : vars) {
        std::set<node_ptr> members(base.begin(), base.end());
        // The first test drops a member that base already has, the second a set already made in
        // another order, such as b then a after a then b.
        if (!members.insert(v).second || !seen.insert(members).second) continue;
        next.push_back(base);
        next.back().push_back(v);
      }
    }
    all.insert(all.end(), next.begin(), next.end());
    // This has to follow the copy into all, because the move takes the contents of next.
    previous = std::move(next);
  }
  return all;
}

// A fresh extended-language symbol table for one step, destroyed however
// the step ends.
struct StepTable {
  explicit StepTable(KorvuEnv_ptr env) : st(TabriSymbTable_create(env)) {}
  ~StepTable() { SymbTable_destroy(st); }
  // A copy would destroy the same table a second time.
  StepTable(const StepTable&) = delete;
  StepTable& operator=(const StepTable&) = delete;
  SymbTable_ptr st;
};

// A subset passes when its localised tree can still be turned into a machine; the machine itself
// is thrown away. If the model layer is absent or has no variables, the heading is printed and
// nothing is tested.
void localize_on_powerset(KorvuEnv_ptr env, HrcNode_ptr root, FILE* err) {
  fprintf(err, "Localization on powerset:\n");
  auto* st = compile_env_symb_table(env);
  SymbLayer_ptr layer = SymbTable_get_layer(st, MODEL_LAYER_NAME);
  std::vector<node_ptr> vars;
  if (layer != nullptr) {
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      vars.push_back(SymbLayer_iter_get_symbol(layer, &iter));
    }
  }
  auto* printer = node_env_wff_printer(env);
  for (const std::vector<node_ptr>& subset : subsets_by_size(vars)) {
    Set_t set = Set_MakeEmpty();
    for (node_ptr v : subset) set = Set_AddMember(set, v);
    fprintf(err, "Testing localizer on subset ");
    Set_PrintSet(printer, err, set, nullptr, nullptr);
    fprintf(err, ": ");
    // Declared outside the try so that the handler can free it. It is still null there if the
    // localisation itself failed.
    HrcNode_ptr local = nullptr;
    try {
      local = Hrc_localize_hierarchy(root, set, true);
      // A table for this subset alone, so that what is declared for one subset does not meet the
      // next. It is destroyed at the end of the try block, before the localised tree.
      StepTable table(env);
      SexpFsm_destroy(HrcToSexpFsm(env, local, table.st, nullptr));
    } catch (...) {
      if (local != nullptr) HrcNode_destroy_recur(local);
      Set_ReleaseSet(set);
      throw;
    }
    HrcNode_destroy_recur(local);
    Set_ReleaseSet(set);
    fprintf(err, "OK\n");
  }
}

// A step prints its OK after its table and results are gone. When a step throws, its name is
// therefore the last one printed without an OK. Each step starts again from root with its own
// table.
void check_hierarchy_steps(KorvuEnv_ptr env, HrcNode_ptr root, FILE* err, const char* out_name) {
  fprintf(err, "Step 1 (FH creation): ");
  {
    StepTable table(env);
    FlatHierarchy_destroy(HrcToFlatHierarchy(env, root, table.st, nullptr));
  }
  fprintf(err, "OK\n");
  fprintf(err, "Step 2 (SEXPFSM creation): ");
  {
    StepTable table(env);
    SexpFsm_destroy(HrcToSexpFsm(env, root, table.st, nullptr));
  }
  fprintf(err, "OK\n");
  fprintf(err, "Step 3 (ST population): ");
  {
    StepTable table(env);
    HrcFlattener_ptr flattener = HrcFlattener_create(env, root, table.st, nullptr);
    // Nothing destroys the flattener by scope, so the handler does it by hand, while the table it
    // was created with still exists.
    try {
      HrcFlattener_populate_symbol_table(flattener);
    } catch (...) {
      HrcFlattener_destroy(flattener);
      throw;
    }
    HrcFlattener_destroy(flattener);
  }
  fprintf(err, "OK\n");
  fprintf(err, "Step 4 (FH dumping): ");
  {
    StepTable table(env);
    // Without a file name the dump goes to the error stream, between the step's name and its OK.
    FILE* out = err;
    if (out_name != nullptr) {
      // Opened before the flattener is created, so a failure here leaves no flattener to clean up.
      out = fopen(out_name, "w");
      if (out == nullptr) {
        StreamMgr_print_error(node_env_streams(env), "cannot open output file %s\n", out_name);
        ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
      }
    }
    HrcFlattener_ptr flattener = HrcFlattener_create(env, root, table.st, nullptr);
    try {
      HrcFlattener_flatten_hierarchy(flattener);
      HrcFlattener_write_flatten_model(flattener, out);
    } catch (...) {
      // The flat hierarchy is fetched while the flattener exists and is freed separately after it.
      // The null test covers a failure that came before there was a hierarchy.
      FlatHierarchy_ptr fh = HrcFlattener_get_flat_hierarchy(flattener);
      HrcFlattener_destroy(flattener);
      if (fh != nullptr) FlatHierarchy_destroy(fh);
      if (out != err) fclose(out);
      throw;
    }
    FlatHierarchy_ptr fh = HrcFlattener_get_flat_hierarchy(flattener);
    HrcFlattener_destroy(flattener);
    FlatHierarchy_destroy(fh);
    // A file opened here is closed, while the error stream belongs to the stream manager and stays
    // open.
    if (out != err) fclose(out);
  }
  fprintf(err, "OK\n");
}

}  // namespace

// out_name is used by step 4 and has no effect in powerset mode. The hierarchy comes from the
// environment and is not destroyed here.
void Hrc_Localize_test_hrc_localization(KorvuEnv_ptr env, bool powerset, const char* out_name) {
  auto* root = hrc_env_hierarchy(env);
  FILE* err = StreamMgr_get_error_stream(node_env_streams(env));
  if (powerset) {
    localize_on_powerset(env, root, err);
  } else {
    check_hierarchy_steps(env, root, err, out_name);
  }
  // Marks the end of the whole test, after the OK lines of the single steps or subsets.
  fprintf(err, "OK\n");
}

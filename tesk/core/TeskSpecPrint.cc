// Writing contract models back in kyv syntax, the summary of the information
// command, and the contract model with its top-level guarantees split into
// conjuncts.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/node/printers/PrinterWffCore.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/param/ParamNodes.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"

namespace {

// The environment's expression printer writes the model language, where
// "at next" and "at last" are "@F~" and "@O~" and an interval unbounded
// above ends with ")" (also in bounded until and since); the kyv reader
// knows neither form, so a written specification failed to read back (and
// the implementation check, which copies a specification through its text,
// refused a valid one). While a kyv text is written, the printers of those
// kinds answer in kyv; the guard of the outermost writer puts them back,
// also when printing fails.
class KyvSyntax {
 public:
  // Swaps the print function of each printer whose kind range covers a kyv kind, after saving the
  // old one. A second guard built while the first lives finds the key and saves nothing, so it
  // never records print_node as if it were an original; falling back would then recurse without
  // end.
  explicit KyvSyntax(KorvuEnv_ptr env) : env_(env) {
    if (KorvuEnv_has_value(env_, kKey)) return;  // an enclosing writer holds them
    NodeList_ptr walkers = MASTER_NODE_WALKER(node_env_wff_printer(env_))->walkers;
    for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      auto* w = reinterpret_cast<PrinterBase_ptr>(NodeList_get_elem_at(walkers, it));
      if (!handles_kyv_kind(NODE_WALKER(w))) continue;
      // The original has to be saved before it is overwritten: print_node falls back on it, and
      // the destructor puts it back.
      saved_.emplace_back(w, w->print_node);
      w->print_node = print_node;
    }
    // print_node is a plain static function without captures, so it finds the guard, and through
    // it the saved printers, under this key.
    KorvuEnv_set_value(env_, kKey, this);
  }
  ~KyvSyntax() {
    // An inner guard has saved nothing and is not the registered value, so it leaves both the
    // printers and the key alone. Both tests are needed: an outermost guard that matched no
    // printer has an empty list as well, yet it still has to remove its key.
    if (saved_.empty() && KorvuEnv_get_value(env_, kKey) != this) return;
    for (const auto& [w, f] : saved_) w->print_node = f;
    KorvuEnv_remove_value(env_, kKey);
  }
  // The environment holds this object's address and the destructor undoes a global change, so a
  // copy would restore the printers while the first guard is still in use.
  KyvSyntax(const KyvSyntax&) = delete;
  KyvSyntax& operator=(const KyvSyntax&) = delete;

 private:
  using PrintFun = int (*)(PrinterBase_ptr, node_ptr, int);
  static constexpr const char* kKey = "tesk_kyv_writer_syntax";
  // IFTHENELSE is in the list for the conditionals that PrinterWffCore_choice_call recognises,
  // which are written as calls. The other conditionals go to the original printer.
  static constexpr int kKyvKinds[] = {AT_NEXT, AT_LAST,   G,         F,         H,
                                      O,       BOUNDED_U, BOUNDED_S, IFTHENELSE};

  // A walker covers the kinds from low up to, but not including, low + num: with low 100 and num
  // 20 that is 100 to 119. One match redirects the whole walker, so print_node also receives kinds
  // it has no case for.
  static bool handles_kyv_kind(NodeWalker_ptr w) {
    for (int k : kKyvKinds) {
      if (w->low <= k && k < w->low + static_cast<int>(w->num)) return true;
    }
    return false;
  }

  // Returns nonzero on success, as the printers it replaces do; the && chains stop at the first
  // piece that fails to print. The kyv forms ignore the incoming priority, which matters only to
  // the original printer at the end.
  static int print_node(PrinterBase_ptr self, node_ptr n, int priority) {
    auto* guard = static_cast<KyvSyntax*>(KorvuEnv_get_value(node_env_of(self), kKey));
    const auto str = [&](const char* s) { return printer_base_print_string(self, s); };
    const auto node = [&](node_ptr m, int p) { return printer_base_throw_print_node(self, m, p); };
    // An interval bound reads back only as a primary: a bound that a
    // parameter's value turned into arithmetic (n + 1 with n = 2) goes in
    // parentheses, or the written file would not parse.
    const auto bound = [&](node_ptr m) -> bool {
      const int k = m == nullptr ? 0 : node_get_type(m);
      if (k == NUMBER || k == ATOM || k == DOT || k == ARRAY) return node(m, 0) != 0;
      return str("(") && node(m, 0) && str(")");
    };
    // The operands of the calls are primaries: a name, a call, or
    // parenthesised.
    const auto primary = [&](node_ptr m) -> bool {
      const char* name = nullptr;
      node_ptr x = nullptr;
      node_ptr y = nullptr;
      const int k = node_get_type(m);
      if (k == ATOM || k == DOT || PrinterWffCore_choice_call(m, &name, &x, &y))
        return node(m, 0) != 0;
      return str("(") && node(m, 0) && str(")");
    };
    // Null and NODE_NO_VALUE have no type to read, so they get kind 0, which matches no case and
    // goes to the original printer.
    const int kind = n == nullptr || n == NODE_NO_VALUE ? 0 : node_get_type(n);
    switch (kind) {
      case IFTHENELSE: {
        const char* name = nullptr;
        node_ptr x = nullptr;
        node_ptr y = nullptr;
        // The call may have one operand, in which case y stays null and no comma is written.
        if (PrinterWffCore_choice_call(n, &name, &x, &y)) {
          return str(name) && str("(") && primary(x) &&
                 (y == nullptr || (str(", ") && primary(y))) && str(")");
        }
        break;
      }
      case AT_NEXT:
      case AT_LAST:
        // The parentheses are written whatever the priority, so the operator can stand as an
        // operand of any other without being regrouped.
        return str("(") && node(car(n), 0) && str(kind == AT_NEXT ? " at next " : " at last ") &&
               node(cdr(n), 0) && str(")");
      case G:
      case F:
      case H:
      case O:
        // The operand is in car, the lower bound in cadr and the upper bound in cddr. Without a
        // complete interval the operator is the plain one, which the original printer writes. With
        // bounds 0 and 5 a G over p becomes " G [0,5] p".
        if (cdr(n) != nullptr && cddr(n) != nullptr) {
          const char* head = kind == G ? " G [" : kind == F ? " F [" : kind == H ? " H [" : " O [";
          if (node_get_type(cddr(n)) == PLUS_INFINITY) {
            // The operand at the priority of a prefix operator: parenthesised
            // unless it binds at least as tightly.
            return str(head) && bound(cadr(n)) && str(",+oo] ") && node(car(n), 8);
          }
          return str(head) && bound(cadr(n)) && str(",") && bound(cddr(n)) && str("] ") &&
                 node(car(n), 0);
        }
        break;
      case BOUNDED_U:
      case BOUNDED_S:
        // The two operands are a pair in car and the interval is in cdr. Both operands and the
        // whole are parenthesised, so p until q from 1 without upper bound becomes "((p) U [1,+oo]
        // (q))".
        if (cdr(n) != nullptr && cddr(n) != nullptr) {
          const bool unbounded = node_get_type(cddr(n)) == PLUS_INFINITY;
          return str("((") && node(caar(n), 0) && str(kind == BOUNDED_U ? ") U [" : ") S [") &&
                 bound(cadr(n)) && str(",") && (unbounded ? str("+oo") : bound(cddr(n))) &&
                 str("] (") && node(cdar(n), 0) && str("))");
        }
        break;
      default:
        break;
    }
    // Several walkers can share this function, so the original is picked by the walker that was
    // called. A redirected walker is in the list by construction, which leaves the final return
    // for a case that does not arise while the guard lives.
    for (const auto& [w, f] : guard->saved_) {
      if (w == self) return f(self, n, priority);
    }
    return 0;
  }

  KorvuEnv_ptr env_;
  // Stays empty in an inner guard, which is how the destructor tells it apart from the one that
  // did the swapping.
  std::vector<std::pair<PrinterBase_ptr, PrintFun>> saved_;
};

// Pairs the environment with the output stream for the helpers below. It does not own the stream:
// whoever opened it closes it. The kyv forms appear only while a KyvSyntax guard is alive, so the
// public functions create the guard before the writer.
struct Writer {
  KorvuEnv_ptr env;
  FILE* out;

  void text(const char* s) const { fputs(s, out); }
  // "keyword left separator right;" and the end of the line.
  void entry(const char* keyword, node_ptr left, const char* separator, node_ptr right) const {
    text(keyword);
    node(left);
    text(separator);
    node(right);
    text(";\n");
  }
  // Nil contexts are taken off the names first, so that a symbol held in the table under an empty
  // context is written as the plain name.
  void node(node_ptr n) const {
    print_node(node_env_wff_printer(env), out, TeskNode_remove_nil_context_from_expr(env, n));
  }
  // The string from sprint_node belongs to the caller and is freed once copied; a null result
  // becomes an empty string.
  std::string printed(node_ptr n) const {
    char* s = sprint_node(node_env_wff_printer(env), n);
    std::string result = s != nullptr ? s : "";
    FREE(s);
    return result;
  }
};

// The keys of a table in the order of their printed names.
std::vector<node_ptr> sorted_keys(const Writer& w, hash_ptr table) {
  // Sorting by the printed text makes the written order independent of the order in which the
  // table hands out its keys. The text is computed once per key and not in the comparison.
  std::vector<std::pair<std::string, node_ptr>> named;
  for (node_ptr key : tesk_assoc_keys(table)) named.emplace_back(w.printed(key), key);
  std::sort(named.begin(), named.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<node_ptr> keys;
  for (const auto& entry : named) keys.push_back(entry.second);
  return keys;
}

// Events are tested first, as they have their own way of being printed. An array port has its type
// under a separate lookup, so both the event branch and the general one ask whether the name is an
// array before fetching a type.
void print_symbol_type(const Writer& w, TeskComponent_ptr c, node_ptr name) {
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  MasterPrinter_ptr printer = node_env_wff_printer(w.env);
  if (TeskEvent_is_symbol_event(c, name)) {
    SymbType_ptr type = SymbTable_is_symbol_variable_array(st, name)
                            ? SymbTable_get_variable_array_type(st, name)
                            : SymbTable_get_var_type(st, name);
    TeskEvent_print_type(type, printer, w.out);
    return;
  }
  if (SymbTable_is_symbol_variable_array(st, name)) {
    SymbType_ptr type = SymbTable_get_variable_array_type(st, name);
    // The size form reads back as an index range from 0: a range that starts
    // elsewhere keeps its bounds, or the written port gains elements.
    const int lower = SymbType_get_array_lower_bound(type);
    const int upper = SymbType_get_array_upper_bound(type);
    // The size is the upper bound plus one: indices 0..3 are written "array(4) of", while 2..5
    // keeps its bounds as "array 2..5 of".
    if (lower == 0) {
      fprintf(w.out, "array(%d) of ", upper + 1);
    } else {
      fprintf(w.out, "array %d..%d of ", lower, upper);
    }
    SymbType_print(SymbType_get_array_subtype(type), printer, w.out);
    return;
  }
  SymbType_print(SymbTable_get_symbol_type(st, name), printer, w.out);
}

// A type as the reader built it; the values of an enumeration are held
// last first.
void print_declared_type(const Writer& w, node_ptr type) {
  // Works on the type's parse node and not on a symbol table entry, for variables that have no
  // entry yet. A null type counts as kind 0 and takes the default branch.
  switch (type == nullptr ? 0 : node_get_type(type)) {
    case SCALAR: {
      std::vector<node_ptr> values;
      for (node_ptr l = car(type); l != nullptr; l = cdr(l)) values.push_back(car(l));
      w.text("{");
      // Walking the collected values backwards restores the declared order: a list held as c, b, a
      // is written {a, b, c}.
      for (auto v = values.rbegin(); v != values.rend(); ++v) {
        if (v != values.rbegin()) w.text(", ");
        w.node(*v);
      }
      w.text("}");
      return;
    }
    case ARRAY_TYPE:
      w.text("array ");
      w.node(car(type));
      w.text(" of ");
      // The element type can be an array again, so the function calls itself until it reaches a
      // type that is no array.
      print_declared_type(w, cdr(type));
      return;
    case WORDARRAY_TYPE:
      w.text("array word[");
      w.node(car(type));
      w.text("] of ");
      print_declared_type(w, cdr(type));
      return;
    case INTARRAY_TYPE:
      w.text("array integer of ");
      print_declared_type(w, car(type));
      return;
    default:
      w.node(type);
  }
}

// Shared by the two sections of a component: the layer decides whether the interface's or the
// refinement's defines are written, so neither section repeats the other's.
void print_defines(const Writer& w, TeskComponent_ptr c, uint32_t layer) {
  for (node_ptr define : TeskCompSymbIter_symbols(c, layer, TESK_ITER_DEFINES)) {
    w.entry("DEFINE ", define, ":= ", TeskComponent_get_define_body(c, define));
  }
}

// Tells whether the architecture has fixed the parameter's value. Both the parameter declarations
// and the parameter assumptions are filtered with it.
bool has_arch_value(TeskComponent_ptr c, node_ptr name) {
  return TeskComponent_get_arch_parameter_value(c, name) != nullptr;
}

// Writes the interface section. What has been instantiated from a parametric form is skipped when
// that form's list is walked, so that one declaration does not appear twice.
void print_interface(const Writer& w, TeskComponent_ptr c) {
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  w.text("INTERFACE\n");
  for (node_ptr port : TeskCompSymbIter_symbols(c, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS)) {
    // The table also holds the elements of an array port as symbols of their own. The array's own
    // line declares them all, so writing them too would declare them twice. The stutter ports
    // recognised here are left out as well.
    if (SymbTable_is_symbol_array_var_element(st, port) ||
        TeskAsync_is_declared_stutter_port(c, port)) {
      continue;
    }
    TeskComponent_print_direction(c, w.out, port);
    w.text(" PORT ");
    w.node(port);
    w.text(": ");
    print_symbol_type(w, c, port);
    w.text(";\n");
  }
  OLIST_FOREACH(TeskComponent_get_param_ports(c), it) {
    auto* guarded = static_cast<node_ptr>(Oiter_element(it));
    if (TeskComponent_is_param_port_instantiated(c, guarded)) continue;
    w.node(guarded);
    w.text(";\n");
  }
  for (node_ptr param :
       TeskCompSymbIter_symbols(c, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PARAMETERS)) {
    // The value is looked up under the name without its nil context, while the table check uses
    // the symbol as the iterator gave it.
    if (SymbTable_is_symbol_array_var_element(st, param) ||
        has_arch_value(c, TeskNode_remove_nil_context_from_expr(w.env, param))) {
      continue;
    }
    w.text("PARAMETER ");
    w.node(param);
    w.text(": ");
    print_symbol_type(w, c, param);
    w.text(";\n");
  }
  print_defines(w, c, TESK_ITER_LAYER_INTERFACE);
  OLIST_FOREACH(TeskComponent_get_timer_list(c), it) {
    // A timer is a pair: its name in car and the formula it measures from in cdr.
    auto* timer = static_cast<node_ptr>(Oiter_element(it));
    w.text("TIMER ");
    w.node(car(timer));
    w.text(": time elapsed since (");
    w.node(cdr(timer));
    w.text(");\n");
  }
  OLIST_FOREACH(TeskComponent_get_delay_list(c), it) {
    // A delay holds its name in car and its two formulas as a pair in cdr.
    auto* delay = static_cast<node_ptr>(Oiter_element(it));
    w.text("DELAY ");
    w.node(car(delay));
    w.text(": delay between (");
    w.node(car(cdr(delay)));
    w.text(", ");
    w.node(cdr(cdr(delay)));
    w.text(");\n");
  }
  w.text("\n");
  // Holds the assumptions already written. The comparison is by node pointer, so a formula listed
  // twice as the same node comes out once.
  std::unordered_set<node_ptr> printed_assumptions;
  OLIST_FOREACH(TeskComponent_get_parameter_assumptions(c), it) {
    auto* formula = static_cast<node_ptr>(Oiter_element(it));
    // An assumption is written only while at least one of its names has no value from the
    // architecture. A formula that reads no names is therefore not written either.
    Set_t vars = Tesk_get_vars_in_formula(c, formula);
    bool open = false;
    for (Set_Iterator_t v = Set_GetFirstIter(vars); !Set_IsEndIter(v); v = Set_GetNextIter(v)) {
      open = open || !has_arch_value(c, static_cast<node_ptr>(Set_GetMember(vars, v)));
    }
    // The set is released before the continue below, which would otherwise skip the release.
    Set_ReleaseSet(vars);
    // The order of the tests matters little for the output but keeps formulas that are not open
    // out of the set.
    if (!open || !printed_assumptions.insert(formula).second) continue;
    w.text("PARAMETER ASSUMPTIONS ");
    w.node(formula);
    w.text(";\n");
  }
  w.text("\n");
  OLIST_FOREACH(TeskComponent_get_contract_list(c), it) {
    TeskContract_print(TESK_CONTRACT(Oiter_element(it)), w.out);
    w.text("\n");
  }
  OLIST_FOREACH(TeskComponent_get_param_contracts(c), it) {
    // Instantiation is looked up by the normalized contract id, so the id is normalized here
    // before the question is asked.
    auto* contract = PARAM_TESK_CONTRACT(Oiter_element(it));
    if (TeskComponent_is_param_contract_instantiated(
            c, tesk_normalize(w.env, ParamTeskContract_get_id(contract)))) {
      continue;
    }
    ParamTeskContract_print(contract, w.out);
  }
  w.text("\n");
  OLIST_FOREACH(TeskComponent_get_ltlspec_list(c), it) {
    // An assertion's entry has its name in car, and that is the part written here and in the
    // refinement section.
    w.text("ASSERTION NAME ");
    w.node(car(static_cast<node_ptr>(Oiter_element(it))));
    w.text(";\n");
  }
}

// A null guard means no condition and is not false, so an entry without one is kept.
bool is_false_node(KorvuEnv_ptr env, node_ptr guard) {
  return guard != nullptr && ExprMgr_is_false(wff_env_expr_mgr(env), guard);
}

// The comma goes before each refiner but the first, so the list has no trailing comma. The order
// is the one in which the set yields its members.
void print_refiners(const Writer& w, Set_t refiners) {
  bool first = true;
  for (Set_Iterator_t r = Set_GetFirstIter(refiners); !Set_IsEndIter(r); r = Set_GetNextIter(r)) {
    if (!first) w.text(", ");
    w.node(static_cast<node_ptr>(Set_GetMember(refiners, r)));
    first = false;
  }
}

// Writes the refinement section. The behaviour node may be null: the variables are then skipped,
// and the function ends before the INIT, TRANS, INVAR and FAIRNESS parts.
void print_refinement(const Writer& w, TeskComponent_ptr c) {
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  if (TeskComponent_is_async(c)) w.text("ASYNC ");
  w.text("REFINEMENT\n");
  HrcNode_ptr behaviour = TeskComponent_get_behaviour(c);
  if (behaviour != nullptr) {
    const std::vector<node_ptr> vars =
        TeskCompSymbIter_symbols(c, TESK_ITER_LAYER_REFINEMENT, TESK_ITER_REFINEMENT_VARS);
    for (node_ptr var : vars) {
      // As with ports, an array variable's line already declares its elements.
      if (SymbTable_is_symbol_array_var_element(st, var)) continue;
      w.text("VAR ");
      w.node(var);
      w.text(": ");
      print_symbol_type(w, c, var);
      w.text(";\n");
    }
    // A specification compiled only partially (the instantiation commands
    // write one) has not declared the variables in its table yet: they are
    // written as the refinement section declared them, or they were lost.
    if (vars.empty()) {
      // The entries here are pairs of name and type node, which is why print_declared_type is
      // used: print_symbol_type would look the name up in the symbol table.
      for (Oiter it = HrcNode_get_state_variables_iter(behaviour); !Oiter_is_end(it);
           it = Oiter_next(it)) {
        auto* var = static_cast<node_ptr>(Oiter_element(it));
        w.text("VAR ");
        w.node(car(var));
        w.text(": ");
        print_declared_type(w, cdr(var));
        w.text(";\n");
      }
    }
  }
  print_defines(w, c, TESK_ITER_LAYER_REFINEMENT);
  OLIST_FOREACH(TeskComponent_get_sub_list(c), it) {
    // A subcomponent entry is the instance name in car and the component type in cdr.
    auto* sub = static_cast<node_ptr>(Oiter_element(it));
    w.entry("SUB ", car(sub), ": ", cdr(sub));
  }
  OLIST_FOREACH(TeskComponent_get_param_sub_list(c), it) {
    auto* entry = static_cast<node_ptr>(Oiter_element(it));
    // A guard that has become false means that the subcomponent does not exist for the given
    // parameter values, so it is dropped from the text.
    if (is_false_node(w.env, cdr(entry))) continue;
    node_ptr instance = TeskComponent_get_param_sub_name(c, entry);
    // What an instantiation declared is written as subcomponents above. It
    // declares nothing in a type the system does not use, whose arrays are
    // written as declared, nor for an array of size 0, which reads back as
    // such.
    if (TeskComponent_is_sub_declared(c, instance)) continue;
    w.node(entry);
    w.text(";\n");
  }
  OLIST_FOREACH(TeskComponent_get_connection_list(c), it) {
    auto* connection = static_cast<node_ptr>(Oiter_element(it));
    w.entry("CONNECTION ", car(connection), " := ", cdr(connection));
  }
  OLIST_FOREACH(TeskComponent_get_param_connections(c), it) {
    auto* connection = PARAM_TESK_CONNECTION(Oiter_element(it));
    // Connections that were instantiated are in the plain list written just above; the parametric
    // form is kept for the others.
    if (!TeskComponent_is_param_connection_instantiated(c, connection)) {
      ParamTeskConnection_print(connection, w.out);
    }
  }
  w.text("\n");
  node_ptr constraint = TeskComponent_get_constraint(c);
  // A constraint that is TRUE restricts nothing, so leaving it out does not change the model's
  // meaning.
  if (!ExprMgr_is_true(wff_env_expr_mgr(w.env), constraint)) {
    w.text("CONSTRAINT\n");
    w.node(constraint);
    w.text("\n");
  }
  OLIST_FOREACH(TeskComponent_get_ltlspec_ref_list(c), it) {
    w.text("ASSERTION NAME ");
    w.node(car(static_cast<node_ptr>(Oiter_element(it))));
    w.text(";\n");
  }
  OLIST_FOREACH(TeskComponent_get_contract_list(c), it) {
    auto* contract = TESK_CONTRACT(Oiter_element(it));
    // The contracts are all declared in the interface section; a line is written here just for
    // those that a refinement is recorded for.
    if (!TeskComponent_is_contract_refined(c, contract)) continue;
    // Instantiation drops a refinement left without refiners; an empty set
    // from elsewhere is skipped too, as "REFINEDBY ;" would not read back.
    Set_t refiners = TeskComponent_get_contract_refinement(c, contract);
    if (Set_IsEmpty(refiners)) continue;
    w.text("CONTRACT ");
    w.node(TeskContract_get_id(contract));
    w.text(" REFINEDBY ");
    print_refiners(w, refiners);
    w.text(";\n");
  }
  hash_ptr param_refinements = TeskComponent_get_param_refine_assoc(c);
  // These refinements live in a hash table, hence the sorted keys. The same is done for the
  // validation properties below.
  for (node_ptr head : sorted_keys(w, param_refinements)) {
    if (TeskComponent_is_param_refinedby_instantiated(c, head)) continue;
    ParamNodes_print_param_contract_head(w.env, head, node_env_wff_printer(w.env), w.out);
    w.text("\n REFINEDBY ");
    print_refiners(w, static_cast<Set_t>(find_assoc(param_refinements, head)));
    w.text(";\n");
  }
  w.text("\n");
  hash_ptr props = TeskComponent_get_validation_props_assoc(c);
  for (node_ptr key : sorted_keys(w, props)) {
    auto* prop = static_cast<TeskValidationProp_ptr>(find_assoc(props, key));
    // Properties of the architecture's context are not part of the component's own text and are
    // passed over.
    if (!TeskValidationProp_is_arch_context_property(w.env, prop)) {
      TeskValidationProp_print(w.env, prop, w.out);
    }
  }
  if (behaviour == nullptr) return;
  // Pairs each kind of behaviour formula with its keyword, so that one loop writes all four. The
  // keyword is repeated for each formula: two initial conditions give two INIT parts.
  const std::pair<Oiter (*)(const HrcNode_ptr), const char*> sections[] = {
      {HrcNode_get_init_exprs_iter, "INIT\n"},
      {HrcNode_get_trans_exprs_iter, "TRANS\n"},
      {HrcNode_get_invar_exprs_iter, "INVAR\n"},
      {HrcNode_get_justice_exprs_iter, "FAIRNESS\n"}};
  for (const auto& [iter, keyword] : sections) {
    for (Oiter it = iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
      auto* expr = static_cast<node_ptr>(Oiter_element(it));
      // Null and TRUE entries are skipped before the keyword is written, as a keyword with no
      // formula after it would be left behind.
      if (expr == nullptr || ExprMgr_is_true(wff_env_expr_mgr(w.env), expr)) continue;
      w.text(keyword);
      w.node(expr);
      w.text("\n");
    }
  }
}

}  // namespace

// A direction that is neither input nor output writes nothing.
void TeskComponent_port_direction_print(int direction, FILE* out) {
  if (direction == TESK_DIRECTION_INPUT) fputs("INPUT", out);
  if (direction == TESK_DIRECTION_OUTPUT) fputs("OUTPUT", out);
}

void TeskComponent_print_direction(const TeskComponent_ptr component, FILE* out, node_ptr name) {
  TeskComponent_port_direction_print(TeskComponent_get_var_direction(component, name), out);
}

// Takes its own guard so that a single component can be printed directly. Called from
// TeskSpec_print, the guard finds the outer one and changes nothing. The "COMPONENT name" line is
// left to the caller.
void TeskComponent_print(const TeskComponent_ptr component, FILE* out) {
  const KyvSyntax kyv(node_env_of(component));
  const Writer w{node_env_of(component), out};
  print_interface(w, component);
  print_refinement(w, component);
}

// Lets a caller print expressions of its own in kyv syntax: the printers are switched for the
// duration of the callback and put back on the way out.
void TeskSpec_with_kyv_syntax(KorvuEnv_ptr env, const std::function<void()>& print) {
  const KyvSyntax kyv(env);
  print();
}

// Writes the time requirement, then the system component, then the other components. The guard
// here spans the whole text, so the printers are swapped once and not per component.
void TeskSpec_print(const TeskSpec_ptr spec, FILE* out) {
  KorvuEnv_ptr env = node_env_of(spec);
  const KyvSyntax kyv(env);
  const Writer w{env, out};
  if (TeskSpec_is_required_discrete_time(spec)) {
    w.text("@requires discrete-time\n\n");
  } else if (TeskSpec_is_required_hybrid_time(spec)) {
    w.text("@requires hybrid-time\n\n");
  }
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  if (system == nullptr) {
    // The lines below read the system's name and print it first, so a model without one cannot be
    // written.
    ErrorMgr_internal_error(node_env_error_mgr(env), "a contract model without system component");
  }
  w.text("COMPONENT ");
  w.node(TeskComponent_get_name(system));
  // The marker tells the reader which component is the root. It is left out when the component is
  // itself named "system". Interned symbols are unique, so comparing pointers compares the names.
  if (TeskComponent_get_name(system) != sym_intern(env, "system")) w.text(" system");
  w.text("\n");
  TeskComponent_print(system, out);
  w.text("\n");
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    auto* c = TESK_COMPONENT(Oiter_element(it));
    // The system is in the component list too and has already been written.
    if (c == system) continue;
    w.text("COMPONENT ");
    w.node(TeskComponent_get_name(c));
    w.text("\n");
    TeskComponent_print(c, out);
    w.text("\n");
  }
}

// ---------------------------------------------------------------------------
// Summary

namespace {

// Mixes two ways of counting. The contracts, checks and variables are counted once per component
// type, the instances, leaves and contract_instances once per place in the instance tree. If a
// system with one contract has two subcomponents of a leaf type with two contracts, contracts is 3
// and contract_instances is 1 + 2 + 2 = 5.
struct Counts {
  int checks = 0;
  int contracts = 0;
  int boolean = 0;
  int array = 0;
  int enumerative = 0;
  int twodots = 0;
  int integer = 0;
  int real = 0;
  int continuous = 0;
  int event = 0;
  int not_handled = 0;
  int instances = 0;
  int leaves = 0;
  int contract_instances = 0;
};

// Event clocks in a formula; names, array accesses, bit selections and
// next operators are not entered. A node shared by several operands (nested
// max and min repeat theirs) is looked at once: followed along every path,
// forty of them made 2^40 visits.
bool has_event_clock(node_ptr e, std::unordered_set<node_ptr>& seen) {
  // Answering false for a node seen before loses nothing: had a clock been found below it, the
  // search would already have ended with true.
  if (e == nullptr || node_is_leaf(e) || !seen.insert(e).second) return false;
  switch (node_get_type(e)) {
    case TESK_TIME_UNTIL:
    case TESK_TIME_SINCE:
      return true;
    case ATOM:
    case DOT:
    case ARRAY:
    case BIT:
    case NEXT:
      return false;
    default:
      return has_event_clock(car(e), seen) || has_event_clock(cdr(e), seen);
  }
}

// Starts with an empty set for each formula, so the answer depends on that formula alone.
bool has_event_clock(node_ptr e) {
  std::unordered_set<node_ptr> seen;
  return has_event_clock(e, seen);
}

// Sorts the component's declarations by the outermost kind of their type: an array adds one to
// array, whatever its elements are. Names that have an operation attached are not variables here
// and are skipped.
void count_variables(KorvuEnv_ptr env, TeskComponent_ptr c, Counts* n) {
  hash_ptr declarations = TeskComponent_get_simple_symb_table(c);
  node_ptr event = TeskEvent_find_event_type(node_env_node_mgr(env));
  for (node_ptr name : tesk_assoc_keys(declarations)) {
    if (TeskComponent_get_operation(c, name) != nullptr) continue;
    auto* type = static_cast<node_ptr>(find_assoc(declarations, name));
    if (type == nullptr) {
      ++n->not_handled;
      continue;
    }
    const int kind = node_get_type(type);
    // The event type is a node obtained at run time, so its kind cannot be a case label and is
    // compared before the switch.
    if (kind == node_get_type(event)) {
      ++n->event;
      continue;
    }
    switch (kind) {
      case BOOLEAN:
        ++n->boolean;
        break;
      case ARRAY_TYPE:
        ++n->array;
        break;
      case SCALAR:
        ++n->enumerative;
        break;
      case TWODOTS:
        ++n->twodots;
        break;
      case INT:
        ++n->integer;
        break;
      case REAL:
        ++n->real;
        break;
      case CONTINUOUS:
        ++n->continuous;
        break;
      case 7014:  // an enumeration constant's marker
        break;
      default:
        ++n->not_handled;
    }
  }
}

// Each node of the instance tree counts once; a leaf once as a leaf.
void count_instances(TeskSpec_ptr spec, TeskComponent_ptr c, Counts* n, int depth) {
  // A null component adds nothing. The depth limit ends the recursion should a component contain
  // itself, directly or through others.
  if (c == nullptr || depth > 10000) return;
  ++n->instances;
  // Added before the test for a leaf, so that the contracts of leaf instances count as well.
  n->contract_instances += Olist_get_size(TeskComponent_get_contract_list(c));
  if (TeskComponent_is_leaf(c)) {
    ++n->leaves;
    return;
  }
  OLIST_FOREACH(TeskComponent_get_sub_list(c), it) {
    count_instances(spec,
                    TeskSpec_get_component(spec, cdr(static_cast<node_ptr>(Oiter_element(it)))), n,
                    depth + 1);
  }
}

}  // namespace

// Collects all the figures first and prints afterwards, since the opening sentences about the kind
// of model depend on the totals.
void TeskSpec_print_info(const TeskSpec_ptr spec) {
  KorvuEnv_ptr env = node_env_of(spec);
  Counts n;
  bool clocks = false;
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    auto* c = TESK_COMPONENT(Oiter_element(it));
    hash_ptr refinements = TeskComponent_get_refine_assoc(c);
    for (node_ptr key : tesk_assoc_keys(refinements)) {
      // A refined contract counts one check plus one for each contract refining it: with three
      // refiners it adds 4.
      n.checks += 1 + Set_GiveCardinality(static_cast<Set_t>(find_assoc(refinements, key)));
    }
    n.contracts += Olist_get_size(TeskComponent_get_contract_list(c));
    count_variables(env, c, &n);
    OLIST_FOREACH(TeskComponent_get_contract_list(c), k) {
      // One event clock settles the question, so later contracts are not searched; the outer loop
      // goes on because the counts still need each component.
      if (clocks) break;
      node_ptr g = TeskContract_get_norm_guarantee(TESK_CONTRACT(Oiter_element(k)));
      // The search runs on the guarantee after the component's connections are applied, so a clock
      // that a connection brings in is found too.
      clocks = has_event_clock(TeskComponent_apply_connection(c, g));
    }
  }
  count_instances(spec, TeskSpec_get_system(spec), &n, 0);
  StreamMgr_ptr streams = node_env_streams(env);
  auto line = [&](const char* fmt, int value) { StreamMgr_print_output(streams, fmt, value); };
  StreamMgr_print_output(streams, "\nKYV information:\n");
  if (n.continuous > 0) StreamMgr_print_output(streams, "The model is hybrid\n");
  if (n.real > 0 || n.integer > 0) StreamMgr_print_output(streams, "The model is infinite state\n");
  // Hybrid and infinite state can both be reported. Propositional is reported when there are no
  // clocks and no real, integer or continuous variables: a model with boolean variables alone is
  // not called propositional if a guarantee uses an event clock.
  if (clocks) {
    StreamMgr_print_output(streams, "The model has event clock operators\n");
  } else if (n.real == 0 && n.integer == 0 && n.continuous == 0) {
    StreamMgr_print_output(streams, "The model is propositional\n");
  }
  line("Number of components: %d\n", TeskSpec_get_size(spec));
  line("Number of component instances: %d\n", n.instances);
  line("Number of leaf instances: %d\n", n.leaves);
  line("Number of checks: %d\n", n.checks);
  line("Number of contracts: %d\n", n.contracts);
  line("Number of contracts instances: %d\n", n.contract_instances);
  StreamMgr_print_output(streams, "Number of variables:\n");
  line("continuous: %d\n", n.continuous);
  line("real: %d\n", n.real);
  line("integer: %d\n", n.integer);
  line("array: %d\n", n.array);
  line("twodots: %d\n", n.twodots);
  line("enumerative: %d\n", n.enumerative);
  line("event: %d\n", n.event);
  line("boolean: %d\n", n.boolean);
  line("not handled: %d\n", n.not_handled);
  StreamMgr_print_output(streams, "\n");
}

// ---------------------------------------------------------------------------
// Split guarantees

namespace {

// The names of the contracts each split contract of the system became.
using SplitNames = std::unordered_map<node_ptr, std::vector<node_ptr>>;

// The validation properties of the system name its contracts, which the
// split renames: each reference follows the contract into its parts, so
// that the written copy reads back and every property asks what it asked.
// A property's formulas hold together (its consistency, its possibility
// with the assertion, its entailment of the assertion), and the parts'
// guarantees together are the contract's guarantee: a reference to a
// guarantee becomes the references to the parts', and to the assumption,
// which every part keeps, the first part's.
struct SplitReferences {
  KorvuEnv_ptr env;
  TeskComponent_ptr system;
  // Keyed by the normalized name of the contract before the split. It is a reference, so the map
  // has to outlive this object, and it is filled before the object is used.
  const SplitNames& parts;

  // The split contract a formula id of the system names, or none.
  const std::vector<node_ptr>* split_of(node_ptr name) const {
    // A reference has the form contract.PART or system.contract.PART. Anything else gives null,
    // which the callers take as leave it as it is.
    if (name == nullptr || node_get_type(name) != DOT || car(name) == nullptr) return nullptr;
    node_ptr part = tesk_normalize(env, cdr(name));
    if (part != sym_intern(env, "ASSUMPTION") && part != sym_intern(env, "GUARANTEE") &&
        part != sym_intern(env, "NORM_GUARANTEE")) {
      return nullptr;
    }
    node_ptr prefix = car(name);
    // With a contract c of a system named S, c.GUARANTEE and S.c.GUARANTEE both lead to c. In
    // sub.c.GUARANTEE the prefix names another component, so it is not touched, nor is a prefix
    // with more than two names.
    const bool dotted = node_get_type(prefix) == DOT;
    // The system's own contracts, named alone or after the system's name.
    if (dotted && (car(prefix) == nullptr || node_get_type(car(prefix)) == DOT ||
                   tesk_normalize(env, car(prefix)) != TeskComponent_get_name(system))) {
      return nullptr;
    }
    auto it = parts.find(tesk_normalize(env, dotted ? cdr(prefix) : prefix));
    return it == parts.end() ? nullptr : &it->second;
  }

  // The names a formula id stands for after the split.
  std::vector<node_ptr> renamed(node_ptr name, const std::vector<node_ptr>& split) const {
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    node_ptr prefix = car(name);
    const bool assumption = tesk_normalize(env, cdr(name)) == sym_intern(env, "ASSUMPTION");
    std::vector<node_ptr> names;
    for (node_ptr id : split) {
      node_ptr contract =
          node_get_type(prefix) == DOT ? NodeMgr_find_node(nodes, DOT, car(prefix), id) : id;
      names.push_back(NodeMgr_find_node(nodes, DOT, contract, cdr(name)));
      if (assumption) break;
    }
    return names;
  }

  // Rebuilds the formula with its references replaced; several parts are joined with AND in place
  // of the one reference. Names are treated as a whole and not entered, as their pieces mean
  // nothing alone.
  node_ptr assertion(node_ptr e) const {
    if (e == nullptr || node_is_leaf(e)) return e;
    const int kind = node_get_type(e);
    if (kind == ATOM || kind == DOT) {
      // A define of the system takes precedence: a name that is a define is no reference to a
      // contract, even if it looks like one.
      const std::vector<node_ptr>* split =
          TeskComponent_is_symbol_define(system, e) ? nullptr : split_of(e);
      if (split == nullptr) return e;
      node_ptr all = nullptr;
      for (node_ptr n : renamed(e, *split)) {
        all = all == nullptr ? n : NodeMgr_find_node(node_env_node_mgr(env), AND, all, n);
      }
      return all;
    }
    // The node manager returns the existing node for the same kind and children, so a formula
    // without references comes back as the very same pointer. The test for a change in rewrite
    // relies on this.
    return NodeMgr_find_node(node_env_node_mgr(env), kind, assertion(car(e)), assertion(cdr(e)));
  }

  // Replaces one validation property of the system with a copy whose formula list and assertion
  // use the new names. The id, component and type of the property stay the same.
  void rewrite(node_ptr key) const {
    auto* v = static_cast<TeskValidationProp_ptr>(
        find_assoc(TeskComponent_get_validation_props_assoc(system), key));
    // The names go into a new list even when they are unchanged, so comparing lists would not show
    // a change; the flag records it.
    bool changed = false;
    Olist_ptr names = Olist_create();
    OLIST_FOREACH(TeskValidationProp_get_props(v), it) {
      auto* name = static_cast<node_ptr>(Oiter_element(it));
      const std::vector<node_ptr>* split = split_of(name);
      if (split == nullptr) {
        Olist_append(names, name);
        continue;
      }
      changed = true;
      for (node_ptr n : renamed(name, *split)) Olist_append(names, n);
    }
    node_ptr written = assertion(TeskValidationProp_get_assertion(v));
    if (!changed && written == TeskValidationProp_get_assertion(v)) {
      // The new list has been given to no property in this case, so it is destroyed here.
      Olist_destroy(names);
      return;
    }
    // The record is shared with the specification the copy was made from.
    TeskComponent_add_validation_prop(
        system, TeskValidationProp_create(env, TeskValidationProp_get_prop_id(v),
                                          TeskValidationProp_get_comp_id(v), names, written,
                                          TeskValidationProp_get_validation_type(v)));
  }
};

// The name of the k-th part of contract `id`. An element of a contract
// array keeps its index (hop[0] gives hop_1[0]): "hop[0]_1" would not read
// back.
node_ptr split_part_name(KorvuEnv_ptr env, node_ptr id, int k) {
  // The suffix goes on the innermost name and the indices are put back around it: for k = 2,
  // hop[0][1] becomes hop_2[0][1].
  if (node_get_type(id) == ARRAY)
    return NodeMgr_find_node(node_env_node_mgr(env), ARRAY, split_part_name(env, car(id), k),
                             cdr(id));
  char* name = sprint_node(node_env_wff_printer(env), id);
  node_ptr part = sym_intern(env, (std::string(name) + "_" + std::to_string(k)).c_str());
  FREE(name);
  return part;
}

}  // namespace

// Works on a copy, so the caller's specification keeps its contracts. Returns 0 when the file was
// written and closed, 1 when it could not be opened, and otherwise the result of fclose.
int TeskSpec_print_model_tl_contracts_guarantee_conjucts_splitted(const TeskSpec_ptr spec) {
  KorvuEnv_ptr env = node_env_of(spec);
  TeskSpec_ptr copy = TeskSpec_copy(spec);
  TeskComponent_ptr system = TeskSpec_get_system(copy);
  // The parts are kept aside until the loop is over: adding them at once would change the list
  // being walked, and the refinements are still looked up through the old contracts.
  std::vector<std::pair<TeskContract_ptr, Set_t>> split;
  SplitNames names;
  OLIST_FOREACH(TeskComponent_get_contract_list(system), it) {
    auto* contract = TESK_CONTRACT(Oiter_element(it));
    Olist_ptr conjuncts =
        TeskNode_split_formula_conjucts(env, TeskContract_get_guarantee(contract));
    Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), 3,
                 "%s: Contract %N: splitted in %d conjucts\n",
                 "TeskSpec_print_model_tl_contracts_guarantee_conjucts_splitted",
                 TeskContract_get_id(contract), Olist_get_size(conjuncts));
    Set_t refiners = TeskComponent_get_contract_refinement(system, contract);
    // An entry is made for each contract, also for one with a single conjunct, whose part is still
    // renamed: c becomes c_1.
    std::vector<node_ptr>& ids = names[tesk_normalize(env, TeskContract_get_id(contract))];
    int k = 0;
    OLIST_FOREACH(conjuncts, c) {
      // Each part keeps the full assumption and takes one conjunct as its guarantee. A contract c
      // guaranteeing a & b becomes c_1 guaranteeing a and c_2 guaranteeing b.
      TeskContract_ptr part = TeskContract_create_from_assertions(
          env, TeskContract_get_assumption(contract), static_cast<node_ptr>(Oiter_element(c)));
      ids.push_back(split_part_name(env, TeskContract_get_id(contract), ++k));
      TeskContract_set_id(part, ids.back());
      // Each part gets its own copy of the refiners, so no set is shared between two contracts.
      // Null stands for a contract that was not refined, and its parts are not refined either.
      split.emplace_back(part, refiners != nullptr ? Set_Copy(refiners) : nullptr);
    }
    Olist_destroy(conjuncts);
  }
  // The old contracts go first, then each part is added before its refinement, which refers to the
  // part by its id.
  TeskComponent_clear_contracts(system);
  for (const auto& [contract, refiners] : split) {
    TeskComponent_add_contract(system, contract);
    if (refiners != nullptr)
      TeskComponent_add_refinedby(system, TeskContract_get_id(contract), refiners);
  }
  // Built after the loop, when the map holds the parts of all the system's contracts; a property
  // may refer to any of them.
  const SplitReferences references{env, system, names};
  for (node_ptr key : TeskComponent_get_validation_prop_keys(system)) references.rewrite(key);
  // The name is fixed and relative to the current directory, and an existing file of that name is
  // overwritten.
  FILE* out = fopen("tmp.kyv", "w");
  if (out == nullptr) {
    // The text is copied at once, because the calls that follow may change errno or the buffer
    // strerror returned.
    const std::string reason = strerror(errno);
    TeskSpec_destroy(copy);
    Tesk_warning_or_error_message(
        env, 0, "Error: unable to open file \"tmp.kyv\" for writing: %s\n", reason.c_str());
    return 1;
  }
  TeskSpec_print(copy, out);
  TeskSpec_destroy(copy);
  // Closing flushes what is still buffered, so a failure to write that last part shows up in this
  // result.
  return fclose(out);
}

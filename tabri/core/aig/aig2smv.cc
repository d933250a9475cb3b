/*
 * Turns a parsed AIGER circuit into a symbolic model: inputs and latches become Boolean variables
 * of the model layer, gates and properties become definitions, and latches become either
 * assignments or INIT/TRANS constraints. The work happens once, in process, which the accessors
 * trigger on first use, so the two mode flags have to be set before that.
 * Aig2Smv_build_flat_hierarchy then turns the collected lists into properties and a flat
 * hierarchy. Optional recognition replaces the latch-by-latch model with an initial condition and
 * a transition relation taken from a monitor latch. Lists are built by adding in front, so they
 * hold the file's last element first, and later walks put them back in file order.
 */
#include "tabri/core/aig/aig2smv.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "quorvex/aiger/Aiger.h"

struct Aig2Smv_TAG {
  // Has to stay the first member: the finalizer turns the object pointer back into an Aig2Smv_ptr
  // with a plain cast.
  EnvObject_TAG parent;
  quorvex::aiger* aiger;
  // Indexed by literal / 2, so a literal and its negation share an entry. Entry 0 stays null,
  // because the constant literals 0 and 1 are handled before any lookup.
  std::vector<node_ptr> lit2sym;  // identifier per AIGER variable index
  // Definitions in the order made (declared in that order); the map is
  // the expansion's lookup.
  std::vector<std::pair<node_ptr, node_ptr>> define_list;
  std::unordered_map<node_ptr, node_ptr> defines;
  // Memo of the expansion without substitution. It must not be shared with a substituting walk,
  // whose results differ for the same node.
  std::unordered_map<node_ptr, node_ptr> expanded;
  SymbTable_ptr symb_table;
  SymbLayer_ptr layer;
  node_ptr init;
  node_ptr trans;
  // Null, not TRUE, when the file has no constraints; recognition and the hierarchy both test for
  // that.
  node_ptr invar;
  node_ptr assigns;  // (SMALLINIT or NEXT of a latch . value), the last first
  node_ptr outputs;  // the last first
  unsigned outputs_num;
  bool outputs_as_justice;
  node_ptr bads;  // the last of the file first
  unsigned bads_num;
  node_ptr justice;  // lists of names, the last property first, each the last literal first
  unsigned justice_num;
  node_ptr fairness;  // the last first
  unsigned fairness_num;
  bool sequential;
  // Set at the end of process, which does nothing once this is true.
  bool processed;
  // Whether recognition succeeded, as opposed to mvr, which says only that it was asked for.
  bool mvr_applied;
  // True for latches as assignments, false for latches as INIT/TRANS constraints.
  bool functional;
  bool mvr;
};

namespace {

KorvuEnv_ptr env_of(Aig2Smv_ptr self) {
  return node_env_of(self);
}
NodeMgr_ptr nodes(Aig2Smv_ptr self) {
  return node_env_node_mgr(env_of(self));
}
ExprMgr_ptr exprs(Aig2Smv_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}
StreamMgr_ptr streams(Aig2Smv_ptr self) {
  return node_env_streams(env_of(self));
}
MasterPrinter_ptr printer(Aig2Smv_ptr self) {
  return node_env_wff_printer(env_of(self));
}

// Frees the inner lists first, while the outer cells that lead to them still exist.
void free_list_of_lists(NodeMgr_ptr nmgr, node_ptr l) {
  for (node_ptr it = l; it != nullptr; it = cdr(it)) free_list(nmgr, car(it));
  free_list(nmgr, l);
}

// Frees the cells made with NodeMgr_cons. For the assignments these are the pairs as well as the
// list itself; the SMALLINIT and NEXT nodes inside come from NodeMgr_find_node and are left to the
// node manager. The circuit is not released here but in Aig2Smv_destroy.
void aig2smv_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<Aig2Smv_ptr>(object);
  NodeMgr_ptr nmgr = nodes(self);
  free_list(nmgr, self->outputs);
  free_list(nmgr, self->bads);
  free_list(nmgr, self->fairness);
  free_list_of_lists(nmgr, self->justice);
  for (node_ptr it = self->assigns; it != nullptr; it = cdr(it)) NodeMgr_free_node(nmgr, car(it));
  free_list(nmgr, self->assigns);
  env_object_deinit(ENV_OBJECT(self));
  delete self;
}

// A top-level identifier: the name in the empty context. Names are built
// without a fixed buffer, so a long AIGER symbol is kept whole.
node_ptr identifier(Aig2Smv_ptr self, const std::string& name) {
  return NodeMgr_find_node(nodes(self), DOT, nullptr, sym_intern(env_of(self), name.c_str()));
}

std::string name_or(const std::string& given, const std::string& fallback) {
  return given.empty() ? fallback : given;
}

// Maps constants directly and an odd literal to the negation of the even one below it: 7 gives the
// negation of literal 6, whose symbol is entry 3. Entries are null until process has named the
// variables, and an index above the circuit's largest variable makes at() throw.
node_ptr literal_to_symbol(Aig2Smv_ptr self, unsigned lit) {
  ExprMgr_ptr em = exprs(self);
  if (lit == 0) return ExprMgr_false(em);
  if (lit == 1) return ExprMgr_true(em);
  if ((lit & 1U) != 0) return ExprMgr_not(em, literal_to_symbol(self, lit - 1));
  return self->lit2sym.at(lit / 2);
}

// On a repeated name the map keeps the first body while the list holds both, so declaring the list
// in the layer still meets the duplicate.
void add_define(Aig2Smv_ptr self, node_ptr name, node_ptr body) {
  self->define_list.emplace_back(name, body);
  self->defines.emplace(name, body);
}

node_ptr context_of(Aig2Smv_ptr self, node_ptr formula) {
  return NodeMgr_find_node(nodes(self), CONTEXT, nullptr, formula);
}

// Monitor-variable recognition: two latches some translators add (one
// set after the first step, one that stays true while every step kept the
// transition relation) and latches that only delay an input.
struct Recognition {
  std::map<node_ptr, node_ptr> nondet;  // input -> the latch that copies it
  // The map and the set are ordered by pointer value, which says nothing about the file. The
  // vectors beside them keep latch order, so messages and removals follow the file.
  std::vector<std::pair<node_ptr, node_ptr>> nondet_order;
  std::set<node_ptr> init_latches;
  std::vector<node_ptr> init_order;
  // A null next value marks a latch that does not start as FALSE, which apply_recognition refuses
  // as the monitor's valid latch.
  std::vector<std::pair<node_ptr, node_ptr>> others;  // latch -> next or null
};

void print_expr(Aig2Smv_ptr self, node_ptr e) {
  StreamMgr_nprint_output(streams(self), printer(self), "%N", e);
}

// Sorts one latch into the groups of Recognition. A latch starting at FALSE that copies an input
// is a delay; one starting at FALSE whose next value is the constant TRUE is the initialization
// latch; the rest go to others. The input test asks the symbol table, so inputs must have been
// declared before. A latch reset to its own literal has itself as initial value, not FALSE, and
// therefore lands in others with a null next.
void classify_latch(Aig2Smv_ptr self, Recognition& r, node_ptr cur, node_ptr next, node_ptr init) {
  StreamMgr_ptr out = streams(self);
  SymbTable_ptr st = self->symb_table;
  const bool init_false = node_get_type(init) == FALSE;
  if (init_false && SymbTable_is_symbol_input_var(st, next)) {
    StreamMgr_print_output(out, "[MVR] \"next(");
    print_expr(self, cur);
    StreamMgr_print_output(out, ") := ");
    print_expr(self, next);
    StreamMgr_print_output(out, "\" -> Non determinism pattern recognized\n");
    if (r.nondet.emplace(next, cur).second) r.nondet_order.emplace_back(next, cur);
    return;
  }
  if (init_false && node_get_type(next) == TRUE) {
    StreamMgr_print_output(out, "[MVR] \"next(");
    print_expr(self, cur);
    StreamMgr_print_output(out, ") := TRUE\" -> Aiger initialized pattern recognized\n");
    if (r.init_latches.insert(cur).second) r.init_order.push_back(cur);
    return;
  }
  StreamMgr_print_output(out, "[MVR] Pattern not recognized for variable '");
  print_expr(self, cur);
  StreamMgr_print_output(out, "'\n-- Next value is '");
  print_expr(self, next);
  StreamMgr_print_output(out, "'\n");
  r.others.emplace_back(cur, init_false ? next : nullptr);
}

// The expansion of an expression with identifiers substituted, rebuilt
// with the simplifying constructors (the plain expansion substitutes
// nothing).
node_ptr sub_and_simp(Aig2Smv_ptr self, node_ptr e, const std::map<node_ptr, node_ptr>& subst,
                      std::unordered_map<node_ptr, node_ptr>& memo) {
  if (e == nullptr) return nullptr;
  auto hit = memo.find(e);
  if (hit != memo.end()) return hit->second;
  ExprMgr_ptr em = exprs(self);
  node_ptr r = nullptr;
  switch (node_get_type(e)) {
    case IFF:
      r = ExprMgr_iff(em, sub_and_simp(self, car(e), subst, memo),
                      sub_and_simp(self, cdr(e), subst, memo));
      break;
    case AND:
      r = ExprMgr_and(em, sub_and_simp(self, car(e), subst, memo),
                      sub_and_simp(self, cdr(e), subst, memo));
      break;
    case NOT:
      r = ExprMgr_not(em, sub_and_simp(self, car(e), subst, memo));
      break;
    case EQUAL:
      r = ExprMgr_equal(em, sub_and_simp(self, car(e), subst, memo),
                        sub_and_simp(self, cdr(e), subst, memo), self->symb_table);
      break;
    case NEXT:
      r = ExprMgr_next(em, sub_and_simp(self, car(e), subst, memo), self->symb_table);
      break;
    // Definitions are looked up before the substitution and their bodies are expanded in turn. A
    // substituted value is returned as it stands and not walked again, so an input replaced by
    // next(latch) is not processed a second time.
    case DOT: {
      auto def = self->defines.find(e);
      if (def != self->defines.end()) {
        r = sub_and_simp(self, def->second, subst, memo);
      } else {
        auto s = subst.find(e);
        r = s != subst.end() ? s->second : e;
      }
      break;
    }
    case FALSE:
    case TRUE:
      r = e;
      break;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                              "unexpected expression kind %d in an AIGER model", node_get_type(e));
  }
  memo.emplace(e, r);
  return r;
}

// Rebuilds the model from the valid latch's next value, here called V. The circuit runs one step
// behind the original: a delay latch shows in a step what its input was in the step before. In V,
// an unset initialization latch selects the initial condition and a set one the transition
// relation. Take V = !(start & !in), with L copying in: with start FALSE, INIT becomes TRUE; with
// start TRUE and in replaced by next(L), TRANS becomes next(L).
bool apply_recognition(Aig2Smv_ptr self, Recognition& r) {
  StreamMgr_ptr out = streams(self);
  ExprMgr_ptr em = exprs(self);
  const char* cannot = "[MVR] Cannot apply Monitor Variables Recognition\n";
  // Needs exactly one initialization latch, exactly one other latch, which must start as FALSE,
  // and no invariant constraint. The test precedes every change, so on false the caller can carry
  // on with the ordinary model.
  if (self->invar != nullptr || r.init_latches.size() != 1 || r.others.size() != 1 ||
      r.others.front().second == nullptr) {
    StreamMgr_print_output(out, "%s", cannot);
    return false;
  }
  node_ptr init_var = r.init_order.front();
  node_ptr valid_var = r.others.front().first;
  node_ptr valid_next = r.others.front().second;
  StreamMgr_print_output(out, "[MVR] Using \"");
  print_expr(self, init_var);
  StreamMgr_print_output(out, "\" as initialization variable\n[MVR] Using \"");
  print_expr(self, valid_var);
  StreamMgr_print_output(out, "\" as model valid variable\n");

  std::unordered_map<node_ptr, node_ptr> memo;
  StreamMgr_print_output(out, "[MVR] Init Substitution\n");
  std::map<node_ptr, node_ptr> subst{{init_var, ExprMgr_false(em)}};
  for (auto& [input, latch] : r.nondet_order) subst[input] = latch;
  // Overwrites whatever the latch loop collected. With the initialization latch still FALSE, the
  // inputs stand for the first state, so each is replaced by the latch that will hold it.
  self->init = sub_and_simp(self, valid_next, subst, memo);

  StreamMgr_print_output(out, "[MVR] Trans Substitution\n");
  // Results for the initial condition must not leak into the transition relation.
  memo.clear();
  // After the first step the initialization latch is set, and the valid latch is taken as TRUE
  // because only runs that kept the relation so far matter.
  subst = {{init_var, ExprMgr_true(em)}, {valid_var, ExprMgr_true(em)}};
  for (auto& [input, latch] : r.nondet_order) {
    subst[input] = ExprMgr_next(em, latch, self->symb_table);
  }
  self->trans = sub_and_simp(self, valid_next, subst, memo);

  StreamMgr_print_output(out, "[MVR] Outputs Substitution\n");
  memo.clear();
  subst = {{init_var, ExprMgr_true(em)}, {valid_var, ExprMgr_true(em)}};
  NodeMgr_ptr nmgr = nodes(self);
  node_ptr outputs = nullptr;
  for (node_ptr it = self->outputs; it != nullptr; it = cdr(it)) {
    outputs = NodeMgr_cons(nmgr, sub_and_simp(self, car(it), subst, memo), outputs);
  }
  // The old list can go now that the rebuilt expressions no longer need it.
  free_list(nmgr, self->outputs);
  self->outputs = outputs;

  StreamMgr_print_output(out, "[MVR] Cleanup: Removing monitor variables\n");
  // Done after the substitutions. The delay latches stay behind as the model's state variables.
  SymbLayer_remove_var(self->layer, init_var);
  SymbLayer_remove_var(self->layer, valid_var);
  StreamMgr_print_output(out, "[MVR] Cleanup: Removing unused input variables\n");
  for (auto& [input, latch] : r.nondet_order) SymbLayer_remove_var(self->layer, input);
  return true;
}

// Names all variables, then collects definitions, properties, latches and constraints, and finally
// tries recognition or declares the definitions. The flag is set only at the end, so after an
// exception the converter should be destroyed, as Aig_read_aig does, and not asked again: part of
// the symbols may be declared already.
void process(Aig2Smv_ptr self) {
  if (self->processed) return;
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nmgr = nodes(self);
  ExprMgr_ptr em = exprs(self);
  StreamMgr_ptr out = streams(self);
  quorvex::aiger* a = self->aiger;
  SymbType_ptr boolean = SymbTablePkg_boolean_type(env);
  Recognition recognition;

  // Inputs, latches and gates are all named before any literal is translated, since a latch's next
  // value or a property may refer to any of them. An unnamed first input becomes _aiger_i0__.
  for (size_t i = 0; i < a->inputs.size(); ++i) {
    self->lit2sym.at(a->inputs[i].lit / 2) =
        identifier(self, name_or(a->inputs[i].name, "_aiger_i" + std::to_string(i) + "__"));
  }
  for (size_t i = 0; i < a->latches.size(); ++i) {
    self->lit2sym.at(a->latches[i].lit / 2) =
        identifier(self, name_or(a->latches[i].name, "_aiger_l" + std::to_string(i) + "__"));
  }
  // Gates always take generated names: the only names the file can give a
  // gate's literal are those of the outputs it drives, and an output is
  // itself defined as its literal's expression, so the two would clash (or
  // the output would be defined as itself).
  for (size_t i = 0; i < a->ands.size(); ++i) {
    self->lit2sym.at(a->ands[i].lhs / 2) =
        identifier(self, "___aiger_a" + std::to_string(i) + "__");
  }
  // Declared before the latches are looked at, because classify_latch asks the table whether a
  // next value is an input.
  for (const quorvex::aiger_symbol& in : a->inputs) {
    SymbLayer_declare_input_var(self->layer, self->lit2sym.at(in.lit / 2), boolean);
  }
  self->sequential = !a->latches.empty();
  for (const quorvex::aiger_and& g : a->ands) {
    // A gate with lhs 6, rhs0 2 and rhs1 5 defines the symbol of variable 3 as variable 1 and not
    // variable 2.
    add_define(self, self->lit2sym.at(g.lhs / 2),
               ExprMgr_and(em, literal_to_symbol(self, g.rhs0), literal_to_symbol(self, g.rhs1)));
  }
  self->fairness_num = static_cast<unsigned>(a->fairness.size());
  for (size_t i = 0; i < a->fairness.size(); ++i) {
    node_ptr name =
        identifier(self, name_or(a->fairness[i].name, "_aiger_f" + std::to_string(i) + "__"));
    add_define(self, name, literal_to_symbol(self, a->fairness[i].lit));
    self->fairness = NodeMgr_cons(nmgr, name, self->fairness);
  }
  self->justice_num = static_cast<unsigned>(a->justice.size());
  for (size_t j = 0; j < a->justice.size(); ++j) {
    node_ptr lits = nullptr;
    const quorvex::aiger_symbol& p = a->justice[j];
    for (size_t k = 0; k < p.lits.size(); ++k) {
      // Each literal needs its own name. The first property with two literals gets _aiger_j_0_0__
      // and _aiger_j_0_1__ when unnamed, or live_0 and live_1 when it is called live.
      const std::string name =
          p.name.empty() ? "_aiger_j_" + std::to_string(j) + "_" + std::to_string(k) + "__"
                         : p.name + "_" + std::to_string(k);
      node_ptr id = identifier(self, name);
      add_define(self, id, literal_to_symbol(self, p.lits[k]));
      lits = NodeMgr_cons(nmgr, id, lits);
    }
    self->justice = NodeMgr_cons(nmgr, lits, self->justice);
  }
  self->bads_num = static_cast<unsigned>(a->bad.size());
  for (size_t i = 0; i < a->bad.size(); ++i) {
    // Shares its generated prefix with the outputs below. The two do not clash, because outputs
    // are defined only in a file without bad, justice or fairness entries.
    node_ptr name =
        identifier(self, name_or(a->bad[i].name, "_aiger_o" + std::to_string(i) + "__"));
    add_define(self, name, literal_to_symbol(self, a->bad[i].lit));
    self->bads = NodeMgr_cons(nmgr, name, self->bads);
  }
  // Outputs count as properties only when the file has no property sections. A single one is then
  // a bad state; several together are justice constraints. Invariant constraints play no part in
  // this choice.
  const bool has_properties = !a->bad.empty() || !a->justice.empty() || !a->fairness.empty();
  if (has_properties && !a->outputs.empty()) {
    StreamMgr_print_output(
        out,
        "AIG input file cotains %d bads %d justice constraints, %d fairness constraints, "
        "and %d outputs.\n",
        static_cast<int>(a->bad.size()), static_cast<int>(a->justice.size()),
        static_cast<int>(a->fairness.size()), static_cast<int>(a->outputs.size()));
    StreamMgr_print_output(out,
                           "We ignore the outputs as properties, and we consider only bds, "
                           "justice, and fairness as properties\n");
  } else if (!has_properties && !a->outputs.empty()) {
    self->outputs_num = static_cast<unsigned>(a->outputs.size());
    if (a->outputs.size() == 1) {
      StreamMgr_print_output(out, "AIG input file cotains %d output\n", 1);
      StreamMgr_print_output(out, "We consider it as a bad property.\n");
      self->outputs_as_justice = false;
    } else {
      StreamMgr_print_output(out, "AIG input file cotains %d outputs\n",
                             static_cast<int>(a->outputs.size()));
      StreamMgr_print_output(out, "We consider them as justice properties.\n");
      self->outputs_as_justice = true;
    }
    for (size_t i = 0; i < a->outputs.size(); ++i) {
      node_ptr name =
          identifier(self, name_or(a->outputs[i].name, "_aiger_o" + std::to_string(i) + "__"));
      add_define(self, name, literal_to_symbol(self, a->outputs[i].lit));
      self->outputs = NodeMgr_cons(nmgr, name, self->outputs);
    }
  }
  for (const quorvex::aiger_symbol& l : a->latches) {
    node_ptr cur = literal_to_symbol(self, l.lit);
    node_ptr next = literal_to_symbol(self, l.next);
    node_ptr init = literal_to_symbol(self, l.reset);
    // Declared before the NEXT expressions over it are built with the symbol table.
    SymbLayer_declare_state_var(self->layer, cur, boolean);
    if (self->mvr) classify_latch(self, recognition, cur, next, init);
    if (self->functional) {
      // A reset literal equal to the latch's own leaves it uninitialised.
      if (init != cur) {
        self->assigns = NodeMgr_cons(
            nmgr, NodeMgr_cons(nmgr, NodeMgr_find_node(nmgr, SMALLINIT, cur, nullptr), init),
            self->assigns);
      }
      self->assigns =
          NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, NodeMgr_find_node(nmgr, NEXT, cur, nullptr), next),
                       self->assigns);
    } else {
      // A latch reset to its own literal gives cur = cur here, which constrains nothing, so it
      // needs no special case as above.
      self->init = ExprMgr_and(em, ExprMgr_equal(em, cur, init, self->symb_table), self->init);
      self->trans = ExprMgr_and(
          em, ExprMgr_equal(em, ExprMgr_next(em, cur, self->symb_table), next, self->symb_table),
          self->trans);
    }
  }
  // Has to come before recognition, which gives up when an invariant exists.
  for (const quorvex::aiger_symbol& c : a->constraints) {
    node_ptr e = literal_to_symbol(self, c.lit);
    self->invar = self->invar == nullptr ? e : ExprMgr_and(em, self->invar, e);
  }
  if (self->mvr) {
    self->mvr_applied = apply_recognition(self, recognition);
    // Leaves before the definitions are declared: their bodies can mention the monitor latches and
    // inputs just removed from the layer.
    if (self->mvr_applied) {
      self->processed = true;
      return;
    }
  }
  for (auto& [name, body] : self->define_list) {
    SymbLayer_declare_define(self->layer, name, nullptr, body);
  }
  self->processed = true;
}

// The expansion keeps its memo for the converter's life.
node_ptr expand(Aig2Smv_ptr self, node_ptr e) {
  // The substitution is the same empty one on each call and the definitions no longer change after
  // process, which is what keeps the long-lived memo valid.
  static const std::map<node_ptr, node_ptr> no_substitution;
  return sub_and_simp(self, e, no_substitution, self->expanded);
}

// A property (formula in the empty context . name) in front of a list.
node_ptr add_property(Aig2Smv_ptr self, node_ptr list, node_ptr formula, const std::string& name) {
  NodeMgr_ptr nmgr = nodes(self);
  return NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, context_of(self, formula), identifier(self, name)),
                      list);
}

// The model's sections and property lists into a new hierarchy.
void fill_hierarchy(Aig2Smv_ptr self, FlatHierarchy_ptr fh, node_ptr justice, node_ptr ltl,
                    node_ptr invars) {
  NodeMgr_ptr nmgr = nodes(self);
  ExprMgr_ptr em = exprs(self);
  // Recognition delivers its result as INIT and TRANS, so these are used even in functional mode
  // and the collected assignments are then ignored.
  if (!self->functional || self->mvr_applied) {
    FlatHierarchy_set_init(fh, self->init);
    FlatHierarchy_set_trans(fh, self->trans);
  } else {
    node_ptr body = nullptr;
    for (node_ptr it = self->assigns; it != nullptr; it = cdr(it)) {
      // The body starts as null, which ExprMgr_and_nil is used to absorb, and stays null for a
      // circuit without latches. Walking from the last assignment and adding in front puts the
      // latches in file order, each initial value before its next value.
      body = ExprMgr_and_nil(em, NodeMgr_find_node(nmgr, EQDEF, caar(it), cdar(it)), body);
      FlatHierarchy_insert_assign(fh, caar(it), cdar(it));
    }
    // A list with a single entry, the empty context paired with the whole body.
    FlatHierarchy_set_assign(fh, NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, nullptr, body), nullptr));
  }
  if (self->invar != nullptr) FlatHierarchy_set_invar(fh, self->invar);
  FlatHierarchy_set_justice(fh, justice);
  FlatHierarchy_set_ltlspec(fh, ltl);
  FlatHierarchy_set_invarspec(fh, invars);
  SymbLayerIter iter;
  // Reads the variables back from the layer instead of the circuit, so those removed by
  // recognition do not reappear.
  for (SymbLayer_gen_iter(self->layer, &iter, STT_VAR); !SymbLayer_iter_is_end(self->layer, &iter);
       SymbLayer_iter_next(self->layer, &iter)) {
    FlatHierarchy_add_var(fh, SymbLayer_iter_get_symbol(self->layer, &iter));
  }
  FlatHierarchy_calculate_vars_constraints(fh);
}

}  // namespace

// Takes over the circuit, which Aig2Smv_destroy releases. Also creates the model layer and makes
// its class the table's default; both outlive the converter, so a caller that gives up has to
// remove the layer itself. Without further calls the model is functional and recognition is off.
Aig2Smv_ptr Aig2Smv_create(SymbTable_ptr st, quorvex::aiger* circuit) {
  auto* self = new Aig2Smv_TAG();
  env_object_init(ENV_OBJECT(self), node_env_of(st));
  OBJECT(self)->finalize = aig2smv_finalize;
  ExprMgr_ptr em = exprs(self);
  self->aiger = circuit;
  // Variables run from 1 to maxvar, so one more entry is needed to index by variable number.
  self->lit2sym.assign(circuit->maxvar + 1, nullptr);
  self->symb_table = st;
  self->layer = SymbTable_create_layer(st, MODEL_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, MODEL_LAYER_NAME, MODEL_LAYERS_CLASS);
  SymbTable_set_default_layers_class_name(st, MODEL_LAYERS_CLASS);
  // TRUE is neutral for the conjunctions that process builds up latch by latch.
  self->init = ExprMgr_true(em);
  self->trans = ExprMgr_true(em);
  self->invar = nullptr;
  self->assigns = nullptr;
  self->outputs = nullptr;
  self->outputs_num = 0;
  self->outputs_as_justice = false;
  self->bads = nullptr;
  self->bads_num = 0;
  self->justice = nullptr;
  self->justice_num = 0;
  self->fairness = nullptr;
  self->fairness_num = 0;
  self->sequential = false;
  self->processed = false;
  self->mvr_applied = false;
  self->functional = true;
  self->mvr = false;
  return self;
}

void Aig2Smv_destroy(Aig2Smv_ptr self) {
  quorvex::aiger_reset(self->aiger);
  self->aiger = nullptr;
  Object_destroy(OBJECT(self), nullptr);
}

// Effective only before the first call that triggers process; the same holds for the
// representation below.
void Aig2Smv_use_monitor_vars_recognition(Aig2Smv_ptr self, bool flag) {
  self->mvr = flag;
}
void Aig2Smv_use_relational_representation(Aig2Smv_ptr self, bool flag) {
  self->functional = !flag;
}

// For a gate this is the name of its definition, not its logic; Aig2Smv_expand_defines gives the
// latter.
node_ptr Aig2Smv_get_symbol(Aig2Smv_ptr self, unsigned literal) {
  process(self);
  return literal_to_symbol(self, literal);
}

quorvex::aiger* Aig2Smv_get_aiger(Aig2Smv_ptr self) {
  return self->aiger;
}

node_ptr Aig2Smv_expand_defines(Aig2Smv_ptr self, node_ptr expr) {
  process(self);
  return expand(self, expr);
}

// Processes the circuit if needed and builds a new hierarchy for the caller on each call. Bad
// states become invariants that they never hold, and each justice property becomes an LTL formula
// whose counterexample is the path sought.
FlatHierarchy_ptr Aig2Smv_build_flat_hierarchy(Aig2Smv_ptr self) {
  process(self);
  NodeMgr_ptr nmgr = nodes(self);
  ExprMgr_ptr em = exprs(self);
  node_ptr justice = nullptr;
  node_ptr ltl = nullptr;
  node_ptr invars = nullptr;
  if (self->outputs_as_justice) {
    for (node_ptr it = self->outputs; it != nullptr; it = cdr(it)) {
      justice = NodeMgr_cons(nmgr, car(it), justice);
    }
    // The outputs are the model's justice constraints: a path that meets
    // each of them infinitely often is the counterexample, so the property
    // is the one no fair path satisfies.
    ltl = add_property(self, ltl, ExprMgr_false(em), "AIGER_LTL_SPEC");
  } else if (self->outputs_num == 1) {
    invars = add_property(self, invars, ExprMgr_not(em, car(self->outputs)), "AIGER_ALWAYS");
  }
  // Each new property goes in front, so the lists end in file order.
  unsigned k = 0;
  // The list starts with the file's last entry and k counts along it, so of three bad states the
  // last is AIGER_ALWAYS_0 and the first AIGER_ALWAYS_2, while the resulting list has the first in
  // front.
  for (node_ptr it = self->bads; it != nullptr; it = cdr(it), ++k) {
    invars =
        add_property(self, invars, ExprMgr_not(em, car(it)), "AIGER_ALWAYS_" + std::to_string(k));
  }
  std::vector<node_ptr> fair;
  for (node_ptr it = self->fairness; it != nullptr; it = cdr(it)) fair.push_back(car(it));
  // Fairness constraints join the model's justice list in file order, and so restrict the paths of
  // every property.
  for (auto it = fair.begin(); it != fair.end(); ++it) justice = NodeMgr_cons(nmgr, *it, justice);
  k = 0;
  for (node_ptr it = self->justice; it != nullptr; it = cdr(it), ++k) {
    // Literals a and b give !(G F a & G F b), violated by a path that meets both infinitely often.
    // With no literals f stays TRUE and the property is its negation. The numbering runs from the
    // last property, as for the bad states.
    node_ptr f = ExprMgr_true(em);
    for (node_ptr l = car(it); l != nullptr; l = cdr(l)) {
      node_ptr gf =
          NodeMgr_find_node(nmgr, G, NodeMgr_find_node(nmgr, F, car(l), nullptr), nullptr);
      f = ExprMgr_and(em, gf, f);
    }
    ltl = add_property(self, ltl, ExprMgr_not(em, f), "AIGER_JUSTICE_" + std::to_string(k));
  }

  FlatHierarchy_ptr fh = FlatHierarchy_create(self->symb_table);
  try {
    fill_hierarchy(self, fh, justice, ltl, invars);
  } catch (...) {
    // On failure the caller receives no pointer, so the half-filled hierarchy has to be destroyed
    // here.
    FlatHierarchy_destroy(fh);
    throw;
  }
  return fh;
}

SymbTable_ptr Aig2Smv_get_symbol_table(Aig2Smv_ptr self) {
  process(self);
  return self->symb_table;
}
// In functional mode without successful recognition this is just TRUE, and likewise for the
// transition relation: the latches' behaviour is then in the assignments.
node_ptr Aig2Smv_get_init(Aig2Smv_ptr self) {
  process(self);
  return self->init;
}
node_ptr Aig2Smv_get_trans(Aig2Smv_ptr self) {
  process(self);
  return self->trans;
}
// The list stays the converter's and is freed with it. It is null when the outputs were ignored in
// favour of other properties, and holds expressions instead of definition names after successful
// recognition.
node_ptr Aig2Smv_get_outputs(Aig2Smv_ptr self) {
  process(self);
  return self->outputs;
}
// Counts the outputs taken as properties, so it is 0 when the file has outputs that were ignored.
unsigned Aig2Smv_outputs_num(Aig2Smv_ptr self) {
  process(self);
  return self->outputs_num;
}
bool Aig2Smv_is_sequential(Aig2Smv_ptr self) {
  process(self);
  return self->sequential;
}

/*
 * Turns a Boolean state machine and one invariant or LTL property into an AIGER circuit. The
 * property must be set once before the circuit is asked for; the first query that needs the
 * circuit runs the conversion, and later ones reuse it. Setting the property adds a monitor or a
 * tableau to a private copy of the machine and leaves the signals to report. The conversion then
 * gives latches their next values, folds the initial and transition constraints into one validity
 * latch, and emits gates recursively through a shared expression-to-literal table. When the
 * property speaks about a circuit that was itself read from AIGER, that circuit is copied literal
 * for literal instead.
 */
#include "tabri/core/aig/smv2aig.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/wff/wff_env.h"
#include "quorvex/aiger/Aiger.h"
#include "tabri/core/aig/aig2smv.h"

// State of one conversion, for one property. The encoding is borrowed, while the machine copy, the
// circuit and the layer belong to the converter and go away in the finalizer.
struct Smv2Aig_TAG {
  // Must stay the first member: the object is cast to and from its parent type.
  EnvObject_TAG parent;
  BoolSexpFsm_ptr fsm;  // the copy
  BddEnc_ptr enc;
  SymbTable_ptr st;
  FlatHierarchy_ptr hierarchy;  // the copy's
  quorvex::aiger* aiger;
  // Doubles as the memo of the translation, so a shared subexpression gets its gates once. The
  // literal of next(e) is stored under the NEXT node of e.
  std::unordered_map<node_ptr, unsigned> lits;        // expression (or next(e)) -> literal
  std::unordered_map<unsigned, node_ptr> lit_to_var;  // even literal -> variable
  // Keys start at 1 with the inputs; latches follow, shifted by the size of the input set. With 3
  // inputs the first latch has key 4.
  std::unordered_map<unsigned, node_ptr> position;    // position key -> variable
  // Written without next over a variable that has a choosing input: that input stands in its
  // place.
  std::unordered_map<node_ptr, node_ptr> next_value;  // latch -> its next value
  std::unordered_map<node_ptr, node_ptr> next_input;  // state variable -> input choosing it
  // The latches to emit, the two control latches first. Model inputs are absent; they are emitted
  // when an expression reaches them.
  std::vector<node_ptr> worklist;
  // Holds the model's input variables and the made-up inputs that choose next values. It must be
  // complete before the first latch is emitted, because its size enters the position keys.
  std::unordered_set<node_ptr> inputs;
  // Scalar variables of the property. They keep a variable alive that the constraints do not
  // mention but the property reads.
  std::unordered_set<node_ptr> prop_deps;
  // Latch that is 0 in the first step and 1 from then on; it tells the step that picks an initial
  // state from the later ones.
  node_ptr initialized;
  // Latch that is 1 while the run so far is a run of the model. Once a constraint fails after the
  // first step it stays 0.
  node_ptr valid;
  SymbLayer_ptr layer;
  // One entry becomes a bad property, several become one justice property. The LTL paths put TRUE
  // in front, so they have at least two.
  std::vector<node_ptr> signals;
  bool property_set;
  bool converted;
  bool from_aiger;
  // Next unused even literal. Literals 0 and 1 are the constants, so numbering starts at 2.
  unsigned next_literal;
  unsigned num_inputs_added;
  unsigned num_latches_added;
};

namespace {

KorvuEnv_ptr env_of(Smv2Aig_ptr self) {
  return node_env_of(self);
}
NodeMgr_ptr nodes(Smv2Aig_ptr self) {
  return node_env_node_mgr(env_of(self));
}
ExprMgr_ptr exprs(Smv2Aig_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}
MasterPrinter_ptr printer(Smv2Aig_ptr self) {
  return node_env_wff_printer(env_of(self));
}
SexpFsm_ptr sexp(BoolSexpFsm_ptr fsm) {
  return fsm;
}
BoolEnc_ptr bool_enc(Smv2Aig_ptr self) {
  return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->enc));
}
// Reports the kind of the offending node, or -1 when there is no node, and does not return.
[[noreturn]] void internal(Smv2Aig_ptr self, const char* what, node_ptr e) {
  ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "%s (kind %d)", what,
                          e == nullptr ? -1 : node_get_type(e));
}

// Takes the layer out of the encodings first, in the reverse of the order in which it is
// committed, and then out of the table. A converter whose property needed no new variables may
// never have committed it, hence the checks.
void remove_layer(Smv2Aig_ptr self) {
  const char* name = SymbLayer_get_name(self->layer);
  BoolEnc_ptr be = bool_enc(self);
  if (BaseEnc_layer_occurs(BASE_ENC(self->enc), name)) {
    BaseEnc_remove_layer(BASE_ENC(self->enc), name);
  }
  if (BaseEnc_layer_occurs(BASE_ENC(be), name)) BaseEnc_remove_layer(BASE_ENC(be), name);
  SymbTable_remove_layer(self->st, self->layer);
}

void smv2aig_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<Smv2Aig_ptr>(object);
  quorvex::aiger_reset(self->aiger);
  // Has to come before the machine copy and the environment object go, since it reaches the
  // Boolean encoding and the table through them.
  remove_layer(self);
  BoolSexpFsm_destroy(self->fsm);
  env_object_deinit(ENV_OBJECT(self));
  delete self;
}

// The scalar variable of a bit; the variable itself otherwise.
node_ptr scalar_of(Smv2Aig_ptr self, node_ptr var) {
  // Declarations and dependencies are known for scalar variables, while the circuit works on their
  // bits, so a test such as "is it frozen" must go through this mapping.
  BoolEnc_ptr be = bool_enc(self);
  return BoolEnc_is_var_bit(be, var) ? BoolEnc_get_scalar_var_from_bit(be, var) : var;
}

bool is_variable(Smv2Aig_ptr self, node_ptr e) {
  const int kind = node_get_type(e);
  if (kind != DOT && kind != BIT && kind != ARRAY && kind != ATOM) return false;
  // The made-up inputs and the two control latches are not declared in the symbol table, so they
  // are recognised by the converter's own sets.
  return SymbTable_is_symbol_var(self->st, e) || self->inputs.contains(e) ||
         e == self->initialized || e == self->valid;
}

std::string printed(Smv2Aig_ptr self, node_ptr e) {
  char* text = sprint_node(printer(self), e);
  std::string s = text;
  // The printer hands over an allocated string; it is copied and released here.
  MMfree(text);
  return s;
}

// Steps by two because an odd literal is the negation of the even one below it: after 6 comes 8,
// and 7 means NOT 6.
unsigned fresh_literal(Smv2Aig_ptr self) {
  const unsigned lit = self->next_literal;
  self->next_literal += 2;
  return lit;
}

// Returns the gate's own literal so that a caller can negate it in the same expression with an
// exclusive or by 1.
unsigned and_gate(Smv2Aig_ptr self, unsigned lhs, unsigned a, unsigned b) {
  quorvex::aiger_add_and(self->aiger, lhs, a, b);
  return lhs;
}

// Declared early because variables and expressions translate each other: a latch needs the gates
// of its next value, which may read further latches.
unsigned expr_to_aig(Smv2Aig_ptr self, node_ptr e, bool in_next);

// A variable: an input, or a latch over its next value.
unsigned var_to_aig(Smv2Aig_ptr self, node_ptr v, bool in_next) {
  NodeMgr_ptr nmgr = nodes(self);
  const unsigned lit = fresh_literal(self);
  const std::string name = printed(self, v);
  // Recorded before the next value is translated, because a latch may depend on itself. A frozen
  // variable with literal 6 has itself as next value; the lookup finds 6 and the recursion ends.
  self->lits[v] = lit;
  self->lit_to_var[lit] = v;
  if (self->inputs.contains(v)) {
    quorvex::aiger_add_input(self->aiger, lit, name.c_str());
    ++self->num_inputs_added;
    // Counted as the input is added, so the key matches the input's place in the circuit.
    self->position[self->num_inputs_added] = v;
    return lit;
  }
  auto next = self->next_value.find(v);
  if (next == self->next_value.end()) internal(self, "smv2aig: a latch without a next value", v);
  // May emit other latches and inputs on the way. This latch is therefore added and counted after
  // them, and its position is computed from the count at that time.
  const unsigned next_lit = expr_to_aig(self, next->second, false);
  quorvex::aiger_add_latch(self->aiger, lit, next_lit, name.c_str());
  // A frozen variable keeps an undetermined initial value.
  if (SymbTable_is_symbol_frozen_var(self->st, scalar_of(self, v))) {
    // An AIGER latch starts at 0 unless told otherwise; a reset equal to its own literal leaves
    // the start value open. The other latches start at 0, which the control latches rely on.
    quorvex::aiger_add_reset(self->aiger, lit, lit);
  }
  // Lets a later next(v) resolve to the literal feeding the latch, without a new gate.
  self->lits[NodeMgr_find_node(nmgr, NEXT, v, nullptr)] = next_lit;
  ++self->num_latches_added;
  self->position[self->num_latches_added + static_cast<unsigned>(self->inputs.size())] = v;
  return in_next ? next_lit : lit;
}

// Returns the literal of e, or of e one step later when in_next is set, adding the gates that are
// still missing. Negations cost nothing: they flip the lowest bit.
unsigned expr_to_aig(Smv2Aig_ptr self, node_ptr e, bool in_next) {
  NodeMgr_ptr nmgr = nodes(self);
  // An absent expression counts as false.
  if (e == nullptr) return 0;
  // The two readings of e have different literals, so they need different keys.
  node_ptr key = in_next ? NodeMgr_find_node(nmgr, NEXT, e, nullptr) : e;
  auto hit = self->lits.find(key);
  if (hit != self->lits.end()) return hit->second;
  if (is_variable(self, e)) {
    // Emitting the variable fills the table for v and, for a latch, for next(v), so the lookup is
    // repeated under the original key.
    if (!self->lits.contains(e)) var_to_aig(self, e, false);
    hit = self->lits.find(key);
    // An input under next is itself.
    return hit != self->lits.end() ? hit->second : self->lits.at(e);
  }
  unsigned r = 0;
  switch (node_get_type(e)) {
    case TRUE:
      return 1;
    case FALSE:
    case FAILURE:
      return 0;
    case CONTEXT:
      // The context is dropped; names are expected to be resolved by now.
      return expr_to_aig(self, cdr(e), in_next);
    case AND: {
      // The gate takes its number before its operands do, so its literal can be smaller than
      // theirs.
      const unsigned g = fresh_literal(self);
      r = and_gate(self, g, expr_to_aig(self, car(e), in_next), expr_to_aig(self, cdr(e), in_next));
      break;
    }
    case NOT:
      r = expr_to_aig(self, car(e), in_next) ^ 1U;
      break;
    case OR: {
      const unsigned g = fresh_literal(self);
      // Only AND gates exist, so a OR b is built as NOT (NOT a AND NOT b). With a = 4 and b = 6
      // the gate reads 5 and 7, and the result is the gate's literal plus one.
      r = and_gate(self, g, expr_to_aig(self, car(e), in_next) ^ 1U,
                   expr_to_aig(self, cdr(e), in_next) ^ 1U) ^
          1U;
      break;
    }
    case IMPLIES: {
      const unsigned g = fresh_literal(self);
      // a IMPLIES b fails just when a holds and b does not, so the result is the negated gate over
      // a and NOT b.
      r = and_gate(self, g, expr_to_aig(self, car(e), in_next),
                   expr_to_aig(self, cdr(e), in_next) ^ 1U) ^
          1U;
      break;
    }
    case IFF:
    case XNOR:
    case XOR: {
      const unsigned g1 = fresh_literal(self), g2 = fresh_literal(self);
      const unsigned a = expr_to_aig(self, car(e), in_next);
      const unsigned b = expr_to_aig(self, cdr(e), in_next);
      // The first gate catches a without b and the second b without a. Neither holding means the
      // two are equal; XOR flips that result.
      and_gate(self, g1, a, b ^ 1U);
      and_gate(self, g2, b, a ^ 1U);
      r = and_gate(self, fresh_literal(self), g1 ^ 1U, g2 ^ 1U);
      if (node_get_type(e) == XOR) r ^= 1U;
      break;
    }
    case CASE:
    case IFTHENELSE: {
      // (c : t ; rest): NOT (NOT (c AND t) AND NOT (NOT c AND rest)).
      const unsigned g1 = fresh_literal(self), g2 = fresh_literal(self);
      // The car of a case is its condition-and-value pair, taken apart here, which is why that
      // pair has no case of its own in the switch. The rest is translated as an ordinary
      // expression, often another case.
      const unsigned c = expr_to_aig(self, car(car(e)), in_next);
      and_gate(self, g1, c, expr_to_aig(self, cdr(car(e)), in_next));
      and_gate(self, g2, c ^ 1U, expr_to_aig(self, cdr(e), in_next));
      r = and_gate(self, fresh_literal(self), g1 ^ 1U, g2 ^ 1U) ^ 1U;
      break;
    }
    case NEXT:
      // From here down variables stand for their next values; the inner call stores its result
      // under the same NEXT node.
      r = expr_to_aig(self, car(e), true);
      break;
    default:
      internal(self, "smv2aig: unexpected expression", e);
  }
  // Constants and contexts return earlier and are not stored.
  self->lits[key] = r;
  return r;
}

// Variables of e, judged on their scalar variables, with whether each
// occurs under next.
void collect(Smv2Aig_ptr self, node_ptr e, std::unordered_set<node_ptr>& out) {
  Set_t deps = Formula_GetDependencies(self->st, e, nullptr);
  for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    // Several bits of one scalar collapse into one entry, so a single used bit keeps its sibling
    // bits too.
    out.insert(scalar_of(self, static_cast<node_ptr>(Set_GetMember(deps, it))));
  }
  Set_ReleaseSet(deps);
}

// e with every variable that has a next-value input replaced by it: all
// of them in I, only those under next in T (next itself disappears).
node_ptr sub_var_with_input(Smv2Aig_ptr self, node_ptr e, bool in_i, bool below_next,
                            std::unordered_map<node_ptr, node_ptr>& memo) {
  if (e == nullptr) return nullptr;
  const int kind = node_get_type(e);
  if (kind == TRUE || kind == FALSE || kind == FAILURE) return e;
  if (kind == NUMBER || kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD ||
      kind == NUMBER_REAL || kind == NUMBER_FRAC || kind == NUMBER_EXP) {
    internal(self, "smv2aig: a constant that is not Boolean", e);
  }
  if (is_variable(self, e)) {
    // In T a variable outside next is the current state and stays as it is.
    if (!in_i && !below_next) return e;
    auto in = self->next_input.find(e);
    // A variable without a choosing input, such as a frozen one, stands for itself also under
    // next.
    return in != self->next_input.end() ? in->second : e;
  }
  node_ptr key = below_next ? NodeMgr_find_node(nodes(self), NEXT, e, nullptr) : e;
  auto hit = memo.find(key);
  if (hit != memo.end()) return hit->second;
  node_ptr r;
  if (kind == NEXT) {
    // The NEXT node is not rebuilt; the flag carries its effect down to the variables.
    r = sub_var_with_input(self, car(e), in_i, true, memo);
  } else {
    r = NodeMgr_find_node(nodes(self), kind,
                          sub_var_with_input(self, car(e), in_i, below_next, memo),
                          sub_var_with_input(self, cdr(e), in_i, below_next, memo));
  }
  memo[key] = r;
  return r;
}

// The Boolean-typed variables, in the order the circuit declares them.
std::vector<node_ptr> model_variables(Smv2Aig_ptr self) {
  std::vector<node_ptr> vars;
  std::unordered_set<node_ptr> seen;
  BoolEnc_ptr be = bool_enc(self);
  auto add_layer = [&](SymbLayer_ptr layer) {
    if (layer == nullptr) return;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
      // Scalars that are not Boolean are skipped here; their bits come from the matching Boolean
      // layer. A layer can be reached twice, and the set keeps a variable from being listed again.
      if (SymbType_is_boolean(SymbTable_get_var_type(self->st, v)) && seen.insert(v).second) {
        vars.push_back(v);
      }
    }
  };
  auto add_class = [&](const char* cls) {
    array_t* names = SymbTable_get_class_layer_names(self->st, cls);
    if (names == nullptr) return;
    for (int i = 0; i < array_n(names); ++i) {
      const char* name = array_fetch(const char*, names, i);
      add_layer(SymbTable_get_layer(self->st, name));
      const std::string bool_name = BoolEnc_scalar_layer_to_bool_layer(be, name);
      SymbLayer_ptr bool_layer = SymbTable_get_layer(self->st, bool_name.c_str());
      if (bool_layer != nullptr && BaseEnc_layer_occurs(BASE_ENC(be), bool_name.c_str())) {
        add_layer(bool_layer);
      }
    }
  };
  // The default class comes first, then the artifacts, then the converter's own layer, so monitor
  // and tableau variables are found as well.
  add_class(nullptr);
  if (SymbTable_layer_class_exists(self->st, ARTIFACTS_LAYERS_CLASS)) {
    add_class(ARTIFACTS_LAYERS_CLASS);
  }
  add_layer(self->layer);
  return vars;
}

// Next-state assignments found in the transition relation (option
// "smv2aig_new_encoding"): a latch whose next value is a function of the
// others needs no input choosing it.
struct Assignment {
  node_ptr var;
  node_ptr init;  // TRUE or FALSE
  node_ptr fn;
  std::unordered_set<node_ptr> support;  // variables under next in fn
  std::string name;                      // printed once, for the name orders
};

// The variables occurring under next in e; false when e has a node the
// walk does not know (the support is then not computable).
bool next_support(Smv2Aig_ptr self, node_ptr e, bool below, std::unordered_set<node_ptr>& out) {
  if (e == nullptr) return true;
  if (is_variable(self, e)) {
    // Current-state occurrences are left out: they cannot create a cycle between next functions.
    if (below) out.insert(e);
    return true;
  }
  switch (node_get_type(e)) {
    case TRUE:
    case FALSE:
    case FAILURE:
      return true;
    case NEXT:
      return next_support(self, car(e), true, out);
    case NOT:
    case CASE:
    case COLON:
    case IFTHENELSE:
    case AND:
    case OR:
    case IMPLIES:
    case IFF:
    case XOR:
    case XNOR:
      return next_support(self, car(e), below, out) && next_support(self, cdr(e), below, out);
    default:
      // An unknown node makes the caller keep the conjunct as a plain constraint, which costs an
      // input but loses no meaning.
      return false;
  }
}

// y is a syntactic negation of z.
bool negates(node_ptr y, node_ptr z) {
  if (y == nullptr || z == nullptr) return false;
  if (node_get_type(y) == NOT && car(y) == z) return true;
  if (node_get_type(z) == NOT && car(z) == y) return true;
  const int ky = node_get_type(y), kz = node_get_type(z);
  // Recognises one level of De Morgan: a AND b against NOT a OR NOT b, with the operands in either
  // order. Deeper negations are not found.
  if ((ky == AND && kz == OR) || (ky == OR && kz == AND)) {
    auto single = [](node_ptr a, node_ptr b) {
      return (node_get_type(a) == NOT && car(a) == b) || (node_get_type(b) == NOT && car(b) == a);
    };
    return (single(car(y), car(z)) && single(cdr(y), cdr(z))) ||
           (single(car(y), cdr(z)) && single(cdr(y), car(z)));
  }
  return false;
}

// The variable and next function of an assignment conjunct.
bool match_assignment(Smv2Aig_ptr self, node_ptr c, node_ptr* var, node_ptr* fn) {
  ExprMgr_ptr em = exprs(self);
  auto next_var = [&](node_ptr n) -> node_ptr {
    return n != nullptr && node_get_type(n) == NEXT && is_variable(self, car(n)) ? car(n) : nullptr;
  };
  const int kind = node_get_type(c);
  // A bare next(v) as a conjunct means v becomes true, and its negation below means v becomes
  // false.
  if (node_ptr v = next_var(c)) {
    *var = v;
    *fn = ExprMgr_true(em);
    return true;
  }
  if (kind == NOT && next_var(car(c)) != nullptr) {
    *var = next_var(car(c));
    *fn = ExprMgr_false(em);
    return true;
  }
  if (kind == IFF || kind == XOR) {
    for (int side = 0; side < 2; ++side) {
      node_ptr n = side == 0 ? car(c) : cdr(c);
      node_ptr other = side == 0 ? cdr(c) : car(c);
      if (node_ptr v = next_var(n)) {
        *var = v;
        *fn = kind == IFF ? other : ExprMgr_not(em, other);
        return true;
      }
    }
    return false;
  }
  // (n & e) | (n' & e') and (n | e) & (n' | e').
  const int inner = kind == OR ? AND : kind == AND ? OR : -1;
  // An equivalence may arrive already split into gates. (n AND e) OR (NOT n AND NOT e) means n
  // equals e, while (n OR e) AND (NOT n OR NOT e) means they differ.
  if (inner < 0 || node_get_type(car(c)) != inner || node_get_type(cdr(c)) != inner) return false;
  // The plain next(v) may sit in either half and on either side of it, so the four places are
  // tried; the other half must then negate both operands.
  for (node_ptr first : {car(c), cdr(c)}) {
    node_ptr second = first == car(c) ? cdr(c) : car(c);
    for (int side = 0; side < 2; ++side) {
      node_ptr n = side == 0 ? car(first) : cdr(first);
      node_ptr e = side == 0 ? cdr(first) : car(first);
      node_ptr v = next_var(n);
      if (v == nullptr) continue;
      const bool rest = (negates(car(second), n) && negates(cdr(second), e)) ||
                        (negates(cdr(second), n) && negates(car(second), e));
      if (!rest) continue;
      *var = v;
      *fn = kind == OR ? e : ExprMgr_not(em, e);
      return true;
    }
  }
  return false;
}

void conjuncts_of(node_ptr e, std::vector<node_ptr>& out) {
  // An explicit stack keeps long conjunctions from deepening the recursion. The right operand is
  // pushed first, so the conjuncts come out left to right.
  std::vector<node_ptr> stack{e};
  while (!stack.empty()) {
    node_ptr x = stack.back();
    stack.pop_back();
    if (x == nullptr) continue;
    if (node_get_type(x) == AND) {
      stack.push_back(cdr(x));
      stack.push_back(car(x));
    } else {
      out.push_back(x);
    }
  }
}

// e with next(x) replaced by the next function of each assigned x, and
// (in I) each assigned x by its initial constant.
node_ptr inline_assignments(Smv2Aig_ptr self, node_ptr e,
                            const std::unordered_map<node_ptr, node_ptr>& next_fn,
                            const std::unordered_map<node_ptr, node_ptr>& current,
                            std::unordered_map<node_ptr, node_ptr>& memo) {
  if (e == nullptr) return nullptr;
  // The memo is valid for one pair of substitution tables; callers start a new one when a table
  // has changed.
  auto hit = memo.find(e);
  if (hit != memo.end()) return hit->second;
  node_ptr r = e;
  if (is_variable(self, e)) {
    auto c = current.find(e);
    if (c != current.end()) r = c->second;
  } else if (node_get_type(e) == NEXT && is_variable(self, car(e)) && next_fn.contains(car(e))) {
    r = next_fn.at(car(e));
  } else if (node_get_type(e) != TRUE && node_get_type(e) != FALSE && node_get_type(e) != FAILURE &&
             node_get_type(e) != ATOM && node_get_type(e) != NUMBER) {
    node_ptr l = inline_assignments(self, car(e), next_fn, current, memo);
    node_ptr rr = inline_assignments(self, cdr(e), next_fn, current, memo);
    // An unchanged node is returned as it is, without another lookup in the node manager.
    if (l != car(e) || rr != cdr(e)) r = NodeMgr_find_node(nodes(self), node_get_type(e), l, rr);
  }
  memo.emplace(e, r);
  return r;
}

// Finds the assignments, leaves them out of T and inlines them; the table
// of the assigned variables' initial constants and next functions.
std::unordered_map<node_ptr, std::pair<node_ptr, node_ptr>> detect_assignments(Smv2Aig_ptr self,
                                                                               node_ptr* init,
                                                                               node_ptr* trans) {
  ExprMgr_ptr em = exprs(self);
  std::unordered_map<node_ptr, node_ptr> initial;
  std::vector<node_ptr> parts;
  conjuncts_of(*init, parts);
  for (node_ptr c : parts) {
    if (is_variable(self, c)) initial.emplace(c, ExprMgr_true(em));
    if (node_get_type(c) == NOT && is_variable(self, car(c))) {
      initial.emplace(car(c), ExprMgr_false(em));
    }
  }
  parts.clear();
  conjuncts_of(*trans, parts);
  std::vector<Assignment> table;
  std::unordered_set<node_ptr> taken;
  std::unordered_set<node_ptr> accepted;
  for (node_ptr c : parts) {
    node_ptr var = nullptr, fn = nullptr;
    if (!match_assignment(self, c, &var, &fn)) continue;
    // Without a known start value a variable cannot do without its input. A second assignment to
    // the same variable is left in T, where it becomes a condition on the first.
    if (!initial.contains(var) || taken.contains(var)) continue;
    Assignment a{var, initial.at(var), fn, {}, printed(self, var)};
    // A function that reads the variable's own next value defines nothing and stays a constraint.
    if (!next_support(self, fn, false, a.support) || a.support.contains(var)) continue;
    taken.insert(var);
    // Remembers the conjunct so that rebuilding T leaves it out.
    accepted.insert(c);
    table.push_back(std::move(a));
  }
  // Cycles through the next functions: the smallest name of a cycle goes
  // back to plain constraints, until none is left.
  std::vector<node_ptr> restored_i, restored_t;
  // Each round searches from scratch, because erasing an entry shifts the indices, and removes one
  // variable; the loop therefore ends at the latest when the table is empty.
  for (;;) {
    std::unordered_map<node_ptr, size_t> index;
    for (size_t i = 0; i < table.size(); ++i) index[table[i].var] = i;
    std::vector<int> state(table.size(), 0);
    std::vector<size_t> path;
    std::vector<size_t> cycle;
    std::function<bool(size_t)> visit = [&](size_t i) {
      // 0 is unvisited, 1 is on the current path, 2 is finished. Meeting a 1 closes a cycle, made
      // of the path from that entry to its end.
      state[i] = 1;
      path.push_back(i);
      for (node_ptr y : table[i].support) {
        auto j = index.find(y);
        // Variables that are not assigned here get their next value elsewhere and cannot be part
        // of a cycle.
        if (j == index.end()) continue;
        if (state[j->second] == 1) {
          auto from = std::find(path.begin(), path.end(), j->second);
          cycle.assign(from, path.end());
          return true;
        }
        if (state[j->second] == 0 && visit(j->second)) return true;
      }
      path.pop_back();
      state[i] = 2;
      return false;
    };
    bool found = false;
    for (size_t i = 0; i < table.size() && !found; ++i) {
      if (state[i] == 0) found = visit(i);
    }
    if (!found) break;
    // Choosing by name rather than by place in a hash table makes the result repeatable. With
    // next(a) = next(b) and next(b) = next(a), a goes back to a constraint and b keeps its
    // function.
    size_t smallest = cycle.front();
    for (size_t i : cycle) {
      if (table[i].name < table[smallest].name) smallest = i;
    }
    restored_i.push_back(ExprMgr_iff(em, table[smallest].var, table[smallest].init));
    restored_t.push_back(
        ExprMgr_iff(em, ExprMgr_next(em, table[smallest].var, self->st), table[smallest].fn));
    table.erase(table.begin() + static_cast<long>(smallest));
  }
  // Each next function over the others' ones, dependencies first (names in
  // byte order among them).
  std::unordered_map<node_ptr, size_t> index;
  for (size_t i = 0; i < table.size(); ++i) index[table[i].var] = i;
  std::unordered_set<node_ptr> placed;
  std::vector<size_t> order;
  std::vector<size_t> stack;
  // Pushed backwards so that the first entry of the table is handled first.
  for (size_t i = table.size(); i-- > 0;) stack.push_back(i);
  while (!stack.empty()) {
    const size_t top = stack.back();
    // An entry can be on the stack more than once, as a start and as a dependency; the later
    // copies are dropped.
    if (placed.contains(table[top].var)) {
      stack.pop_back();
      continue;
    }
    // An entry stays on the stack until the functions it reads are placed. This ends because the
    // cycles were removed above.
    std::vector<size_t> pending;
    for (node_ptr y : table[top].support) {
      auto j = index.find(y);
      if (j != index.end() && !placed.contains(y)) pending.push_back(j->second);
    }
    if (pending.empty()) {
      stack.pop_back();
      placed.insert(table[top].var);
      order.push_back(top);
      continue;
    }
    // Sorted by falling name, so the smallest name is pushed last and comes off the stack first.
    std::sort(pending.begin(), pending.end(),
              [&](size_t a, size_t b) { return table[a].name > table[b].name; });
    for (size_t j : pending) stack.push_back(j);
  }
  std::unordered_map<node_ptr, node_ptr> next_fn;
  const std::unordered_map<node_ptr, node_ptr> none;
  for (size_t i : order) {
    std::unordered_map<node_ptr, node_ptr> memo;
    // The functions it reads are already in final form, so one pass is enough. With next(a) = x
    // and next(b) = NOT next(a), a comes first and b becomes NOT x. The memo is new each time
    // because next_fn has grown.
    table[i].fn = inline_assignments(self, table[i].fn, next_fn, none, memo);
    next_fn[table[i].var] = table[i].fn;
  }
  // T without the assignments (those turned back into constraints come
  // back whole), over the assigned functions; I over the constants.
  node_ptr t = ExprMgr_true(em);
  std::unordered_map<node_ptr, node_ptr> memo_t;
  for (node_ptr c : parts) {
    // Conjuncts over assigned variables remain as conditions on the values the functions give.
    if (!accepted.contains(c))
      t = ExprMgr_and(em, t, inline_assignments(self, c, next_fn, none, memo_t));
  }
  for (node_ptr r : restored_t)
    t = ExprMgr_and(em, t, inline_assignments(self, r, next_fn, none, memo_t));
  node_ptr i = *init;
  for (node_ptr r : restored_i) i = ExprMgr_and(em, i, r);
  std::unordered_map<node_ptr, node_ptr> constants, memo_i;
  for (const Assignment& a : table) constants[a.var] = a.init;
  *init = inline_assignments(self, i, {}, constants, memo_i);
  *trans = t;
  std::unordered_map<node_ptr, std::pair<node_ptr, node_ptr>> result;
  for (const Assignment& a : table) result[a.var] = {a.init, a.fn};
  return result;
}

void finish(Smv2Aig_ptr self);
void copy_circuit(Smv2Aig_ptr self);

void do_conversion(Smv2Aig_ptr self) {
  if (self->converted) return;
  ExprMgr_ptr em = exprs(self);
  NodeMgr_ptr nmgr = nodes(self);
  if (!self->property_set) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                            "smv2aig: the property must be set before the conversion");
  }
  // The copied circuit carries its own resets and constraints, so it needs no control latches.
  if (self->from_aiger) {
    copy_circuit(self);
    finish(self);
    return;
  }
  node_ptr invar = FlatHierarchy_get_invar(self->hierarchy);
  // An invariant must hold in the initial state and at both ends of a transition. It is therefore
  // joined to I, to T, and under next to T.
  node_ptr init = ExprMgr_and_nil(em, invar, FlatHierarchy_get_init(self->hierarchy));
  node_ptr trans = ExprMgr_and_nil(em, invar, FlatHierarchy_get_trans(self->hierarchy));
  if (invar != nullptr) trans = ExprMgr_and(em, ExprMgr_next(em, invar, self->st), trans);
  // No constraint at all means that everything is allowed.
  if (init == nullptr) init = ExprMgr_true(em);
  if (trans == nullptr) trans = ExprMgr_true(em);
  std::unordered_map<node_ptr, std::pair<node_ptr, node_ptr>> assigned;
  if (OptsHandler_get_bool_option_value(node_env_options(env_of(self)), AIG_NEW_ENCODING_OPTION)) {
    assigned = detect_assignments(self, &init, &trans);
  }
  // Gathered after the assignments have been taken out, so the functions' variables are added
  // separately below; otherwise a variable read by nothing but a function would be treated as
  // unused.
  std::unordered_set<node_ptr> deps = self->prop_deps;
  collect(self, init, deps);
  collect(self, trans, deps);
  for (const auto& [v, a] : assigned) collect(self, a.second, deps);

  self->worklist.push_back(self->initialized);
  // Starting at 0 with a constant true next value gives 0, 1, 1 and so on.
  self->next_value[self->initialized] = ExprMgr_true(em);
  self->worklist.push_back(self->valid);
  // A placeholder: the real value needs the inputs that the loop below creates.
  self->next_value[self->valid] = ExprMgr_false(em);  // set below

  for (node_ptr v : model_variables(self)) {
    node_ptr scalar = scalar_of(self, v);
    if (SymbTable_is_symbol_frozen_var(self->st, scalar)) {
      // It holds its value, and its open reset provides the choice of that value.
      self->next_value[v] = v;
    } else if (SymbTable_is_symbol_input_var(self->st, scalar)) {
      // Read directly in the step where it is used, so it gets no latch.
      self->inputs.insert(v);
      continue;
    } else if (auto a = assigned.find(v); a != assigned.end()) {
      // Its first value is its initial constant, then its function.
      self->next_value[v] = ExprMgr_ite(em, ExprMgr_not(em, self->initialized), a->second.first,
                                        a->second.second, self->st);
    } else if (deps.contains(scalar)) {
      // The latch copies a free input named after the variable, for example __aig_next_x for x.
      // The environment thus proposes every value, and the validity latch judges the proposal.
      node_ptr in = NodeMgr_find_node(
          nmgr, DOT, nullptr, sym_intern(env_of(self), ("__aig_next_" + printed(self, v)).c_str()));
      self->next_input[v] = in;
      self->inputs.insert(in);
      self->next_value[v] = in;
    } else {
      // Neither the property nor the constraints read it, so it is fixed at false and costs no
      // input.
      self->next_value[v] = ExprMgr_false(em);
    }
    self->worklist.push_back(v);
  }
  std::unordered_map<node_ptr, node_ptr> memo_i, memo_t;
  node_ptr i_sub = sub_var_with_input(self, init, true, false, memo_i);
  node_ptr t_sub = sub_var_with_input(self, trans, false, false, memo_t);
  self->next_value[self->valid] = ExprMgr_ite(em, ExprMgr_not(em, self->initialized), i_sub,
                                              ExprMgr_and(em, self->valid, t_sub), self->st);
  for (node_ptr v : self->worklist) {
    // Translating an earlier latch may already have emitted this one.
    if (!self->lits.contains(v)) var_to_aig(self, v, false);
  }
  finish(self);
}

// The signals as the bad property or the one justice property; the
// consistency check.
void finish(Smv2Aig_ptr self) {
  std::vector<unsigned> signal_lits;
  // Done before the property is added, since a signal may need further gates and with them a
  // higher largest variable.
  for (node_ptr s : self->signals) signal_lits.push_back(expr_to_aig(self, s, false));
  if (signal_lits.size() == 1) {
    quorvex::aiger_add_bad(self->aiger, signal_lits.front(), nullptr);
  } else {
    quorvex::aiger_add_justice(self->aiger, static_cast<unsigned>(signal_lits.size()),
                               signal_lits.data(), nullptr);
  }
  // Variables are half their even literals. If the last literal given out was 6, next_literal is 8
  // and the largest variable is 3.
  self->aiger->maxvar = self->next_literal / 2 - 1;
  if (const char* message = quorvex::aiger_check(self->aiger)) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "Aiger reported an error: '%s'\n",
                            message);
  }
  // Set last, after the circuit has passed the library's check.
  self->converted = true;
}

// The tableau of the negated LTL property, into the converter's layer,
// its constraints conjoined with the model's; the signals of the one
// justice property.
void set_ltl(Smv2Aig_ptr self, node_ptr f, node_ptr& init, node_ptr& trans, node_ptr& invar) {
  // Works on a separate hierarchy, so the tableau's parts can be merged into the three constraints
  // by hand. The caller stores the results in the copy.
  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr em = exprs(self);
  FlatHierarchy_ptr fh = FlatHierarchy_create(self->st);
  BoolSexpFsm_ptr tableau = nullptr;
  try {
    MasterWffRewriter_ptr rw = MasterWffRewriter_create(env);
    try {
      Pair_ptr rewritten = MasterWffRewriter_rewrite_formula(
          rw, self->st, WFF_REWRITE_METHOD_STANDARD, WFF_REWRITER_REWRITE_INPUT_NEXT, self->layer,
          fh, f, LTLSPEC, true, false);
      f = static_cast<node_ptr>(Pair_get_first(rewritten));
      Pair_destroy(rewritten);
    } catch (...) {
      MasterWffRewriter_destroy(rw);
      throw;
    }
    MasterWffRewriter_destroy(rw);
    node_ptr context = nullptr;
    // The context is handed over separately, so that the negation goes around the bare formula.
    if (f != nullptr && node_get_type(f) == CONTEXT) {
      context = car(f);
      f = cdr(f);
    }
    // Negated because the circuit looks for a counterexample: a run of the model on which the
    // formula fails.
    Ltl_spec_to_hierarchy(env, ExprMgr_not(em, f), context, ltl2smv, self->layer, fh);
    const char* name = SymbLayer_get_name(self->layer);
    BoolEnc_ptr be = bool_enc(self);
    // The tableau's variables need an encoding before its Boolean machine can be built, first in
    // the Boolean encoding and then in the BDD one.
    if (!BaseEnc_layer_occurs(BASE_ENC(be), name)) BaseEnc_commit_layer(BASE_ENC(be), name);
    if (!BaseEnc_layer_occurs(BASE_ENC(self->enc), name)) {
      BaseEnc_commit_layer(BASE_ENC(self->enc), name);
    }
    tableau = BoolSexpFsm_create(fh, FlatHierarchy_get_vars(fh), self->enc, self->layer);
  } catch (...) {
    FlatHierarchy_destroy(fh);
    throw;
  }
  init = ExprMgr_and_nil(em, SexpFsm_get_init(sexp(tableau)), init);
  trans = ExprMgr_and_nil(em, SexpFsm_get_trans(sexp(tableau)), trans);
  invar = ExprMgr_and_nil(em, SexpFsm_get_invar(sexp(tableau)), invar);
  // Prepended: TRUE, valid, the model's conditions last first, then the
  // tableau's last first.
  std::vector<node_ptr> signals;
  for (node_ptr j = SexpFsm_get_justice(sexp(tableau)); j != nullptr; j = cdr(j)) {
    // Joined with valid so that a loop on which the constraints were broken does not count as a
    // fair run.
    signals.insert(signals.begin(), ExprMgr_and(em, car(j), self->valid));
  }
  for (node_ptr j = SexpFsm_get_justice(sexp(self->fsm)); j != nullptr; j = cdr(j)) {
    signals.insert(signals.begin(), ExprMgr_and(em, car(j), self->valid));
  }
  signals.insert(signals.begin(), self->valid);
  // Keeps the list longer than one entry, so that finish writes a justice property even if there
  // are no fairness conditions.
  signals.insert(signals.begin(), ExprMgr_true(em));
  self->signals = signals;
  BoolSexpFsm_destroy(tableau);
  FlatHierarchy_destroy(fh);
}

// Only Boolean connectives over the circuit's own symbols and the
// definitions its reader made.
bool over_circuit(Smv2Aig_ptr self, Aig2Smv_ptr reader, node_ptr e,
                  const std::unordered_set<node_ptr>& symbols, std::unordered_set<node_ptr>& seen) {
  // A node seen before adds nothing new: had it failed, the search would already have stopped with
  // false.
  if (e == nullptr || !seen.insert(e).second) return true;
  switch (node_get_type(e)) {
    case TRUE:
    case FALSE:
      return true;
    case CASE:
    case IFTHENELSE:
    case COLON:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case NOT:
      return over_circuit(self, reader, car(e), symbols, seen) &&
             over_circuit(self, reader, cdr(e), symbols, seen);
    case DOT:
      if (symbols.contains(e)) return true;
      // A name outside the table is still accepted if it is a definition, which shows by its
      // expansion being different from the name itself.
      return Aig2Smv_expand_defines(reader, e) != e;
    default:
      return false;
  }
}

// The x of NOT (G F x1 AND ... AND G F xk), left to right; false for any
// other shape.
bool justice_operands(node_ptr e, std::vector<node_ptr>& out) {
  if (e == nullptr) return false;
  if (node_get_type(e) == AND) {
    // A failed match can leave operands in the list, so the list is of use only after a true
    // result.
    return justice_operands(car(e), out) && justice_operands(cdr(e), out);
  }
  if (node_get_type(e) == G && car(e) != nullptr && node_get_type(car(e)) == F) {
    out.push_back(car(car(e)));
    return true;
  }
  return false;
}

// A model read from an AIGER file, with a property over that circuit, is
// written over the file's own literals.
bool fast_path(Smv2Aig_ptr self, Prop_Type type, node_ptr p) {
  KorvuEnv_ptr env = env_of(self);
  // No AIGER file was read in this environment, so the general conversion has to be used.
  if (!KorvuEnv_has_value(env, AIG_CONVERTER_KEY)) return false;
  auto* reader = static_cast<Aig2Smv_ptr>(KorvuEnv_get_value(env, AIG_CONVERTER_KEY));
  const quorvex::aiger* a = Aig2Smv_get_aiger(reader);
  std::unordered_set<node_ptr> symbols;
  for (const auto* section : {&a->inputs, &a->latches, &a->outputs}) {
    for (const quorvex::aiger_symbol& x : *section) {
      // The lowest bit is cleared because an output may name a negated literal, whereas the table
      // is to hold the plain symbols.
      symbols.insert(Aig2Smv_get_symbol(reader, x.lit & ~1U));
    }
  }
  for (const quorvex::aiger_and& g : a->ands) symbols.insert(Aig2Smv_get_symbol(reader, g.lhs));
  if (p != nullptr && node_get_type(p) == CONTEXT) p = cdr(p);
  std::vector<node_ptr> taken;
  if (type == Prop_Invar) {
    taken.push_back(p);
  } else if (p == nullptr || node_get_type(p) != NOT || !justice_operands(car(p), taken)) {
    return false;
  }
  std::unordered_set<node_ptr> seen;
  for (node_ptr x : taken) {
    if (!over_circuit(self, reader, x, symbols, seen)) return false;
  }
  ExprMgr_ptr em = exprs(self);
  if (type == Prop_Invar) {
    // Definitions are expanded so that the translation meets variables and connectives, not names.
    // An invariant is reported bad where its negation holds.
    self->signals = {ExprMgr_not(em, Aig2Smv_expand_defines(reader, p))};
  } else {
    self->signals = {ExprMgr_true(em)};
    for (node_ptr x : taken) self->signals.push_back(Aig2Smv_expand_defines(reader, x));
  }
  // Nothing is copied yet; this flag sends the later conversion down the copying branch.
  self->from_aiger = true;
  return true;
}

// The read circuit copied with its literals; the signals go on top.
void copy_circuit(Smv2Aig_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env), "smv2aig: using fast conversion from the input aiger\n");
  }
  auto* reader = static_cast<Aig2Smv_ptr>(KorvuEnv_get_value(env, AIG_CONVERTER_KEY));
  const quorvex::aiger* a = Aig2Smv_get_aiger(reader);
  for (const quorvex::aiger_symbol& in : a->inputs) {
    node_ptr v = Aig2Smv_get_symbol(reader, in.lit);
    quorvex::aiger_add_input(self->aiger, in.lit, nullptr);
    self->inputs.insert(v);
    // Entries for the existing symbols make the signals resolve to the file's literals instead of
    // getting new ones.
    self->lits[v] = in.lit;
    self->lit_to_var[in.lit] = v;
    self->position[++self->num_inputs_added] = v;
  }
  for (const quorvex::aiger_symbol& l : a->latches) {
    node_ptr v = Aig2Smv_get_symbol(reader, l.lit);
    quorvex::aiger_add_latch(self->aiger, l.lit, l.next, nullptr);
    // The reset is copied as it stands, so start values of 0, 1 or undetermined are kept.
    quorvex::aiger_add_reset(self->aiger, l.lit, l.reset);
    self->lits[v] = l.lit;
    self->lit_to_var[l.lit] = v;
    self->position[++self->num_latches_added + static_cast<unsigned>(a->inputs.size())] = v;
  }
  for (const quorvex::aiger_symbol& c : a->constraints) {
    quorvex::aiger_add_constraint(self->aiger, c.lit, nullptr);
  }
  for (const quorvex::aiger_symbol& f : a->fairness) {
    quorvex::aiger_add_fairness(self->aiger, f.lit, nullptr);
  }
  for (const quorvex::aiger_and& g : a->ands) {
    quorvex::aiger_add_and(self->aiger, g.lhs, g.rhs0, g.rhs1);
    self->lits[Aig2Smv_get_symbol(reader, g.lhs)] = g.lhs;
  }
  for (const quorvex::aiger_symbol& o : a->outputs) {
    // An output's literal may be odd; it is stored unchanged, so its name stands for the negated
    // value.
    self->lits[Aig2Smv_get_symbol(reader, o.lit)] = o.lit;
  }
  // New gates start just above the circuit's own variables. With a largest variable of 5 the next
  // literal is 12, and if none is added, finish computes 5 again.
  self->next_literal = 2 * a->maxvar + 2;
}
}  // namespace

// Builds an empty converter. The machine is copied because setting the property rewrites its
// constraints; the encoding must outlive the converter, which uses it again when it is destroyed.
Smv2Aig_ptr Smv2Aig_create(BddEnc_ptr enc, BoolSexpFsm_ptr fsm) {
  auto* self = new Smv2Aig_TAG();
  KorvuEnv_ptr env = node_env_of(enc);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = smv2aig_finalize;
  self->fsm = BoolSexpFsm_copy(fsm);
  self->enc = enc;
  self->st = SexpFsm_get_symb_table(sexp(self->fsm));
  self->hierarchy = SexpFsm_get_hierarchy(sexp(self->fsm));
  self->layer = SymbTable_create_layer(self->st, nullptr, SYMB_LAYER_POS_DEFAULT);
  // Registering the layer with the artifacts lets variables declared later in it count as part of
  // the model.
  SymbTable_layer_add_to_class(self->st, SymbLayer_get_name(self->layer), ARTIFACTS_LAYERS_CLASS);
  self->aiger = quorvex::aiger_init();
  NodeMgr_ptr nmgr = nodes(self);
  self->initialized = NodeMgr_find_node(nmgr, DOT, nullptr, sym_intern(env, "__aig_initialized__"));
  self->valid = NodeMgr_find_node(nmgr, DOT, nullptr, sym_intern(env, "__aig_model_valid__"));
  self->property_set = false;
  self->converted = false;
  self->from_aiger = false;
  // The first literal above the two constants.
  self->next_literal = 2;
  self->num_inputs_added = 0;
  self->num_latches_added = 0;
  return self;
}

void Smv2Aig_destroy(Smv2Aig_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Fixes what the circuit reports, and may be called once per converter. It prepares expressions
// without emitting gates; the gates wait for the first query.
void Smv2Aig_set_property(Smv2Aig_ptr self, Prop_ptr prop) {
  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr em = exprs(self);
  NodeMgr_ptr nmgr = nodes(self);
  if (self->property_set) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "smv2aig: the property is already set");
  }
  const Prop_Type type = Prop_get_type(prop);
  if (type != Prop_Invar && type != Prop_Ltl) {
    ErrorMgr_rpterr(node_env_error_mgr(env),
                    "only invariant and LTL properties can be written as AIGER circuits");
  }
  node_ptr init = SexpFsm_get_init(sexp(self->fsm));
  node_ptr trans = SexpFsm_get_trans(sexp(self->fsm));
  node_ptr invar = SexpFsm_get_invar(sexp(self->fsm));
  node_ptr p = Compile_FlattenSexp(self->st, Prop_get_expr_core(prop), nullptr);
  // Tried before anything is added to the machine, because this path uses neither the hierarchy
  // nor the layer.
  if (fast_path(self, type, p)) {
    self->property_set = true;
    return;
  }
  // Taken from the flattened formula before it is made Boolean, so the names are scalar ones.
  collect(self, p, self->prop_deps);

  if (type == Prop_Invar) {
    // Inputs or next values: the property is checked through a monitor.
    const bool needs_monitor = Prop_needs_rewriting(self->st, prop);
    node_ptr checked;
    if (needs_monitor) {
      // A monitor m holds, one step later, what p said of a step and its
      // inputs: init m, next(m) = p; the circuit checks m.
      node_ptr m = SymbTable_get_fresh_symbol_name(self->st, "aig_invar_monitor_var");
      SymbLayer_declare_state_var(self->layer, m, SymbTablePkg_boolean_type(env));
      const char* name = SymbLayer_get_name(self->layer);
      BoolEnc_ptr be = bool_enc(self);
      if (!BaseEnc_layer_occurs(BASE_ENC(be), name)) BaseEnc_commit_layer(BASE_ENC(be), name);
      if (!BaseEnc_layer_occurs(BASE_ENC(self->enc), name)) {
        BaseEnc_commit_layer(BASE_ENC(self->enc), name);
      }
      // m starts true because nothing has been judged yet. If p fails in model step 3, m is false
      // in step 4 and the circuit reports it there.
      init = ExprMgr_and(em, init, m);
      trans = ExprMgr_and(em, trans,
                          Compile_expr2bexpr(self->enc, self->layer,
                                             ExprMgr_iff(em, ExprMgr_next(em, m, self->st), p)));
      FlatHierarchy_add_var(self->hierarchy, m);
      checked = m;
    } else {
      checked = Compile_expr2bexpr(self->enc, self->layer, p);
    }
    // Equals valid AND NOT checked: a state counts as bad only when a genuine run of the model has
    // led to it.
    self->signals = {ExprMgr_not(em, ExprMgr_implies(em, self->valid, checked))};
  } else {
    // The tableau is made of the scalar formula; its machine is Boolean.
    set_ltl(self, NodeMgr_find_node(nmgr, CONTEXT, nullptr, p), init, trans, invar);
  }
  // The conversion reads the constraints from the hierarchy, so the additions made for the
  // property must be stored there.
  FlatHierarchy_set_init(self->hierarchy, init);
  FlatHierarchy_set_trans(self->hierarchy, trans);
  FlatHierarchy_set_invar(self->hierarchy, invar);
  self->property_set = true;
}

// The circuit stays the converter's and is released with it; the caller must not free it.
quorvex::aiger* Smv2Aig_get_aiger_manager(Smv2Aig_ptr self) {
  do_conversion(self);
  return self->aiger;
}

bool Smv2Aig_dump(Smv2Aig_ptr self, FILE* out, bool binary) {
  do_conversion(self);
  return quorvex::aiger_write_to_file(
      self->aiger, binary ? quorvex::aiger_binary_mode : quorvex::aiger_ascii_mode, out);
}

node_ptr Smv2Aig_lit_to_var_internal(Smv2Aig_ptr self, unsigned literal, bool) {
  do_conversion(self);
  // Clearing the lowest bit makes 7 and 6 name the same variable. Constants and gates have no
  // entry and give null.
  auto it = self->lit_to_var.find(literal & ~1U);
  return it == self->lit_to_var.end() ? nullptr : it->second;
}

node_ptr Smv2Aig_lit_to_var(Smv2Aig_ptr self, unsigned literal, bool reencoded) {
  node_ptr v = Smv2Aig_lit_to_var_internal(self, literal, reencoded);
  // A literal without a variable is reported on standard output and still returned as null.
  if (v == nullptr) printf("Error: %u (%d)", literal, reencoded ? 1 : 0);
  return v;
}

// Finds variables and also translated subexpressions. An unknown expression gives 0, which is the
// literal of false as well.
unsigned Smv2Aig_var_to_lit(Smv2Aig_ptr self, node_ptr expr) {
  do_conversion(self);
  auto it = self->lits.find(expr);
  return it == self->lits.end() ? 0 : it->second;
}

bool Smv2Aig_is_variable_aux(Smv2Aig_ptr self, node_ptr var) {
  return SymbLayer_is_symbol_in_layer(self->layer, var);
}

// With a name, writes this converter's circuit and ignores the property list; without one, writes
// one file per property through a temporary converter. The result lists the files written, as
// copied path strings stored in the place of nodes.
NodeList_ptr Smv2Aig_write_aig(Smv2Aig_ptr self, bool binary, const char* name,
                               const char* directory, const char* prefix, NodeList_ptr props) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  const std::string dir = directory != nullptr ? directory : ".";
  const char* ext = binary ? "aig" : "aag";
  NodeList_ptr written = NodeList_create();
  auto write = [&](Smv2Aig_ptr conv, const std::string& path) {
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) {
      StreamMgr_print_error(streams, "File %s cannot be opened for writing\n", path.c_str());
      return false;
    }
    const bool ok = Smv2Aig_dump(conv, f, binary);
    // Closed even after a failed dump, and its result counts too, because buffered data may fail
    // to reach the disk only at this point.
    const bool closed = fclose(f) == 0;
    if (!ok || !closed) {
      StreamMgr_print_error(streams, "File %s cannot be written\n", path.c_str());
      return false;
    }
    NodeList_append(written, reinterpret_cast<node_ptr>(util_strsav(path.c_str())));
    return true;
  };
  if (name != nullptr) {
    write(self, dir + "/" + name + "." + ext);
    return written;
  }
  // The environment's machine is used, not this converter's copy, which may already carry the
  // constraints of another property.
  auto* fsm = fsm_env_bool_fsm(env);
  int counter = 0;
  for (ListIter_ptr it = NodeList_get_first_iter(props); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    auto* prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
    Smv2Aig_ptr conv = Smv2Aig_create(self->enc, fsm);
    try {
      Smv2Aig_set_property(conv, prop);
      // With prefix p, an invariant followed by an LTL property gives p_invar_0.aag and
      // p_ltl_1.aag in text form.
      const std::string path = dir + "/" + (prefix != nullptr ? prefix : "") + "_" +
                               (Prop_get_type(prop) == Prop_Invar ? "invar" : "ltl") + "_" +
                               std::to_string(counter) + "." + ext;
      // The number moves on only after a successful write, so the names of the written files are
      // numbered without gaps.
      if (write(conv, path)) ++counter;
    } catch (...) {
      // The converter has a layer in the shared symbol table, so it must be destroyed before the
      // error travels on.
      Smv2Aig_destroy(conv);
      throw;
    }
    Smv2Aig_destroy(conv);
  }
  return written;
}

bool Smv2Aig_is_from_aiger(Smv2Aig_ptr self) {
  // Known as soon as the property is set; the conversion need not have run.
  return self->from_aiger;
}

/*
 * Turns a table of failure events into gates and basic faults, prints them as text, as an SMV
 * model or as a fault tree, and computes minimal cut sets with BDDs. The printing path normalizes
 * the table, checks that no event depends on itself, walks the definitions from the top event and
 * hands the resulting TeskGates to a printer. Normalizing comes first because events are looked up
 * by node pointer, so one name must have one shape. The BDD path is separate: one function reduces
 * a condition to its minimal assignments, another turns a BDD over failure variables back into a
 * disjunction of cut sets. Whether a name is a failure is decided by its printed text throughout.
 */
#include "fenk/core/cfta/failuresUtil.h"

#include <cstdio>
#include <set>
#include <string>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/saProb.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// A file of the fault tree that cannot be written ends the command with a
// plain error: no input line is at fault.
[[noreturn]] void unwritten(KorvuEnv_ptr env, const std::string& message) {
  StreamMgr_print_error(node_env_streams(env), "%s\n", message.c_str());
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Events are compared and used as map keys by pointer further down, which relies on the node
// manager giving back one node for equal kind and children.
node_ptr mk(KorvuEnv_ptr env, int kind, node_ptr a, node_ptr b) {
  return NodeMgr_find_node(node_env_node_mgr(env), kind, a, b);
}

node_ptr atom_of(KorvuEnv_ptr env, const std::string& text) {
  auto* strings = utils_env_string_mgr(env);
  return mk(env, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())),
            nullptr);
}

// A bare ARRAY node does not count as a name, so the walkers below descend into it; an array
// element is taken as part of a name only inside a DOT.
bool is_name(node_ptr n) {
  return n != nullptr && (node_get_type(n) == ATOM || node_get_type(n) == DOT);
}

bool is_failure_text(const std::string& text) {
  return text.find("FAILURE_O") != std::string::npos || text.find("FAILURE_I") != std::string::npos;
}

// The test runs on the printed text, so a whole formula that mentions a failure name anywhere also
// passes. compute_gates depends on this when it tests a definition rather than a name.
bool is_failure(KorvuEnv_ptr env, node_ptr n) {
  return n != nullptr && is_failure_text(my_sprint_node(env, n));
}

// Leaves of the expression language: constants and the like.
bool is_leaf(node_ptr n) {
  return n == nullptr || node_is_leaf(n);
}

// The parts of a dotted name in order: atoms, and an element of an array
// of instances (r[0] in r[0].c) as one part with its indices, so that
// prefixing and normalizing keep which element a name belongs to.
void atoms_of_name(KorvuEnv_ptr env, node_ptr n, std::vector<node_ptr>* out) {
  if (n == nullptr) return;
  if (node_get_type(n) == ATOM) {
    out->push_back(n);
    return;
  }
  if (node_get_type(n) == DOT) {
    atoms_of_name(env, car(n), out);
    atoms_of_name(env, cdr(n), out);
    return;
  }
  if (node_get_type(n) == ARRAY) {
    // The index belongs to the last part the array expression contributed: a.r[0], held as an
    // ARRAY over a.r, gives the parts a and r[0]. If nothing was contributed there is no part to
    // wrap and the index is dropped.
    const size_t before = out->size();
    atoms_of_name(env, car(n), out);
    if (out->size() > before) out->back() = mk(env, ARRAY, out->back(), cdr(n));
  }
}

// Folds the parts from the left into one context, so equal part lists give equally shaped names
// whatever nesting they came from. An empty list gives null.
node_ptr chain(KorvuEnv_ptr env, const std::vector<node_ptr>& atoms) {
  node_ptr res = nullptr;
  for (node_ptr a : atoms) {
    node_ptr part = node_get_type(a) == ATOM ? NodeMgr_find_atom(node_env_node_mgr(env), a) : a;
    res = CompileFlatten_concat_contexts(env, res, part);
  }
  return res;
}

}  // namespace

// The suffix goes on the last part of the name and inside its index: with suffix S, a.b becomes
// a.b-S and a.b[0] becomes a.b-S[0]. Null and other node kinds are reported as an error.
node_ptr TeskFailuresUtil_variable_add_fault(KorvuEnv_ptr env, node_ptr name, const char* suffix) {
  switch (name == nullptr ? -1 : node_get_type(name)) {
    case ATOM:
      return atom_of(env, my_sprint_node(env, name) + "-" + suffix);
    case DOT:
      return mk(env, DOT, car(name), TeskFailuresUtil_variable_add_fault(env, cdr(name), suffix));
    case ARRAY:
      return mk(env, ARRAY, TeskFailuresUtil_variable_add_fault(env, car(name), suffix), cdr(name));
    default:
      ErrorMgr_rpterr(node_env_error_mgr(env), "reached invalid code");
  }
}

node_ptr TeskFailuresUtil_expr_add_prefix(KorvuEnv_ptr env, node_ptr expr, node_ptr prefix,
                                          bool skip_first) {
  if (expr == nullptr || prefix == nullptr) return expr;
  if (is_name(expr)) {
    std::vector<node_ptr> atoms;
    atoms_of_name(env, prefix, &atoms);
    std::vector<node_ptr> own;
    atoms_of_name(env, expr, &own);
    // With prefix a.b, the name x.c becomes a.b.x.c, or a.b.c when skip_first drops its own first
    // part. A name of one part is then replaced by the prefix alone.
    atoms.insert(atoms.end(), own.begin() + (skip_first && !own.empty() ? 1 : 0), own.end());
    return chain(env, atoms);
  }
  if (is_leaf(expr)) return expr;
  return mk(env, node_get_type(expr),
            TeskFailuresUtil_expr_add_prefix(env, car(expr), prefix, skip_first),
            TeskFailuresUtil_expr_add_prefix(env, cdr(expr), prefix, skip_first));
}

// Rebuilds each dotted name through atoms_of_name and chain, leaving operators as they are, so
// that the same name reached by two routes ends up as the same pointer. Map lookups on events need
// both the key and the name looked up to have passed through here.
node_ptr TeskFailuresUtil_expr_normalize(KorvuEnv_ptr env, node_ptr expr) {
  if (expr == nullptr || (is_leaf(expr) && node_get_type(expr) != DOT)) return expr;
  if (node_get_type(expr) == ATOM) return NodeMgr_find_atom(node_env_node_mgr(env), expr);
  if (node_get_type(expr) == DOT) {
    std::vector<node_ptr> atoms;
    atoms_of_name(env, expr, &atoms);
    return chain(env, atoms);
  }
  return mk(env, node_get_type(expr), TeskFailuresUtil_expr_normalize(env, car(expr)),
            TeskFailuresUtil_expr_normalize(env, cdr(expr)));
}

bool TeskFailuresUtil_is_failure_port(KorvuEnv_ptr, const char* name) {
  return name != nullptr && is_failure_text(name);
}

int TeskFailuresUtil_get_failure_port_direction(void*, const char* name) {
  const std::string text = name == nullptr ? "" : name;
  // FAILURE_O is tested first, so a name containing both texts yields 1. A null name is treated as
  // empty and yields 0.
  if (text.find("FAILURE_O") != std::string::npos) return 1;
  if (text.find("FAILURE_I") != std::string::npos) return 2;
  return 0;
}

// Splits dotted names into their atoms, so a.b & c gives a, b, c in that order. Repeated atoms are
// kept.
void expr_to_alist(node_ptr expr, std::vector<node_ptr>* list) {
  if (expr == nullptr) return;
  if (node_get_type(expr) == ATOM) {
    list->push_back(expr);
    return;
  }
  if (is_leaf(expr)) return;
  expr_to_alist(car(expr), list);
  expr_to_alist(cdr(expr), list);
}

// Collects whole failure names, including negated ones, and keeps duplicates;
// compute_minimal_cutsets tolerates them because conjoining the same constraint twice changes
// nothing.
void get_failure_variables(KorvuEnv_ptr env, node_ptr expr, std::vector<node_ptr>* list) {
  if (expr == nullptr) return;
  if (is_name(expr)) {
    if (is_failure(env, expr)) list->push_back(expr);
    return;
  }
  if (is_leaf(expr)) return;
  get_failure_variables(env, car(expr), list);
  get_failure_variables(env, cdr(expr), list);
}

// Null as a result means that nothing is left. A negation vanishes with its operand, and an
// operator that loses one side collapses to the other: (a & !b) & c becomes a & c, while !a & !b
// becomes null, which the caller has to interpret.
node_ptr remove_false(KorvuEnv_ptr env, node_ptr expr) {
  if (expr == nullptr || is_name(expr) || is_leaf(expr)) return expr;
  if (node_get_type(expr) == NOT) return nullptr;
  node_ptr l = remove_false(env, car(expr));
  node_ptr r = remove_false(env, cdr(expr));
  if (l == nullptr) return r;
  if (r == nullptr) return l;
  return mk(env, node_get_type(expr), l, r);
}

void formula_get_leaves(node_ptr expr, std::vector<node_ptr>* list) {
  if (expr == nullptr) return;
  if (is_name(expr)) {
    list->push_back(expr);
    return;
  }
  // A negated dotted name contributes nothing here, so a.b & !a.c gives only a.b. event_leaves is
  // the walk that also reaches negated names.
  if (node_get_type(expr) == NOT && car(expr) != nullptr && node_get_type(car(expr)) == DOT) return;
  if (is_leaf(expr)) return;
  formula_get_leaves(car(expr), list);
  formula_get_leaves(cdr(expr), list);
}

// Flattens nested nodes of one kind into a single operand list: (a | b) | (c & d) with OR gives a,
// b and c & d. An operand of another kind is kept whole and not searched further.
static void chain_operands(node_ptr n, int kind, std::vector<node_ptr>* list) {
  for (node_ptr c : {car(n), cdr(n)}) {
    if (c == nullptr) continue;
    if (node_get_type(c) == kind) {
      chain_operands(c, kind, list);
    } else {
      list->push_back(c);
    }
  }
}

// For an operator kind, returns the operands of the outermost chains of that operator; names
// outside such a chain are not reported, so a & b searched for OR gives an empty list. A kind of
// -1 matches no operator and instead gathers names and the constants TRUE and FALSE.
void get_all_subtrees(node_ptr expr, int kind, std::vector<node_ptr>* list) {
  if (expr == nullptr) return;
  const int k = node_get_type(expr);
  if (k == TRUE || k == FALSE) {
    list->push_back(expr);
    return;
  }
  if (kind == -1 && is_name(expr)) {
    list->push_back(expr);
    return;
  }
  if (is_name(expr) || is_leaf(expr)) return;
  if (k == kind) {
    chain_operands(expr, kind, list);
    return;
  }
  get_all_subtrees(car(expr), kind, list);
  get_all_subtrees(cdr(expr), kind, list);
}

namespace {

// Every name of a definition, negated or not, left to right. An environment
// event may hold where another part's environment does not fail (the
// literal !x.c-FAILURE_I): that event must be reached too, or the written
// model names a variable it neither defines nor declares.
void event_leaves(node_ptr expr, std::vector<node_ptr>* list) {
  if (expr == nullptr) return;
  if (is_name(expr)) {
    list->push_back(expr);
    return;
  }
  if (is_leaf(expr)) return;
  event_leaves(car(expr), list);
  event_leaves(cdr(expr), list);
}

// Refuses definitions in which an event is reachable from itself: the walk
// over them would not end.
void check_acyclic(KorvuEnv_ptr env, const std::map<node_ptr, node_ptr>& events, node_ptr top) {
  std::map<node_ptr, int> state;  // 1 on the path, 2 done
  std::vector<std::pair<node_ptr, size_t>> stack;
  std::map<node_ptr, std::vector<node_ptr>> leaves;
  auto leaves_of = [&](node_ptr e) -> const std::vector<node_ptr>& {
    auto it = leaves.find(e);
    if (it != leaves.end()) return it->second;
    // References into a std::map survive later insertions, so the list returned here stays valid
    // while other events are added.
    std::vector<node_ptr>& l = leaves[e];
    auto d = events.find(e);
    if (d != events.end()) event_leaves(d->second, &l);
    return l;
  };
  stack.emplace_back(top, 0);
  state[top] = 1;
  while (!stack.empty()) {
    // These names refer into the stack's storage. The state is therefore written before pop_back,
    // and the index is advanced before emplace_back, which may move the storage; neither name is
    // used after those calls.
    auto& [e, i] = stack.back();
    const std::vector<node_ptr>& l = leaves_of(e);
    if (i == l.size()) {
      state[e] = 2;
      stack.pop_back();
      continue;
    }
    node_ptr next = TeskFailuresUtil_expr_normalize(env, l[i++]);
    // State 1 means the event is still open on the current path, so reaching it closes a cycle:
    // with a := b and b := a, the walk from a meets a again below b. State 2 is an event already
    // finished by another path and is skipped.
    if (state[next] == 1) {
      // A fault of the computed events, not of a line of an input.
      StreamMgr_print_error(node_env_streams(env), "cyclic definition of the event %s\n",
                            my_sprint_node(env, next).c_str());
      ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
    }
    if (state[next] == 0) {
      state[next] = 1;
      stack.emplace_back(next, 0);
    }
  }
}

}  // namespace

// Expects event names, definitions and top to be normalized, as gates_of does. Walks breadth first
// from top and sorts what it reaches into gates, which have a definition, and basic faults, which
// have none. Both lists keep the order of discovery, so a top event with a definition comes first
// in g.order.
TeskGates compute_gates(KorvuEnv_ptr env, const std::map<node_ptr, node_ptr>& events,
                        node_ptr top) {
  check_acyclic(env, events, top);
  // Maps a definition back to the failure event it defines, so the walk can tell when the event it
  // is expanding is merely the content of another event.
  std::map<node_ptr, node_ptr> reverse;
  for (const auto& [e, f] : events) {
    if (is_failure(env, e)) reverse[f] = e;
  }
  std::map<node_ptr, node_ptr> renaming;
  TeskGates g;
  std::set<node_ptr> basic;
  std::set<node_ptr> done;
  std::vector<node_ptr> work = {top};
  // The list grows inside the loop, so it is walked by index; iterators could be invalidated by
  // push_back.
  for (size_t w = 0; w < work.size(); ++w) {
    node_ptr s = TeskFailuresUtil_expr_normalize(env, work[w]);
    // Each event is expanded once: its later occurrences add nothing.
    if (!done.insert(s).second) continue;
    auto fi = events.find(s);
    node_ptr f = fi == events.end() ? nullptr : fi->second;
    std::vector<node_ptr> leaves;
    event_leaves(f, &leaves);
    for (node_ptr a : leaves) {
      a = TeskFailuresUtil_expr_normalize(env, a);
      // A leaf without a definition may be known under the path of the event that s defines. If
      // m.o is defined as s, and s uses an undefined p.i, the leaf is matched to m.i: the path of
      // m.o with the last part of p.i. This is tried only when both names have the same number of
      // parts.
      if (events.count(a) == 0) {
        auto t = reverse.find(s);
        if (t != reverse.end()) {
          std::vector<node_ptr> aa;
          std::vector<node_ptr> ta;
          atoms_of_name(env, a, &aa);
          atoms_of_name(env, t->second, &ta);
          if (aa.size() == ta.size() && !aa.empty()) {
            ta.back() = aa.back();
            node_ptr renamed = chain(env, ta);
            // Recorded before the leaf is queued below, so that a leaf not yet expanded finds its
            // renaming when its own turn comes.
            if (renamed != a) renaming[a] = renamed;
          }
        }
      }
      work.push_back(a);
    }
    node_ptr d = nullptr;
    if (f != nullptr) {
      // A definition that mentions a failure is used as it stands. Otherwise it may be just the
      // name of another event, and that event's definition is taken instead: with top := e and e
      // := x-FAILURE_I, the gate of top is x-FAILURE_I. If no such event exists, the definition
      // itself is kept.
      if (is_failure(env, f)) {
        d = f;
      } else {
        auto ff = events.find(f);
        d = ff != events.end() ? ff->second : f;
      }
    }
    auto rn = renaming.find(s);
    // A renamed leaf takes the definition of the event it was matched to; if that one has none
    // either, the leaf becomes a basic fault.
    if (rn != renaming.end()) {
      auto fr = events.find(rn->second);
      d = fr == events.end() ? nullptr : fr->second;
    }
    if (d != nullptr) {
      // Defined events that are neither top nor a failure are walked for their leaves but get no
      // gate and are not listed as basic.
      if (g.gate.count(s) == 0 && (s == top || is_failure(env, s))) {
        g.gate[s] = d;
        g.order.push_back(s);
      }
    } else if (basic.insert(s).second) {
      g.basic.push_back(s);
    }
  }
  return g;
}

// Brings keys, definitions and top into the same normalized form before the walk, since
// compute_gates finds events by pointer. The expression is the second half of each table entry.
static TeskGates gates_of(KorvuEnv_ptr env, const TeskEventTable& table, node_ptr top) {
  std::map<node_ptr, node_ptr> events;
  for (const auto& [e, def] : table) {
    events[TeskFailuresUtil_expr_normalize(env, e)] =
        TeskFailuresUtil_expr_normalize(env, def.second);
  }
  return compute_gates(env, events, TeskFailuresUtil_expr_normalize(env, top));
}

// Prints the gates and basic faults to the output stream and builds the same content as model
// text, with gates under DEFINE and basic faults as boolean variables. The text goes to a file
// only if write_model is set, and prefix is not read otherwise.
void TeskFailuresUtil_print_hft(KorvuEnv_ptr env, const TeskEventTable& table, const char* prefix,
                                node_ptr top, bool write_model) {
  StreamMgr_ptr streams = node_env_streams(env);
  const TeskGates g = gates_of(env, table, top);
  std::string model = "MODULE main\n DEFINE\n";
  StreamMgr_print_output(streams, "\n\n");
  for (node_ptr e : g.order) {
    const std::string name = my_sprint_node(env, e);
    const std::string def = my_sprint_node(env, g.gate.at(e));
    model += "  " + name + " := " + def + ";\n";
    StreamMgr_print_output(streams, "Intermediate Event: %s := %s;\n", name.c_str(), def.c_str());
  }
  StreamMgr_print_output(streams, "\n");
  model += "VAR\n";
  for (node_ptr b : g.basic) {
    const std::string name = my_sprint_node(env, b);
    model += "  " + name + " : boolean;\n";
    StreamMgr_print_output(streams, "Basic Fault:        %s;\n", name.c_str());
  }
  if (!write_model) return;
  // The prefix is joined without a separator: "out_" gives out_model.smv, and a directory needs
  // its trailing slash.
  const std::string path = std::string(prefix) + "model.smv";
  if (!sa_write_whole(path, [&](FILE* f) { fputs(model.c_str(), f); }))
    unwritten(env, "Unable to create file " + path);
}

namespace {

// The literals of a cube: names, TRUE and FALSE as get_all_subtrees gives
// them, and a negated name whole. The tree has no negation: !x becomes an
// event of that description, where x alone, or x's gate, would say the
// opposite.
void literals_of(node_ptr expr, std::vector<node_ptr>* list) {
  if (expr != nullptr && node_get_type(expr) == NOT && is_name(car(expr))) {
    list->push_back(expr);
    return;
  }
  if (expr == nullptr || is_name(expr) || is_leaf(expr)) {
    get_all_subtrees(expr, -1, list);
    return;
  }
  literals_of(car(expr), list);
  literals_of(cdr(expr), list);
}

}  // namespace

// Builds an OR gate for each event, an AND gate for each disjunct that is not a basic fault, and
// leaves for the rest. A gate is expanded wherever it occurs, not shared, so the tree can be far
// larger than the number of gates; with more than 2000 gates nothing is generated.
void TeskFailuresUtil_print_hft_ftplus(KorvuEnv_ptr env, const TeskEventTable& table,
                                       const char* prefix, node_ptr top, const char* xml) {
  StreamMgr_ptr streams = node_env_streams(env);
  const TeskGates g = gates_of(env, table, top);
  if (g.order.size() > 2000) {
    StreamMgr_print_output(streams, "\nSKIP GENERATION OF FT+\n");
    return;
  }
  auto gate_name = [](int k) { return "G" + std::to_string(k); };
  auto is_basic = [&](node_ptr n) {
    n = TeskFailuresUtil_expr_normalize(env, n);
    for (node_ptr b : g.basic) {
      if (b == n) return true;
    }
    return false;
  };
  auto is_gate = [&](node_ptr n) {
    return g.gate.count(TeskFailuresUtil_expr_normalize(env, n)) != 0;
  };
  node_ptr t = TeskFailuresUtil_expr_normalize(env, top);
  FaultTree_ptr root = nullptr;
  if (g.gate.count(t) == 0) {
    StreamMgr_print_output(streams, "WARNING: %s not found\n", my_sprint_node(env, t).c_str());
    // Without a gate for the top event the tree is still written, as a single OR over a false
    // leaf, after a warning.
    root = ft_make_or(env, gate_name(1).c_str(), my_sprint_node(env, t).c_str(),
                      ft_list_cons(ft_make_false_leaf(env), ft_list_init()));
  } else {
    // G and E names draw on one counter, and n is the last number given out. For a root a | (b &
    // c) with only b a gate, the root is G1, number 2 is set aside for the AND, a becomes E3, the
    // AND becomes G2, b becomes G4 and c becomes E5. The next gate then starts from n = 5.
    int n = 1;
    std::vector<std::pair<node_ptr, int>> work = {{t, 1}};
    for (size_t w = 0; w < work.size(); ++w) {
      const auto [e, k] = work[w];
      // The lookup cannot fail: top was checked above, and an atom is queued only if is_gate
      // accepted it.
      node_ptr def = g.gate.at(TeskFailuresUtil_expr_normalize(env, e));
      std::vector<node_ptr> disjuncts;
      get_all_subtrees(def, OR, &disjuncts);
      // A definition without disjunction is one cube (splitting it into
      // its atoms would turn a conjunction into a disjunction).
      if (disjuncts.empty()) disjuncts.push_back(def);
      FaultTree_ptr gk = nullptr;
      if (root == nullptr) {
        root =
            ft_make_or(env, gate_name(k).c_str(), my_sprint_node(env, e).c_str(), ft_list_init());
        gk = root;
      } else {
        // The gate was attached empty when its parent was expanded and is filled now. Finding it
        // by name works because no number is given to two gates.
        gk = ft_search_by_name(root, gate_name(k).c_str());
      }
      // Sets aside one number per AND gate, directly after n, before any leaf takes one. The AND
      // gates below draw on that block through n while leaves and child gates count on through m.
      int m = n;
      for (node_ptr d : disjuncts) m += is_basic(d) ? 0 : 1;
      for (node_ptr d : disjuncts) {
        if (!is_basic(d)) continue;
        ++m;
        ft_add_child(gk, ft_make_leaf(env, ("E" + std::to_string(m)).c_str(),
                                      my_sprint_node(env, d).c_str(), "", ""));
      }
      std::vector<std::pair<node_ptr, int>> later;
      for (node_ptr d : disjuncts) {
        if (is_basic(d)) continue;
        ++n;
        FaultTree_ptr and_gate =
            ft_make_and(env, gate_name(n).c_str(), my_sprint_node(env, d).c_str(), ft_list_init());
        ft_add_child(gk, and_gate);
        std::vector<node_ptr> atoms;
        literals_of(d, &atoms);
        for (node_ptr a : atoms) {
          // Two passes over the literals place the child gates before the leaves under each AND
          // gate and number them in that order.
          if (!is_gate(a)) continue;
          ++m;
          ft_add_child(and_gate, ft_make_or(env, gate_name(m).c_str(),
                                            my_sprint_node(env, a).c_str(), ft_list_init()));
          later.emplace_back(a, m);
        }
        for (node_ptr a : atoms) {
          if (is_gate(a)) continue;
          ++m;
          ft_add_child(and_gate, ft_make_leaf(env, ("E" + std::to_string(m)).c_str(),
                                              my_sprint_node(env, a).c_str(), "", ""));
        }
      }
      work.insert(work.end(), later.begin(), later.end());
      n = m;
    }
  }
  StreamMgr_print_output(streams, "FT+ generated: %s\n", my_sprint_node(env, t).c_str());
  const int status = Sa_print_ft(env, nullptr, root, prefix, false, false, false, xml);
  // The tree is released before the status is acted on, because unwritten ends the command and
  // does not return.
  ft_free(&root);
  if (status != 0) unwritten(env, "the fault tree could not be written");
}

// Returns a disjunction with one conjunction of positive failure names per satisfying assignment,
// or FALSE if there is none. It does not minimize; a minimal result needs a BDD that
// compute_minimal_cutsets has already reduced. The argument is only read and stays the caller's to
// free.
node_ptr TeskFailuresUtil_construct_dnf(KorvuEnv_ptr env, bdd_ptr b) {
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // The support splits into the failure variables, enumerated, and the
  // rest, quantified away: a cut set names failures only.
  std::vector<node_ptr> names;
  std::vector<bdd_ptr> vars;
  bdd_ptr others = bdd_true(dd);
  bdd_ptr support = bdd_support(dd, b);
  // Each round takes the top variable off the support cube until the constant true remains. Names
  // and vars grow together, so names[i] is the name of vars[i]; the kept variables are freed at
  // the end, the others at once.
  while (!bdd_is_true(dd, support)) {
    const int index = bdd_index(dd, support);
    bdd_ptr var = bdd_new_var_with_index(dd, index);
    node_ptr name = BddEnc_get_var_name_from_index(enc, index);
    if (is_failure(env, name)) {
      names.push_back(name);
      vars.push_back(var);
    } else {
      bdd_ptr grown = bdd_cube_union(dd, others, var);
      bdd_free(dd, others);
      bdd_free(dd, var);
      others = grown;
    }
    bdd_ptr rest = bdd_cube_diff(dd, support, var);
    bdd_free(dd, support);
    support = rest;
  }
  bdd_free(dd, support);
  bdd_ptr projected = bdd_forsome(dd, b, others);
  bdd_free(dd, others);
  node_ptr res = ExprMgr_false(exprs);
  if (vars.empty()) {
    // Without failure variables the condition is constant: TRUE is the
    // empty cut set (the event happens with no failure at all).
    if (!bdd_is_false(dd, projected)) res = ExprMgr_true(exprs);
  } else if (!bdd_is_false(dd, projected)) {
    const int k = static_cast<int>(vars.size());
    // Counted over the k failure variables alone, since the others are already quantified away.
    // For a | b with k = 2 there are 3 assignments.
    const int count = static_cast<int>(bdd_count_minterm(dd, projected, k));
    std::vector<bdd_ptr> terms(static_cast<size_t>(count), nullptr);
    if (bdd_pick_all_terms(dd, projected, vars.data(), k, terms.data(), count) == 0) {
      for (bdd_ptr term : terms) {
        node_ptr minterm = nullptr;
        for (size_t i = 0; i < vars.size(); ++i) {
          // A term fixes every variable in vars, so a conjunction with the variable that comes out
          // false means the term holds it negated.
          bdd_ptr on = bdd_and(dd, term, vars[i]);
          node_ptr lit = bdd_is_false(dd, on) ? mk(env, NOT, names[i], nullptr) : names[i];
          bdd_free(dd, on);
          minterm = minterm == nullptr ? lit : mk(env, AND, minterm, lit);
        }
        // Dropping the negated literals turns a & !b into the cut set a. If every literal was
        // negated, null comes back and stands for the empty cut set, hence TRUE.
        node_ptr positive = remove_false(env, minterm);
        res = ExprMgr_or(exprs, positive == nullptr ? ExprMgr_true(exprs) : positive, res);
      }
    }
    for (bdd_ptr term : terms)
      if (term != nullptr) bdd_free(dd, term);
  }
  for (bdd_ptr var : vars) bdd_free(dd, var);
  bdd_free(dd, projected);
  return res;
}

// Keeps the satisfying assignments for which no proper subset of their failures also satisfies the
// condition. The next-state variables serve as a second copy of the assignment to compare with.
// For a | b, the set {a, b} is dropped because {a} suffices, and {a} and {b} remain. The caller
// owns the returned BDD.
bdd_ptr TeskFailuresUtil_compute_minimal_cutsets(KorvuEnv_ptr env, node_ptr condition) {
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr q = BddEnc_expr_to_bdd(enc, condition, nullptr);
  bdd_ptr q_next = BddEnc_state_var_to_next_state_var(enc, q);
  std::vector<node_ptr> fails;
  get_failure_variables(env, condition, &fails);
  // same: every failure keeps its value; fewer: a failure of the primed
  // copy is a failure of the current one.
  bdd_ptr same = bdd_true(dd);
  bdd_ptr fewer = bdd_true(dd);
  for (node_ptr v : fails) {
    bdd_ptr cur = BddEnc_expr_to_bdd(enc, v, nullptr);
    bdd_ptr next = BddEnc_state_var_to_next_state_var(enc, cur);
    bdd_ptr iff = bdd_iff(dd, cur, next);
    bdd_ptr imp = bdd_imply(dd, next, cur);
    bdd_and_accumulate(dd, &same, iff);
    bdd_and_accumulate(dd, &fewer, imp);
    for (bdd_ptr x : {cur, next, iff, imp}) bdd_free(dd, x);
  }
  // Assignments of the condition below which a strictly smaller one also
  // satisfies it. Every next-state copy is quantified, not only the
  // failures': the condition is expected over failures alone, and for any
  // other variable a smaller set under another value of it still counts.
  bdd_ptr strictly = bdd_not(dd, same);
  bdd_ptr smaller = bdd_and(dd, q_next, fewer);
  bdd_and_accumulate(dd, &smaller, strictly);
  bdd_and_accumulate(dd, &smaller, q);
  bdd_ptr cube = BddEnc_get_next_state_vars_cube(enc);
  // Quantifying the second copy away leaves a set over current variables only, which can then be
  // subtracted from q.
  bdd_ptr dominated = bdd_forsome(dd, smaller, cube);
  bdd_ptr not_dominated = bdd_not(dd, dominated);
  bdd_ptr res = bdd_and(dd, q, not_dominated);
  for (bdd_ptr x : {q, q_next, same, fewer, strictly, smaller, cube, dominated, not_dominated})
    bdd_free(dd, x);
  return res;
}

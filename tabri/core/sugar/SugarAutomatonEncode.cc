#include "tabri/core/sugar/SugarAutomatonEncode.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/SugarScc.h"
#include "tabri/core/sugar/sugarExpr_private.h"

namespace {

// The keys of the environment's counts of encodings and oracle variables.
const char* const kEncodingCount = "sugar_smv_encoding_count";
const char* const kOracleCount = "sugar_smv_oracle_count";

using Node = SugarAutomatonNode_ptr;
using Edge = SugarAutomatonEdge_ptr;

node_ptr atom(KorvuEnv_ptr env, const std::string& name) {
  return sugar_atom(env, name);
}

using Expr = SugarExpr;

std::string var_name(const char* prefix, int n, int id) {
  return std::string(prefix) + "_" + std::to_string(n) + "_" + std::to_string(id);
}

// An empty label reads every letter.
node_ptr label_formula(KorvuEnv_ptr env, const Expr& x, Edge e) {
  node_ptr f = get_formula_from_label(env, e->label);
  return f == nullptr ? x.t() : f;
}

bool in_array(array_t* nodes, Node n) {
  return sugar_node_array_contains(nodes, n);
}

// The disjunction over the initial conjunctions of the conjunction of
// their locations' variables. An empty conjunction accepts every word, so
// it stands for TRUE; no conjunction at all is FALSE.
node_ptr initial_condition(SugarAutomaton_ptr self, const Expr& x,
                           const std::function<node_ptr(Node)>& var) {
  node_ptr res = nullptr;
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = sugar_at<array_t*>(self->initial, i);
    node_ptr c = nullptr;
    for (int j = 0; j < array_n(term); ++j) c = x.conj(c, var(sugar_at<Node>(term, j)));
    res = x.disj(res, c == nullptr ? x.t() : c);
  }
  return res == nullptr ? x.f() : res;
}

// The breakpoint construction; with self_loops the non-accepting locations
// that form a component alone and loop on themselves (W) are treated more
// cheaply. A branch that leaves a location's component never comes back to
// it, so an obligation needs to follow a branch only inside the component
// it was owed in: an owed W location keeps its obligation in one bit c_<n>_<id>_
// (the counter atom, declared beside the L and R variables and counted in
// "R is empty") only while it takes an edge back to itself, and an edge of
// any other location into W discharges the obligation there. A run that
// stays on a W self-loop for ever therefore never empties R again, as the
// plain construction's R variable would ensure, and every other run keeps
// its breakpoints.
Sugar_Automaton_SMV_ptr get_smv(SymbTable_ptr st, SugarAutomaton_ptr self, int guard_inside,
                                bool self_loops) {
  KorvuEnv_ptr env = node_env_of(st);
  const Expr x{node_env_node_mgr(env)};
  const int n = static_cast<int>(KorvuEnv_next_count(env, kEncodingCount)) + 1;
  const auto nodes = sugar_items<Node>(self->nodes);
  auto qL = [&](Node s) {
    return build_statevariable(env, s->id, ("qL_" + std::to_string(n) + "_").c_str());
  };
  auto qR = [&](Node s) {
    return build_statevariable(env, s->id, ("qR_" + std::to_string(n) + "_").c_str());
  };
  // The counter bits carry n too: two encodings in one model must not share them.
  auto counter = [&](Node s) {
    return atom(env, "c_" + std::to_string(n) + "_" + std::to_string(s->id) + "_");
  };
  Sugar_Automaton_SMV_ptr r = Sugar_Automaton_SMVCreate(env);

  Set_t deps = Set_MakeEmpty();
  for (Node s : nodes)
    for (Edge e : sugar_items<Edge>(s->out_edges)) {
      Set_t more = extract_atoms(st, get_formula_from_label(env, e->label));
      deps = Set_Union(deps, more);
      Set_ReleaseSet(more);
    }
  NodeList_ptr dep_list = Set_Set2List(deps);
  NODE_LIST_FOREACH(dep_list, it) NodeList_append(r->symbols, NodeList_get_elem_at(dep_list, it));
  Set_ReleaseSet(deps);

  array_t* K = self->accepting;
  for (int i = 0; i < array_n(K); ++i) r->F = x.cons(qL(sugar_at<Node>(K, i)), r->F);
  std::vector<Node> W;
  if (self_loops) {
    SugarSccPartition_ptr parts = SugarAutomatonFindSCCs(self);
    W = sugar_items<Node>(parts->first);
    SugarSccPartition_free(parts);
    r->counter_symbol = atom(env, "__counter__" + std::to_string(n));
  }
  auto in_W = [&](Node s) { return std::find(W.begin(), W.end(), s) != W.end(); };
  r->Rempty_symbol = atom(env, "__Rempty__" + std::to_string(n));
  // The locations that owe, each with its obligation variable.
  std::vector<std::pair<Node, node_ptr>> owing;
  node_ptr C = nullptr;
  for (Node s : nodes) {
    if (!in_array(K, s)) {
      node_ptr o;
      if (in_W(s)) {
        o = counter(s);
        C = x.cons(o, C);
      } else {
        o = qR(s);
        r->R = x.cons(o, r->R);
      }
      owing.emplace_back(s, o);
      r->LR = x.cons(o, r->LR);
      r->Rempty = x.conj(r->Rempty, x.neg(o));
    }
    r->L = x.cons(qL(s), r->L);
    r->LR = x.cons(qL(s), r->LR);
  }
  StreamMgr_ptr streams = node_env_streams(env);
  if (owing.empty()) {
    StreamMgr_print_output(streams, "-- Set R is empty!!!!\n");
    r->Rempty = x.t();
  }
  if (C != nullptr) {
    MasterPrinter_ptr printer = node_env_wff_printer(env);
    StreamMgr_print_error(streams, "\nCOUNTER RANGE: ");
    StreamMgr_nprint_error(streams, printer, "%N", C);
    StreamMgr_print_error(streams, "\n");
  }
  r->I = initial_condition(self, x, qL);

  for (Node s : nodes) {
    node_ptr w = nullptr;
    for (Edge e : sugar_items<Edge>(s->out_edges)) {
      node_ptr step = label_formula(env, x, e);
      if (lsLength(e->targets) > 0)
        step = x.mk(AND, step, x.next(listofstates_makeAND(env, e->targets, "qL", n)));
      w = x.disj(w, step);
    }
    r->T = x.conj(r->T, w == nullptr ? x.neg(qL(s)) : x.imp(qL(s), w));
  }

  // What an owed copy in s needs of the targets of the edge it takes.
  auto owed_targets = [&](Node s, Edge e) {
    if (W.empty()) return listofstates_makeAND_R(env, e->targets, K, n);
    node_ptr res = nullptr;
    for (Node t : sugar_items<Node>(e->targets)) {
      node_ptr v = in_array(K, t) ? qL(t) : !in_W(t) ? qR(t) : t == s ? counter(t) : qL(t);
      res = x.conj(res, x.next(v));
    }
    return res == nullptr ? x.t() : res;
  };
  node_ptr G = nullptr;
  for (auto [s, o] : owing) G = x.conj(G, x.imp(qL(s), o));
  node_ptr A = G == nullptr ? x.t() : x.next(G);
  node_ptr TR = nullptr;
  for (auto [s, o] : owing) {
    node_ptr w = nullptr;
    for (Edge e : sugar_items<Edge>(s->out_edges))
      w = x.disj(w, x.mk(AND, label_formula(env, x, e), owed_targets(s, e)));
    node_ptr c = w == nullptr ? x.neg(o) : x.imp(o, w);
    if (w != nullptr && guard_inside == 1) c = x.imp(x.neg(r->Rempty_symbol), c);
    TR = x.conj(x.conj(TR, c), x.next(x.imp(o, qL(s))));
  }
  if (TR == nullptr) TR = x.t();

  if (r->F == nullptr) {
    const char* warn = "-- WARNING!!!!! WARNING!!!!! WARNING!!!!! WARNING!!!!! WARNING!!!!!\n";
    for (int i = 0; i < 4; ++i) StreamMgr_print_output(streams, "%s", warn);
    for (int i = 0; i < 4; ++i)
      StreamMgr_print_output(streams, "-- The set of accepting states is empty!!!!!\n");
    for (int i = 0; i < 4; ++i) StreamMgr_print_output(streams, "%s", warn);
  }
  node_ptr X = guard_inside == 1 ? TR : x.imp(x.neg(r->Rempty_symbol), TR);
  if (r->T == nullptr) r->T = x.t();
  r->TLR = x.mk(AND, r->T, x.mk(AND, x.imp(r->Rempty_symbol, A), X));
  return r;
}

}  // namespace

Sugar_Automaton_SMV_ptr Sugar_AutomatonGetSMV(SymbTable_ptr st, SugarAutomaton_ptr self,
                                              int guard_inside) {
  return self == nullptr ? nullptr : get_smv(st, self, guard_inside, false);
}

Sugar_Automaton_SMV_ptr Sugar_AutomatonGetSMV_opt(SymbTable_ptr st, SugarAutomaton_ptr self,
                                                  int guard_inside) {
  return self == nullptr ? nullptr : get_smv(st, self, guard_inside, true);
}

int compareLabels(array_t* a, array_t* b) {
  if (array_n(a) != array_n(b)) return array_n(a) - array_n(b);
  for (int i = 0; i < array_n(a); ++i) {
    SugarLabel_ptr p = sugar_label_at(a, i);
    SugarLabel_ptr q = sugar_label_at(b, i);
    const bool pn = p->name != nullptr;
    const bool qn = q->name != nullptr;
    if (pn != qn) return pn ? 1 : -1;
    if (pn) {
      const int c = strcmp(p->name, q->name);
      if (c != 0) return c;
    }
    if (p->negated != q->negated) return p->negated != 0 ? -1 : 1;
  }
  return 0;
}

Sugar_Automaton_SMV_ptr Sugar_AutomatonGetSMVD(KorvuEnv_ptr env, SugarAutomaton_ptr self) {
  if (self == nullptr) return nullptr;
  const Expr x{node_env_node_mgr(env)};
  auto qL = [&](Node s) { return build_statevariable(env, s->id, "qL"); };
  Sugar_Automaton_SMV_ptr r = Sugar_Automaton_SMVCreate(env);
  const auto nodes = sugar_items<Node>(self->nodes);
  for (Node s : nodes) r->L = x.cons(qL(s), r->L);
  for (int i = 0; i < array_n(self->accepting); ++i)
    r->F = x.conj(r->F, qL(sugar_at<Node>(self->accepting, i)));
  for (Node s : nodes)
    if (in_array(self->accepting, s)) r->Rempty = x.conj(r->Rempty, x.neg(qL(s)));
  if (r->Rempty == nullptr) r->Rempty = x.t();
  r->I = initial_condition(self, x, qL);
  for (Node s : nodes) {
    const auto out = sugar_items<Edge>(s->out_edges);
    const int m = static_cast<int>(out.size());
    // Edges grouped by label, groups in the order their labels first
    // appear; the oracle value counts down over the visit.
    std::vector<std::vector<Edge>> groups;
    for (Edge e : out) {
      auto g = groups.begin();
      while (g != groups.end() && compareLabels(g->front()->label, e->label) != 0) ++g;
      if (g == groups.end()) {
        groups.push_back({e});
      } else {
        g->push_back(e);
      }
    }
    // Within a group the edges are visited last first.
    for (auto& g : groups) std::reverse(g.begin(), g.end());
    node_ptr v = nullptr;
    if (m >= 2) {
      v = atom(env, "_psldet_psl_" + std::to_string(KorvuEnv_next_count(env, kOracleCount)));
      node_ptr range = x.mk(TWODOTS, x.mk(NUMBER, NODE_FROM_INT(1), nullptr),
                            x.mk(NUMBER, NODE_FROM_INT(m), nullptr));
      r->R = x.cons(x.mk(COLON, v, range), r->R);
    }
    node_ptr d = x.f();
    int c = m;
    for (const auto& g : groups) {
      node_ptr f = label_formula(env, x, g.front());
      for (Edge e : g) {
        node_ptr guard =
            v == nullptr ? f
                         : x.mk(AND, f, x.mk(EQUAL, v, x.mk(NUMBER, NODE_FROM_INT(c--), nullptr)));
        node_ptr step = guard;
        if (lsLength(e->targets) > 0) {
          node_ptr t = nullptr;
          for (Node q : sugar_items<Node>(e->targets)) t = x.conj(t, qL(q));
          step = x.mk(AND, guard, x.next(t));
        }
        d = x.mk(OR, d, step);
      }
    }
    node_ptr clause = x.imp(qL(s), d);
    r->TLR = x.conj(r->TLR, clause);
    if (in_array(self->accepting, s)) r->T = x.conj(r->T, clause);
  }
  if (r->TLR == nullptr) r->TLR = x.t();
  if (r->T == nullptr) r->T = x.t();
  return r;
}

node_ptr get_formula_from_label(KorvuEnv_ptr env, array_t* label) {
  const Expr x{node_env_node_mgr(env)};
  node_ptr res = nullptr;
  for (int i = 0; i < array_n(label); ++i) {
    SugarLabel_ptr l = sugar_label_at(label, i);
    node_ptr lit;
    if (l->name == nullptr) {
      lit = l->negated != 0 ? x.f() : x.t();
    } else {
      node_ptr e = psl_get_formula_from_string(env, l->name);
      lit = PslNode_pslltl2ltl(env, e, PSL2SMV);
      if (l->negated != 0) lit = x.neg(lit);
    }
    res = x.conj(res, lit);
  }
  return res;
}

node_ptr psl_get_formula_from_string(KorvuEnv_ptr env, const char* text) {
  const char* argv[1] = {text};
  node_ptr res = nullptr;
  if (Parser_read_psl_from_string(env, 1, argv, &res) != 0) return nullptr;
  return res;
}

Set_t extract_atoms(SymbTable_ptr st, node_ptr expr) {
  return Formula_GetDependencies(st, expr, nullptr);
}

node_ptr build_statevariable(KorvuEnv_ptr env, int k, const char* prefix) {
  return atom(env, prefix + std::to_string(k));
}

int lsElementOf(lsList list, void* item) {
  for (void* d : sugar_items<void*>(list))
    if (d == item) return 1;
  return 0;
}

node_ptr listofstates_makeAND(KorvuEnv_ptr env, lsList locations, const char* prefix, int n) {
  const Expr x{node_env_node_mgr(env)};
  node_ptr res = nullptr;
  for (Node s : sugar_items<Node>(locations))
    res = x.conj(res, atom(env, var_name(prefix, n, s->id)));
  return res;
}

node_ptr listofstates_makeAND_R(KorvuEnv_ptr env, lsList locations, array_t* accepting, int n) {
  const Expr x{node_env_node_mgr(env)};
  node_ptr res = nullptr;
  for (Node s : sugar_items<Node>(locations))
    res = x.conj(res, x.next(atom(env, var_name(in_array(accepting, s) ? "qL" : "qR", n, s->id))));
  return res == nullptr ? x.t() : res;
}

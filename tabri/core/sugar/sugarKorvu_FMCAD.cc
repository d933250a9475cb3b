/*
 * Turns a list of always (b -> S) formulas into SMV automaton records, one entry per formula. For
 * each formula the list function asks the memo table, and on a miss make_record splits the
 * formula, obtains a premise automaton from one of two sources and copies it into the common
 * Premise form. Encoder then writes that form as state variables and a transition formula,
 * universal for suffix implications and existential for the rest. Records stay with the memo
 * table, while the returned list goes to the caller. Two LTL helpers that merge G formulas stand
 * apart from this path.
 */
#include "tabri/core/sugar/sugarKorvu_FMCAD.h"

#include <string>
#include <vector>

#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/automata/AbstractAutomaton.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/AutomataTransition.h"
#include "tabri/core/automata/Automaton.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/sugar/SugarAutomatonEncode.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/sugarExpr_private.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tabri/core/sugar/sugarSere.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/sugar/sugarUtils.h"

namespace {

const char kFmcadRecords[] = "sos_automata_memoizing_hash";
const char kEncodingCount[] = "sugar_fmcad_encoding_count";
// Added to the environment's count, so that two encodings do not share variable names; the number
// appears in names such as q_SI_1001_3.
constexpr int kFirstEncoding = 1001;

// A premise automaton read off either kind of automaton: locations in the
// automaton's order, each edge with its label formula and its targets (an
// edge without targets ends its branch), the initial conjunctions.
struct Edge {
  node_ptr label;
  // Positions in Premise::locations, not location ids; the encoder uses them as subscripts, so
  // they have to lie within that vector.
  std::vector<int> targets;  // location indices
};
struct Location {
  int id;
  bool final;
  std::vector<Edge> edges;
};
struct Premise {
  std::vector<Location> locations;
  // The outer vector is a choice between starts, the inner one a set of locations active together.
  // The universal encoding flattens the two.
  std::vector<std::vector<int>> initial;
};

Premise read_sugar(KorvuEnv_ptr env, SugarAutomaton_ptr a) {
  const SugarExpr x{node_env_node_mgr(env)};
  Premise p;
  const auto nodes = sugar_items<SugarAutomatonNode_ptr>(a->nodes);
  auto index = [&](SugarAutomatonNode_ptr n) {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i] == n) return static_cast<int>(i);
    return -1;
  };
  for (SugarAutomatonNode_ptr n : nodes) {
    Location loc{n->id, sugar_node_array_contains(a->accepting, n), {}};
    for (SugarAutomatonEdge_ptr e : sugar_items<SugarAutomatonEdge_ptr>(n->out_edges)) {
      node_ptr label = get_formula_from_label(env, e->label);
      // An edge without a label formula can be taken in any cycle, so it gets the constant true.
      Edge edge{label == nullptr ? x.t() : label, {}};
      for (SugarAutomatonNode_ptr w : sugar_items<SugarAutomatonNode_ptr>(e->targets))
        edge.targets.push_back(index(w));
      loc.edges.push_back(edge);
    }
    p.locations.push_back(loc);
  }
  for (int i = 0; i < array_n(a->initial); ++i) {
    array_t* term = sugar_at<array_t*>(a->initial, i);
    std::vector<int> conj;
    for (int j = 0; j < array_n(term); ++j)
      conj.push_back(index(sugar_at<SugarAutomatonNode_ptr>(term, j)));
    p.initial.push_back(conj);
  }
  return p;
}

Premise read_library(Automaton_ptr a) {
  Premise p;
  std::vector<AutomataLoc_ptr> locs;
  SLIST_FOREACH(AbstractAutomaton_get_location_list(ABSTRACT_AUTOMATON(a)), it)
  locs.push_back(AUTOMATA_LOC(Siter_element(it)));
  auto index = [&](AutomataLoc_ptr l) {
    for (size_t i = 0; i < locs.size(); ++i)
      if (locs[i] == l) return static_cast<int>(i);
    return -1;
  };
  for (AutomataLoc_ptr l : locs) {
    Location loc{AutomataLoc_get_id(l), AutomataLoc_is_final(l), {}};
    SLIST_FOREACH(AutomataLoc_get_transitions(l), it) {
      auto t = AUTOMATA_TRANSITION(Siter_element(it));
      // A library transition has one end location, so its edge carries one target, where a Sugar
      // edge may carry several that are followed together.
      loc.edges.push_back({AutomataLabel_get_expr(AutomataTransition_get_label(t)),
                           {index(AutomataTransition_get_end_location(t))}});
    }
    p.locations.push_back(loc);
  }
  AutomataLoc_ptr init = Automaton_get_unique_init_loc(a);
  if (init != nullptr && index(init) >= 0) p.initial.push_back({index(init)});
  return p;
}

bool has_final(const Premise& p) {
  for (const Location& l : p.locations)
    if (l.final) return true;
  return false;
}

class Encoder {
 public:
  Encoder(KorvuEnv_ptr env, SymbTable_ptr st) : env_(env), st_(st), x_{node_env_node_mgr(env)} {}

  // Every location whose edge labels hold forces the targets of all those
  // edges active next; reaching a final location forces c. The initial
  // locations of every initial conjunction are activated together, so that
  // no match escapes its obligation.
  Sugar_Automaton_SMV_ptr implication(const Premise& a, node_ptr p, node_ptr c, int n) {
    Sugar_Automaton_SMV_ptr r = Sugar_Automaton_SMVCreate(env_);
    // Without a final location the premise has no match, so nothing can be owed and the record is
    // plain true.
    if (!has_final(a)) {
      r->I = x_.t();
      r->TLR = x_.t();
      return r;
    }
    auto q = [&](int i) { return var("q_SI", n, a.locations[i].id); };
    for (size_t i = 0; i < a.locations.size(); ++i) r->LR = x_.cons(q(static_cast<int>(i)), r->LR);
    node_ptr i0 = nullptr;
    for (const auto& conj : a.initial)
      for (int i : conj) i0 = x_.conj(i0, q(i));
    node_ptr rt = nullptr;
    for (size_t i = 0; i < a.locations.size(); ++i) {
      std::vector<Choice> choices;
      for (const Edge& e : a.locations[i].edges) {
        node_ptr next = nullptr;
        for (int w : e.targets) {
          node_ptr term = x_.next(q(w));
          // c stands beside next(q(w)) and not inside it: the cycle that takes the edge is the
          // last one of the match, and c is due in that cycle.
          if (a.locations[w].final) term = x_.mk(AND, term, c);
          next = x_.conj(next, term);
        }
        choices.push_back({e.label, next});
      }
      // For 0 -a-> 1 with 1 final, location 0 gives q0 -> (!a | a & next(q1) & c), and location 1,
      // having no edges, adds nothing.
      node_ptr d = exact_choice(choices);
      if (d != nullptr) rt = x_.conj(rt, x_.imp(q(static_cast<int>(i)), d));
    }
    r->I = x_.t();
    r->TLR = x_.mk(AND, x_.imp(p, i0 == nullptr ? x_.t() : i0), rt == nullptr ? x_.t() : rt);
    return r;
  }

  // The L copy follows one run, where a final target may be replaced by c;
  // the R copy holds the obligations since it was last empty and is
  // refilled from L one cycle after the R-empty symbol holds.
  Sugar_Automaton_SMV_ptr conjunction(const Premise& a, node_ptr p, node_ptr c, int n) {
    Sugar_Automaton_SMV_ptr r = Sugar_Automaton_SMVCreate(env_);
    Set_t deps = Set_MakeEmpty();
    for (const Location& l : a.locations)
      for (const Edge& e : l.edges) {
        Set_t more = extract_atoms(st_, e.label);
        deps = Set_Union(deps, more);
        Set_ReleaseSet(more);
      }
    NodeList_ptr dep_list = Set_Set2List(deps);
    NODE_LIST_FOREACH(dep_list, it) NodeList_append(r->symbols, NodeList_get_elem_at(dep_list, it));
    Set_ReleaseSet(deps);

    const std::string rn_text = "__Rempty__" + std::to_string(n);
    // TLR refers to this symbol, while the expression it stands for goes separately into Rempty.
    node_ptr rn = sugar_atom(env_, rn_text);
    auto L = [&](int i) { return var("q_SC_L", n, a.locations[i].id); };
    auto R = [&](int i) { return var("q_SC_R", n, a.locations[i].id); };
    node_ptr rempty = nullptr, next_rl = nullptr, rl = nullptr, ml = nullptr, mr = nullptr;
    for (size_t i = 0; i < a.locations.size(); ++i) {
      const int k = static_cast<int>(i);
      r->R = x_.cons(R(k), r->R);
      r->L = x_.cons(L(k), r->L);
      r->LR = x_.cons(L(k), x_.cons(R(k), r->LR));
      rempty = x_.conj(rempty, x_.neg(R(k)));
      // Once the R-empty symbol holds, next_rl makes R include L in the next cycle. Together with
      // rl, which keeps R within L, the two copies are then equal.
      next_rl = x_.conj(next_rl, x_.next(x_.imp(L(k), R(k))));
      rl = x_.conj(rl, x_.imp(R(k), L(k)));
    }
    node_ptr i0 = nullptr;
    // One initial conjunction is enough here, so they are joined by or, over the L copy alone; R
    // is bound to L through rl.
    for (const auto& conj : a.initial) {
      node_ptr t = nullptr;
      for (int i : conj) t = x_.conj(t, L(i));
      if (t != nullptr) i0 = x_.disj(i0, t);
    }
    for (size_t i = 0; i < a.locations.size(); ++i) {
      const Location& loc = a.locations[i];
      const int k = static_cast<int>(i);
      // A location without edges cannot continue a run, so both copies forbid it. For 0 -a-> 1
      // with 1 final and without edges, location 0 gives L0 -> a & (next(L1) | c), and as L1 must
      // be false the run has to end through c.
      if (loc.edges.empty()) {
        ml = x_.conj(ml, x_.neg(L(k)));
        mr = x_.conj(mr, x_.neg(R(k)));
        continue;
      }
      node_ptr tl = nullptr, tr = nullptr;
      for (const Edge& e : loc.edges) {
        // Edges are alternatives in this encoding, whereas the universal one follows each edge
        // whose label holds.
        tl = x_.disj(tl, x_.conj(e.label, targets(a, e, L, c)));
        tr = x_.disj(tr, x_.conj(e.label, targets(a, e, R, c)));
      }
      ml = x_.conj(ml, x_.imp(L(k), tl));
      mr = x_.conj(mr, x_.imp(R(k), tr));
    }
    // The record is still built after the warning; with no final target, c appears nowhere in it.
    if (!has_final(a)) warn_no_final();
    auto or_true = [&](node_ptr e) { return e == nullptr ? x_.t() : e; };
    r->I = x_.t();
    r->Rempty = or_true(rempty);
    r->Rempty_symbol = rn;
    // Without an initial location the trigger implies false, since here a match must exist, while
    // the universal encoding owes nothing in that case.
    r->TLR = x_.mk(
        AND, x_.imp(p, i0 == nullptr ? x_.f() : i0),
        x_.mk(AND, or_true(ml),
              x_.mk(AND, x_.imp(rn, or_true(next_rl)), x_.mk(AND, or_true(mr), or_true(rl)))));
    return r;
  }

 private:
  struct Choice {
    node_ptr label;
    node_ptr next;  // null for an edge that ends its branch
  };

  node_ptr var(const char* prefix, int n, int id) const {
    const std::string p = std::string(prefix) + "_" + std::to_string(n) + "_";
    return build_statevariable(env_, id, p.c_str());
  }

  // The edges' targets, a final one replaceable by c; null for none.
  template <typename Var>
  node_ptr targets(const Premise& a, const Edge& e, Var v, node_ptr c) const {
    node_ptr res = nullptr;
    for (int w : e.targets) {
      node_ptr term = x_.next(v(w));
      // A run about to enter a final location may stop there if c holds in the present cycle,
      // instead of carrying on.
      if (a.locations[w].final) term = x_.mk(OR, term, c);
      res = x_.conj(res, term);
    }
    return res;
  }

  // The disjunction over the sets X of distinct choices of: the labels of X
  // hold and their targets are followed, the other labels are false. Null
  // for no choice.
  node_ptr exact_choice(std::vector<Choice> choices) const {
    std::vector<Choice> distinct;
    for (const Choice& ch : choices) {
      bool seen = false;
      // Dropping a repeated pair of label and target changes nothing in the meaning but halves the
      // number of terms built below.
      for (const Choice& d : distinct) seen = seen || (d.label == ch.label && d.next == ch.next);
      if (!seen) distinct.push_back(ch);
    }
    if (distinct.empty()) return nullptr;
    const size_t m = distinct.size();
    node_ptr res = nullptr;
    // Each bit of set says whether the choice at that position is taken. There are 2^m terms, so m
    // must stay below the bit width of unsigned long. For (a, x) and (b, y) the terms are !a & !b,
    // a & x & !b, !a & b & y, and a & x & b & y. Two choices with one label a cannot be separated,
    // as a term that takes just one of them contains a & !a.
    for (unsigned long set = 0; set < (1ul << m); ++set) {
      node_ptr d = nullptr;
      for (size_t i = 0; i < m; ++i) {
        const Choice& ch = distinct[i];
        d = ((set >> i) & 1) != 0 ? x_.conj(d, x_.conj(ch.label, ch.next))
                                  : x_.conj(d, x_.neg(ch.label));
      }
      res = x_.disj(res, d);
    }
    return res;
  }

  void warn_no_final() const {
    StreamMgr_ptr streams = node_env_streams(env_);
    const char* warning = "--WARNING!!!!! WARNING!!!!! WARNING!!!!! WARNING!!!!! WARNING!!!!!\n";
    for (int i = 0; i < 4; ++i) StreamMgr_print_output(streams, "%s", warning);
    for (int i = 0; i < 4; ++i)
      StreamMgr_print_output(streams, "--The set of accepting states is empty!!!!!\n");
    for (int i = 0; i < 4; ++i) StreamMgr_print_output(streams, "%s", warning);
  }

  KorvuEnv_ptr env_;
  SymbTable_ptr st_;
  SugarExpr x_;
};

bool is_implication(int op) {
  return op == PSL_PIPEMINUSGT || op == PSL_PIPEEQGT;
}

Sugar_Automaton_SMV_ptr make_record(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr f, int mode,
                                    bool addon) {
  const int top = psl_node_get_op(f);
  node_ptr body = top == PSL_ALWAYS || top == G ? psl_node_get_left(f) : nullptr;
  // A formula of another shape has no suffix operator to encode: its whole
  // automaton stands for it.
  const bool suffix_form = body != nullptr && psl_node_get_op(body) == IMPLIES &&
                           psl_node_is_suffix_expression(psl_node_get_right(body));
  if (mode == 1 || !suffix_form) {
    // This path leaves before a number is drawn, so it does not advance the encoding count.
    return Sugar_AutomatonGetSMV(st, Sugar_KorvuAutomatonGenerateMemoizing(env, f), 1);
  }
  node_ptr trigger = psl_node_get_left(body);
  node_ptr suffix = psl_node_get_right(body);
  node_ptr premise = psl_node_suffix_expression_get_premise(suffix);
  node_ptr p = PslNode_pslltl2ltl(env, trigger, PSL2SMV);
  node_ptr c = PslNode_pslltl2ltl(env, psl_node_suffix_expression_get_consequence(suffix), PSL2SMV);
  Premise a;
  if (addon) {
    AutomataManager_ptr manager = AutomataManager_create(env);
    Automaton_ptr aut = nullptr;
    // The automaton does not keep its manager.
    const bool built = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      aut = Sugar_KorvuAutomatonAddonGenerateMemoizing(env, manager, premise);
    });
    // Destroyed before built is tested, so that a construction whose error was caught also gives
    // the manager back before the error is raised again.
    AutomataManager_destroy(manager);
    if (!built) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
    if (aut == nullptr) return nullptr;
    // The library automaton belongs to its memo table, so it is read and not freed, in contrast to
    // the SERE automaton below.
    a = read_library(aut);
  } else {
    // The finite-word automaton of the SERE, whose accepting locations end
    // the matches; the formula automaton of {r} would also accept every
    // extension of a match, and c would be owed there too. Only read here:
    // the record memo keeps what is made of it.
    SugarAutomaton_ptr aut = SugarKorvuAutomatonSere(env, premise);
    if (aut == nullptr) return nullptr;
    a = read_sugar(env, aut);
    Sugar_AutomatonFree(aut);
  }
  // The number is drawn once the premise automaton exists, so a null or failed translation uses
  // none up.
  const int n = kFirstEncoding + static_cast<int>(KorvuEnv_next_count(env, kEncodingCount));
  Encoder enc(env, st);
  return is_implication(psl_node_get_op(suffix)) ? enc.implication(a, p, c, n)
                                                 : enc.conjunction(a, p, c, n);
}

bool is_globally(node_ptr f) {
  return f != nullptr && node_get_type(f) == G;
}

}  // namespace

lsList psl_automata_list_fmcad_internal(BoolEnc_ptr enc, lsList formulas, int mode, bool addon) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  NodeMgr_ptr nm = node_env_node_mgr(env);
  lsList res = lsCreate();
  // The list goes when a construction refuses a formula (the memo table
  // keeps the records made before).
  struct Guard {
    // Points at the list variable rather than copying it, so the destructor sees when it has been
    // cleared.
    lsList* list;
    ~Guard() {
      if (*list != nullptr) lsDestroy(*list, nullptr);
    }
  } guard{&res};
  for (node_ptr f : sugar_items<node_ptr>(formulas)) {
    // mode is part of the key because it decides which construction a formula goes through.
    node_ptr key = NodeMgr_find_node(nm, CONS, f, NODE_FROM_INT(mode));
    auto* r = static_cast<Sugar_Automaton_SMV_ptr>(sugar_memoized(env, key, kFmcadRecords));
    if (r == nullptr) {
      r = make_record(env, st, f, mode, addon);
      if (r != nullptr) sugar_memoize(env, key, r, kFmcadRecords);
    }
    // A null record is appended too, which keeps the list in step with formulas.
    lsNewEnd(res, r, nullptr);
  }
  // Clearing res disarms the guard, which would otherwise destroy the list being returned.
  lsList done = res;
  res = nullptr;
  return done;
}

lsList psl_automata_list_fmcad(BoolEnc_ptr enc, lsList formulas, int mode) {
  return psl_automata_list_fmcad_internal(enc, formulas, mode, false);
}

lsList psl_automata_list_fmcad_automata_addon(BoolEnc_ptr enc, lsList formulas, int mode) {
  return psl_automata_list_fmcad_internal(enc, formulas, mode, true);
}

node_ptr ltl_pop_globally(NodeMgr_ptr nm, node_ptr f) {
  auto mk = [&](int k, node_ptr l, node_ptr r) { return NodeMgr_find_node(nm, k, l, r); };
  // A round that continues has removed at least one G, so the loop ends. (G a) & (G b) first
  // becomes G (a & b); the next round finds an outer G over a and b without a G of their own and
  // returns it.
  while (f != nullptr) {
    const int k = node_get_type(f);
    if (k == G && is_globally(car(f))) {
      f = car(f);
      continue;
    }
    if (k == CONTEXT) return mk(CONTEXT, car(f), ltl_pop_globally(nm, cdr(f)));
    const bool outer = k == G && car(f) != nullptr && node_get_type(car(f)) == AND;
    if (k != AND && !outer) return f;
    node_ptr conj = outer ? car(f) : f;
    node_ptr a = ltl_pop_globally(nm, car(conj));
    node_ptr b = ltl_pop_globally(nm, cdr(conj));
    if (is_globally(a) && is_globally(b)) {
      f = mk(G, mk(AND, car(a), car(b)), nullptr);
      continue;
    }
    // Without an outer G both sides must be G formulas to merge, so (G a) & b stays a conjunction.
    if (!outer) return mk(AND, a, b);
    if (!is_globally(a) && !is_globally(b)) return mk(G, mk(AND, a, b), nullptr);
    // Under an outer G an inner one is redundant: G ((G a) & b) becomes G (a & b) and goes round
    // again.
    if (is_globally(a)) a = car(a);
    if (is_globally(b)) b = car(b);
    f = mk(G, mk(AND, a, b), nullptr);
  }
  return f;
}

lsList ltl_process_properties(NodeMgr_ptr nm, lsList formulas) {
  lsList res = lsCreate();
  node_ptr bodies = nullptr;
  for (node_ptr f : sugar_items<node_ptr>(formulas)) {
    if (is_globally(f)) {
      // Later bodies go in front: for G a, p, G b the result is p, then G (b & a).
      bodies = bodies == nullptr ? car(f) : NodeMgr_find_node(nm, AND, car(f), bodies);
    } else {
      lsNewEnd(res, f, nullptr);
    }
  }
  if (bodies != nullptr) lsNewEnd(res, NodeMgr_find_node(nm, G, bodies, nullptr), nullptr);
  return res;
}

node_ptr sugar_korvu_fmcad_build_automata_loc_var(KorvuEnv_ptr env, AutomataLoc_ptr loc,
                                                  const char* prefix, int n) {
  // Builds the name as Encoder::var does, so the same prefix, number and location id give the same
  // variable; the two must change together.
  const std::string p = std::string(prefix) + "_" + std::to_string(n) + "_";
  return build_statevariable(env, AutomataLoc_get_id(loc), p.c_str());
}

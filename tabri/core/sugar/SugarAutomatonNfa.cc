// The complement of an automaton read as an NFA, and the subset
// construction of an alternating automaton over finite words.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/SugarSfts.h"

namespace {

// Three constructions share a pattern: each makes a fresh automaton and maps input locations, or
// sets of them, to new ones. Negation follows all runs of its input at once, so it turns
// alternatives into joint targets and covers every valuation of a location's atoms. The
// implication builds on that negation and grafts the first moves of the second automaton onto the
// edges that end a match. The subset construction goes the other way, turning joint targets into
// single locations. Edge labels refer to symbol names held by an automaton, so symbols have to be
// carried over before an input is freed.
typedef SugarAutomatonNode_ptr Node;
typedef std::vector<Node> Nodes;

void nfa_sort_by_id(Nodes& ns) {
  std::stable_sort(ns.begin(), ns.end(), [](Node a, Node b) { return a->id < b->id; });
}

// Yields nullptr for an edge without targets. Further targets are not looked at, since an NFA edge
// has one.
Node first_target(SugarAutomatonEdge_ptr e) {
  lsGeneric t;
  return lsFirstItem(e->targets, &t, nullptr) == LS_OK ? static_cast<Node>(t) : nullptr;
}

}  // namespace

namespace {

// The universal automaton over the runs of a. With continue_matches the
// copy of an accepting location keeps following a's runs, for callers that
// make it accepting and act on each match; otherwise a match ends the word.
SugarAutomaton_ptr negate(SugarAutomaton_ptr a, bool continue_matches) {
  SugarAutomaton_ptr n = Sugar_AutomatonCreate();
  std::map<Node, Node> copy;
  const Nodes nodes = sugar_items<Node>(a->nodes);
  for (Node x : nodes) copy[x] = SugarAutomatonNewNode(n);
  // The sink accepts and loops, so a run that can no longer match is accepted from there on.
  Node sink = SugarAutomatonNewNode(n);
  SugarAutomatonNewEdgeLoop(n, sink);
  array_insert_last(Node, n->accepting, sink);
  // Acceptance is swapped: copies of non-accepting locations accept, and copies of accepting ones
  // do not.
  for (Node x : nodes)
    if (!sugar_is_accepting(a, x)) array_insert_last(Node, n->accepting, copy[x]);
  array_t* to_sink = sugar_single_term(sink);
  for (Node x : nodes) {
    if (!continue_matches && sugar_is_accepting(a, x)) continue;
    const auto outs = sugar_items<SugarAutomatonEdge_ptr>(x->out_edges);
    if (outs.empty()) {
      // A run that is stuck before a match never matches.
      if (!sugar_is_accepting(a, x)) {
        array_t* none = array_alloc(SugarLabel_ptr, 0);
        SugarAutomatonNewEdge(n, copy[x], to_sink, none, 0);
        array_free(none);
      }
      continue;
    }
    array_t* atoms = array_alloc(SugarLabel_ptr, 0);
    for (auto e : outs)
      for (int i = 0; i < array_n(e->label); ++i)
        array_insert_last(SugarLabel_ptr, atoms, sugar_label_at(e->label, i));
    array_sort(atoms, compareLabel);
    // No release function is passed because the literals in atoms still belong to the edges of a.
    array_uniq(atoms, compareLabel, nullptr);
    // A constant sorted to the front is no atom when named literals follow. If it is the sole
    // entry it is kept, and the loop below yields FALSE and TRUE for it.
    const int skip = array_n(atoms) > 1 && sugar_label_at(atoms, 0)->name == nullptr ? 1 : 0;
    const int count = array_n(atoms) - skip;
    // Bit k of m gives the sign of atom k, so the minterms are disjoint and cover every valuation.
    // With atoms p and q, count is 2 and m runs from 0 to 3; m = 1 sets bit 0 alone and yields !q
    // & p. Each further atom doubles the number of edges.
    for (long m = 0; count > 0 && m < (1L << count); ++m) {
      array_t* minterm = array_alloc(SugarLabel_ptr, count);
      for (int k = count - 1; k >= 0; --k)
        array_insert_last(
            SugarLabel_ptr, minterm,
            SugarLabel_create(sugar_label_at(atoms, k + skip)->name, ((m >> k) & 1) != 0 ? 0 : 1));
      array_t* targets = array_alloc(Node, 0);
      for (auto e : outs) {
        Node t = first_target(e);
        // An edge whose label contradicts the minterm cannot be taken under it. Those that remain
        // are joined into one target set, because every run has to be followed.
        if (t == nullptr || conflictc(e->label, minterm, nullptr) != 0) continue;
        if (!sugar_node_array_contains(targets, copy[t])) array_insert_last(Node, targets, copy[t]);
      }
      // With no edge enabled, the run dies without a match and the word goes to the sink.
      SugarAutomatonNewEdge(n, copy[x], array_n(targets) > 0 ? targets : to_sink, minterm, 0);
      array_free(targets);
      sugar_label_array_free(minterm);
    }
    array_free(atoms);
  }
  array_free(to_sink);
  // The alternative initial terms collapse into a single conjunction, since the complement needs
  // every starting point to fail. Repeated locations are entered once.
  Nodes start;
  for (int i = 0; i < array_n(a->initial); ++i) {
    array_t* term = array_fetch(array_t*, a->initial, i);
    for (int j = 0; j < array_n(term); ++j) {
      Node c = copy[array_fetch(Node, term, j)];
      if (std::find(start.begin(), start.end(), c) == start.end()) start.push_back(c);
    }
  }
  nfa_sort_by_id(start);
  array_t* term = array_alloc(Node, 0);
  for (Node c : start) array_insert_last(Node, term, c);
  array_insert_last(array_t*, n->initial, term);
  return n;
}

}  // namespace

// The labels of the result still refer to symbols of a, so a has to outlive it unless the symbols
// are copied first, as sugar_negate_nfa does.
SugarAutomaton_ptr SugarAutomatonNegateNFA(KorvuEnv_ptr /*env*/, SugarAutomaton_ptr a) {
  // Where a match ends the word is rejected, whatever follows: the copy of
  // an accepting location gets no way out.
  return negate(a, false);
}

SugarAutomaton_ptr Sugar_AutomatonSubsetConstruction(SugarAutomaton_ptr a) {
  SugarAutomaton_ptr n = Sugar_AutomatonCreate();
  std::map<std::string, Node> by_key;
  std::map<Node, Nodes> members;
  std::vector<Node> stack;
  // Finds or makes the location for a set. The set must be sorted and free of repetitions, or one
  // set would get several keys; {3, 5} gives "VERTEX:-3-5". The empty set accepts, because no
  // member fails the test.
  auto location = [&](const Nodes& set) {
    std::string key = "VERTEX:";
    for (Node x : set) key += "-" + std::to_string(x->id);
    auto found = by_key.find(key);
    if (found != by_key.end()) return found->second;
    Node v = SugarAutomatonNewNode(n);
    by_key[key] = v;
    members[v] = set;
    bool all = true;
    for (Node x : set) all = all && sugar_is_accepting(a, x);
    if (all) array_insert_last(Node, n->accepting, v);
    stack.push_back(v);
    return v;
  };
  for (int i = 0; i < array_n(a->initial); ++i) {
    array_t* term = array_fetch(array_t*, a->initial, i);
    // Sorts the input's own initial term in place, so the order inside a's terms may change.
    array_sort(term, SugarCompareNodeID);
    Nodes set;
    for (int j = 0; j < array_n(term); ++j) {
      Node x = array_fetch(Node, term, j);
      if (std::find(set.begin(), set.end(), x) == set.end()) set.push_back(x);
    }
    Node v = location(set);
    // Different terms can name the same set and then share a location, which is listed as initial
    // once.
    bool listed = false;
    for (int j = 0; j < array_n(n->initial); ++j)
      listed = listed || array_fetch(Node, array_fetch(array_t*, n->initial, j), 0) == v;
    if (!listed) array_insert_last(array_t*, n->initial, sugar_single_term(v));
  }
  while (!stack.empty()) {
    Node v = stack.back();
    stack.pop_back();
    const Nodes set = members[v];
    std::vector<std::vector<SugarAutomatonEdge_ptr>> outs;
    bool stuck = false;
    for (Node x : set) {
      outs.push_back(sugar_items<SugarAutomatonEdge_ptr>(x->out_edges));
      stuck = stuck || outs.back().empty();
    }
    // Every member has to move, so one without an out-edge blocks the set.
    if (stuck) continue;
    array_t* digits = array_alloc(int, static_cast<int>(set.size()));
    array_t* bounds = array_alloc(int, static_cast<int>(set.size()));
    for (const auto& o : outs) {
      array_insert_last(int, digits, 0);
      array_insert_last(int, bounds, static_cast<int>(o.size()));
    }
    // Takes one out-edge per member and joins labels and targets. For the empty set the first pass
    // picks nothing, and the edge leads back to the empty set.
    do {
      array_t* label = array_alloc(SugarLabel_ptr, 0);
      Nodes targets;
      for (size_t i = 0; i < outs.size(); ++i) {
        SugarAutomatonEdge_ptr e = outs[i][array_fetch(int, digits, static_cast<int>(i))];
        array_t* merged = SugarAutomatonMergeLabelArray(e->label, label);
        sugar_label_array_free(label);
        label = merged;
        for (Node t : sugar_items<Node>(e->targets))
          if (std::find(targets.begin(), targets.end(), t) == targets.end()) targets.push_back(t);
      }
      // A contradictory conjunction shows up as the single literal FALSE. It is skipped before
      // location is called, so no set is created for it.
      const bool contradictory = array_n(label) == 1 && sugar_label_at(label, 0)->name == nullptr &&
                                 sugar_label_at(label, 0)->negated != 0;
      if (!contradictory) {
        nfa_sort_by_id(targets);
        array_t* to = sugar_single_term(location(targets));
        SugarAutomatonNewEdge(n, v, to, label, 1);
        array_free(to);
      }
      sugar_label_array_free(label);
    } while (!counter_array_incr(digits, bounds));
    array_free(digits);
    array_free(bounds);
  }
  sugar_copy_symbols(a, n);
  return n;
}

namespace {

// A first move of a conjunction of the consequence: one out-edge per
// location, their labels conjoined and their targets joined.
struct FirstMove {
  // Owned by the move but held as a plain pointer: copies of a FirstMove share it, so it must be
  // freed through one of them only.
  array_t* label;
  std::vector<Node> targets;
};

void free_moves(std::vector<FirstMove>& moves) {
  for (FirstMove& m : moves) sugar_label_array_free(m.label);
  moves.clear();
}

// The first moves of the conjunction term of copies; none when some member
// cannot move with the others.
std::vector<FirstMove> first_moves_of(const std::vector<Node>& term) {
  std::vector<FirstMove> moves;
  // TRUE without targets is the neutral start of the product, and it is also the result for an
  // empty term.
  array_t* top = array_alloc(SugarLabel_ptr, 1);
  array_insert_last(SugarLabel_ptr, top, SugarLabel_create(nullptr, 0));
  moves.push_back({top, {}});
  for (Node y : term) {
    std::vector<FirstMove> next;
    for (const FirstMove& m : moves) {
      for (auto h : sugar_items<SugarAutomatonEdge_ptr>(y->out_edges)) {
        array_t* out = array_alloc(SugarLabel_ptr, 0);
        // Nonzero means the two labels contradict each other; otherwise out receives their
        // conjunction.
        if (conflictc(h->label, m.label, out) != 0) {
          sugar_label_array_free(out);
          continue;
        }
        FirstMove joined{out, m.targets};
        for (Node t : sugar_items<Node>(h->targets)) joined.targets.push_back(t);
        next.push_back(joined);
      }
    }
    // The shorter combinations are released before next takes their place. If no edge of y fitted,
    // next is empty and so is the final result.
    free_moves(moves);
    moves.swap(next);
  }
  return moves;
}

}  // namespace

SugarAutomaton_ptr SugarAutomatonImplyNFA(KorvuEnv_ptr /*env*/, SugarAutomaton_ptr a,
                                          SugarAutomaton_ptr b, int mode) {
  SugarAutomaton_ptr n = negate(a, true);
  // The copies of the premise's accepting locations: a match ends there.
  std::vector<Node> ends;
  for (Node x : sugar_items<Node>(n->nodes))
    if (!sugar_is_accepting(n, x)) ends.push_back(x);
  // The ends had to be collected first, as they are recognised by not accepting. From here every
  // location of the negation accepts; the copies of b do not exist yet and are dealt with at the
  // end.
  array_free(n->accepting);
  n->accepting = sugar_node_array_from_list(n->nodes);
  // The negation's literals still name a's symbols: n gets its own.
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(n->edges))
    for (int i = 0; i < array_n(e->label); ++i) {
      SugarLabel_ptr l = sugar_label_at(e->label, i);
      if (l->name != nullptr) l->name = sugar_symbol(n, l->name);
    }
  std::map<Node, Node> copy;
  for (Node y : sugar_items<Node>(b->nodes)) copy[y] = SugarAutomatonNewNode(n);
  if (mode >= 1 && mode <= 3) {
    for (int i = 0; i < array_n(b->accepting); ++i) {
      Node y = array_fetch(Node, b->accepting, i);
      // Modes 1 and 3 give every accepting copy a loop, mode 2 gives one just to those without an
      // out-edge, and other modes add none.
      if (mode != 2 || lsLength(y->out_edges) == 0) SugarAutomatonNewEdgeLoop(n, copy[y]);
    }
  }
  for (auto g : sugar_items<SugarAutomatonEdge_ptr>(b->edges)) {
    array_t* label = labelDup(g->label);
    for (int i = 0; i < array_n(label); ++i) {
      SugarLabel_ptr l = sugar_label_at(label, i);
      if (l->name != nullptr) l->name = sugar_symbol(n, l->name);
    }
    array_t* targets = array_alloc(Node, 0);
    for (Node t : sugar_items<Node>(g->targets)) array_insert_last(Node, targets, copy[t]);
    SugarAutomatonNewEdge(n, copy[g->source], targets, label, 0);
    array_free(targets);
    sugar_label_array_free(label);
  }
  // The edges that end a match, before any is replaced: the replacements
  // enter the same locations but already carry a first move.
  std::vector<std::vector<SugarAutomatonEdge_ptr>> entering_of;
  std::vector<SugarAutomatonEdge_ptr> replaced;
  for (Node z : ends) {
    entering_of.push_back(sugar_items<SugarAutomatonEdge_ptr>(z->in_edges));
    replaced.insert(replaced.end(), entering_of.back().begin(), entering_of.back().end());
  }
  for (int i = 0; i < array_n(b->initial); ++i) {
    std::vector<Node> term;
    array_t* c = array_fetch(array_t*, b->initial, i);
    for (int j = 0; j < array_n(c); ++j) term.push_back(copy[array_fetch(Node, c, j)]);
    std::vector<FirstMove> moves = first_moves_of(term);
    for (size_t zi = 0; zi < ends.size(); ++zi) {
      Node z = ends[zi];
      const auto& entering = entering_of[zi];
      for (const FirstMove& m : moves) {
        for (auto e : entering) {
          array_t* out = array_alloc(SugarLabel_ptr, 0);
          // The letter that completes the match is also the first one b reads, so both labels must
          // hold on the same edge. A contradictory pair yields no edge.
          if (conflictc(e->label, m.label, out) == 0) {
            std::vector<Node> targets = m.targets;
            // The end z stays a target only if it has moves of its own; without any, it would have
            // nothing further to follow.
            for (Node t : sugar_items<Node>(e->targets))
              if (t != z || lsLength(z->out_edges) != 0) targets.push_back(t);
            nfa_sort_by_id(targets);
            array_t* to = array_alloc(Node, 0);
            for (Node t : targets) array_insert_last(Node, to, t);
            SugarAutomatonNewEdge(n, e->source, to, out, 2);
            array_free(to);
          }
          sugar_label_array_free(out);
        }
      }
    }
    free_moves(moves);
  }
  // An edge that enters two ends was collected twice, and freeing it twice would corrupt memory.
  // The freeing waits until here because the loops above still read labels, sources and targets of
  // these edges.
  std::sort(replaced.begin(), replaced.end());
  replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
  for (auto e : replaced) SugarAutomatonFreeEdge(e);
  // In mode 3 every copy of a location of b accepts; otherwise just the copies of b's accepting
  // ones do.
  if (mode == 3) {
    for (Node y : sugar_items<Node>(b->nodes)) array_insert_last(Node, n->accepting, copy[y]);
  } else {
    for (int i = 0; i < array_n(b->accepting); ++i)
      array_insert_last(Node, n->accepting, copy[array_fetch(Node, b->accepting, i)]);
  }
  return n;
}

SugarAutomaton_ptr sugar_loop_accepting(SugarAutomaton_ptr self) {
  // Works on a copy of the list, so the loop does not depend on self->accepting staying unchanged
  // while edges are added.
  array_t* accepting = array_dup(self->accepting);
  for (int i = 0; i < array_n(accepting); ++i)
    SugarAutomatonNewEdgeLoop(self, sugar_at<SugarAutomatonNode_ptr>(accepting, i));
  array_free(accepting);
  return self;
}

SugarAutomaton_ptr sugar_negate_nfa(KorvuEnv_ptr env, SugarAutomaton_ptr x) {
  SugarAutomaton_ptr n = SugarAutomatonNegateNFA(env, x);
  // Must come before x is freed, because the negation's labels still refer to the symbols of x.
  sugar_copy_symbols(x, n);
  Sugar_AutomatonFree(x);
  return n;
}

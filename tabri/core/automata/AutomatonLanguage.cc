// Difference, containment, equality and emptiness, and the two prunes the
// constructions end with.
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/Automaton_private.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/automata/utils/AutomataLocHash.h"
#include "tabri/core/automata/utils/AutomataPredecessorsList.h"

namespace {

// Reduces language questions to complement, intersection and an emptiness search, and trims
// automata to their useful locations. Difference, containment and equality go through the
// construction methods held in the automaton and destroy each intermediate automaton after use.
// The emptiness test searches from the initial location for a final one. Both prunes build a new
// automaton and keep their argument: one copies what is reachable, the other first marks what can
// still reach a final location and copies only that.
AbstractAutomaton_ptr language_base(Automaton_ptr a) {
  return ABSTRACT_AUTOMATON(a);
}

AutomataLoc_ptr init_of(Automaton_ptr a) {
  return Automaton_get_unique_init_loc(a);
}

// Whether a has no word that c (a complement) accepts too.
bool meets_nothing(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr c) {
  Automaton_ptr both = a->intersection(manager, a, c);
  const bool empty = both->emptyness_check(manager, both);
  Automaton_destroy(both);
  return empty;
}

// Tables for one search, indexed by slot. A location counts as co-reachable when it is final or
// leads to a final one, and only locations the search has popped get that mark. The vectors free
// themselves, but preds has to be destroyed by hand.
struct CoReach {
  std::vector<bool> coreachable;
  std::vector<bool> visited;
  AutomataPredecessorsList_ptr preds;
};

// Ids count from 1 and the vectors from 0, so id 1 lands in slot 0. An id must lie between 1 and
// the location_count that sized the vectors.
size_t slot(AutomataLoc_ptr loc) {
  return static_cast<size_t>(AutomataLoc_get_id(loc) - 1);
}

}  // namespace

// Marks every recorded predecessor of x co-reachable, and theirs in turn.
static void automaton_mark_predecessors(AutomataLoc_ptr x, CoReach& state) {
  std::vector<AutomataLoc_ptr> todo{x};
  while (!todo.empty()) {
    AutomataLoc_ptr y = todo.back();
    todo.pop_back();
    SLIST_FOREACH(AutomataPredecessorsList_get_predecessor(state.preds, y), it) {
      AutomataLoc_ptr p = automaton_loc(it);
      // Skipping marked locations ends the walk on cycles.
      if (state.coreachable[slot(p)]) continue;
      state.coreachable[slot(p)] = true;
      todo.push_back(p);
    }
  }
}

Automaton_ptr automaton_difference(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b) {
  Automaton_ptr c = b->complement(manager, b);
  Automaton_ptr res = a->intersection(manager, a, c);
  Automaton_destroy(c);
  return res;
}

bool automaton_containment(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b) {
  Automaton_ptr c = b->complement(manager, b);
  const bool res = meets_nothing(manager, a, c);
  Automaton_destroy(c);
  return res;
}

// Equality is containment both ways. The second direction is written out as b sharing no word with
// the complement of a, and that complement is built only if the first direction holds.
bool automaton_equals(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b) {
  if (!automaton_containment(manager, a, b)) return false;
  Automaton_ptr c = a->complement(manager, a);
  const bool res = meets_nothing(manager, b, c);
  Automaton_destroy(c);
  return res;
}

bool automaton_emptyness_check(AutomataManager_ptr, Automaton_ptr a) {
  AutomataLoc_ptr init = init_of(a);
  // Without an initial location there is no run, so the language counts as empty.
  if (init == nullptr) return true;
  if (AutomataLoc_is_final(init)) return false;
  if (Slist_is_empty(a->final_locations)) return true;
  std::vector<bool> visited(static_cast<size_t>(language_base(a)->location_count), false);
  visited[slot(init)] = true;
  std::vector<AutomataLoc_ptr> work{init};
  while (!work.empty()) {
    AutomataLoc_ptr x = work.back();
    work.pop_back();
    SLIST_FOREACH(AutomataLoc_get_transitions(x), it) {
      AutomataLoc_ptr e = AutomataTransition_get_end_location(automaton_trans(it));
      if (visited[slot(e)]) continue;
      if (AutomataLoc_is_final(e)) return false;
      visited[slot(e)] = true;
      work.push_back(e);
    }
  }
  return true;
}

Automaton_ptr automaton_prune(AutomataManager_ptr manager, Automaton_ptr a) {
  Automaton_ptr r = Automaton_create_empty(manager);
  // The initial location of r is not a copy, so its finality is carried over by hand, and the map
  // ties it to a's initial location before copying starts.
  automaton_set_location_final(r, init_of(r), AutomataLoc_is_final(init_of(a)));
  AutomataLocHash_ptr map = AutomataLocHash_create();
  AutomataLocHash_insert(map, init_of(a), init_of(r));
  automaton_copy_reachable_from_loc(r, map, a, init_of(a), automaton_errors(manager));
  AutomataLocHash_destroy(map);
  return r;
}

Automaton_ptr automaton_prune_non_accepting_paths(AutomataManager_ptr manager, Automaton_ptr a) {
  const size_t n = static_cast<size_t>(language_base(a)->location_count);
  CoReach state{std::vector<bool>(n, false), std::vector<bool>(n, false),
                AutomataPredecessorsList_create(language_base(a)->location_count)};
  AutomataLoc_ptr init = init_of(a);
  std::vector<AutomataLoc_ptr> work{init};
  while (!work.empty()) {
    AutomataLoc_ptr x = work.back();
    work.pop_back();
    state.visited[slot(x)] = true;
    if (AutomataLoc_is_final(x)) {
      state.coreachable[slot(x)] = true;
      automaton_mark_predecessors(x, state);
    }
    SLIST_FOREACH(AutomataLoc_get_transitions(x), it) {
      AutomataLoc_ptr e = AutomataTransition_get_end_location(automaton_trans(it));
      if (!state.visited[slot(e)]) {
        work.push_back(e);
      } else if (state.coreachable[slot(e)]) {
        state.coreachable[slot(x)] = true;
        automaton_mark_predecessors(x, state);
      }
      // Recorded even while e is unmarked, so that a mark e gets later still flows back. With 1 to
      // 2 to 3 and only 3 final, 1 is stored under 2 and 2 under 3; popping 3 then marks 2 and 1.
      AutomataPredecessorsList_insert(state.preds, e, x);
    }
  }

  Automaton_ptr r = Automaton_create_empty(manager);
  AbstractAutomaton_ptr rb = language_base(r);
  AutomataLoc_ptr rinit = init_of(r);
  automaton_set_location_final(r, rinit, AutomataLoc_is_final(init));
  rb->automaton_type = language_base(a)->automaton_type;
  const bool keep_complete = AutomataManager_is_keep_complete(manager);
  if (keep_complete) {
    r->complete = a->complete;
    AutomataLoc_ptr sink = automaton_new_sink(manager, r);
    rb->sink_location = sink;
    rb->add_loc(rb, sink);
  } else {
    r->complete = false;
  }
  ErrorMgr_ptr errmgr = automaton_errors(manager);
  ExprMgr_ptr exprs = wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(manager)));
  AutomataLocHash_ptr map = AutomataLocHash_create();
  AutomataLocHash_insert(map, init, rinit);
  Slist_ptr todo = Slist_create();
  // If the initial location is not co-reachable, nothing is copied and the result accepts no word.
  if (state.coreachable[slot(init)]) Slist_push(todo, init);
  while (!Slist_is_empty(todo)) {
    auto x = static_cast<AutomataLoc_ptr>(Slist_pop(todo));
    AutomataLoc_ptr image = AutomataLocHash_find(map, x);
    // False is the neutral start for the union of kept labels. A null label means completeness is
    // not kept and skips the completion below.
    AutomataLabel_ptr read =
        keep_complete ? automaton_label_of(manager, r, ExprMgr_false(exprs)) : nullptr;
    SLIST_FOREACH(AutomataLoc_get_transitions(x), it) {
      AutomataTransition_ptr t = automaton_trans(it);
      if (!state.coreachable[slot(AutomataTransition_get_end_location(t))]) continue;
      automaton_copy_transition_to_loc(r, image, a, t, map, todo, errmgr);
      if (read == nullptr) continue;
      AutomataLabel_ptr more = AutomataLabel_union(read, AutomataTransition_get_label(t));
      AutomataLabel_destroy(read);
      read = more;
    }
    if (read == nullptr) continue;
    // Dropped transitions leave gaps, and whatever no kept transition reads goes to the sink: if
    // only a transition on p survives, rest is not p. An unsatisfiable rest means there is no gap,
    // so the label is destroyed instead of handed over.
    AutomataLabel_ptr rest = AutomataLabel_complement(read);
    AutomataLabel_destroy(read);
    if (AutomataLabel_is_sat(rest)) {
      automaton_add_transition(manager, image, rb->sink_location, rest);
    } else {
      AutomataLabel_destroy(rest);
    }
  }
  Slist_destroy(todo);
  AutomataLocHash_destroy(map);
  AutomataPredecessorsList_destroy(state.preds);
  return r;
}

// Determinisation, complement, minimisation and NFA reduction.
#include <initializer_list>
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataAlgoChooser.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/Automaton_private.h"
#include "tabri/core/automata/automata.h"
#include "tabri/core/automata/automata_label_creator.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/automata/utils/AutomataLocHash.h"
#include "tabri/core/automata/utils/AutomataLocSet.h"
#include "tabri/core/automata/utils/AutomataLocSetHash.h"
#include "tabri/core/automata/utils/AutomataPredecessorsList.h"
#include "tabri/core/automata/utils/AutomataSimRel.h"

namespace {

// Rewrites one automaton into another form. Determinisation is a subset construction: a work list
// carries subsets with their result locations, a table finds subsets already built, and a chooser
// picks between combining labels and trying letters. Complement needs a deterministic, complete
// automaton and swaps its final and non-final locations, while minimisation alternates reversal
// and determinisation. Reduction runs either that minimisation or a merge by simulation, which
// collects related pairs of locations and builds the result from representatives.
AbstractAutomaton_ptr reduce_base(Automaton_ptr a) {
  return ABSTRACT_AUTOMATON(a);
}

AutomataLoc_ptr reduce_init_of(Automaton_ptr a) {
  return Automaton_get_unique_init_loc(a);
}

KorvuEnv_ptr env_of(AutomataManager_ptr manager) {
  return EnvObject_get_environment(ENV_OBJECT(manager));
}

// The subset construction's state: the result, the table of subsets built
// and the work items CONS(subset, result location).
struct Subsets {
  NodeMgr_ptr nodes;
  Automaton_ptr result;
  AutomataLocSetHash_ptr table;
  // An item owns its subset, kept with the location as cast pointers in a CONS node, so whoever
  // pops it frees both the node and the subset.
  Slist_ptr work;
};

}  // namespace

// Takes the subset over: it either travels with a new work item or is
// destroyed.
static AutomataLoc_ptr automaton_determinization_find_or_create_loc(Subsets& s,
                                                                    AutomataLocSet_ptr subset) {
  AbstractAutomaton_ptr rb = reduce_base(s.result);
  const bool empty = AutomataLocSet_is_empty(subset);
  AutomataLoc_ptr found = nullptr;
  // Empty subsets share the sink once there is one. The first of them goes through the table and
  // becomes the sink below; with no members it is non-final.
  if (empty && rb->sink_location != nullptr) {
    found = rb->sink_location;
  } else {
    found = AutomataLocSetHash_find(s.table, subset);
  }
  if (found != nullptr) {
    AutomataLocSet_destroy(subset);
    return found;
  }
  AutomataLoc_ptr loc = AutomataLoc_create(rb->label_type, s.result->keep_support_set);
  // A word is accepted if one of its runs ends in a final location, so one final member is enough.
  bool final = false;
  for (Set_Iterator_t it = AutomataLocSet_get_first_iter(subset); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    final = final || AutomataLoc_is_final(AutomataLocSet_get_member(subset, it));
  }
  AutomataLoc_set_final(loc, final);
  automaton_add_loc(rb, loc);
  if (empty) rb->sink_location = loc;
  AutomataLocSetHash_insert(s.table, subset, loc);
  Slist_push(s.work, NodeMgr_new_node(s.nodes, CONS, reinterpret_cast<node_ptr>(subset),
                                      reinterpret_cast<node_ptr>(loc)));
  return loc;
}

namespace {

// Splits the labels that leave the members of x into cases, each with its own subset of targets.
// Overlapping labels must be split for r to be deterministic: p to 2 and q to 3 need a case for
// both with {2, 3}, one for each alone, and one for neither with the empty subset.
void determinize_by_labels(AutomataManager_ptr manager, Subsets& s, AutomataLocSet_ptr x,
                           AutomataLoc_ptr r) {
  KorvuEnv_ptr env = env_of(manager);
  Set_t pairs = Set_MakeEmpty();
  for (Set_Iterator_t it = AutomataLocSet_get_first_iter(x); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    SLIST_FOREACH(AutomataLoc_get_transitions(AutomataLocSet_get_member(x, it)), t) {
      AutomataTransition_ptr trans = automaton_trans(t);
      pairs = Set_AddMember(
          pairs, NodeMgr_new_node(
                     s.nodes, CONS, reinterpret_cast<node_ptr>(AutomataTransition_get_label(trans)),
                     reinterpret_cast<node_ptr>(AutomataTransition_get_end_location(trans))));
    }
  }
  AutomataLabelCombinator_ptr combinator = automata_create_combinator(
      reduce_base(s.result)->label_type, AutomataManager_get_bdd_enc(manager));
  Set_t cases = AutomataLabelCombinator_combine(combinator, pairs);
  if (Set_IsEmpty(cases)) {
    // No cases means nothing can be read from x, so any input goes to the sink. When r is the sink
    // itself, the lookup returns r and this becomes its self-loop.
    AutomataLoc_ptr sink =
        automaton_determinization_find_or_create_loc(s, AutomataLocSet_create(env));
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    automaton_add_transition(manager, r, sink,
                             automaton_label_of(manager, s.result, ExprMgr_true(exprs)));
  }
  for (Set_Iterator_t it = Set_GetFirstIter(cases); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr pair = Set_GetMember(cases, it);
    auto label = reinterpret_cast<AutomataLabel_ptr>(car(pair));
    auto targets = reinterpret_cast<AutomataLocSet_ptr>(cdr(pair));
    // The combinator keeps the last pair's negated case unchecked; an
    // unsatisfiable transition would later make a complement accept.
    if (AutomataLabel_is_sat(label)) {
      // targets changes hands here, which is why only the other branch destroys it. The transition
      // gets a copy of the label, so the case's own label is destroyed on both paths.
      AutomataLoc_ptr image = automaton_determinization_find_or_create_loc(s, targets);
      automaton_add_transition(manager, r, image, AutomataLabel_copy(label));
    } else {
      AutomataLocSet_destroy(targets);
    }
    AutomataLabel_destroy(label);
    NodeMgr_free_node(s.nodes, pair);
  }
  Set_ReleaseSet(cases);
  for (Set_Iterator_t it = Set_GetFirstIter(pairs); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    NodeMgr_free_node(s.nodes, Set_GetMember(pairs, it));
  }
  Set_ReleaseSet(pairs);
  AutomataLabelCombinator_destroy(combinator);
}

// Collects for each letter the locations that members of x reach on it, so r has one successor per
// letter. A letter no member reads gives the empty subset and leads to the sink, which is why r
// can be declared complete at the end.
void determinize_by_letters(AutomataManager_ptr manager, Subsets& s, AutomataLocSet_ptr x,
                            AutomataLoc_ptr r, AutomataAlgoChooser_ptr chooser) {
  KorvuEnv_ptr env = env_of(manager);
  Set_t letters =
      AutomataManager_get_alphabet(manager, AutomataAlgoChooser_get_last_support(chooser));
  for (Set_Iterator_t l = Set_GetFirstIter(letters); !Set_IsEndIter(l); l = Set_GetNextIter(l)) {
    node_ptr m = Set_GetMember(letters, l);
    AutomataLocSet_ptr targets = AutomataLocSet_create(env);
    for (Set_Iterator_t it = AutomataLocSet_get_first_iter(x); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      SLIST_FOREACH(AutomataLoc_get_transitions(AutomataLocSet_get_member(x, it)), t) {
        AutomataTransition_ptr trans = automaton_trans(t);
        if (AutomataLabel_is_model(AutomataTransition_get_label(trans), m)) {
          AutomataLocSet_add_element(targets, AutomataTransition_get_end_location(trans));
        }
      }
    }
    AutomataLoc_ptr image = automaton_determinization_find_or_create_loc(s, targets);
    automaton_add_transition(manager, r, image, automaton_label_of(manager, s.result, m));
  }
  Set_ReleaseSet(letters);
  AutomataLoc_set_type(r, AUTOMATA_DETERMINISTIC);
  AutomataLoc_set_is_complete(r, true);
}

}  // namespace

// A result location stands for the set of locations the argument may be in after the same word.
// Only subsets that are reached get built, yet n locations can still give up to 2 to the power n
// of them, besides the initial location.
Automaton_ptr automaton_determinize(AutomataManager_ptr manager, Automaton_ptr a) {
  automaton_check_algorithm_type(manager);
  KorvuEnv_ptr env = env_of(manager);
  Subsets s{node_env_node_mgr(env), Automaton_create_empty(manager),
            AutomataLocSetHash_create(AutomataManager_get_bool_enc(manager),
                                      reduce_base(a)->location_count),
            Slist_create()};
  AutomataLoc_ptr rinit = reduce_init_of(s.result);
  automaton_set_location_final(s.result, rinit, AutomataLoc_is_final(reduce_init_of(a)));
  // The first subset goes straight to the work list and not into the table. If a transition leads
  // back to the same subset, a second location is made for it, so the result's initial location is
  // never re-entered.
  AutomataLocSet_ptr first = AutomataLocSet_create(env);
  AutomataLocSet_add_element(first, reduce_init_of(a));
  Slist_push(s.work, NodeMgr_new_node(s.nodes, CONS, reinterpret_cast<node_ptr>(first),
                                      reinterpret_cast<node_ptr>(rinit)));
  AutomataAlgoChooser_ptr chooser = AutomataAlgoChooser_create();
  while (!Slist_is_empty(s.work)) {
    auto item = static_cast<node_ptr>(Slist_pop(s.work));
    auto x = reinterpret_cast<AutomataLocSet_ptr>(car(item));
    auto r = reinterpret_cast<AutomataLoc_ptr>(cdr(item));
    const int algo = AutomataAlgoChooser_choose_from_location_set(chooser, manager, x);
    if (algo == AUTOMATA_LABEL_BASED) {
      determinize_by_labels(manager, s, x, r);
    } else if (algo == AUTOMATA_ALPHABET_BASED) {
      determinize_by_letters(manager, s, x, r, chooser);
    } else {
      automata_error_unknown_algorithm_type(automaton_errors(manager), algo);
    }
    NodeMgr_free_node(s.nodes, item);
    AutomataLocSet_destroy(x);
  }
  AutomataAlgoChooser_destroy(chooser);
  Slist_destroy(s.work);
  AutomataLocSetHash_destroy(s.table);
  return s.result;
}

// Swapping acceptance is right only if each word has exactly one run. A word with an accepting and
// a rejecting run would be accepted before and after the swap, and one with no run rejected both
// times. Hence the determinisation first; an automaton that already qualifies is copied, so that a
// keeps its own finality.
Automaton_ptr automaton_complement(AutomataManager_ptr manager, Automaton_ptr a) {
  Automaton_ptr r = nullptr;
  if (reduce_base(a)->automaton_type != AUTOMATA_DETERMINISTIC || !a->complete) {
    r = automaton_determinize(manager, a);
  } else {
    r = Automaton_create_empty(manager);
    AutomataLocHash_ptr map = AutomataLocHash_create();
    AutomataLocHash_insert(map, reduce_init_of(a), reduce_init_of(r));
    automaton_set_location_final(r, reduce_init_of(r), AutomataLoc_is_final(reduce_init_of(a)));
    automaton_copy_reachable_from_loc(r, map, a, reduce_init_of(a), automaton_errors(manager));
    AutomataLocHash_destroy(map);
  }
  // The loop flips finality directly on the locations, so the list of final ones is emptied here
  // and rebuilt along the way. The emptiness check depends on that list and reports an empty
  // language when it is empty and the initial location is not final.
  Slist_clear(r->final_locations);
  SLIST_FOREACH(reduce_base(r)->locations, it) {
    AutomataLoc_ptr loc = automaton_loc(it);
    AutomataLoc_set_final(loc, !AutomataLoc_is_final(loc));
    if (AutomataLoc_is_final(loc)) Slist_push(r->final_locations, loc);
  }
  // The former sink accepts in the complement.
  reduce_base(r)->sink_location = nullptr;
  return r;
}

// Two rounds of reversing and determinising, so the words end up in their first direction: for the
// word ab, r1 and d1 read ba, and r2 and d2 read ab again. Each step reads the automaton before
// it, and the three intermediates go once d2 exists.
Automaton_ptr automaton_minimize(AutomataManager_ptr manager, Automaton_ptr a) {
  Automaton_ptr r1 = a->reverse(manager, a);
  Automaton_ptr d1 = r1->determinize(manager, r1);
  Automaton_ptr r2 = d1->reverse(manager, d1);
  Automaton_ptr d2 = r2->determinize(manager, r2);
  for (Automaton_ptr t : {r1, d1, r2}) Automaton_destroy(t);
  return d2;
}

// ---------------------------------------------------------------------------
// Reduction by simulation

namespace {

// Whether q simulates p by the pairs known so far: same finality, and every
// transition of p is covered by transitions of q into locations that
// simulate its end.
bool simulates(AutomataSimRel_ptr rel, AutomataLoc_ptr q, AutomataLoc_ptr p) {
  // Finality is not looked at here; the caller compares it first. A location p without transitions
  // passes at once, as there is nothing to cover.
  SLIST_FOREACH(AutomataLoc_get_transitions(p), i) {
    AutomataTransition_ptr t = automaton_trans(i);
    AutomataLabel_ptr covering = nullptr;
    bool covered = false;
    SLIST_FOREACH(AutomataLoc_get_transitions(q), j) {
      AutomataTransition_ptr u = automaton_trans(j);
      if (!AutomataSimRel_has_key(rel, AutomataTransition_get_end_location(u),
                                  AutomataTransition_get_end_location(t))) {
        continue;
      }
      if (AutomataLabel_is_true(AutomataTransition_get_label(u))) {
        covered = true;
        break;
      }
      // Transitions of q may cover t together: t on true is covered by one on p and one on not p,
      // though neither is enough alone.
      AutomataLabel_ptr more = covering == nullptr
                                   ? AutomataLabel_copy(AutomataTransition_get_label(u))
                                   : AutomataLabel_union(covering, AutomataTransition_get_label(u));
      if (covering != nullptr) AutomataLabel_destroy(covering);
      covering = more;
    }
    if (!covered && covering != nullptr) {
      covered = AutomataLabel_is_contained(AutomataTransition_get_label(t), covering);
    }
    if (covering != nullptr) AutomataLabel_destroy(covering);
    if (!covered) return false;
  }
  return true;
}

}  // namespace

// Grows the relation from its seeds by adding (q, p) when q simulates p on the pairs known so far.
// A new pair can only help locations with transitions into q or p, so just their predecessors are
// tried again. Known pairs are skipped and none is removed here, so the recursion ends after at
// most one insert per ordered pair.
static void automaton_compute_simrel_lists(AutomataSimRel_ptr rel,
                                           AutomataPredecessorsList_ptr preds, Slist_ptr list) {
  SLIST_FOREACH(list, i) {
    AutomataLoc_ptr p = automaton_loc(i);
    SLIST_FOREACH(list, j) {
      AutomataLoc_ptr q = automaton_loc(j);
      if (q == p || AutomataSimRel_has_key(rel, q, p)) continue;
      if (AutomataLoc_is_final(q) != AutomataLoc_is_final(p)) continue;
      if (!simulates(rel, q, p)) continue;
      AutomataSimRel_insert(rel, q, p);
      Slist_ptr again = Slist_create();
      AutomataPredecessorsList_add_pred_to_list(preds, q, again);
      AutomataPredecessorsList_add_pred_to_list(preds, p, again);
      automaton_compute_simrel_lists(rel, preds, again);
      Slist_destroy(again);
    }
  }
}

namespace {

// Works in three stages: seed the relation, grow it over all locations, then build the result from
// the representatives alone. Transitions of locations that do not represent their group are not
// copied.
Automaton_ptr reduce_by_simulation(AutomataManager_ptr manager, Automaton_ptr a) {
  AbstractAutomaton_ptr ab = reduce_base(a);
  AutomataSimRel_ptr rel = AutomataSimRel_create(ab->location_count);
  AutomataPredecessorsList_ptr preds = Automaton_build_predecessors_list(a);
  Slist_ptr dead_final = Slist_create();
  Slist_ptr dead_other = Slist_create();
  AutomataLoc_ptr min_final = nullptr;
  AutomataLoc_ptr min_other = nullptr;
  auto smaller = [](AutomataLoc_ptr m, AutomataLoc_ptr x) {
    return m == nullptr || AutomataLoc_get_id(x) < AutomataLoc_get_id(m) ? x : m;
  };
  SLIST_FOREACH(ab->locations, it) {
    AutomataLoc_ptr x = automaton_loc(it);
    if (AutomataLoc_get_transitions_count(x) > 0) {
      // simulates asks for related ends, so without these self pairs a transition could not cover
      // another one into the same location.
      AutomataSimRel_insert(rel, x, x);
    } else if (AutomataLoc_is_final(x)) {
      Slist_push(dead_final, x);
      min_final = smaller(min_final, x);
    } else {
      Slist_push(dead_other, x);
      min_other = smaller(min_other, x);
    }
  }
  // Locations without transitions read nothing more, so those of equal finality behave alike and
  // are grouped under the one with the lowest id. This has to precede the growth below, which
  // starts from these pairs.
  if (min_other != nullptr) AutomataSimRel_insert_bisimilar_list(rel, dead_other, min_other);
  if (min_final != nullptr) AutomataSimRel_insert_bisimilar_list(rel, dead_final, min_final);
  Slist_destroy(dead_final);
  Slist_destroy(dead_other);
  automaton_compute_simrel_lists(rel, preds, ab->locations);

  Automaton_ptr r = Automaton_create_empty(manager);
  // The initial location may have been merged, so the result starts from its representative, which
  // is mapped first to reuse the location r already has.
  AutomataLoc_ptr init_rep = AutomataSimRel_get_representative(rel, reduce_init_of(a));
  AutomataLocHash_ptr map = AutomataLocHash_create();
  AutomataLocHash_insert(map, init_rep, reduce_init_of(r));
  automaton_set_location_final(r, reduce_init_of(r), AutomataLoc_is_final(init_rep));
  Set_t reps = AutomataSimRel_get_all_rep(rel);
  for (Set_Iterator_t it = Set_GetFirstIter(reps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    auto m = reinterpret_cast<AutomataLoc_ptr>(Set_GetMember(reps, it));
    AutomataLoc_ptr image = automaton_hash_find_or_create_loc(r, map, ab->sink_location, m);
    SLIST_FOREACH(AutomataLoc_get_transitions(m), t) {
      AutomataTransition_ptr trans = automaton_trans(t);
      AutomataLoc_ptr target =
          AutomataSimRel_get_representative(rel, AutomataTransition_get_end_location(trans));
      AutomataLoc_ptr to = AutomataLocHash_find(map, target);
      if (to == nullptr) {
        to = automaton_hash_find_or_create_loc(r, map, ab->sink_location, target);
        AutomataLoc_set_type(to, AutomataLoc_get_type(target));
        AutomataLoc_set_is_complete(to, AutomataLoc_is_complete(target));
      }
      automaton_add_transition(manager, image, to,
                               AutomataLabel_copy(AutomataTransition_get_label(trans)));
    }
    // Redirected targets can coincide: if 4 represents 5, transitions to 4 and to 5 both lead to
    // the image of 4 and are merged here.
    AutomataLoc_merge_duplicates(image);
  }
  Set_ReleaseSet(reps);
  AutomataLocHash_destroy(map);
  AutomataSimRel_destroy(rel);
  AutomataPredecessorsList_destroy(preds);
  return r;
}

}  // namespace

// The manager's setting picks the method. An unknown type is reported as an error first, and
// simulation follows only if that call returns.
Automaton_ptr automaton_nfa_reduction(AutomataManager_ptr manager, Automaton_ptr a) {
  const int type = AutomataManager_get_reduction_algo_type(manager);
  if (type == AUTOMATA_MIN_REDUCTION) return automaton_minimize(manager, a);
  if (type != AUTOMATA_SIM_REDUCTION) {
    automata_error_unknown_reduction_algo_type(automaton_errors(manager), type);
  }
  return reduce_by_simulation(manager, a);
}

// Union, intersection, the non-length-matching conjunction, concatenation
// and its repetitions, Kleene star and plus, fusion and reversal.
#include <initializer_list>
#include <map>
#include <utility>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataAlgoChooser.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/Automaton_private.h"
#include "tabri/core/automata/automata.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/automata/utils/AutomataLocCoupleHash.h"
#include "tabri/core/automata/utils/AutomataLocHash.h"
#include "tabri/core/automata/utils/AutomataLocTriple.h"

namespace {

// Builds automata from one or two operands by walking their locations and adding transitions to a
// fresh result. A map from operand locations, or pairs of them, to result locations lets a later
// visit find the image made earlier. Intersection and fusion ask a chooser whether to combine
// whole labels or go letter by letter. Concatenation and fusion copy the second operand first, so
// that its images exist when the walk over the first one links to them. Intermediate automata are
// destroyed here, the operands are not.
AbstractAutomaton_ptr product_base(Automaton_ptr a) {
  return ABSTRACT_AUTOMATON(a);
}

AutomataLoc_ptr product_init_of(Automaton_ptr a) {
  return Automaton_get_unique_init_loc(a);
}

AutomataLabel_ptr label_of(AutomataTransition_ptr t) {
  return AutomataTransition_get_label(t);
}

AutomataLoc_ptr end_of(AutomataTransition_ptr t) {
  return AutomataTransition_get_end_location(t);
}

node_ptr true_of(AutomataManager_ptr manager) {
  return ExprMgr_true(wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(manager))));
}

// The letters of the chooser's last support; owned by the caller.
Set_t alphabet_of(AutomataManager_ptr manager, AutomataAlgoChooser_ptr chooser) {
  // Call this only after a choose call on the same chooser, since the letters come from the
  // support that call left behind.
  return AutomataManager_get_alphabet(manager, AutomataAlgoChooser_get_last_support(chooser));
}

// State of one product construction. pairs maps two operand locations to their result location,
// and work holds the triples still to be expanded. A pair enters both together, so it is expanded
// once. The operands a and b are borrowed.
struct Product {
  Automaton_ptr result;
  AutomataLocCoupleHash_ptr pairs;
  Slist_ptr work;  // of AutomataLocTriple_ptr
  Automaton_ptr a;
  Automaton_ptr b;
};

// Whether a's initial location is entered by a transition of a.
bool initial_is_reentered(Automaton_ptr a) {
  AutomataLoc_ptr init = product_init_of(a);
  // Looks at all stored locations, reachable or not. A hit from a location no run visits only
  // costs the star an extra union.
  SLIST_FOREACH(product_base(a)->locations, it) {
    SLIST_FOREACH(AutomataLoc_get_transitions(automaton_loc(it)), t) {
      if (end_of(automaton_trans(t)) == init) return true;
    }
  }
  return false;
}

// Accepts one or more words of a in a row. Each transition into a final location is copied and
// also gets a twin to the result's initial location, where the next word can begin. If a accepts
// just x, the result reads x to the final image and x back to the start, so xx is accepted as
// well.
Automaton_ptr kleene_plus(AutomataManager_ptr manager, Automaton_ptr a) {
  Automaton_ptr r = Automaton_create_empty(manager);
  AutomataLoc_ptr rinit = product_init_of(r);
  automaton_set_location_final(r, rinit, AutomataLoc_is_final(product_init_of(a)));
  product_base(r)->automaton_type = product_base(a)->automaton_type;
  r->complete = a->complete;
  ErrorMgr_ptr errmgr = automaton_errors(manager);
  AutomataLocHash_ptr map = AutomataLocHash_create();
  AutomataLocHash_insert(map, product_init_of(a), rinit);
  automaton_walk_from(
      product_init_of(a), map, [&](AutomataLoc_ptr x, AutomataLoc_ptr image, Slist_ptr work) {
        SLIST_FOREACH(AutomataLoc_get_transitions(x), it) {
          AutomataTransition_ptr t = automaton_trans(it);
          automaton_copy_transition_to_loc(r, image, a, t, map, work, errmgr);
          if (!AutomataLoc_is_final(end_of(t))) continue;
          automaton_add_transition(manager, image, rinit, AutomataLabel_copy(label_of(t)));
          // The twin reads the same label as the transition just copied, so neither this location
          // nor the automaton is deterministic any longer.
          product_base(r)->automaton_type = AUTOMATA_NONDETERMINISTIC;
          AutomataLoc_set_type(image, AUTOMATA_NONDETERMINISTIC);
        }
      });
  AutomataLocHash_destroy(map);
  return r;
}

// The start of a construction that reads a word of a and then one of b:
// a's initial location stands for the result's, and everything b reaches
// from its initial location is copied, without b's first transitions.
Automaton_ptr sequence_start(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b,
                             AutomataLocHash_ptr map) {
  Automaton_ptr r = Automaton_create_empty(manager);
  automaton_set_location_final(r, product_init_of(r), AutomataLoc_is_final(product_init_of(a)));
  automaton_binary_type_complete(manager, r, a, b);
  AutomataLocHash_insert(map, product_init_of(a), product_init_of(r));
  // Has to come before the callers' walk, which looks up the images of b's locations in this map.
  automaton_copy_from_initial_loc(r, b, map, true, automaton_errors(manager));
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Union and intersection

Automaton_ptr automaton_union(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b) {
  Automaton_ptr r = Automaton_create_empty(manager);
  AutomataLoc_ptr rinit = product_init_of(r);
  automaton_set_location_final(
      r, rinit,
      AutomataLoc_is_final(product_init_of(a)) || AutomataLoc_is_final(product_init_of(b)));
  automaton_binary_type_complete(manager, r, a, b);
  ErrorMgr_ptr errmgr = automaton_errors(manager);
  // The map starts without either initial location. Tying both to rinit would let a word return to
  // the start in a and carry on in b.
  AutomataLocHash_ptr map = AutomataLocHash_create();
  automaton_copy_from_initial_loc(r, a, map, false, errmgr);
  automaton_copy_from_initial_loc(r, b, map, false, errmgr);
  AutomataLocHash_destroy(map);
  automaton_update_type_and_complete(r, manager, rinit);
  return r;
}

// Returns the result location for the pair (e1, e2), and creates and queues it on first sight.
// Pairs that hold a sink of either operand collapse into one sink of the result, whatever their
// other half is. A new location is final only if both halves are, because the word must be
// accepted on both sides.
AutomataLoc_ptr automaton_intersection_find_or_create_loc(Automaton_ptr result,
                                                          AutomataLocCoupleHash_ptr pairs,
                                                          Slist_ptr work, AutomataLoc_ptr a_sink,
                                                          Automaton_ptr b, AutomataLoc_ptr e1,
                                                          AutomataLoc_ptr e2) {
  AbstractAutomaton_ptr rb = product_base(result);
  const bool sink = e1 == a_sink || e2 == product_base(b)->sink_location;
  if (sink && rb->sink_location != nullptr) return rb->sink_location;
  auto found = static_cast<AutomataLoc_ptr>(AutomataLocCoupleHash_find(pairs, e1, e2));
  if (found != nullptr) return found;
  AutomataLoc_ptr loc = AutomataLoc_create(rb->label_type, result->keep_support_set);
  AutomataLoc_set_final(loc, AutomataLoc_is_final(e1) && AutomataLoc_is_final(e2));
  automaton_add_loc(rb, loc);
  if (sink) rb->sink_location = loc;
  AutomataLocCoupleHash_insert(pairs, e1, e2, loc);
  Slist_push(work, AutomataLocTriple_create_from_locations(e1, e2, loc));
  return loc;
}

namespace {

AutomataLoc_ptr pair_image(Product& p, AutomataLoc_ptr e1, AutomataLoc_ptr e2) {
  return automaton_intersection_find_or_create_loc(p.result, p.pairs, p.work,
                                                   product_base(p.a)->sink_location, p.b, e1, e2);
}

// One transition per target, labelled with the union of the intersected
// labels that lead there.
void intersect_by_labels(AutomataManager_ptr manager, Product& p, AutomataLoc_ptr x,
                         AutomataLoc_ptr y, AutomataLoc_ptr r) {
  // Transitions already made from r, by target, so that matches into the same target share one. If
  // p and q leads to z and later p and not q does too, the label becomes their union, which is p.
  std::map<AutomataLoc_ptr, AutomataTransition_ptr> made;
  SLIST_FOREACH(AutomataLoc_get_transitions(x), i) {
    SLIST_FOREACH(AutomataLoc_get_transitions(y), j) {
      AutomataTransition_ptr t = automaton_trans(i);
      AutomataTransition_ptr u = automaton_trans(j);
      AutomataLabel_ptr both = AutomataLabel_intersection(label_of(t), label_of(u));
      if (!AutomataLabel_is_sat(both)) {
        AutomataLabel_destroy(both);
        continue;
      }
      AutomataLoc_ptr z = pair_image(p, end_of(t), end_of(u));
      auto known = made.find(z);
      if (known == made.end()) {
        made.emplace(z, AutomataLoc_create_transition(r, z, both, automaton_errors(manager)));
        continue;
      }
      AutomataLabel_ptr old = label_of(known->second);
      AutomataTransition_set_label(known->second, AutomataLabel_union(old, both));
      AutomataLabel_destroy(old);
      AutomataLabel_destroy(both);
    }
  }
}

// Tries each letter on the transitions of both locations and adds a transition for each pair that
// reads it. Nothing is merged here: two letters with the same target are added separately, and a
// letter that several transitions of x or y read can give r several successors.
void intersect_by_letters(AutomataManager_ptr manager, Product& p, AutomataLoc_ptr x,
                          AutomataLoc_ptr y, AutomataLoc_ptr r, AutomataAlgoChooser_ptr chooser) {
  Set_t letters = alphabet_of(manager, chooser);
  for (Set_Iterator_t l = Set_GetFirstIter(letters); !Set_IsEndIter(l); l = Set_GetNextIter(l)) {
    node_ptr m = Set_GetMember(letters, l);
    SLIST_FOREACH(AutomataLoc_get_transitions(x), i) {
      if (!AutomataLabel_is_model(label_of(automaton_trans(i)), m)) continue;
      SLIST_FOREACH(AutomataLoc_get_transitions(y), j) {
        if (!AutomataLabel_is_model(label_of(automaton_trans(j)), m)) continue;
        AutomataLoc_ptr z = pair_image(p, end_of(automaton_trans(i)), end_of(automaton_trans(j)));
        automaton_add_transition(manager, r, z, automaton_label_of(manager, p.result, m));
      }
    }
  }
  Set_ReleaseSet(letters);
}

}  // namespace

// Synchronous product: a result location stands for a pair of operand locations, and a transition
// exists where both can read the same input. Only pairs reached from the two initial locations are
// built. The prune at the end removes those that lead to no final pair and returns a new
// automaton, so the raw product is destroyed.
Automaton_ptr automaton_intersection(AutomataManager_ptr manager, Automaton_ptr a,
                                     Automaton_ptr b) {
  automaton_check_algorithm_type(manager);
  Product p{Automaton_create_empty(manager),
            AutomataLocCoupleHash_create(EnvObject_get_environment(ENV_OBJECT(manager))),
            Slist_create(), a, b};
  AutomataLoc_ptr rinit = product_init_of(p.result);
  automaton_binary_type_complete(manager, p.result, a, b);
  automaton_set_location_final(
      p.result, rinit,
      AutomataLoc_is_final(product_init_of(a)) && AutomataLoc_is_final(product_init_of(b)));
  // The initial pair is entered by hand because rinit already exists. Without this entry a return
  // to that pair would create a second location for it.
  AutomataLocCoupleHash_insert(p.pairs, product_init_of(a), product_init_of(b), rinit);
  Slist_push(p.work, AutomataLocTriple_create_from_locations(product_init_of(a), product_init_of(b),
                                                             rinit));
  AutomataAlgoChooser_ptr chooser = AutomataAlgoChooser_create();
  while (!Slist_is_empty(p.work)) {
    auto triple = static_cast<AutomataLocTriple_ptr>(Slist_pop(p.work));
    AutomataLoc_ptr x = AutomataLocTriple_get_first(triple);
    AutomataLoc_ptr y = AutomataLocTriple_get_second(triple);
    AutomataLoc_ptr r = AutomataLocTriple_get_third(triple);
    AutomataLocTriple_destroy(triple);
    // A pair with no transitions on one side has no successors, so the chooser is not asked.
    if (AutomataLoc_get_transitions_count(x) > 0 && AutomataLoc_get_transitions_count(y) > 0) {
      const int algo = AutomataAlgoChooser_choose_from_location_couple(chooser, manager, x, y);
      if (algo == AUTOMATA_LABEL_BASED) {
        intersect_by_labels(manager, p, x, y, r);
      } else if (algo == AUTOMATA_ALPHABET_BASED) {
        intersect_by_letters(manager, p, x, y, r, chooser);
      } else {
        automata_error_unknown_algorithm_type(automaton_errors(manager), algo);
      }
    }
    automaton_update_type_and_complete(p.result, manager, r);
  }
  AutomataAlgoChooser_destroy(chooser);
  Slist_destroy(p.work);
  AutomataLocCoupleHash_destroy(p.pairs);
  Automaton_ptr res = p.result->prune_non_accepting_paths(manager, p.result);
  Automaton_destroy(p.result);
  return res;
}

// Conjunction of words that may differ in length: one operand accepts the whole word, the other a
// prefix or all of it. x holds words of b that begin with a word of a, y the reverse. If a accepts
// only length 2 and b only length 3, x holds words of length 3 and y is empty.
Automaton_ptr automaton_and(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b) {
  Automaton_ptr any = automaton_propositional_kleene_star(manager, true_of(manager));
  Automaton_ptr a_any = a->concatenation(manager, a, any);
  Automaton_ptr x = a_any->intersection(manager, a_any, b);
  Automaton_ptr b_any = b->concatenation(manager, b, any);
  Automaton_ptr y = a->intersection(manager, a, b_any);
  Automaton_ptr both = x->union_(manager, x, y);
  Automaton_ptr res = both->prune_non_accepting_paths(manager, both);
  for (Automaton_ptr t : {any, a_any, x, b_any, y, both}) Automaton_destroy(t);
  return res;
}

// ---------------------------------------------------------------------------
// Sequences

Automaton_ptr automaton_concatenation(AutomataManager_ptr manager, Automaton_ptr a,
                                      Automaton_ptr b) {
  AutomataLocHash_ptr map = AutomataLocHash_create();
  Automaton_ptr r = sequence_start(manager, a, b, map);
  ErrorMgr_ptr errmgr = automaton_errors(manager);
  // If b accepts the empty word, a's final locations stay final; otherwise a word has to end in
  // the part copied from b.
  const bool b_empty_word = AutomataLoc_is_final(product_init_of(b));
  const bool keep_complete = AutomataManager_is_keep_complete(manager);
  automaton_walk_from(
      product_init_of(a), map, [&](AutomataLoc_ptr x, AutomataLoc_ptr image, Slist_ptr work) {
        const bool f = AutomataLoc_is_final(x);
        if (image == product_base(r)->sink_location) return;
        automaton_set_location_final(r, image, f && b_empty_word);
        SLIST_FOREACH(AutomataLoc_get_transitions(x), it) {
          AutomataTransition_ptr t = automaton_trans(it);
          // Letters that a sends to its sink from a final location may begin a word of b. The sink
          // transition would only add a useless branch beside b's, so it is dropped, and
          // completeness is settled again once b's transitions are in.
          if (f && keep_complete && end_of(t) == product_base(a)->sink_location) continue;
          automaton_copy_transition_to_loc(r, image, a, t, map, work, errmgr);
        }
        if (!f) return;
        SLIST_FOREACH(AutomataLoc_get_transitions(product_init_of(b)), it) {
          // Replays b's first transitions where a word of a ends. For a accepting x and b
          // accepting y, the location after x gets a transition on y into the copy of b.
          AutomataTransition_ptr u = automaton_trans(it);
          automaton_add_transition(manager, image, AutomataLocHash_find(map, end_of(u)),
                                   AutomataLabel_copy(label_of(u)));
        }
        automaton_update_type_and_complete(r, manager, image);
      });
  AutomataLocHash_destroy(map);
  return r;
}

// The first step concatenates a with a copy of itself: the construction
// needs two distinct automata.
Automaton_ptr automaton_concatenation_n_times(AutomataManager_ptr manager, Automaton_ptr a, int n) {
  // Each round appends one more a, so n rounds give n + 1 repetitions: n = 2 builds aa and then
  // aaa. With n of 0 or less the loop is skipped and a itself is returned, not a copy, which
  // matters to whoever destroys the result.
  Automaton_ptr running = a;
  for (int i = 0; i < n; ++i) {
    Automaton_ptr next;
    if (running == a) {
      // The prune gives a separate automaton with the same language, so the locations of the two
      // operands do not collide as keys of the one map.
      Automaton_ptr copy = a->prune(manager, a);
      next = a->concatenation(manager, a, copy);
      Automaton_destroy(copy);
    } else {
      next = running->concatenation(manager, running, a);
      Automaton_destroy(running);
    }
    running = next;
  }
  return running;
}

Automaton_ptr automaton_kleene_plus(AutomataManager_ptr manager, Automaton_ptr a) {
  return kleene_plus(manager, a);
}

// Making the plus's initial location final adds the empty word only when
// no transition of a re-enters a's initial location; otherwise the words
// that lead back there would be accepted too, and the empty word is added
// by a union instead.
Automaton_ptr automaton_kleene_star(AutomataManager_ptr manager, Automaton_ptr a) {
  Automaton_ptr plus = kleene_plus(manager, a);
  // If a reads x to leave its initial location and y to return there, a final initial location
  // would accept xy even where a does not.
  if (!initial_is_reentered(a)) {
    automaton_set_location_final(plus, product_init_of(plus), true);
    return plus;
  }
  Automaton_ptr empty = Automaton_create_empty_word(manager);
  Automaton_ptr res = empty->union_(manager, empty, plus);
  Automaton_destroy(empty);
  Automaton_destroy(plus);
  return res;
}

// Overlaps two words by one letter: the last letter of a word of a is also the first of a word of
// b, so lengths 3 and 2 give 4. Where a transition of a enters a final location, its label is
// intersected with b's first transitions, and the new transition goes straight to their ends.
// Empty words have no letter to share and add nothing.
Automaton_ptr automaton_fusion(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b) {
  automaton_check_algorithm_type(manager);
  AutomataLocHash_ptr map = AutomataLocHash_create();
  Automaton_ptr r = sequence_start(manager, a, b, map);
  ErrorMgr_ptr errmgr = automaton_errors(manager);
  AutomataAlgoChooser_ptr chooser = AutomataAlgoChooser_create();
  AutomataAlgoChooser_set_permanent_location(chooser, manager, product_init_of(b));
  Slist_ptr firsts = AutomataLoc_get_transitions(product_init_of(b));
  automaton_walk_from(
      product_init_of(a), map, [&](AutomataLoc_ptr x, AutomataLoc_ptr image, Slist_ptr work) {
        // The end of a's word alone must not accept; acceptance comes from the locations copied
        // from b.
        automaton_set_location_final(r, image, false);
        SLIST_FOREACH(AutomataLoc_get_transitions(x), it) {
          AutomataTransition_ptr t = automaton_trans(it);
          // The plain copy is needed as well, because a longer word of a may run on through this
          // transition.
          automaton_copy_transition_to_loc(r, image, a, t, map, work, errmgr);
          if (!AutomataLoc_is_final(end_of(t))) continue;
          const int algo = AutomataAlgoChooser_choose_from_trans(chooser, manager, t);
          if (algo == AUTOMATA_LABEL_BASED) {
            SLIST_FOREACH(firsts, j) {
              AutomataTransition_ptr u = automaton_trans(j);
              AutomataLabel_ptr both = AutomataLabel_intersection(label_of(t), label_of(u));
              if (AutomataLabel_is_sat(both)) {
                automaton_add_transition(manager, image, AutomataLocHash_find(map, end_of(u)),
                                         both);
              } else {
                AutomataLabel_destroy(both);
              }
            }
          } else if (algo == AUTOMATA_ALPHABET_BASED) {
            Set_t letters = alphabet_of(manager, chooser);
            for (Set_Iterator_t l = Set_GetFirstIter(letters); !Set_IsEndIter(l);
                 l = Set_GetNextIter(l)) {
              node_ptr m = Set_GetMember(letters, l);
              if (!AutomataLabel_is_model(label_of(t), m)) continue;
              SLIST_FOREACH(firsts, j) {
                AutomataTransition_ptr u = automaton_trans(j);
                if (!AutomataLabel_is_model(label_of(u), m)) continue;
                automaton_add_transition(manager, image, AutomataLocHash_find(map, end_of(u)),
                                         automaton_label_of(manager, r, m));
              }
            }
            Set_ReleaseSet(letters);
          } else {
            automata_error_unknown_algorithm_type(errmgr, algo);
          }
        }
        automaton_update_type_and_complete(r, manager, image);
      });
  AutomataAlgoChooser_destroy(chooser);
  AutomataLocHash_destroy(map);
  Automaton_ptr res = r->prune_non_accepting_paths(manager, r);
  Automaton_destroy(r);
  return res;
}

// Turns each transition around: one from x to e becomes one from the image of e to the image of x.
// A reversed word ends at start, the image of a's initial location, so start is final. The
// result's own initial location stands for a's final locations together: it gets a copy of every
// reversed transition that leaves one of them.
Automaton_ptr automaton_reverse(AutomataManager_ptr manager, Automaton_ptr a) {
  Automaton_ptr r = Automaton_create_empty(manager);
  AbstractAutomaton_ptr rb = product_base(r);
  AutomataLoc_ptr rinit = product_init_of(r);
  // The empty word is its own reverse, so rinit's finality settles it.
  automaton_set_location_final(r, rinit, AutomataLoc_is_final(product_init_of(a)));
  AutomataLoc_ptr start = rb->create_loc_from_manager(rb, manager);
  AutomataLoc_set_final(start, true);
  automaton_add_loc(rb, start);
  AutomataLocHash_ptr map = AutomataLocHash_create();
  AutomataLocHash_insert(map, product_init_of(a), start);
  automaton_walk_from(
      product_init_of(a), map, [&](AutomataLoc_ptr x, AutomataLoc_ptr c, Slist_ptr work) {
        SLIST_FOREACH(AutomataLoc_get_transitions(x), it) {
          AutomataTransition_ptr t = automaton_trans(it);
          AutomataLoc_ptr e = end_of(t);
          AutomataLoc_ptr image = AutomataLocHash_find(map, e);
          if (image == nullptr) {
            image = automaton_hash_find_or_create_loc(r, map, product_base(a)->sink_location, e);
            Slist_push(work, e);
          }
          automaton_add_transition(manager, image, c, AutomataLabel_copy(label_of(t)));
          if (!AutomataLoc_is_final(e)) continue;
          automaton_add_transition(manager, rinit, c, AutomataLabel_copy(label_of(t)));
          // Former final locations become ordinary ones. Only start must stay final, even if a's
          // initial location is also final.
          if (image != start) automaton_set_location_final(r, image, false);
        }
      });
  AutomataLocHash_destroy(map);
  // Locations of a that lead to no final location cannot be reached from rinit now, and this prune
  // drops them.
  Automaton_ptr res = r->prune(manager, r);
  Automaton_destroy(r);
  return res;
}

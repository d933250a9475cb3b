/*
 * Builds the elementary automata, supplies the copying helpers for larger constructions, and sends
 * the public operations through function pointers that automaton_init fills in. An automaton
 * starts with one initial location from Automaton_create_empty and then gains locations and
 * transitions. Copying carries a hash from source locations to their images in the result, so a
 * location met again, even on a cycle, is not copied twice. The list of final locations repeats
 * what the locations' own flags say, so both have to change together, through automaton_add_loc or
 * automaton_set_location_final.
 */
#include "tabri/core/automata/Automaton.h"

#include <initializer_list>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/Automaton_private.h"
#include "tabri/core/automata/automata.h"
#include "tabri/core/automata/automata_label_creator.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/automata/utils/AutomataLocHash.h"
#include "tabri/core/automata/utils/AutomataPredecessorsList.h"

namespace {

AbstractAutomaton_ptr base(Automaton_ptr a) {
  return ABSTRACT_AUTOMATON(a);
}

ExprMgr_ptr exprs_of(AutomataManager_ptr manager) {
  return wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(manager)));
}

// Finds both ends in one pass over the locations. The two tests are independent, so equal ids
// select the same location twice and give a self-loop.
AutomataTransition_ptr automaton_new_transition(AutomataManager_ptr manager, Automaton_ptr self,
                                                int source, int target, node_ptr expr) {
  AutomataLoc_ptr from = nullptr;
  AutomataLoc_ptr to = nullptr;
  SLIST_FOREACH(base(self)->locations, it) {
    if (AutomataLoc_get_id(automaton_loc(it)) == source) from = automaton_loc(it);
    if (AutomataLoc_get_id(automaton_loc(it)) == target) to = automaton_loc(it);
  }
  return AutomataLoc_create_transition(from, to, automaton_label_of(manager, self, expr),
                                       automaton_errors(manager));
}

void automaton_print(AbstractAutomaton_ptr self, KorvuEnv_ptr env, FILE* file) {
  Automaton_ptr a = AUTOMATON(self);
  fprintf(file, "Print of automaton:\n");
  fprintf(file, "Type of automaton = %d\n", self->automaton_type);
  fprintf(file, "Is complete = %d\n", a->complete ? 1 : 0);
  fprintf(file, "Type of labels = %d\n", self->label_type);
  fprintf(file, "Number of locations %d\n", self->location_count);
  // With no locations there is neither an initial location nor a sink to report, so the header
  // lines are the whole output.
  if (Slist_is_empty(self->locations)) return;
  AutomataLoc_ptr init = Automaton_get_unique_init_loc(a);
  if (init != nullptr) fprintf(file, "Initial location: %d\n", AutomataLoc_get_id(init));
  if (self->sink_location != nullptr) {
    fprintf(file, "Sink location: %d\n", AutomataLoc_get_id(self->sink_location));
  }
  SLIST_FOREACH(self->locations, it) AutomataLoc_print(automaton_loc(it), env, file);
}

void automaton_print_dot(AbstractAutomaton_ptr self, KorvuEnv_ptr env, FILE* file) {
  // Checked before the first write, since fprintf needs a valid stream.
  if (file == nullptr) automata_error_null_output_file(node_env_error_mgr(env));
  fprintf(file, "digraph {\n");
  fprintf(file, "  center = true;\n");
  fprintf(file, "  edge [fontname=\"Courier\", fontsize=10];\n");
  AutomataLoc_ptr init = Automaton_get_unique_init_loc(AUTOMATON(self));
  if (init != nullptr) {
    // An unlabelled helper node gives the entry arrow somewhere to start. For an initial location
    // with id 1 the arrow reads init -> "node1".
    fprintf(file, "init [shape=plaintext,label=\"\"]\n");
    fprintf(file, "init -> \"node%d\"\n", AutomataLoc_get_id(init));
  }
  SLIST_FOREACH(self->locations, it) AutomataLoc_print_dot(automaton_loc(it), env, file);
  fprintf(file, "}\n");
}

Set_t automaton_get_initial_locations(AbstractAutomaton_ptr self) {
  return self->initial_locations;
}

void automaton_add_initial_location(AbstractAutomaton_ptr self, AutomataLoc_ptr loc) {
  // Set_AddMember returns the set to use from now on, so the field has to be assigned again.
  self->initial_locations =
      Set_AddMember(self->initial_locations, reinterpret_cast<Set_Element_t>(loc));
}

// Translations back to SEREs and to SMV are not provided.
void automaton_automa2sere(AutomataManager_ptr, Automaton_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

void automaton_automaton2smv(AutomataManager_ptr, Automaton_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

// Runs when Object_destroy is called on the automaton. The contents go first, because
// automaton_deinit still reads the record that FREE releases.
void automaton_finalize(Object_ptr object, void*) {
  Automaton_ptr self = AUTOMATON(object);
  automaton_deinit(self);
  FREE(self);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

void automaton_init(Automaton_ptr self) {
  AbstractAutomaton_ptr b = base(self);
  // The base part is set up first; the assignments below then replace its finalizer and some of
  // its operations with those of this class.
  abstract_automaton_init(b);
  OBJECT(self)->finalize = automaton_finalize;
  b->print = automaton_print;
  b->print_dot = automaton_print_dot;
  b->get_initial_locations = automaton_get_initial_locations;
  b->add_initial_location = automaton_add_initial_location;
  b->add_loc = automaton_add_loc;
  // Has to exist before a location is added, because automaton_add_loc pushes final locations onto
  // it.
  self->final_locations = Slist_create();
  self->complete = false;
  self->keep_support_set = false;
  self->new_transition = automaton_new_transition;
  self->union_ = automaton_union;
  self->intersection = automaton_intersection;
  self->and_ = automaton_and;
  self->concatenation = automaton_concatenation;
  self->concatenation_n_times = automaton_concatenation_n_times;
  self->kleene_star = automaton_kleene_star;
  self->kleene_plus = automaton_kleene_plus;
  self->fusion = automaton_fusion;
  self->reverse = automaton_reverse;
  self->complement = automaton_complement;
  self->difference = automaton_difference;
  self->containment = automaton_containment;
  self->determinize = automaton_determinize;
  self->minimize = automaton_minimize;
  self->nfa_reduction = automaton_nfa_reduction;
  self->equals = automaton_equals;
  self->emptyness_check = automaton_emptyness_check;
  self->prune = automaton_prune;
  self->prune_non_accepting_paths = automaton_prune_non_accepting_paths;
  self->automa2sere = automaton_automa2sere;
  self->automaton2smv = automaton_automaton2smv;
}

void automaton_deinit(Automaton_ptr self) {
  // Only the list is destroyed here: its entries are the same locations that the base part holds
  // in its own list.
  Slist_destroy(self->final_locations);
  self->final_locations = nullptr;
  abstract_automaton_deinit(base(self));
}

// Gives the starting values for type and completeness. Deterministic is the optimistic start when
// types are kept: automaton_update_type_and_complete can lower it to nondeterministic but does not
// raise it again. Without type keeping the type is unknown from the outset.
void automaton_init_type_complete(Automaton_ptr self, AutomataManager_ptr manager) {
  base(self)->automaton_type = AutomataManager_is_keep_automaton_type(manager)
                                   ? AUTOMATA_DETERMINISTIC
                                   : AUTOMATA_TYPE_UNKNOWN;
  self->complete = AutomataManager_is_keep_complete(manager);
}

Automaton_ptr Automaton_create() {
  Automaton_ptr self = ALLOC(Automaton_TAG, 1);
  automaton_init(self);
  return self;
}

Automaton_ptr Automaton_create_empty(AutomataManager_ptr manager) {
  Automaton_ptr self = Automaton_create();
  AbstractAutomaton_ptr b = base(self);
  // Later labels take their type from this field through automaton_label_of, so it is set before a
  // transition is made.
  b->label_type = AutomataManager_get_label_type(manager);
  self->keep_support_set = AutomataManager_is_keep_support_set_in_location(manager);
  AutomataLoc_ptr init = b->create_loc_from_manager(b, manager);
  b->add_loc(b, init);
  b->add_initial_location(b, init);
  automaton_init_type_complete(self, manager);
  return self;
}

Automaton_ptr Automaton_create_empty_word(AutomataManager_ptr manager) {
  Automaton_ptr self = Automaton_create_empty(manager);
  // The initial location is already in the automaton, so setting its flag alone would leave it out
  // of the list of final locations.
  automaton_set_location_final(self, Automaton_get_unique_init_loc(self), true);
  return self;
}

// Builds init -> final on expr. If completeness is kept, a sink takes what is left: init -> sink
// on the complement of expr, and final -> sink on true, since no second letter may be accepted.
// For expr p, the word p ends in final, the word !p in the sink, and p followed by any letter also
// in the sink.
Automaton_ptr Automaton_create_from_expr(AutomataManager_ptr manager, node_ptr expr) {
  Automaton_ptr self = Automaton_create_empty(manager);
  AbstractAutomaton_ptr b = base(self);
  AutomataLabel_ptr label = automaton_label_of(manager, self, expr);
  // An unsatisfiable expr matches no letter, so the empty automaton is already the answer. The
  // label has not been given to a transition yet and must be destroyed here.
  if (!AutomataLabel_is_sat(label)) {
    AutomataLabel_destroy(label);
    return self;
  }
  AutomataLoc_ptr init = Automaton_get_unique_init_loc(self);
  AutomataLoc_ptr final = AutomataLoc_create_from_manager(manager);
  // Flagged before add_loc, which lists the location as final only if the flag is already set.
  AutomataLoc_set_final(final, true);
  b->add_loc(b, final);
  automaton_add_transition(manager, init, final, label);
  if (AutomataManager_is_keep_complete(manager)) {
    AutomataLoc_ptr sink = automaton_new_sink(manager, self);
    b->sink_location = sink;
    b->add_loc(b, sink);
    AutomataLabel_ptr rest = AutomataLabel_complement(label);
    // If expr is true, its complement matches no letter. The edge to the sink is then left out,
    // and the label, which no transition has taken over, is destroyed.
    if (AutomataLabel_is_sat(rest)) {
      automaton_add_transition(manager, init, sink, rest);
    } else {
      AutomataLabel_destroy(rest);
    }
    automaton_add_transition(manager, final, sink,
                             automaton_label_of(manager, self, ExprMgr_true(exprs_of(manager))));
    // These values follow from the construction and need no computing: from each of the three
    // locations exactly one transition matches any given letter.
    for (AutomataLoc_ptr l : {init, sink, final}) {
      AutomataLoc_set_is_complete(l, true);
      AutomataLoc_set_type(l, AUTOMATA_DETERMINISTIC);
    }
    self->complete = true;
  }
  // Holds whatever the manager's settings, even where the type began as unknown: init has either
  // one outgoing transition or two whose labels exclude each other.
  b->automaton_type = AUTOMATA_DETERMINISTIC;
  return self;
}

void Automaton_destroy(Automaton_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// ---------------------------------------------------------------------------
// Queries and entry points

AutomataLoc_ptr Automaton_get_unique_init_loc(Automaton_ptr self) {
  // Takes the first member of the set and does not check that it is the only one; an empty set
  // gives null.
  Set_t init = AbstractAutomaton_get_initial_locations(base(self));
  if (Set_IsEmpty(init)) return nullptr;
  return reinterpret_cast<AutomataLoc_ptr>(Set_GetMember(init, Set_GetFirstIter(init)));
}

AutomataTransition_ptr Automaton_new_transition(AutomataManager_ptr manager, Automaton_ptr self,
                                                int source, int target, node_ptr expr) {
  return self->new_transition(manager, self, source, target, expr);
}

// Turns the transitions round: for each one, the location it leaves is entered under the location
// it reaches. Parallel transitions between the same two locations each cause an insert.
AutomataPredecessorsList_ptr Automaton_build_predecessors_list(Automaton_ptr self) {
  AutomataPredecessorsList_ptr res = AutomataPredecessorsList_create(base(self)->location_count);
  SLIST_FOREACH(base(self)->locations, it) {
    SLIST_FOREACH(AutomataLoc_get_transitions(automaton_loc(it)), t) {
      AutomataPredecessorsList_insert(res, AutomataTransition_get_end_location(automaton_trans(t)),
                                      automaton_loc(it));
    }
  }
  return res;
}

// Defines a public two-operand function that calls the operation stored in its first operand, so
// a's class decides which implementation runs. The slot is a separate argument because union and
// and are reserved in C++ and cannot name a member, though they are fine as the tail of
// Automaton_union.
#define AUTOMATON_BINARY(name, slot, type)                                               \
  type Automaton_##name(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b) { \
    return a->slot(manager, a, b);                                                       \
  }
// Here the name also serves as the slot. Returning the call's result works for the void operations
// too, as C++ lets a void function return a void expression.
#define AUTOMATON_UNARY(name, type)                                     \
  type Automaton_##name(AutomataManager_ptr manager, Automaton_ptr a) { \
    return a->name(manager, a);                                         \
  }
AUTOMATON_BINARY(union, union_, Automaton_ptr)
AUTOMATON_BINARY(intersection, intersection, Automaton_ptr)
AUTOMATON_BINARY(and, and_, Automaton_ptr)
AUTOMATON_BINARY(concatenation, concatenation, Automaton_ptr)
AUTOMATON_BINARY(fusion, fusion, Automaton_ptr)
AUTOMATON_BINARY(difference, difference, Automaton_ptr)
AUTOMATON_BINARY(containment, containment, bool)
AUTOMATON_BINARY(equals, equals, bool)
AUTOMATON_UNARY(kleene_star, Automaton_ptr)
AUTOMATON_UNARY(kleene_plus, Automaton_ptr)
AUTOMATON_UNARY(reverse, Automaton_ptr)
AUTOMATON_UNARY(complement, Automaton_ptr)
AUTOMATON_UNARY(determinize, Automaton_ptr)
AUTOMATON_UNARY(minimize, Automaton_ptr)
AUTOMATON_UNARY(nfa_reduction, Automaton_ptr)
AUTOMATON_UNARY(emptyness_check, bool)
AUTOMATON_UNARY(prune, Automaton_ptr)
AUTOMATON_UNARY(prune_non_accepting_paths, Automaton_ptr)
AUTOMATON_UNARY(automa2sere, void)
AUTOMATON_UNARY(automaton2smv, void)
#undef AUTOMATON_BINARY
#undef AUTOMATON_UNARY

Automaton_ptr Automaton_concatenation_n_times(AutomataManager_ptr manager, Automaton_ptr a, int n) {
  // Written out by hand because the macros have no place for the extra count.
  return a->concatenation_n_times(manager, a, n);
}

// ---------------------------------------------------------------------------
// Shared helpers

ErrorMgr_ptr automaton_errors(AutomataManager_ptr manager) {
  return node_env_error_mgr(EnvObject_get_environment(ENV_OBJECT(manager)));
}

// Accepts the alphabet-based, label-based and automatic settings; another value is reported
// together with its number.
void automaton_check_algorithm_type(AutomataManager_ptr manager) {
  const int type = AutomataManager_get_algorithm_type(manager);
  if (type != AUTOMATA_ALPHABET_BASED && type != AUTOMATA_LABEL_BASED &&
      type != AUTOMATA_ALGORITHM_AUTOMATIC) {
    automata_error_unknown_algorithm_type(automaton_errors(manager), type);
  }
}

// Uses the label type stored in the result, not the manager's current one, so labels made for one
// automaton keep the same type. The caller owns the label until a transition takes it over.
AutomataLabel_ptr automaton_label_of(AutomataManager_ptr manager, Automaton_ptr result,
                                     node_ptr expr) {
  return automata_create_label_from_expr(base(result)->label_type,
                                         AutomataManager_get_bdd_enc(manager), expr);
}

// Makes a location that loops to itself on true, so a word that enters it never leaves. It is
// neither added to the automaton nor recorded as its sink: the caller does both, or destroys it if
// it turns out not to be needed.
AutomataLoc_ptr automaton_new_sink(AutomataManager_ptr manager, Automaton_ptr result) {
  AbstractAutomaton_ptr b = base(result);
  AutomataLoc_ptr sink = b->create_loc_from_manager(b, manager);
  automaton_add_transition(manager, sink, sink,
                           automaton_label_of(manager, result, ExprMgr_true(exprs_of(manager))));
  return sink;
}

void automaton_add_transition(AutomataManager_ptr manager, AutomataLoc_ptr from, AutomataLoc_ptr to,
                              AutomataLabel_ptr label) {
  AutomataLoc_create_transition(from, to, label, automaton_errors(manager));
}

void automaton_binary_type_complete(AutomataManager_ptr manager, Automaton_ptr result,
                                    Automaton_ptr a, Automaton_ptr b) {
  if (AutomataManager_is_keep_automaton_type(manager)) {
    const bool nondet = base(a)->automaton_type == AUTOMATA_NONDETERMINISTIC ||
                        base(b)->automaton_type == AUTOMATA_NONDETERMINISTIC;
    base(result)->automaton_type = nondet ? AUTOMATA_NONDETERMINISTIC : AUTOMATA_DETERMINISTIC;
  } else {
    result->complete = a->complete && b->complete;
  }
}

// ---------------------------------------------------------------------------
// Copy machinery

void automaton_add_loc(AbstractAutomaton_ptr self, AutomataLoc_ptr loc) {
  // The final flag is read only at this point. A location whose flag changes later has to go
  // through automaton_set_location_final, or the list no longer matches.
  abstract_automaton_add_loc(self, loc);
  if (AutomataLoc_is_final(loc)) Slist_push(AUTOMATON(self)->final_locations, loc);
}

void automaton_set_location_final(Automaton_ptr self, AutomataLoc_ptr loc, bool final) {
  AutomataLoc_set_final(loc, final);
  if (final) {
    // Listed once, however often it is made final.
    if (!Slist_contains(self->final_locations, loc)) Slist_push(self->final_locations, loc);
  } else {
    // Repeats until nothing is removed, because automaton_add_loc pushes without looking for an
    // existing entry.
    while (Slist_remove(self->final_locations, loc)) {
    }
  }
}

// Returns the image of x in the result, copying x on first sight. The source's sink is treated
// apart, so that several sources copied into one result share a sink: if a's sink was copied
// first, b's sink is mapped to that same image and no second one is made.
AutomataLoc_ptr automaton_hash_find_or_create_loc(Automaton_ptr result, AutomataLocHash_ptr map,
                                                  AutomataLoc_ptr source_sink, AutomataLoc_ptr x) {
  AbstractAutomaton_ptr b = base(result);
  if (x == source_sink && b->sink_location != nullptr) {
    // The mapping is still recorded, so that later lookups in the hash find the shared sink.
    if (!AutomataLocHash_has_key(map, x)) AutomataLocHash_insert(map, x, b->sink_location);
    return b->sink_location;
  }
  if (x != source_sink) {
    AutomataLoc_ptr image = AutomataLocHash_find(map, x);
    if (image != nullptr) return image;
  }
  AutomataLoc_ptr image = AutomataLoc_copy(x, true, b->label_type, result->keep_support_set);
  automaton_add_loc(b, image);
  // The first sink copied becomes the sink of the result, which later sources then reuse.
  if (x == source_sink) b->sink_location = image;
  AutomataLocHash_insert(map, x, image);
  return image;
}

// Copies one transition so that it leaves result_loc. An end seen for the first time is also
// copied and queued, so its own transitions follow later. An end that already has an image only
// receives the new edge; queueing it again would keep a cycle going for ever.
AutomataTransition_ptr automaton_copy_transition_to_loc(
    Automaton_ptr result, AutomataLoc_ptr result_loc, Automaton_ptr source,
    AutomataTransition_ptr trans, AutomataLocHash_ptr map, Slist_ptr work, ErrorMgr_ptr errmgr) {
  AutomataLoc_ptr end = AutomataTransition_get_end_location(trans);
  AutomataLoc_ptr image = AutomataLocHash_find(map, end);
  if (image == nullptr) {
    image = automaton_hash_find_or_create_loc(result, map, base(source)->sink_location, end);
    AutomataLoc_set_type(image, AutomataLoc_get_type(end));
    AutomataLoc_set_is_complete(image, AutomataLoc_is_complete(end));
    Slist_push(work, end);
  }
  // The label is copied because each transition owns and destroys its own.
  return AutomataLoc_create_transition(
      result_loc, image, AutomataLabel_copy(AutomataTransition_get_label(trans)), errmgr);
}

void automaton_copy_reachable_from_loc(Automaton_ptr result, AutomataLocHash_ptr map,
                                       Automaton_ptr source, AutomataLoc_ptr x,
                                       ErrorMgr_ptr errmgr) {
  // The start is mapped before the walk, so a transition leading back to x finds this image
  // instead of making another.
  automaton_hash_find_or_create_loc(result, map, base(source)->sink_location, x);
  automaton_walk_from(x, map, [&](AutomataLoc_ptr y, AutomataLoc_ptr image, Slist_ptr work) {
    SLIST_FOREACH(AutomataLoc_get_transitions(y), it) {
      automaton_copy_transition_to_loc(result, image, source, automaton_trans(it), map, work,
                                       errmgr);
    }
  });
}

// Attaches the source behind the result's own initial location: the source's initial transitions
// are repeated from there, and what they reach is copied. The source's initial location itself
// gets an image only if some transition returns to it or the caller has mapped it beforehand. With
// skip set, the locations are copied but not connected to the result's initial location.
void automaton_copy_from_initial_loc(Automaton_ptr result, Automaton_ptr source,
                                     AutomataLocHash_ptr map, bool skip, ErrorMgr_ptr errmgr) {
  AutomataLoc_ptr init = Automaton_get_unique_init_loc(source);
  if (init == nullptr || AutomataLoc_get_transitions_count(init) == 0) return;
  AutomataLoc_ptr result_init = Automaton_get_unique_init_loc(result);
  SLIST_FOREACH(AutomataLoc_get_transitions(init), it) {
    AutomataTransition_ptr t = automaton_trans(it);
    AutomataLoc_ptr end = AutomataTransition_get_end_location(t);
    // Has to be asked before the next call, which enters end in the hash and would make the answer
    // true every time.
    const bool had = AutomataLocHash_has_key(map, end);
    AutomataLoc_ptr image =
        automaton_hash_find_or_create_loc(result, map, base(source)->sink_location, end);
    if (!skip) {
      AutomataLoc_create_transition(result_init, image,
                                    AutomataLabel_copy(AutomataTransition_get_label(t)), errmgr);
    }
    // With two initial transitions to the same location, the first copies everything behind it and
    // the second adds only its edge.
    if (!had) automaton_copy_reachable_from_loc(result, map, source, end, errmgr);
  }
}

// Brings the type and completeness of x, and of the result as a whole, in line with the manager's
// settings. One nondeterministic location is enough to make the whole result nondeterministic. The
// result's complete flag is only ever cleared here, so its true value has to come from the caller.
void automaton_update_type_and_complete(Automaton_ptr result, AutomataManager_ptr manager,
                                        AutomataLoc_ptr x) {
  AbstractAutomaton_ptr b = base(result);
  if (AutomataManager_is_keep_automaton_type(manager)) {
    const int type = AutomataLoc_update_type(x);
    if (b->automaton_type == AUTOMATA_DETERMINISTIC && type == AUTOMATA_NONDETERMINISTIC) {
      b->automaton_type = AUTOMATA_NONDETERMINISTIC;
    }
  } else {
    b->automaton_type = AUTOMATA_TYPE_UNKNOWN;
    AutomataLoc_set_type(x, AUTOMATA_TYPE_UNKNOWN);
  }
  if (!AutomataManager_is_keep_complete(manager)) {
    AutomataLoc_set_is_complete(x, false);
    result->complete = false;
    return;
  }
  BddEnc_ptr enc = AutomataManager_get_bdd_enc(manager);
  if (b->sink_location != nullptr) {
    AutomataLoc_update_is_complete(x, b->sink_location, enc);
    return;
  }
  // A provisional sink, kept only if the update of x returns true. Otherwise it is destroyed
  // without having been added, so the result does not gain a location it has no use for. Once one
  // is kept, later calls take the branch above and share it.
  AutomataLoc_ptr sink = automaton_new_sink(manager, result);
  if (AutomataLoc_update_is_complete(x, sink, enc)) {
    b->sink_location = sink;
    b->add_loc(b, sink);
  } else {
    AutomataLoc_destroy(sink);
  }
}

/*
 * Implements a location as a record with an owned list of labelled transitions and some facts
 * about them. Transitions enter through AutomataLoc_create_transition; the merge and update
 * functions then rework or examine the list. Adding, merging or resetting transitions does not
 * recompute the type or the complete flag, so callers rerun the update functions when they need
 * them. The support set is either extended with each added transition or rebuilt on each request,
 * as keep_support_set says.
 */
#include "tabri/core/automata/AutomataLoc.h"

#include <unordered_map>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataLoc_private.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/automata.h"
#include "tabri/core/automata/automata_label_creator.h"
#include "tabri/core/automata/labels/AutomataLabel.h"

namespace {

AutomataTransition_ptr trans(Siter it) {
  return static_cast<AutomataTransition_ptr>(Siter_element(it));
}

// Leaves the list itself alive and empty, so the location can be filled again after a reset;
// automata_loc_deinit destroys the list afterwards.
void destroy_transitions(AutomataLoc_ptr self) {
  while (!Slist_is_empty(self->transitions)) {
    AutomataTransition_destroy(static_cast<AutomataTransition_ptr>(Slist_pop(self->transitions)));
  }
  self->transitions_count = 0;
}

Set_t union_of_supports(AutomataLoc_ptr self) {
  Set_t res = Set_MakeEmpty();
  SLIST_FOREACH(self->transitions, it) {
    Set_t s = AutomataLabel_get_support(trans(it)->label);
    res = Set_Union(res, s);
    // The union only reads the label's support, which is this function's to release.
    Set_ReleaseSet(s);
  }
  return res;
}

void loc_finalize(Object_ptr object, void*) {
  AutomataLoc_ptr self = AUTOMATA_LOC(object);
  automata_loc_deinit(self);
  FREE(self);
}

}  // namespace

// The starting values fit an empty list: no two transitions share a letter, so the type is
// deterministic. The support set has to exist from the start, because adding a transition unions
// into it.
void automata_loc_init(AutomataLoc_ptr self, int label_type, bool keep_support_set) {
  object_init(OBJECT(self));
  // A subclass must install its own finalize after this routine returns, or this assignment would
  // overwrite it.
  OBJECT(self)->finalize = loc_finalize;
  self->id = -1;
  self->final = false;
  self->type = AUTOMATA_DETERMINISTIC;
  self->label_type = label_type;
  self->complete = false;
  self->transitions_count = 0;
  self->transitions = Slist_create();
  self->keep_support_set = keep_support_set;
  self->support_set = Set_MakeEmpty();
}

// Releases what the record holds but not the record itself, which finalize frees once this
// returns. The transitions go before the list that leads to them.
void automata_loc_deinit(AutomataLoc_ptr self) {
  destroy_transitions(self);
  Slist_destroy(self->transitions);
  self->transitions = nullptr;
  if (self->support_set != nullptr) Set_ReleaseSet(self->support_set);
  self->support_set = nullptr;
  object_deinit(OBJECT(self));
}

AutomataLoc_ptr AutomataLoc_create(int label_type, bool keep_support_set) {
  AutomataLoc_ptr self = ALLOC(AutomataLoc_TAG, 1);
  automata_loc_init(self, label_type, keep_support_set);
  return self;
}

AutomataLoc_ptr AutomataLoc_create_from_manager(AutomataManager_ptr manager) {
  return AutomataLoc_create(AutomataManager_get_label_type(manager),
                            AutomataManager_is_keep_support_set_in_location(manager));
}

AutomataLoc_ptr AutomataLoc_copy(AutomataLoc_ptr self, bool copy_final, int label_type,
                                 bool keep_support_set) {
  AutomataLoc_ptr res = AutomataLoc_create(label_type, keep_support_set);
  res->final = copy_final && self->final;
  return res;
}

void AutomataLoc_destroy(AutomataLoc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int AutomataLoc_get_id(AutomataLoc_ptr self) {
  return self->id;
}
void AutomataLoc_set_id(AutomataLoc_ptr self, int id) {
  self->id = id;
}
bool AutomataLoc_is_final(AutomataLoc_ptr self) {
  return self->final;
}
void AutomataLoc_set_final(AutomataLoc_ptr self, bool final) {
  self->final = final;
}
int AutomataLoc_get_type(AutomataLoc_ptr self) {
  return self->type;
}
void AutomataLoc_set_type(AutomataLoc_ptr self, int type) {
  self->type = type;
}
bool AutomataLoc_is_complete(AutomataLoc_ptr self) {
  return self->complete;
}
void AutomataLoc_set_is_complete(AutomataLoc_ptr self, bool complete) {
  self->complete = complete;
}
int AutomataLoc_get_transitions_count(AutomataLoc_ptr self) {
  return self->transitions_count;
}
Slist_ptr AutomataLoc_get_transitions(AutomataLoc_ptr self) {
  return self->transitions;
}

AutomataTransition_ptr AutomataLoc_create_transition(AutomataLoc_ptr self, AutomataLoc_ptr end,
                                                     AutomataLabel_ptr label, ErrorMgr_ptr errmgr) {
  const int type = AutomataLabel_get_label_type(label);
  if (type != self->label_type) automata_error_wrong_label_type(errmgr, self->label_type, type);
  AutomataTransition_ptr t = AutomataTransition_create_from_location_label(end, label);
  // Without keep_support_set nothing is gathered here; AutomataLoc_get_support_set walks the
  // labels when asked.
  if (self->keep_support_set) {
    Set_t s = AutomataLabel_get_support(label);
    self->support_set = Set_Union(self->support_set, s);
    Set_ReleaseSet(s);
  }
  // The location owns the new transition. The returned pointer is borrowed, and a later reset or
  // merge can destroy the transition behind it.
  Slist_push(self->transitions, t);
  ++self->transitions_count;
  return t;
}

void AutomataLoc_reset_transitions(AutomataLoc_ptr self) {
  destroy_transitions(self);
}

// Moves the transitions into a new list, keeping the first one met for each end location and
// folding later ones into it. Popping and pushing at the front reverses the order: transitions to
// A, B, A become B, A, with the label of A the union of both. Pointers to folded transitions are
// dead afterwards.
void AutomataLoc_merge_duplicates(AutomataLoc_ptr self) {
  std::unordered_map<AutomataLoc_ptr, AutomataTransition_ptr> kept;
  Slist_ptr merged = Slist_create();
  while (!Slist_is_empty(self->transitions)) {
    auto t = static_cast<AutomataTransition_ptr>(Slist_pop(self->transitions));
    auto found = kept.find(t->end_location);
    if (found == kept.end()) {
      kept.emplace(t->end_location, t);
      Slist_push(merged, t);
      continue;
    }
    AutomataTransition_ptr into = found->second;
    // The union is a new label, so the old one can be destroyed only after it has been read. The
    // label of t goes with t below.
    AutomataLabel_ptr both = AutomataLabel_union(into->label, t->label);
    AutomataLabel_destroy(into->label);
    into->label = both;
    AutomataTransition_destroy(t);
  }
  Slist_destroy(self->transitions);
  self->transitions = merged;
  self->transitions_count = Slist_get_size(merged);
}

// Compares each pair once and stops at the first whose labels have a satisfiable intersection;
// with 4 transitions that is at most 6 intersections. End locations play no part: labels a and a &
// b leading to the same location still make it nondeterministic, whereas after
// AutomataLoc_merge_duplicates they are one transition and it is deterministic.
int AutomataLoc_update_type(AutomataLoc_ptr self) {
  SLIST_FOREACH(self->transitions, i) {
    for (Siter j = Siter_next(i); !Siter_is_end(j); j = Siter_next(j)) {
      AutomataLabel_ptr both = AutomataLabel_intersection(trans(i)->label, trans(j)->label);
      const bool shared = AutomataLabel_is_sat(both);
      AutomataLabel_destroy(both);
      if (shared) return self->type = AUTOMATA_NONDETERMINISTIC;
    }
  }
  return self->type = AUTOMATA_DETERMINISTIC;
}

// Negates the disjunction of the labels to get the letters still unread. With labels a & b and a &
// !b the rest is equivalent to !a, and one transition with that label goes to the sink; with
// labels a and !a nothing is left and none is added.
bool AutomataLoc_update_is_complete(AutomataLoc_ptr self, AutomataLoc_ptr sink, BddEnc_ptr enc) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // Stays true when there are no transitions, so a location other than the sink then gets one
  // transition for all letters.
  node_ptr rest = ExprMgr_true(exprs);
  if (Slist_is_empty(self->transitions)) {
    if (self == sink) {
      self->complete = true;
      return false;
    }
  } else {
    node_ptr read = nullptr;
    SLIST_FOREACH(self->transitions, it) {
      node_ptr e = AutomataLabel_get_expr(trans(it)->label);
      read = read == nullptr ? e : ExprMgr_or(exprs, read, e);
    }
    rest = ExprMgr_not(exprs, read);
  }
  AutomataLabel_ptr label = automata_create_label_from_expr(self->label_type, enc, rest);
  self->complete = true;
  // Here the label still belongs to this function and must be destroyed; on the other path the new
  // transition takes it over.
  if (!AutomataLabel_is_sat(label)) {
    AutomataLabel_destroy(label);
    return false;
  }
  AutomataLoc_create_transition(self, sink, label, node_env_error_mgr(env));
  return true;
}

// A kept set is returned as it stands. Otherwise each call releases the set the previous call
// returned and builds a new one, so a caller must copy the result to hold it across calls.
Set_t AutomataLoc_get_support_set(AutomataLoc_ptr self) {
  if (self->keep_support_set) return self->support_set;
  if (self->support_set != nullptr) Set_ReleaseSet(self->support_set);
  self->support_set = union_of_supports(self);
  return self->support_set;
}

void AutomataLoc_print(AutomataLoc_ptr self, KorvuEnv_ptr env, FILE* file) {
  fprintf(file, "STATE %d\n", self->id);
  if (self->final) fprintf(file, "FINAL STATE\n");
  if (Slist_is_empty(self->transitions)) {
    fprintf(file, "NO OUT TRANS\n");
    return;
  }
  fprintf(file, "START TRANS: \n");
  SLIST_FOREACH(self->transitions, it) {
    fprintf(file, "End location: %d - label: ", trans(it)->end_location->id);
    AutomataLabel_print_label(trans(it)->label, env, file);
    fprintf(file, "\n");
  }
  fprintf(file, "END TRANS\n");
}

// Writes one node line and its edges, a fragment to be placed inside a DOT graph. Nodes are named
// by id, so the locations need distinct ids first; the initial -1 would give node-1, which is not
// a plain DOT name.
void AutomataLoc_print_dot(AutomataLoc_ptr self, KorvuEnv_ptr env, FILE* file) {
  if (self->final) {
    fprintf(file, "node%d [shape = doublecircle] [label = \"%d\"]\n", self->id, self->id);
  } else {
    fprintf(file, "node%d [shape = circle] [label = \"%d\"]\n", self->id, self->id);
  }
  SLIST_FOREACH(self->transitions, it) {
    fprintf(file, "\"node%d\" -> \"node%d\" [label = \"", self->id, trans(it)->end_location->id);
    AutomataLabel_print_label(trans(it)->label, env, file);
    fprintf(file, "\"]\n");
  }
}

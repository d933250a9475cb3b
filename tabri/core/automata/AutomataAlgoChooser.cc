/*
 * Picks the algorithm for one construction step and, for the alphabet-based and automatic types,
 * works out the support the letters range over. The choose functions gather a support and a
 * transition count, hand the support to set_support and then call decide, which in automatic mode
 * reads it back from last_support, so that order matters. A permanent location has to be set
 * before the steps it should count in.
 */
#include "tabri/core/automata/AutomataAlgoChooser.h"

#include <cmath>

#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/automata/utils/AutomataLocSet.h"

struct AutomataAlgoChooser_TAG {
  int permanent_count;
  Set_t permanent_support;  // borrowed, null when none
  // Replaced by the next choice that computes a support, so a caller who needs it longer must copy
  // it.
  Set_t last_support;       // owned, null when none
};

namespace {

// With the label-based type the choose functions skip the support, and last_support stays as it
// was, possibly null.
bool computes_support(AutomataManager_ptr manager) {
  const int type = AutomataManager_get_algorithm_type(manager);
  return type == AUTOMATA_ALPHABET_BASED || type == AUTOMATA_ALGORITHM_AUTOMATIC;
}

// The step's support, united with the permanent one, becomes the last
// support.
void set_support(AutomataAlgoChooser_ptr self, Set_t support) {
  // The union takes over its first operand and only reads the second, so the borrowed permanent
  // set must come second.
  if (self->permanent_support != nullptr) support = Set_Union(support, self->permanent_support);
  if (self->last_support != nullptr) Set_ReleaseSet(self->last_support);
  self->last_support = support;
}

int decide(AutomataAlgoChooser_ptr self, AutomataManager_ptr manager, int transitions) {
  const int type = AutomataManager_get_algorithm_type(manager);
  if (type != AUTOMATA_ALGORITHM_AUTOMATIC) return type;
  // With a permanent location of 3 transitions n is 4. A support of 4 gives 16 letters, not more
  // than 16, so alphabet-based; a support of 5 gives 32, so label-based.
  const int n = self->permanent_support != nullptr ? self->permanent_count + 1 : transitions;
  const double letters = std::pow(2.0, Set_GiveCardinality(self->last_support));
  return letters > static_cast<double>(n * n) ? AUTOMATA_LABEL_BASED : AUTOMATA_ALPHABET_BASED;
}

}  // namespace

AutomataAlgoChooser_ptr AutomataAlgoChooser_create() {
  AutomataAlgoChooser_ptr self = ALLOC(AutomataAlgoChooser_TAG, 1);
  self->permanent_count = 0;
  self->permanent_support = nullptr;
  self->last_support = nullptr;
  return self;
}

void AutomataAlgoChooser_destroy(AutomataAlgoChooser_ptr self) {
  if (self->last_support != nullptr) Set_ReleaseSet(self->last_support);
  FREE(self);
}

void AutomataAlgoChooser_set_permanent_location(AutomataAlgoChooser_ptr self,
                                                AutomataManager_ptr manager, AutomataLoc_ptr loc) {
  if (!computes_support(manager)) return;
  // The set is borrowed, so it can be used only while the location keeps that same set.
  self->permanent_support = AutomataLoc_get_support_set(loc);
  self->permanent_count = AutomataLoc_get_transitions_count(loc);
}

int AutomataAlgoChooser_choose_from_location_couple(AutomataAlgoChooser_ptr self,
                                                    AutomataManager_ptr manager,
                                                    AutomataLoc_ptr first, AutomataLoc_ptr second) {
  if (computes_support(manager)) {
    // Copied because the union below takes over its first operand, and this set belongs to the
    // location.
    Set_t support = Set_Copy(AutomataLoc_get_support_set(first));
    set_support(self, Set_Union(support, AutomataLoc_get_support_set(second)));
  }
  return decide(
      self, manager,
      AutomataLoc_get_transitions_count(first) + AutomataLoc_get_transitions_count(second));
}

int AutomataAlgoChooser_choose_from_trans(AutomataAlgoChooser_ptr self, AutomataManager_ptr manager,
                                          AutomataTransition_ptr trans) {
  if (computes_support(manager)) {
    set_support(self, AutomataLabel_get_support(AutomataTransition_get_label(trans)));
  }
  return decide(self, manager, 1);
}

int AutomataAlgoChooser_choose_from_location_set(AutomataAlgoChooser_ptr self,
                                                 AutomataManager_ptr manager,
                                                 AutomataLocSet_ptr set) {
  int transitions = 0;
  Set_t support = Set_MakeEmpty();
  for (Set_Iterator_t it = AutomataLocSet_get_first_iter(set); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    AutomataLoc_ptr loc = AutomataLocSet_get_member(set, it);
    transitions += AutomataLoc_get_transitions_count(loc);
    if (computes_support(manager)) support = Set_Union(support, AutomataLoc_get_support_set(loc));
  }
  if (computes_support(manager)) {
    set_support(self, support);
  } else {
    Set_ReleaseSet(support);
  }
  // An empty location set gives 0 transitions and one letter; 1 > 0, so automatic mode without a
  // permanent location picks label-based.
  return decide(self, manager, transitions);
}

Set_t AutomataAlgoChooser_get_last_support(AutomataAlgoChooser_ptr self) {
  return self->last_support;
}

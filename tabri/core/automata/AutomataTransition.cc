/*
 * Creates, reads, changes and destroys transitions, each pairing a borrowed target location with
 * an owned label.
 */
#include "tabri/core/automata/AutomataTransition.h"

#include "korvu/core/utils/util.h"
#include "tabri/core/automata/labels/AutomataLabel.h"

AutomataTransition_ptr AutomataTransition_create() {
  return AutomataTransition_create_from_location_label(nullptr, nullptr);
}

AutomataTransition_ptr AutomataTransition_create_from_location_label(AutomataLoc_ptr end,
                                                                     AutomataLabel_ptr label) {
  AutomataTransition_ptr self = ALLOC(AutomataTransition_TAG, 1);
  self->end_location = end;
  self->label = label;
  return self;
}

void AutomataTransition_destroy(AutomataTransition_ptr self) {
  // The label is null after AutomataTransition_create until one is set. The end location is left
  // alone, since other transitions may enter it too.
  if (self->label != nullptr) AutomataLabel_destroy(self->label);
  FREE(self);
}

AutomataLoc_ptr AutomataTransition_get_end_location(AutomataTransition_ptr self) {
  return self->end_location;
}
void AutomataTransition_set_end_location(AutomataTransition_ptr self, AutomataLoc_ptr end) {
  self->end_location = end;
}
AutomataLabel_ptr AutomataTransition_get_label(AutomataTransition_ptr self) {
  return self->label;
}
void AutomataTransition_set_label(AutomataTransition_ptr self, AutomataLabel_ptr label) {
  // A caller that replaces a label has to fetch the old one first, to destroy it or hand it on.
  self->label = label;
}

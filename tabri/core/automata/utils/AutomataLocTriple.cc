/*
 * Holds three location pointers in a small heap record that can be filled at creation or later
 * through the setters. It does no checking and no reference counting: any member may be null, and
 * replacing one leaves the previous location untouched.
 */
#include "tabri/core/automata/utils/AutomataLocTriple.h"

#include "korvu/core/utils/util.h"

struct AutomataLocTriple_TAG {
  AutomataLoc_ptr first;
  AutomataLoc_ptr second;
  AutomataLoc_ptr third;
};

// Starts with all three members null, so a getter returns null until the matching setter has run.
AutomataLocTriple_ptr AutomataLocTriple_create() {
  return AutomataLocTriple_create_from_locations(nullptr, nullptr, nullptr);
}

AutomataLocTriple_ptr AutomataLocTriple_create_from_locations(AutomataLoc_ptr first,
                                                              AutomataLoc_ptr second,
                                                              AutomataLoc_ptr third) {
  AutomataLocTriple_ptr self = ALLOC(AutomataLocTriple_TAG, 1);
  self->first = first;
  self->second = second;
  self->third = third;
  return self;
}

// Frees the record alone; the three locations stay with their owner.
void AutomataLocTriple_destroy(AutomataLocTriple_ptr self) {
  FREE(self);
}

AutomataLoc_ptr AutomataLocTriple_get_first(AutomataLocTriple_ptr self) {
  return self->first;
}
void AutomataLocTriple_set_first(AutomataLocTriple_ptr self, AutomataLoc_ptr loc) {
  self->first = loc;
}
AutomataLoc_ptr AutomataLocTriple_get_second(AutomataLocTriple_ptr self) {
  return self->second;
}
void AutomataLocTriple_set_second(AutomataLocTriple_ptr self, AutomataLoc_ptr loc) {
  self->second = loc;
}
AutomataLoc_ptr AutomataLocTriple_get_third(AutomataLocTriple_ptr self) {
  return self->third;
}
void AutomataLocTriple_set_third(AutomataLocTriple_ptr self, AutomataLoc_ptr loc) {
  self->third = loc;
}

/*
 * Wraps a pointer-keyed table from location to location, so two distinct locations with the same
 * id are separate keys. Membership is a find compared with null, so a key mapped to null reads as
 * absent.
 */
#include "tabri/core/automata/utils/AutomataLocHash.h"

#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"

struct AutomataLocHash_TAG {
  hash_ptr table;
};

AutomataLocHash_ptr AutomataLocHash_create() {
  AutomataLocHash_ptr self = ALLOC(AutomataLocHash_TAG, 1);
  self->table = new_assoc();
  return self;
}

void AutomataLocHash_destroy(AutomataLocHash_ptr self) {
  free_assoc(self->table);
  FREE(self);
}

void AutomataLocHash_insert(AutomataLocHash_ptr self, AutomataLoc_ptr key, AutomataLoc_ptr value) {
  insert_assoc(self->table, key, value);
}

AutomataLoc_ptr AutomataLocHash_find(AutomataLocHash_ptr self, AutomataLoc_ptr key) {
  return static_cast<AutomataLoc_ptr>(find_assoc(self->table, key));
}

bool AutomataLocHash_has_key(AutomataLocHash_ptr self, AutomataLoc_ptr key) {
  return find_assoc(self->table, key) != nullptr;
}

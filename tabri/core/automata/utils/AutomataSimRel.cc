/*
 * Records which locations simulate which in one pointer-keyed table per slot, and tracks a
 * representative location per slot. Single insertions update representatives once a pair holds in
 * both directions, while the list insertion sets them directly for a whole group. The queries read
 * these two arrays, which are indexed by id minus one, so ids must lie in 1 ... slots.
 */
#include "tabri/core/automata/utils/AutomataSimRel.h"

#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AutomataLoc.h"

struct AutomataSimRel_TAG {
  hash_ptr* simulated;              // per slot: the locations it simulates
  AutomataLoc_ptr* representative;  // per slot, null until set
  int slots;
};

namespace {

int slot(AutomataLoc_ptr loc) {
  return AutomataLoc_get_id(loc) - 1;
}

struct PrintState {
  FILE* file;
  int id;
  bool first;
};

enum st_retval print_pair(void* key, void*, void* arg) {
  auto state = static_cast<PrintState*>(arg);
  fprintf(state->file, "%s(%d, %d)", state->first ? "" : ", ", state->id,
          AutomataLoc_get_id(static_cast<AutomataLoc_ptr>(key)));
  state->first = false;
  return ST_CONTINUE;
}

}  // namespace

AutomataSimRel_ptr AutomataSimRel_create(int slots) {
  AutomataSimRel_ptr self = ALLOC(AutomataSimRel_TAG, 1);
  self->slots = slots;
  self->simulated = ALLOC(hash_ptr, slots > 0 ? slots : 1);
  self->representative = ALLOC(AutomataLoc_ptr, slots > 0 ? slots : 1);
  for (int i = 0; i < slots; ++i) {
    self->simulated[i] = new_assoc();
    self->representative[i] = nullptr;
  }
  return self;
}

void AutomataSimRel_destroy(AutomataSimRel_ptr self) {
  for (int i = 0; i < self->slots; ++i) free_assoc(self->simulated[i]);
  FREE(self->simulated);
  FREE(self->representative);
  FREE(self);
}

void AutomataSimRel_insert(AutomataSimRel_ptr self, AutomataLoc_ptr q, AutomataLoc_ptr p) {
  // The location is stored as its own value, so a non-null find means that the pair is present.
  insert_assoc(self->simulated[slot(q)], p, p);
  // A self pair resets the representative, so it belongs before the mutual pairs of that location;
  // inserted later, it would undo their choice.
  if (q == p) {
    self->representative[slot(p)] = p;
    return;
  }
  // Only the second direction of a pair merges. After (2, 2), (5, 5) and (2, 5) nothing is shared;
  // adding (5, 2) then compares representatives 5 and 2 and gives both locations 2.
  if (!AutomataSimRel_has_key(self, p, q)) return;
  AutomataLoc_ptr rq = self->representative[slot(q)];
  AutomataLoc_ptr rp = self->representative[slot(p)];
  // A location without a representative so far stands for itself.
  if (rq == nullptr) rq = q;
  if (rp == nullptr) rp = p;
  AutomataLoc_ptr rep = AutomataLoc_get_id(rq) <= AutomataLoc_get_id(rp) ? rq : rp;
  self->representative[slot(q)] = rep;
  self->representative[slot(p)] = rep;
}

bool AutomataSimRel_has_key(AutomataSimRel_ptr self, AutomataLoc_ptr q, AutomataLoc_ptr p) {
  return find_assoc(self->simulated[slot(q)], p) != nullptr;
}

// Null until a self pair, a mutual pair or a bisimilar list has set it.
AutomataLoc_ptr AutomataSimRel_get_representative(AutomataSimRel_ptr self, AutomataLoc_ptr loc) {
  return self->representative[slot(loc)];
}

Set_t AutomataSimRel_get_all_rep(AutomataSimRel_ptr self) {
  Set_t res = Set_MakeEmpty();
  for (int i = 0; i < self->slots; ++i) {
    if (self->representative[i] != nullptr) {
      res = Set_AddMember(res, reinterpret_cast<Set_Element_t>(self->representative[i]));
    }
  }
  return res;
}

// The given representative is taken as it is, replacing earlier ones without comparing ids. The
// inner loop also meets x itself, so self pairs are included.
void AutomataSimRel_insert_bisimilar_list(AutomataSimRel_ptr self, Slist_ptr list,
                                          AutomataLoc_ptr representative) {
  SLIST_FOREACH(list, x) {
    auto lx = static_cast<AutomataLoc_ptr>(Siter_element(x));
    self->representative[slot(lx)] = representative;
    SLIST_FOREACH(list, y) {
      auto ly = static_cast<AutomataLoc_ptr>(Siter_element(y));
      insert_assoc(self->simulated[slot(lx)], ly, ly);
      insert_assoc(self->simulated[slot(ly)], lx, lx);
    }
  }
}

void AutomataSimRel_print(AutomataSimRel_ptr self, FILE* file) {
  fprintf(file, "Simulation relation:\n");
  // One state serves all slots, so the comma separator carries over from one slot to the next and
  // only the first pair overall lacks it.
  PrintState state{file, 0, true};
  for (int i = 0; i < self->slots; ++i) {
    state.id = i + 1;
    assoc_foreach(self->simulated[i], print_pair, &state);
  }
  fprintf(file, "\n");
}

int AutomataSimRel_check_consistency(AutomataSimRel_ptr self) {
  return self->slots;
}

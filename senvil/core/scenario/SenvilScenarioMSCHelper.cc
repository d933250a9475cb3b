/*
 * Orders the events of a chart into steps that respect the network's synchronisations, and offers
 * an iterator over the result. The construction makes one lane per named process, then repeatedly
 * picks a lane whose next event can fire together with the neighbours sharing it, and advances the
 * lanes involved. Steps are collected into groups in which no sequence moves in two steps, and a
 * last group holds the final local segment of each sequence of the chart. The helper owns the
 * lists and tuples, while iterators and printers borrow them, so the helper must outlive its
 * iterators.
 */
#include "senvil/core/scenario/SenvilScenarioMSCHelper.h"

#include <map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/network/SenvilNetwork.h"

struct SenvilScenarioMSTuple_TAG {
  SenvilMessageSequence_ptr ms;
  // Index of the event in the sequence, or the sequence's length for the local segment after its
  // last event.
  int event;
};

struct SenvilScenarioMSCHelper_TAG {
  Olist_ptr groups;   // of groups: Olists of steps, each an Olist of tuples
  // The step lists point to these same tuples, so tuples are freed through this list alone.
  Olist_ptr ordered;  // every tuple, owned
};

struct SenvilScenarioMSCIter_TAG {
  Olist_ptr groups;
  // The three positions are nested: moving an outer one puts the inner ones back at their first
  // element. step has meaning only while steps is set, and tuple only while tuples is set.
  Oiter group;
  Olist_ptr steps;  // the current group's, null past the last group
  Oiter step;
  Olist_ptr tuples;  // the current step's, null past the group's last step
  Oiter tuple;
};

namespace {

// One named process of the network as the construction sees it.
struct Lane {
  node_ptr name;
  SenvilMessageSequence_ptr ms;
  // Index of the next event to place; equal to the length once the sequence is used up.
  int position = 0;
  // Indices into lanes_, not process pointers.
  std::vector<int> neighbours;
  bool has_events() const { return position < SenvilMessageSequence_get_length(ms); }
  node_ptr next_event() const {
    return has_events() ? SenvilMessageSequence_get_event_i(ms, position) : nullptr;
  }
};

class ChartOrder {
 public:
  ChartOrder(SenvilNetworkAsync_ptr network, SenvilMSC_ptr chart, SenvilScenarioMSCHelper_ptr out)
      : network_(network),
        chart_(chart),
        out_(out),
        env_(EnvObject_get_environment(reinterpret_cast<EnvObject_ptr>(network))) {}

  // Runs until every lane has used up its events. Steps are made one at a time, and each joins the
  // current group or opens a new one.
  void build() {
    lanes_from_network();
    int done = 0;
    // Lanes without events never pass through the increment below, so they must be counted here or
    // the loop would not end.
    for (const Lane& lane : lanes_)
      if (!lane.has_events()) ++done;
    size_t k = 0;
    // Groups join the result as they open, so that a stop frees them.
    Olist_ptr group = Olist_create();
    Olist_append(out_->groups, group);
    // Compared with the lanes of each new step. For the steps {A}, {B}, {A, B}, the first two
    // share a group, as neither sequence has moved before; the third finds A and B here and opens
    // a second group.
    std::vector<SenvilMessageSequence_ptr> moved;  // the current group's sequences
    while (done < static_cast<int>(lanes_.size())) {
      std::vector<int> step = next_step(&k);
      Olist_ptr tuples = Olist_create();
      bool repeats = false;
      for (int i : step) {
        Lane& lane = lanes_[i];
        Olist_append(tuples, tuple(lane.ms, lane.position));
        // The position is raised after the tuple has recorded it, so the tuple names the event
        // just taken.
        if (++lane.position == SenvilMessageSequence_get_length(lane.ms)) ++done;
        for (SenvilMessageSequence_ptr ms : moved) repeats = repeats || ms == lane.ms;
      }
      // The new group must be opened before the step is appended, so that the step which repeats a
      // sequence becomes the first one of that group.
      if (repeats) {
        group = Olist_create();
        Olist_append(out_->groups, group);
        moved.clear();
      }
      // Done after the check, so a step is compared with earlier steps and not with itself.
      for (int i : step) moved.push_back(lanes_[i].ms);
      Olist_append(group, tuples);
    }
    // Happens only when no lane had an event: a group opened later receives a step at once. The
    // group leaves the result before it is destroyed, so the helper does not free it again.
    if (Olist_is_empty(group)) {
      Olist_remove(out_->groups, group);
      Olist_destroy(group);
    }
    // Taken from the chart and not from the lanes, with the length as event index: a sequence of 3
    // events gives the tuple 3. These tuples form a single step in a group of their own, so the
    // result has at least one group even without events.
    Olist_ptr ends = Olist_create();
    Olist_ptr sequences = SenvilMSC_get_ms_list(chart_);
    OLIST_FOREACH(sequences, it) {
      auto* ms = SENVIL_MESSAGE_SEQUENCE(Oiter_element(it));
      Olist_append(ends, tuple(ms, SenvilMessageSequence_get_length(ms)));
    }
    Olist_destroy(sequences);
    Olist_ptr last = Olist_create();
    Olist_append(last, ends);
    Olist_append(out_->groups, last);
  }

 private:
  MasterPrinter_ptr printer() { return node_env_wff_printer(env_); }
  node_ptr normalise(node_ptr n) {
    return MasterNormalizer_normalize_node(node_env_normalizer(env_), n);
  }
  // Entering the tuple in the ordered list right away gives it an owner and makes that list follow
  // the order of creation: the steps in turn, then the final segments.
  SenvilScenarioMSTuple_ptr tuple(SenvilMessageSequence_ptr ms, int event) {
    SenvilScenarioMSTuple_ptr t = ALLOC(SenvilScenarioMSTuple_TAG, 1);
    t->ms = ms;
    t->event = event;
    Olist_append(out_->ordered, t);
    return t;
  }

  // Two passes are needed, because a neighbour may come later in the network and has no lane index
  // until the first pass is over. A named process without a sequence ends the command with status
  // 1.
  void lanes_from_network() {
    std::map<SenvilNetworkProcess_ptr, int> index;
    SenvilNetwork_ptr base = SENVIL_NETWORK(network_);
    for (SenvilNetworkIter i = SenvilNetworkIter_get_first(base, SENVIL_NET_NAMED);
         !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i)) {
      SenvilNetworkProcess_ptr process = SenvilNetworkIter_get_proc(i);
      Lane lane;
      lane.name = SenvilNetworkProcess_get_name(process);
      lane.ms = SenvilMSC_get_ms(chart_, lane.name);
      if (lane.ms == nullptr) {
        StreamMgr_nprint_error(node_env_streams(env_), printer(),
                               "The MSC %N has no MS for the process %N\n",
                               SenvilMSC_get_name(chart_), lane.name);
        ErrorMgr_korvu_exit(node_env_error_mgr(env_), 1);
      }
      index[process] = static_cast<int>(lanes_.size());
      lanes_.push_back(lane);
    }
    for (Lane& lane : lanes_) {
      Set_t neighbours = SenvilNetworkAsync_get_neighbor_processes(network_, lane.name);
      for (Set_Iterator_t it = Set_GetFirstIter(neighbours); !Set_IsEndIter(it);
           it = Set_GetNextIter(it)) {
        auto found =
            index.find(reinterpret_cast<SenvilNetworkProcess_ptr>(Set_GetMember(neighbours, it)));
        // A neighbour that is not among the named processes has no lane and is left out of the
        // synchronisation.
        if (found != index.end()) lane.neighbours.push_back(found->second);
      }
      Set_ReleaseSet(neighbours);
    }
  }

  [[noreturn]] void inconsistent() {
    ErrorMgr_internal_error(node_env_error_mgr(env_), "Inconsistent MS structure\n");
  }

  // The processes of the next step, the participating neighbours first;
  // *k moves on after every try.
  std::vector<int> next_step(size_t* k) {
    // Event tried per lane during this call. Positions do not change until build() takes the step,
    // so a lane that comes round again with the same event shows that a full round found nothing
    // to fire, and the search stops instead of looping forever.
    std::map<int, node_ptr> tried;
    for (;;) {
      std::vector<int> step;
      bool made = false;
      Lane& lane = lanes_[*k];
      if (lane.has_events()) {
        node_ptr e = lane.next_event();
        auto seen = tried.find(static_cast<int>(*k));
        if (seen != tried.end() && seen->second == e) inconsistent();
        tried[static_cast<int>(*k)] = e;
        made = true;
        for (int j : lane.neighbours) {
          // The neighbour's own name for the shared event, or null if it takes no part in it.
          node_ptr s =
              SenvilNetworkAsync_lookup_shared_event(network_, lane.name, e, lanes_[j].name);
          if (s == nullptr) continue;
          node_ptr f = lanes_[j].next_event();
          // A neighbour with no events left can never join, so waiting is pointless and this is an
          // error at once.
          if (f == nullptr) {
            StreamMgr_nprint_error(node_env_streams(env_), printer(),
                                   "The MS for the process %Nmove on the event %Nwhich synchronize "
                                   "with process %Non event %N, but there is no MS or the MS is "
                                   "incomplete for %N\n",
                                   lane.name, e, lanes_[j].name, s, lanes_[j].name);
            inconsistent();
          }
          // Normalised nodes can be compared by pointer. On a mismatch the lane has to wait: if
          // lane 0 needs lane 1 at s but lane 1 is at a local event t, lane 1 is tried next and
          // fires t alone, and lane 0 then finds it at s.
          if (normalise(s) != normalise(f)) {
            made = false;
            break;
          }
          step.push_back(j);
        }
        // After a mismatch this entry is harmless, since the step is dropped and a new one is
        // started on the next turn.
        step.push_back(static_cast<int>(*k));
      }
      *k = next_lane(*k);
      if (made) return step;
    }
  }

  // The next lane after k that still has events, else 0. Lane 0 may itself be used up; next_step
  // then skips it and asks again.
  size_t next_lane(size_t k) const {
    for (size_t j = k + 1; j < lanes_.size(); ++j)
      if (lanes_[j].has_events()) return j;
    return 0;
  }

  SenvilNetworkAsync_ptr network_;
  SenvilMSC_ptr chart_;
  SenvilScenarioMSCHelper_ptr out_;
  KorvuEnv_ptr env_;
  std::vector<Lane> lanes_;
};

void print_tuple(SenvilScenarioMSTuple_ptr t, MasterPrinter_ptr printer, FILE* file) {
  print_node(printer, file, SenvilMessageSequence_get_name(t->ms));
  fprintf(file, " %d\n", t->event);
}

// Positions the step and tuple at the first of the current group.
void enter_group(SenvilScenarioMSCIter_ptr self) {
  self->steps = Oiter_is_end(self->group) ? nullptr : OLIST(Oiter_element(self->group));
  self->tuples = nullptr;
  if (self->steps != nullptr) {
    self->step = Olist_first(self->steps);
    if (!Oiter_is_end(self->step)) {
      self->tuples = OLIST(Oiter_element(self->step));
      self->tuple = Olist_first(self->tuples);
    }
  }
}

// Reloads the tuples of the current step. Past the last step tuples stays null, which is_end_event
// reads as the end.
void enter_step(SenvilScenarioMSCIter_ptr self) {
  self->tuples = nullptr;
  if (self->steps != nullptr && !Oiter_is_end(self->step)) {
    self->tuples = OLIST(Oiter_element(self->step));
    self->tuple = Olist_first(self->tuples);
  }
}

}  // namespace

SenvilMessageSequence_ptr SenvilScenarioMSTuple_get_ms(SenvilScenarioMSTuple_ptr self) {
  return self->ms;
}

int SenvilScenarioMSTuple_get_event(SenvilScenarioMSTuple_ptr self) {
  return self->event;
}

SenvilScenarioMSCHelper_ptr SenvilScenarioMSCHelper_create(SenvilNetworkAsync_ptr network,
                                                           SenvilMSC_ptr chart) {
  SenvilScenarioMSCHelper_ptr self = ALLOC(SenvilScenarioMSCHelper_TAG, 1);
  self->groups = Olist_create();
  self->ordered = Olist_create();
  // The error exits inside build() can leave as exceptions. Groups and tuples are attached to the
  // helper as they are made, so destroying it frees the partial result before the exception goes
  // on.
  try {
    ChartOrder(network, chart, self).build();
  } catch (...) {
    SenvilScenarioMSCHelper_destroy(self);
    throw;
  }
  return self;
}

// Frees the step lists, then the groups, and the tuples last through the ordered list; freeing
// tuples through the steps too would release them twice.
void SenvilScenarioMSCHelper_destroy(SenvilScenarioMSCHelper_ptr self) {
  OLIST_FOREACH(self->groups, g) {
    auto* steps = OLIST(Oiter_element(g));
    OLIST_FOREACH(steps, s) Olist_destroy(OLIST(Oiter_element(s)));
    Olist_destroy(steps);
  }
  Olist_destroy(self->groups);
  OLIST_FOREACH(self->ordered, t) {
    void* tuple = Oiter_element(t);
    FREE(tuple);
  }
  Olist_destroy(self->ordered);
  FREE(self);
}

Olist_ptr SenvilScenarioMSCHelper_get_ordered_list(SenvilScenarioMSCHelper_ptr self) {
  return self->ordered;
}

Oiter SenvilScenarioMSCHelper_get_po_groups_iter(SenvilScenarioMSCHelper_ptr self) {
  return Olist_first(self->groups);
}

// The iterator starts at the first tuple of the first step of the first group and is released with
// SenvilScenarioMSCIter_destroy, which leaves the lists alone.
SenvilScenarioMSCIter_ptr SenvilScenarioMSCHelper_get_iter(SenvilScenarioMSCHelper_ptr self) {
  SenvilScenarioMSCIter_ptr it = ALLOC(SenvilScenarioMSCIter_TAG, 1);
  it->groups = self->groups;
  it->group = Olist_first(self->groups);
  enter_group(it);
  return it;
}

void SenvilScenarioMSTuple_print_event_list(SenvilScenarioMSCHelper_ptr self,
                                            MasterPrinter_ptr printer, FILE* file) {
  OLIST_FOREACH(self->ordered, t) {
    print_tuple(static_cast<SenvilScenarioMSTuple_ptr>(Oiter_element(t)), printer, file);
  }
}

void SenvilScenarioMSTuple_print_po_groups(SenvilScenarioMSCHelper_ptr self,
                                           MasterPrinter_ptr printer, FILE* file) {
  OLIST_FOREACH(self->groups, g) {
    fputs("PO GROUP: \n", file);
    OLIST_FOREACH(OLIST(Oiter_element(g)), s) {
      fputs("EVENTS: \n", file);
      OLIST_FOREACH(OLIST(Oiter_element(s)), t) {
        print_tuple(static_cast<SenvilScenarioMSTuple_ptr>(Oiter_element(t)), printer, file);
      }
    }
  }
}

// Does nothing past the last group. Otherwise the step and tuple restart in the new group, even if
// the old one was not walked to its end.
void SenvilScenarioMSCIter_next_group(SenvilScenarioMSCIter_ptr self) {
  if (Oiter_is_end(self->group)) return;
  self->group = Oiter_next(self->group);
  enter_group(self);
}

bool SenvilScenarioMSCIter_is_end_group(SenvilScenarioMSCIter_ptr self) {
  return Oiter_is_end(self->group);
}

void SenvilScenarioMSCIter_next_sync(SenvilScenarioMSCIter_ptr self) {
  if (SenvilScenarioMSCIter_is_end_sync(self)) return;
  self->step = Oiter_next(self->step);
  enter_step(self);
}

// Goes back to the first step of the current group and its first tuple; the group stays the same.
void SenvilScenarioMSCIter_reset_sync(SenvilScenarioMSCIter_ptr self) {
  if (self->steps == nullptr) return;
  self->step = Olist_first(self->steps);
  enter_step(self);
}

bool SenvilScenarioMSCIter_is_end_sync(SenvilScenarioMSCIter_ptr self) {
  return self->steps == nullptr || Oiter_is_end(self->step);
}

void SenvilScenarioMSCIter_next_event(SenvilScenarioMSCIter_ptr self) {
  if (!SenvilScenarioMSCIter_is_end_event(self)) self->tuple = Oiter_next(self->tuple);
}

void SenvilScenarioMSCIter_reset_event(SenvilScenarioMSCIter_ptr self) {
  if (self->tuples != nullptr) self->tuple = Olist_first(self->tuples);
}

SenvilScenarioMSTuple_ptr SenvilScenarioMSCIter_get_event(SenvilScenarioMSCIter_ptr self) {
  if (SenvilScenarioMSCIter_is_end_event(self)) return nullptr;
  return static_cast<SenvilScenarioMSTuple_ptr>(Oiter_element(self->tuple));
}

bool SenvilScenarioMSCIter_is_end_event(SenvilScenarioMSCIter_ptr self) {
  return self->tuples == nullptr || Oiter_is_end(self->tuple);
}

// True on the last step of the last group, and also past the end. In a helper's result that step
// holds the final local segments, so there it tells them apart from steps with events.
bool SenvilScenarioMSCIter_is_last_local_path(SenvilScenarioMSCIter_ptr self) {
  const bool last_group = Oiter_is_end(self->group) || Oiter_is_end(Oiter_next(self->group));
  const bool last_step =
      SenvilScenarioMSCIter_is_end_sync(self) || Oiter_is_end(Oiter_next(self->step));
  return last_group && last_step;
}

void SenvilScenarioMSCIter_destroy(SenvilScenarioMSCIter_ptr self) {
  FREE(self);
}

void SenvilScenarioMSCIter_print_msc(SenvilScenarioMSCIter_ptr self, MasterPrinter_ptr printer,
                                     FILE* file) {
  // Walks a copy, so the caller's position does not change. Printing starts from that position and
  // not from the beginning: an iterator in its second group leaves the first one out. The copy
  // owns nothing and needs no destroy.
  SenvilScenarioMSCIter_TAG walk = *self;
  for (; !SenvilScenarioMSCIter_is_end_group(&walk); SenvilScenarioMSCIter_next_group(&walk)) {
    fputs("Group:\n", file);
    for (; !SenvilScenarioMSCIter_is_end_sync(&walk); SenvilScenarioMSCIter_next_sync(&walk)) {
      fputs("Sync:\n", file);
      for (; !SenvilScenarioMSCIter_is_end_event(&walk); SenvilScenarioMSCIter_next_event(&walk)) {
        SenvilScenarioMSTuple_ptr t = SenvilScenarioMSCIter_get_event(&walk);
        fputs("MS ", file);
        print_node(printer, file, SenvilMessageSequence_get_name(t->ms));
        // An index equal to the length has no event stored, so fetching one here would run into
        // the array's bounds failure.
        if (t->event == SenvilMessageSequence_get_length(t->ms)) {
          fprintf(file, "\nLast local segment %d ", t->event);
        } else {
          fprintf(file, "\nEvent %d ", t->event);
          print_node(printer, file, SenvilMessageSequence_get_event_i(t->ms, t->event));
        }
        fputc('\n', file);
      }
    }
  }
}

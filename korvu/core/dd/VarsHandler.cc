// The variables handler: groups of consecutive levels, nested by range, each
// top-level non-empty group backed by a fixed package group.

#include "korvu/core/dd/VarsHandler.h"

#include <algorithm>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"

namespace {

struct VarsGroup {
  int low;
  int high;
  int index;  // the anchor: the variable at the low level when made
  int chunk;
  dd_block block;                    // null for a logical group
  std::vector<GroupInfo_ptr> users;  // sorted by identifier number
  VarsGroup* parent;
  std::vector<VarsGroup*> children;  // sorted by low level
};

typedef std::vector<VarsGroup*> GroupList;

enum SearchStatus { FOUND = 0, ENCLOSING = 1, FREE = 2, OVERLAP = 3, CHUNK_CLASH = 4 };

// After every group of the same or a lower low level; groups are mostly
// made in level order, so this is an append.
void insert_by_low(GroupList* list, VarsGroup* g) {
  auto it = std::upper_bound(list->begin(), list->end(), g->low,
                             [](int low, const VarsGroup* other) { return low < other->low; });
  list->insert(it, g);
}

// Where a walk of the top-level groups for level l may start: at the first
// group that ends at or after l, as no group before it meets l or anything
// after it. Top-level groups made by reservations are disjoint and
// non-empty, so their high levels rise with their low ones and a binary
// search finds it. An empty group ([L, L - 1]) may sit at another's low
// level, and children lifted from a released group need not be disjoint:
// after either, walks start at the beginning as they always could.
GroupList::const_iterator walk_start(const GroupList& list, int l, bool unordered) {
  if (unordered) return list.begin();
  return std::partition_point(list.begin(), list.end(),
                              [l](const VarsGroup* g) { return g->high < l; });
}

}  // namespace

struct VarsHandler_TAG {
  DDMgr_ptr dd;
  GroupList groups;  // top level, sorted by low level
  unsigned long next_id;
  bool unordered;  // top-level high levels may not rise with the low ones
};

namespace {

KorvuEnv_ptr env_of(const VarsHandler_ptr self) {
  return DDMgr_get_environment(self->dd);
}

bool verbose_above(const VarsHandler_ptr self, int level) {
  OptsHandler_ptr opts = node_env_options(env_of(self));
  return opt_verbose_level_gt(opts, level);
}

Logger_ptr logger_of(const VarsHandler_ptr self) {
  return node_env_logger(env_of(self));
}

ErrorMgr_ptr errors_of(const VarsHandler_ptr self) {
  return node_env_error_mgr(env_of(self));
}

// Step 1.1 onwards of the search, for one group that meets the range.
SearchStatus examine(VarsGroup* g, int l, int h, int c, VarsGroup** found) {
  for (;;) {
    if (g->low == l && g->high == h) {
      *found = g;
      return g->chunk == c ? FOUND : CHUNK_CLASH;
    }
    if (!(g->low <= l && h <= g->high)) return OVERLAP;
    if (g->chunk != c) return CHUNK_CLASH;
    VarsGroup* inner = nullptr;
    for (VarsGroup* child : g->children) {
      if (child->low > l) break;
      if (child->high < h) continue;
      inner = child;
      break;
    }
    if (inner == nullptr) {
      *found = g;
      return ENCLOSING;
    }
    g = inner;
  }
}

// Over the top-level groups: the first one that meets the range decides.
SearchStatus search(const GroupList& list, bool unordered, int l, int n, int c, VarsGroup** found) {
  const int h = l + n - 1;
  *found = nullptr;
  for (auto it = walk_start(list, l, unordered); it != list.end(); ++it) {
    VarsGroup* g = *it;
    if (g->high < l) continue;
    if (g->low > h) {
      // In a disjoint list none after it meets the range either.
      if (unordered) continue;
      return FREE;
    }
    return examine(g, l, h, c, found);
  }
  return FREE;
}

void destroy_group(VarsHandler_ptr self, VarsGroup* g) {
  if (g->block != nullptr) dd_free_var_block(self->dd, g->block);
  for (GroupInfo_ptr user : g->users) {
    user->lev_low = -1;
    user->lev_high = -1;
  }
  for (VarsGroup* child : g->children) destroy_group(self, child);
  delete g;
}

// The list holding g: its parent's children or the top level.
GroupList* list_of(VarsHandler_ptr self, VarsGroup* g) {
  return g->parent == nullptr ? &self->groups : &g->parent->children;
}

// The group whose users hold the identifier, descending by range.
VarsGroup* find_holder(const GroupList& list, GroupInfo_ptr bid) {
  for (VarsGroup* g : list) {
    if (!(g->low <= bid->lev_low && bid->lev_high <= g->high)) continue;
    if (std::find(g->users.begin(), g->users.end(), bid) != g->users.end()) return g;
    VarsGroup* inner = find_holder(g->children, bid);
    if (inner != nullptr) return inner;
  }
  return nullptr;
}

void shift_group(VarsGroup* g, int d) {
  g->low += d;
  g->high += d;
  for (GroupInfo_ptr user : g->users) {
    if (user->lev_low < 0 || user->lev_high < 0) continue;
    user->lev_low += d;
    user->lev_high += d;
  }
}

void update_list(DDMgr_ptr dd, GroupList* list) {
  bool first = true;
  bool uniform = true;
  int shift = 0;
  for (VarsGroup* g : *list) {
    const int d = dd_get_level_at_index(dd, g->index) - g->low;
    if (d != 0) shift_group(g, d);
    if (first) {
      shift = d;
      first = false;
    } else if (d != shift) {
      uniform = false;
    }
    update_list(dd, &g->children);
  }
  if (!uniform) {
    std::stable_sort(list->begin(), list->end(),
                     [](const VarsGroup* a, const VarsGroup* b) { return a->low < b->low; });
  }
}

void print_list(const GroupList& list, FILE* stream, int depth) {
  for (const VarsGroup* g : list) {
    fprintf(stream, "%*s%s %d-%d idx:%d chunk:%d (%d users:", 2 * depth, "",
            g->block != nullptr ? "P" : "L", g->low, g->high, g->index, g->chunk,
            static_cast<int>(g->users.size()));
    for (GroupInfo_ptr user : g->users) fprintf(stream, " %lu", user->id);
    fprintf(stream, ")\n");
    print_list(g->children, stream, depth + 1);
  }
}

// Anchor of a group starting at a level; a level past the last variable
// (an empty group at the bottom) anchors on the level itself.
int anchor_at(DDMgr_ptr dd, int level) {
  return level < dd_get_size(dd) ? dd_get_index_at_level(dd, level) : level;
}

}  // namespace

VarsHandler_ptr VarsHandler_create(DDMgr_ptr dd) {
  VarsHandler_ptr self = new VarsHandler_TAG();
  self->dd = dd;
  self->next_id = 0;
  self->unordered = false;
  return self;
}

void VarsHandler_destroy(VarsHandler_ptr self) {
  for (VarsGroup* g : self->groups) destroy_group(self, g);
  delete self;
}

DDMgr_ptr VarsHandler_get_dd_manager(const VarsHandler_ptr self) {
  return self->dd;
}

bool VarsHandler_can_group(const VarsHandler_ptr self, int from_lev, int size, int chunk) {
  VarsGroup* g = nullptr;
  const SearchStatus status = search(self->groups, self->unordered, from_lev, size, chunk, &g);
  return status != OVERLAP && status != CHUNK_CLASH;
}

GroupInfo_ptr VarsHandler_reserve_group(VarsHandler_ptr self, int from_lev, int size, int chunk,
                                        bool can_share, int* lev_low) {
  // Levels move with every reshuffle: a search or a placement over stale
  // ones can put a new block over an existing one, which the package then
  // hands out twice (freed twice when the groups are dissolved).
  VarsHandler_update_levels(self);
  VarsGroup* group = nullptr;
  if (can_share && from_lev >= 0) {
    VarsGroup* found = nullptr;
    const SearchStatus status =
        search(self->groups, self->unordered, from_lev, size, chunk, &found);
    if (status == FOUND) {
      group = found;
    } else if (status == ENCLOSING) {
      group = new VarsGroup{
          from_lev, from_lev + size - 1, anchor_at(self->dd, from_lev), chunk, nullptr, {}, found,
          {}};
      insert_by_low(&found->children, group);
    }
  }

  if (group == nullptr) {
    int method = 0;
    const bool reordering = dd_reordering_status(self->dd, &method) == 1;
    if (reordering) dd_autodyn_disable(self->dd);

    bool placed = false;
    int low = from_lev;
    if (from_lev >= 0) {
      // Groups ending before the wanted range can neither hold nor move it.
      for (auto it = walk_start(self->groups, low, self->unordered); it != self->groups.end();
           ++it) {
        const VarsGroup* g = *it;
        if (g->low - low >= size) {
          placed = true;
          break;
        }
        // A group reaching into the wanted range pushes it past its end;
        // one wholly below it does not move it. (Testing only the group's
        // low level would let a range start inside a group that begins
        // below it and overlap that block.)
        if (g->high >= low) low = g->high + 1;
      }
      if (!placed) placed = dd_get_size(self->dd) >= low + size;
    }
    if (!placed) {
      int s = dd_get_size(self->dd);
      if (s == 0) s = 1;  // index 0 stays out of the blocks
      if (s > 2147483646) {
        if (reordering) dd_autodyn_enable(self->dd, method);
        ErrorMgr_error_too_many_vars(errors_of(self));
      }
      for (int i = 0; i < size; ++i) add_free(self->dd, add_new_var_with_index(self->dd, s + i));
      low = s;
    }

    group = new VarsGroup{
        low, low + size - 1, anchor_at(self->dd, low), chunk, nullptr, {}, nullptr, {}};
    if (size > 0) {
      if (verbose_above(self, 9)) {
        Logger_log(logger_of(self),
                   "VarsHandler: creating physical var block at index %d, size %d\n", group->index,
                   size);
      }
      const bool made = ErrorMgr_protect(
          errors_of(self), [&] { group->block = dd_new_var_block(self->dd, group->index, size); });
      if (!made) {
        delete group;
        if (reordering) dd_autodyn_enable(self->dd, method);
        ErrorMgr_internal_error(errors_of(self),
                                "vars_handler: Failure during variable group construction\n");
      }
    }
    if (reordering) dd_autodyn_enable(self->dd, method);
    if (size <= 0) self->unordered = true;
    insert_by_low(&self->groups, group);
  }

  GroupInfo_ptr bid = new GroupInfo_TAG{self->next_id++, group->low, group->low + size - 1};
  group->users.push_back(bid);  // identifiers grow, so the list stays sorted
  *lev_low = group->low;
  return bid;
}

bool VarsHandler_release_group(VarsHandler_ptr self, GroupInfo_ptr bid) {
  if (verbose_above(self, 9)) {
    Logger_log(logger_of(self), "VarsHandler: freeing group: id=%lu low=%d, len=%d\n", bid->id,
               bid->lev_low, bid->lev_high - bid->lev_low + 1);
  }
  bool removed = false;
  VarsGroup* g = bid->lev_low < 0 || bid->lev_high < 0 ? nullptr : find_holder(self->groups, bid);
  if (g != nullptr) {
    g->users.erase(std::find(g->users.begin(), g->users.end(), bid));
    if (g->users.empty()) {
      GroupList* list = list_of(self, g);
      auto pos = std::find(list->begin(), list->end(), g);
      for (VarsGroup* child : g->children) child->parent = g->parent;
      if (g->parent == nullptr && !g->children.empty()) self->unordered = true;
      pos = list->insert(pos + 1, g->children.begin(), g->children.end());
      list->erase(std::find(list->begin(), list->end(), g));
      if (verbose_above(self, 9)) {
        Logger_log(logger_of(self), "VarsHandler: removing %s group at level %d, size %d\n",
                   g->block != nullptr ? "physical" : "logical", g->low, g->high - g->low + 1);
      }
      if (g->block != nullptr) dd_free_var_block(self->dd, g->block);
      delete g;
      removed = true;
    }
  }
  delete bid;
  return removed;
}

// A dissolve takes the holder apart at once, whatever other users it has.
// A nested holder is taken out of its parent's children (its package group,
// if any, dissolved), so the enclosing block keeps moving as one unit; an
// identifier no group holds is only freed.
void VarsHandler_dissolve_group(VarsHandler_ptr self, GroupInfo_ptr bid) {
  if (verbose_above(self, 9)) {
    Logger_log(logger_of(self), "VarsHandler: dissolving group: id=%lu low=%d, len=%d\n", bid->id,
               bid->lev_low, bid->lev_high - bid->lev_low + 1);
  }
  VarsHandler_update_levels(self);
  VarsGroup* g = bid->lev_low < 0 || bid->lev_high < 0 ? nullptr : find_holder(self->groups, bid);
  if (g != nullptr) {
    GroupList* list = list_of(self, g);
    list->erase(std::find(list->begin(), list->end(), g));
    g->users.erase(std::find(g->users.begin(), g->users.end(), bid));
    destroy_group(self, g);
  }
  delete bid;
}

void VarsHandler_update_levels(VarsHandler_ptr self) {
  update_list(self->dd, &self->groups);
}

void VarsHandler_print(const VarsHandler_ptr self, FILE* stream) {
  print_list(self->groups, stream, 0);
}

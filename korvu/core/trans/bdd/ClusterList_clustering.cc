// The clustering heuristics: threshold grouping, affinity grouping and the
// IWLS95 ordering of clusters for early quantification.

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <vector>

#include "korvu/core/trans/bdd/ClusterList_private.h"
#include "korvu/core/trans/bdd/ClusterOptions.h"
#include "korvu/core/trans/bdd/Cluster_private.h"
#include "korvu/core/utils/heap.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

// Affinity grouping is quadratic in the clusters: longer lists are grouped
// by plain threshold.
constexpr int kMaxAffinityClusters = 100;

// Wraps a relation in a new cluster at the chosen end of the result; prepending leaves the groups
// in reverse order. The caller keeps its own reference to relation. Both cubes stay TRUE, so a
// grouped list still needs a schedule.
void emit(ClusterList_ptr result, bdd_ptr relation, bool appended) {
  Cluster_ptr c = Cluster_create(result->dd);
  Cluster_set_trans(c, result->dd, relation);
  if (appended) {
    ClusterList_append_cluster(result, c);
  } else {
    ClusterList_prepend_cluster(result, c);
  }
}

// Sizes are compared before conjoining, so a group may exceed the limit and
// a relation larger than the limit forms a group of its own.
ClusterList_ptr threshold_grouping(const ClusterList_ptr self, int limit, bool appended) {
  DDMgr_ptr dd = self->dd;
  ClusterList_ptr result = ClusterList_create(dd);
  // Without this, the final emit would add a TRUE cluster to the result of an empty list.
  if (self->first == nullptr) return result;
  bdd_ptr acc = bdd_true(dd);
  bool fresh = true;
  node_ptr cell = self->first;
  while (cell != nullptr) {
    bdd_ptr t = CLUSTER(car(cell))->curr_cluster;
    // With limit 100 and sizes 60, 50, 150, 20, the first two are conjoined whatever size results.
    // The 150 closes that group and starts its own, and the 20 then closes that one, giving three
    // groups.
    if (fresh || (bdd_size(dd, acc) <= limit && bdd_size(dd, t) <= limit)) {
      bdd_and_accumulate(dd, &acc, t);
      fresh = false;
      cell = cdr(cell);
    } else {
      // The cell is not advanced here: the next pass takes the same relation into the new group.
      // The fresh flag guarantees that it is accepted, so an oversized relation cannot stall the
      // loop.
      emit(result, acc, appended);
      bdd_free(dd, acc);
      acc = bdd_true(dd);
      fresh = true;
    }
  }
  // The loop ends right after taking a relation, so acc holds at least one here.
  emit(result, acc, appended);
  bdd_free(dd, acc);
  return result;
}

// One candidate for merging. owned marks a cluster created by a merge, as opposed to one borrowed
// from the input list; active marks one not yet merged away.
struct AffinityEntry {
  Cluster_ptr cluster;
  // The support's variable indexes, ascending: computed once, as every
  // pair reads it, and kept out of the manager so that the live nodes,
  // which trigger dynamic reordering, are those of the relations only.
  std::vector<int> support;
  bool owned;
  bool active;
};

// Points at entries without owning them. Entries live until the grouping is destroyed, so a queued
// pair can still be read after one of its sides was merged.
struct AffinityPair {
  AffinityEntry* a;
  AffinityEntry* b;
};

std::vector<int> support_indexes(DDMgr_ptr dd, bdd_ptr relation) {
  std::vector<int> indexes;
  bdd_ptr cube = bdd_support(dd, relation);
  // A support is a cube of positive literals: its then-edges lead to true.
  for (bdd_ptr n = cube; !bdd_isleaf(n); n = bdd_then(dd, n)) indexes.push_back(bdd_index(dd, n));
  bdd_free(dd, cube);
  // The cube is walked in the manager's variable order, which reordering can make differ from
  // index order, while affinity needs ascending indexes.
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

// Shared support variables over all support variables, counted as the
// nodes of their cubes: one per variable plus the constant.
float affinity(const std::vector<int>& s1, const std::vector<int>& s2) {
  size_t common = 0;
  for (size_t i = 0, j = 0; i < s1.size() && j < s2.size();) {
    if (s1[i] == s2[j]) {
      ++common;
      ++i;
      ++j;
    } else if (s1[i] < s2[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  const size_t all = s1.size() + s2.size() - common;
  return static_cast<float>(static_cast<int>(common) + 1) /
         static_cast<float>(static_cast<int>(all) + 1);
}

// Greedy grouping: repeatedly conjoins the two active entries with the highest affinity. The heap
// holds a pair for every two active entries, plus stale pairs that are dropped when they surface.
class AffinityGrouping {
 public:
  AffinityGrouping(DDMgr_ptr dd, int limit) : dd_(dd), limit_(limit), pairs_(heap_create()) {}
  ~AffinityGrouping() {
    while (!heap_isempty(pairs_)) delete static_cast<AffinityPair*>(heap_getmax(pairs_));
    heap_destroy(pairs_);
    for (AffinityEntry* e : entries_) {
      // Merged entries had their owned cluster destroyed in deactivate, so only active ones are
      // left to destroy. Borrowed clusters stay with the input list.
      if (e->owned && e->active) Object_destroy(OBJECT(e->cluster), dd_);
      delete e;
    }
  }

  ClusterList_ptr run(const ClusterList_ptr self, bool appended) {
    ClusterList_ptr result = ClusterList_create(dd_);
    for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
      Cluster_ptr c = CLUSTER(car(cell));
      // A relation above the limit takes no part in merging and goes straight to the result. One
      // exactly at the limit still takes part.
      if (bdd_size(dd_, c->curr_cluster) > limit_) {
        emit(result, c->curr_cluster, appended);
      } else {
        add_entry(c, false);
      }
    }
    // Two active entries imply a queued pair between them, so the heap cannot run empty here. Each
    // merge lowers the count by one, or by two if the product is too large to continue.
    while (active_ > 1) {
      AffinityPair* p = static_cast<AffinityPair*>(heap_getmax(pairs_));
      AffinityEntry* a = p->a;
      AffinityEntry* b = p->b;
      delete p;
      if (!a->active || !b->active) continue;
      // The product must be built before the deactivations, which may destroy the clusters it
      // reads.
      bdd_ptr merged = bdd_and(dd_, a->cluster->curr_cluster, b->cluster->curr_cluster);
      deactivate(a);
      deactivate(b);
      if (bdd_size(dd_, merged) > limit_) {
        emit(result, merged, appended);
      } else {
        Cluster_ptr c = Cluster_create(dd_);
        Cluster_set_trans(c, dd_, merged);
        add_entry(c, true);
      }
      bdd_free(dd_, merged);
    }
    // One entry can remain without a partner. None remains if the input had no relation within the
    // limit or the final merge exceeded it.
    if (active_ == 1) {
      AffinityEntry* last = nullptr;
      for (AffinityEntry* e : entries_) {
        if (e->active) last = e;
      }
      if (last == nullptr) {
        fprintf(stderr, "Affinity Optimized Inconsistency!!!\n");
        UTIL_REACHED_INVALID_CODE();
      }
      emit(result, last->cluster->curr_cluster, appended);
    }
    return result;
  }

 private:
  // Pairs the new entry with those still active before it joins the list, so it is not paired with
  // itself and the heap invariant used by run holds.
  void add_entry(Cluster_ptr c, bool owned) {
    AffinityEntry* entry = new AffinityEntry{c, support_indexes(dd_, c->curr_cluster), owned, true};
    for (AffinityEntry* e : entries_) {
      if (!e->active) continue;
      heap_add(pairs_, new AffinityPair{e, entry}, affinity(e->support, entry->support));
    }
    entries_.push_back(entry);
    ++active_;
  }

  void deactivate(AffinityEntry* e) {
    e->active = false;
    --active_;
    // An owned cluster is freed at once to release its BDD, but the entry stays because queued
    // pairs may still point to it.
    if (e->owned) Object_destroy(OBJECT(e->cluster), dd_);
  }

  DDMgr_ptr dd_;
  int limit_;
  heap pairs_;
  std::vector<AffinityEntry*> entries_;
  int active_ = 0;
};

// input_length decides between the strategies and is passed separately, as self may be a
// preordered list shorter than the original.
ClusterList_ptr group(const ClusterList_ptr self, int input_length, int limit,
                      const ClusterOptions_ptr options) {
  const bool appended = ClusterOptions_clusters_appended(options);
  if (input_length <= kMaxAffinityClusters && ClusterOptions_is_affinity(options)) {
    AffinityGrouping grouping(self->dd, limit);
    return grouping.run(self, appended);
  }
  return threshold_grouping(self, limit, appended);
}

// Part of a cube inside another cube, and its size.
int common_size(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
  bdd_ptr common = bdd_cube_intersection(dd, a, b);
  const int size = bdd_size(dd, common);
  bdd_free(dd, common);
  return size;
}

// Picks, while clusters remain, the one of highest benefit: many variables
// quantifiable right after it, few next-state variables introduced, low
// variables first.
ClusterList_ptr iwls95_order(const ClusterList_ptr self, bdd_ptr state_cube, bdd_ptr input_cube,
                             bdd_ptr next_cube, const ClusterOptions_ptr options) {
  DDMgr_ptr dd = self->dd;
  ClusterList_ptr result = ClusterList_create(dd);
  std::vector<Cluster_ptr> work;
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
    work.push_back(CLUSTER(car(cell)));
  }
  bdd_ptr psi = bdd_cube_union(dd, state_cube, input_cube);
  std::vector<bdd_ptr> supports;
  // Supports are gathered again in each round because a variable becomes quantifiable once the
  // other clusters reading it have been placed.
  while (!work.empty()) {
    supports.clear();
    bdd_ptr all = bdd_true(dd);
    for (Cluster_ptr c : work) {
      supports.push_back(bdd_support(dd, c->curr_cluster));
      bdd_and_accumulate(dd, &all, supports.back());
    }
    bdd_ptr all_psi = bdd_cube_intersection(dd, all, psi);
    const double x = bdd_size(dd, all_psi);
    const double z = common_size(dd, all, next_cube);
    const double max_index = bdd_get_lowest_index(dd, all_psi);
    bdd_free(dd, all_psi);
    bdd_free(dd, all);

    ClusterIwls95_ptr best = nullptr;
    // The first candidate must win over the initial value. Later ones need a strictly higher
    // benefit, so ties go to the earlier cluster in the work list.
    double best_benefit = -DBL_MAX;
    for (size_t i = 0; i < work.size(); ++i) {
      Cluster_ptr c = work[i];
      bdd_ptr a = bdd_cube_intersection(dd, supports[i], psi);
      bdd_ptr others = bdd_true(dd);
      for (size_t j = 0; j < work.size(); ++j) {
        // Compares relations, not cluster pointers, so a duplicate of this cluster does not hold
        // back its variables. That fits the removal below, which drops duplicates together.
        if (work[j]->curr_cluster != c->curr_cluster) bdd_and_accumulate(dd, &others, supports[j]);
      }
      // The variables this cluster alone still reads. If it reads a and b and the others read b
      // and c, q is a: then v is 1 and w is 2.
      bdd_ptr q = bdd_cube_diff(dd, a, others);
      // A cube has one node per variable plus the constant, hence the subtraction. The totals x
      // and z keep the constant and so are at least 1.
      const double v = bdd_size(dd, q) - 1;
      const double w = bdd_size(dd, a) - 1;
      const double y = common_size(dd, supports[i], next_cube) - 1;
      const double m = bdd_get_lowest_index(dd, a);
      ClusterIwls95_ptr candidate = ClusterIwls95_create(dd, options, v, w, x, y, z, m, max_index);
      Cluster_set_trans(CLUSTER(candidate), dd, c->curr_cluster);
      // The state cube is carried over from the source cluster; the state-and-input cube is the
      // one computed for this position.
      Cluster_set_quantification_state(CLUSTER(candidate), dd, c->ex_state);
      Cluster_set_quantification_state_input(CLUSTER(candidate), dd, q);
      bdd_free(dd, q);
      bdd_free(dd, others);
      bdd_free(dd, a);
      if (ClusterIwls95_get_benefit(candidate) > best_benefit) {
        if (best != nullptr) Object_destroy(OBJECT(best), dd);
        best = candidate;
        best_benefit = ClusterIwls95_get_benefit(candidate);
      } else {
        Object_destroy(OBJECT(candidate), dd);
      }
    }
    for (bdd_ptr s : supports) bdd_free(dd, s);

    std::vector<Cluster_ptr> rest;
    for (Cluster_ptr c : work) {
      // Dropping all clusters with the chosen relation is sound, since conjoining a relation twice
      // changes nothing. The result can thus be shorter than the input.
      if (c->curr_cluster != CLUSTER(best)->curr_cluster) rest.push_back(c);
    }
    work.swap(rest);
    ClusterList_append_cluster(result, CLUSTER(Object_copy(OBJECT(best))));
    Object_destroy(OBJECT(best), dd);
  }
  bdd_free(dd, psi);
  return result;
}

}  // namespace

// Returns a new list of groups whose cubes are TRUE; build a schedule before computing images that
// must quantify.
ClusterList_ptr ClusterList_apply_threshold(const ClusterList_ptr self,
                                            const ClusterOptions_ptr cl_options) {
  return group(self, ClusterList_length(self), ClusterOptions_get_threshold(cl_options),
               cl_options);
}

// Groups the relations and orders the groups, leaving self untouched. The optional first ordering
// influences which relations get grouped; its cubes are lost in the grouping, and the final
// ordering computes the ones in the result.
ClusterList_ptr ClusterList_apply_iwls95_partition(const ClusterList_ptr self,
                                                   bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                                   bdd_ptr next_state_vars_cube,
                                                   const ClusterOptions_ptr cl_options) {
  DDMgr_ptr dd = self->dd;
  ClusterList_ptr preordered = nullptr;
  ClusterList_ptr source = self;
  if (ClusterOptions_is_iwls95_preorder(cl_options)) {
    if (cluster_list_verbose_gt(dd, 1))
      cluster_list_log(dd, "...Performing clusters preordering...");
    preordered =
        iwls95_order(self, state_vars_cube, input_vars_cube, next_state_vars_cube, cl_options);
    source = preordered;
    if (cluster_list_verbose_gt(dd, 1)) cluster_list_log(dd, "...done\n");
  }
  if (cluster_list_verbose_gt(dd, 2)) cluster_list_log(dd, "Applying threshold to clusters...");
  ClusterList_ptr groups = group(source, ClusterList_length(self),
                                 ClusterOptions_get_cluster_size(cl_options), cl_options);
  if (cluster_list_verbose_gt(dd, 1)) cluster_list_log(dd, "done\nOrdering clusters...");
  ClusterList_ptr result =
      iwls95_order(groups, state_vars_cube, input_vars_cube, next_state_vars_cube, cl_options);
  if (cluster_list_verbose_gt(dd, 1)) cluster_list_log(dd, "...done\n");
  // The ordering put copies into the result, so the temporary lists and their clusters can go.
  // source may be self, hence the test on preordered.
  ClusterList_destroy(groups);
  if (preordered != nullptr) ClusterList_destroy(preordered);
  return result;
}

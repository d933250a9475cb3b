/*
 * Keeps the conjuncts of a transition relation as a linked list of cells whose car is a cluster,
 * and computes images by folding a state set through the clusters from first to last. An image
 * needs quantification cubes in the clusters. ClusterList_build_schedule derives them from the
 * list order, so adding, removing or reordering clusters afterwards calls for building them again.
 * The public image functions pick one of the two cubes and share the same helpers. BDDs are
 * reference counted by hand: a function that returns one hands the caller a reference to free.
 */
#include "korvu/core/trans/bdd/ClusterList.h"

#include <cstdarg>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/operators.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trans/bdd/ClusterList_private.h"
#include "korvu/core/trans/bdd/Cluster_private.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/node/node_env.h"

namespace {

Cluster_ptr cluster_of(node_ptr cell) {
  return CLUSTER(car(cell));
}

void destroy_cluster(DDMgr_ptr dd, Cluster_ptr c) {
  Object_destroy(OBJECT(c), dd);
}

// Which cube of a cluster an image quantifies.
enum class Cube { state_input, state };

// Returns the cluster's own reference, so callers must not free it. The field may be null, which
// accumulate_cubes checks for.
bdd_ptr cube_of(Cluster_ptr c, Cube which) {
  return which == Cube::state_input ? c->ex_state_input : c->ex_state;
}

void accumulate_cubes(const ClusterList_ptr list, Cube which, bdd_ptr* acc);

// Folds s through the clusters: each step conjoins one relation and quantifies its cube, so
// variables leave the product as early as the schedule allows. An empty list gives back s itself.
bdd_ptr scheduled_image(const ClusterList_ptr self, bdd_ptr s, Cube which) {
  DDMgr_ptr dd = self->dd;
  const bool verbose = cluster_list_verbose_gt(dd, 5);
  long max_trans = 0, max_cube = 0, max_product = 0;
  // Working on a reference of its own lets the loop free each intermediate result while s stays
  // the caller's.
  bdd_ptr result = bdd_dup(s);
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
    Cluster_ptr c = cluster_of(cell);
    bdd_ptr cube = cube_of(c, which);
    // A variable of the cube that the cluster does not read is quantified
    // out of the product first: otherwise the conjunction pairs every node
    // of the product with every node of the cluster below it before the
    // variable goes (a state set over the current copy of wide words
    // against a cluster over their next copy meets nothing but such pairs).
    bdd_ptr support = bdd_support(dd, c->curr_cluster);
    // With a cube over a and b and a cluster reading only b, alone is a. Since the cluster does
    // not depend on a, quantifying a out of the product beforehand gives the same set as
    // quantifying it after the conjunction.
    bdd_ptr alone = bdd_cube_diff(dd, cube, support);
    bdd_free(dd, support);
    if (!bdd_is_true(dd, alone)) {
      bdd_ptr reduced = bdd_forsome(dd, result, alone);
      bdd_free(dd, result);
      result = reduced;
    }
    bdd_free(dd, alone);
    // The full cube is passed even if part of it was just quantified: those variables no longer
    // occur in either operand, so quantifying them again changes nothing.
    bdd_ptr next = bdd_and_abstract(dd, result, c->curr_cluster, cube);
    bdd_free(dd, result);
    result = next;
    if (verbose) {
      const long trans = bdd_size(dd, c->curr_cluster);
      const long vars = bdd_size(dd, cube);
      const long product = bdd_size(dd, result);
      cluster_list_log(dd, "          Size of intermediate trans   = %10ld (BDD nodes).\n", trans);
      cluster_list_log(dd, "          Size of intermediate EX vars = %10ld (BDD nodes).\n", vars);
      cluster_list_log(dd, "          Size of intermediate product = %10ld (BDD nodes).\n",
                       product);
      if (trans > max_trans) max_trans = trans;
      if (vars > max_cube) max_cube = vars;
      if (product > max_product) max_product = product;
    }
  }
  if (verbose) {
    cluster_list_log(dd, "Max. BDD size for intermediate trans   = %10ld (BDD nodes)\n", max_trans);
    cluster_list_log(dd, "Max. BDD size for intermediate EX vars = %10ld (BDD nodes)\n", max_cube);
    cluster_list_log(dd, "Max. BDD size for intermediate product = %10ld (BDD nodes)\n",
                     max_product);
  }
  return result;
}

// A set that reads none of the variables the image quantifies (the
// reachable states as the constraint of a backward step) only restricts
// the result: its conjunction with the clusters would pair every node of
// it with every node of a relation over the next copy of the variables,
// so the clusters are taken alone and the set conjoined after.
bdd_ptr image(const ClusterList_ptr self, bdd_ptr s, Cube which) {
  DDMgr_ptr dd = self->dd;
  // Constants have an empty support and would pass the test below as sharing nothing. For a false
  // set that would multiply out the whole relation just to conjoin it with false, while the
  // scheduled product is false from its first step.
  if (bdd_is_true(dd, s) || bdd_is_false(dd, s)) return scheduled_image(self, s, which);
  bdd_ptr quantified = bdd_true(dd);
  accumulate_cubes(self, which, &quantified);
  bdd_ptr support = bdd_support(dd, s);
  bdd_ptr shared = bdd_cube_intersection(dd, quantified, support);
  // A cube without variables is TRUE, so this holds exactly when s reads no quantified variable.
  const bool apart = bdd_is_true(dd, shared);
  for (bdd_ptr b : {quantified, support, shared}) bdd_free(dd, b);
  if (!apart) return scheduled_image(self, s, which);
  bdd_ptr one = bdd_true(dd);
  // Starting from TRUE quantifies the relation alone. Conjoining s afterwards is exact because a
  // factor that does not read the quantified variables can be moved out of the quantification.
  bdd_ptr result = scheduled_image(self, one, which);
  bdd_free(dd, one);
  bdd_and_accumulate(dd, &result, s);
  return result;
}

// Counts, with 0/1 ADDs, how many assignments of the quantified variables
// lead to each assignment of the others, and keeps those reached k times.
// A schedule may name a variable in several clusters' cubes; summing it out
// a second time would double every count, so each is summed out once.
bdd_ptr k_image(const ClusterList_ptr self, bdd_ptr s, int k, Cube which) {
  DDMgr_ptr dd = self->dd;
  const bool verbose = cluster_list_verbose_gt(dd, 5);
  long max_product = 0;
  add_ptr acc = bdd_to_01_add(dd, s);
  bdd_ptr summed = bdd_true(dd);
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
    Cluster_ptr c = cluster_of(cell);
    add_ptr relation = bdd_to_01_add(dd, c->curr_cluster);
    add_ptr product = add_apply(dd, node_times, acc, relation);
    add_free(dd, relation);
    add_free(dd, acc);
    // Summing out a variable the product no longer reads adds the function to itself, turning a
    // count of 3 into 6. Plain quantification has no such problem, which is why scheduled_image
    // needs no record like summed.
    bdd_ptr cube = bdd_cube_diff(dd, cube_of(c, which), summed);
    acc = add_exist_abstract(dd, product, cube);
    bdd_and_accumulate(dd, &summed, cube);
    bdd_free(dd, cube);
    add_free(dd, product);
    if (verbose) {
      const long size = add_size(dd, acc);
      cluster_list_log(dd, "          Size of intermediate product = %10ld (ADD nodes).\n", size);
      if (size > max_product) max_product = size;
    }
  }
  if (verbose) {
    cluster_list_log(dd, "Max. ADD size for intermediate product = %10ld (ADD nodes)\n",
                     max_product);
  }
  bdd_free(dd, summed);
  // The threshold is strict, so counts above k - 1, that is at least k, become true.
  bdd_ptr result = add_to_bdd_strict_threshold(dd, acc, k - 1);
  add_free(dd, acc);
  return result;
}

// The conjunction (as a cube) of one cube field over the clusters of a list.
void accumulate_cubes(const ClusterList_ptr list, Cube which, bdd_ptr* acc) {
  for (node_ptr cell = list->first; cell != nullptr; cell = cdr(cell)) {
    bdd_ptr cube = cube_of(cluster_of(cell), which);
    // Conjoining cubes of positive literals yields the union of their variables. Null cubes add
    // nothing, and acc must already hold a valid BDD.
    if (cube != nullptr) bdd_and_accumulate(list->dd, acc, cube);
  }
}

}  // namespace

// The comparison is strict: level 5 asks for a verbosity of 6 or more.
bool cluster_list_verbose_gt(DDMgr_ptr dd, int level) {
  KorvuEnv_ptr env = DDMgr_get_environment(dd);
  OptsHandler_ptr opts = node_env_options(env);
  return opt_verbose_level_gt(opts, level);
}

// Writes printf-style to the logger's stream without testing the verbosity, so callers guard it
// with cluster_list_verbose_gt.
void cluster_list_log(DDMgr_ptr dd, const char* fmt, ...) {
  KorvuEnv_ptr env = DDMgr_get_environment(dd);
  FILE* stream = Logger_get_stream(node_env_logger(env));
  va_list args;
  va_start(args, fmt);
  vfprintf(stream, fmt, args);
  va_end(args);
}

// The list starts empty, with first and last both null. The other functions keep these two in
// step: both null, or the two ends of one chain.
ClusterList_ptr ClusterList_create(DDMgr_ptr dd) {
  ClusterList_ptr self = new ClusterList_TAG();
  self->dd = dd;
  self->nodes = node_env_node_mgr(DDMgr_get_environment(dd));
  self->first = nullptr;
  self->last = nullptr;
  return self;
}

void ClusterList_destroy(ClusterList_ptr self) {
  node_ptr cell = self->first;
  while (cell != nullptr) {
    // The successor is read before the cell is freed, as the link lives in the cell.
    node_ptr next = cdr(cell);
    destroy_cluster(self->dd, cluster_of(cell));
    NodeMgr_free_node(self->nodes, cell);
    cell = next;
  }
  delete self;
}

// Deep copy in the same order: the clusters are copied too, so both lists can be destroyed
// independently.
ClusterList_ptr ClusterList_copy(const ClusterList_ptr self) {
  ClusterList_ptr copy = ClusterList_create(self->dd);
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
    ClusterList_append_cluster(copy, CLUSTER(Object_copy(OBJECT(cluster_of(cell)))));
  }
  return copy;
}

int ClusterList_length(const ClusterList_ptr self) {
  return llength(self->first);
}

DDMgr_ptr ClusterList_get_dd_manager(const ClusterList_ptr self) {
  return self->dd;
}

ClusterListIterator_ptr ClusterList_begin(const ClusterList_ptr self) {
  return self->first;
}

bool ClusterListIterator_is_end(const ClusterListIterator_ptr self) {
  return self == nullptr;
}

// Stepping past the end stays at the end.
ClusterListIterator_ptr ClusterListIterator_next(const ClusterListIterator_ptr self) {
  return self == nullptr ? nullptr : cdr(self);
}

// The position is read without a check, so test ClusterListIterator_is_end first.
Cluster_ptr ClusterList_get_cluster(const ClusterList_ptr, const ClusterListIterator_ptr iter) {
  return cluster_of(iter);
}

// Ownership of the new cluster passes to the list. Fetch the old one beforehand if it must still
// be destroyed, since its pointer is overwritten here.
void ClusterList_set_cluster(ClusterList_ptr, const ClusterListIterator_ptr iter,
                             Cluster_ptr cluster) {
  setcar(iter, reinterpret_cast<node_ptr>(cluster));
}

// The list takes ownership of the cluster itself, not of a copy. Keeping last makes this constant
// time.
void ClusterList_append_cluster(ClusterList_ptr self, Cluster_ptr cluster) {
  node_ptr cell = NodeMgr_cons(self->nodes, reinterpret_cast<node_ptr>(cluster), nullptr);
  if (self->last == nullptr) {
    self->first = cell;
  } else {
    setcdr(self->last, cell);
  }
  self->last = cell;
}

void ClusterList_prepend_cluster(ClusterList_ptr self, Cluster_ptr cluster) {
  self->first = NodeMgr_cons(self->nodes, reinterpret_cast<node_ptr>(cluster), self->first);
  // In an empty list the new cell is also the last one. Without this, the next append would take
  // the list for empty and overwrite first.
  if (self->last == nullptr) self->last = self->first;
}

// Returns how many cells were unlinked. Their clusters now belong to the caller, and iterators
// standing on those cells become invalid because the cells are freed.
int ClusterList_remove_cluster(ClusterList_ptr self, Cluster_ptr cluster) {
  int removed = 0;
  node_ptr previous = nullptr;
  node_ptr cell = self->first;
  while (cell != nullptr) {
    node_ptr next = cdr(cell);
    if (Cluster_is_equal(cluster_of(cell), cluster)) {
      if (previous == nullptr) {
        self->first = next;
      } else {
        setcdr(previous, next);
      }
      NodeMgr_free_node(self->nodes, cell);
      ++removed;
    } else {
      // previous moves only over cells that stay, so in A X X B both X cells are bypassed and A
      // ends up linked to B.
      previous = cell;
    }
    cell = next;
  }
  // The last kept cell is the new tail. It is null if everything was removed, matching first.
  self->last = previous;
  return removed;
}

void ClusterList_reverse(ClusterList_ptr self) {
  // The old first cell becomes the tail, so it must be saved before first is overwritten.
  self->last = self->first;
  self->first = reverse(self->first);
}

// Conjoins the relations without quantifying anything. An empty list gives TRUE.
bdd_ptr ClusterList_get_monolithic_bdd(const ClusterList_ptr self) {
  bdd_ptr result = bdd_true(self->dd);
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
    bdd_and_accumulate(self->dd, &result, cluster_of(cell)->curr_cluster);
  }
  return result;
}

// Returns a new list with exactly one cluster, even for an empty input. Its cubes remain the TRUE
// set by Cluster_create, so images over it quantify nothing until a schedule is built.
ClusterList_ptr ClusterList_apply_monolithic(const ClusterList_ptr self) {
  ClusterList_ptr result = ClusterList_create(self->dd);
  bdd_ptr relation = ClusterList_get_monolithic_bdd(self);
  Cluster_ptr c = Cluster_create(self->dd);
  Cluster_set_trans(c, self->dd, relation);
  // The setter took its own reference, so this one is released.
  bdd_free(self->dd, relation);
  ClusterList_append_cluster(result, c);
  return result;
}

// The union of the variables read by the clusters, as a cube. It comes from the relations, not
// from the schedule.
bdd_ptr ClusterList_get_clusters_cube(const ClusterList_ptr self) {
  bdd_ptr result = bdd_true(self->dd);
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
    bdd_ptr support = bdd_support(self->dd, cluster_of(cell)->curr_cluster);
    bdd_and_accumulate(self->dd, &result, support);
    bdd_free(self->dd, support);
  }
  return result;
}

// Overwrites the cubes of the clusters, walking from last to first. A variable is quantifiable at
// a cluster if no later one reads it. With three clusters and a variable read only by the second,
// the cubes of the second and third contain it and that of the first does not. The last cluster
// gets the full cubes, so variables that no cluster reads are quantified too.
void ClusterList_build_schedule(ClusterList_ptr self, bdd_ptr state_vars_cube,
                                bdd_ptr input_vars_cube) {
  DDMgr_ptr dd = self->dd;
  std::vector<Cluster_ptr> clusters;
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
    clusters.push_back(cluster_of(cell));
  }
  bdd_ptr state_input = bdd_and(dd, state_vars_cube, input_vars_cube);
  bdd_ptr later = bdd_true(dd);  // variables of the clusters after the current one
  for (auto it = clusters.rbegin(); it != clusters.rend(); ++it) {
    Cluster_ptr c = *it;
    bdd_ptr ex_state_input = bdd_cube_diff(dd, state_input, later);
    bdd_ptr ex_state = bdd_cube_diff(dd, state_vars_cube, later);
    Cluster_set_quantification_state_input(c, dd, ex_state_input);
    Cluster_set_quantification_state(c, dd, ex_state);
    bdd_free(dd, ex_state_input);
    bdd_free(dd, ex_state);
    bdd_ptr support = bdd_support(dd, c->curr_cluster);
    // The cluster's own support is added only after its cubes are set; otherwise its own variables
    // would be barred from being quantified with it.
    bdd_and_accumulate(dd, &later, support);
    bdd_free(dd, support);
  }
  bdd_free(dd, later);
  bdd_free(dd, state_input);
}

// Appends copies of the other list's clusters and reschedules the whole. The variables to quantify
// are gathered from the cubes already in both lists, so a variable missing from all of them stays
// unquantified.
void ClusterList_apply_synchronous_product(ClusterList_ptr self, const ClusterList_ptr other) {
  DDMgr_ptr dd = self->dd;
  bdd_ptr state = bdd_true(dd);
  bdd_ptr state_input = bdd_true(dd);
  accumulate_cubes(self, Cube::state, &state);
  accumulate_cubes(other, Cube::state, &state);
  accumulate_cubes(self, Cube::state_input, &state_input);
  accumulate_cubes(other, Cube::state_input, &state_input);
  // The state-and-input cubes contain the state variables as well; removing those leaves the
  // inputs.
  bdd_ptr input = bdd_cube_diff(dd, state_input, state);
  for (node_ptr cell = other->first; cell != nullptr; cell = cdr(cell)) {
    ClusterList_append_cluster(self, CLUSTER(Object_copy(OBJECT(cluster_of(cell)))));
  }
  // The old cubes cannot be kept: a variable quantified early in self may be read by an appended
  // cluster.
  ClusterList_build_schedule(self, state, input);
  bdd_free(dd, input);
  bdd_free(dd, state_input);
  bdd_free(dd, state);
}

// The name tells what remains in the result, the cube what is removed: here inputs go along with
// the state variables.
bdd_ptr ClusterList_get_image_state(const ClusterList_ptr self, bdd_ptr s) {
  return image(self, s, Cube::state_input);
}

bdd_ptr ClusterList_get_image_state_input(const ClusterList_ptr self, bdd_ptr s) {
  return image(self, s, Cube::state);
}

bdd_ptr ClusterList_get_k_image_state(const ClusterList_ptr self, bdd_ptr s, int k) {
  return k_image(self, s, k, Cube::state_input);
}

bdd_ptr ClusterList_get_k_image_state_input(const ClusterList_ptr self, bdd_ptr s, int k) {
  return k_image(self, s, k, Cube::state);
}

void ClusterList_print_short_info(const ClusterList_ptr self, FILE* file) {
  int index = 1;
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell), ++index) {
    fprintf(file, "cluster %d\t:\tsize %d\n", index,
            bdd_size(self->dd, cluster_of(cell)->curr_cluster));
  }
}

// BDDs are canonical within one manager, so equal functions are the same pointer. Both lists must
// therefore share a manager. Clustering and order do not matter, as the full conjunctions are
// compared.
bool ClusterList_check_equality(const ClusterList_ptr self, const ClusterList_ptr other) {
  bdd_ptr a = ClusterList_get_monolithic_bdd(self);
  bdd_ptr b = ClusterList_get_monolithic_bdd(other);
  const bool equal = a == b;
  bdd_free(self->dd, a);
  bdd_free(self->dd, b);
  return equal;
}

// A schedule is sound when no variable is quantified before a cluster that
// still reads it: no cluster's cube meets the support of a later cluster.
bool ClusterList_check_schedule(const ClusterList_ptr self) {
  DDMgr_ptr dd = self->dd;
  std::vector<Cluster_ptr> clusters;
  for (node_ptr cell = self->first; cell != nullptr; cell = cdr(cell)) {
    clusters.push_back(cluster_of(cell));
  }
  bool ok = true;
  bdd_ptr later = bdd_true(dd);
  // Walks backwards like ClusterList_build_schedule, so later holds the variables read after the
  // current cluster, and stops at the first violation. A null cube quantifies nothing and is
  // passed over.
  for (auto it = clusters.rbegin(); ok && it != clusters.rend(); ++it) {
    Cluster_ptr c = *it;
    if (c->ex_state_input != nullptr) {
      bdd_ptr common = bdd_cube_intersection(dd, c->ex_state_input, later);
      ok = bdd_is_true(dd, common);
      bdd_free(dd, common);
    }
    bdd_ptr support = bdd_support(dd, c->curr_cluster);
    bdd_and_accumulate(dd, &later, support);
    bdd_free(dd, support);
  }
  bdd_free(dd, later);
  return ok;
}

#include "senvil/core/network/SenvilNetworkMatrix.h"

#include "senvil/core/network/SenvilNetworkMatrix_private.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilExprUtils.h"
#include "senvil/core/utils/senvilUtils.h"

namespace {

struct Entry {
  node_ptr event;
  node_ptr partner;
  node_ptr conditions;  // CONS list of condition elements
  bool strong;
  node_ptr guard;
};

// Entries in insertion order, which is the order every walk over a cell
// follows, so that dumps and vectors do not depend on addresses. Most
// cells hold an event or two, and the closure looks each cell up once per
// process it passes through: a short cell is scanned, and the index by
// event is made only for a long one.
struct Cell;

// The cells of one row that hold entries. A row with few cells keeps them
// by column; one with many (at least a sixteenth of the row) gets a slot
// per column. So a network without synchronisations needs nothing per pair
// of processes, and the memory of full rows stays within a constant of
// their entries.
struct Row {
  std::vector<std::pair<int, Cell*>> sparse;  // increasing column, while dense is empty
  std::vector<Cell*> dense;                   // one slot per column, or empty
};

struct Cell {
  static constexpr size_t kScanned = 8;
  std::vector<Entry*> entries;
  std::unordered_map<node_ptr, Entry*> by_event;  // empty while scanned

  Entry* find(node_ptr event) const {
    if (entries.size() <= kScanned) {
      for (Entry* e : entries)
        if (e->event == event) return e;
      return nullptr;
    }
    auto hit = by_event.find(event);
    return hit == by_event.end() ? nullptr : hit->second;
  }
  void add(Entry* entry) {
    entries.push_back(entry);
    if (entries.size() == kScanned + 1)
      for (Entry* e : entries) by_event.emplace(e->event, e);
    else if (entries.size() > kScanned)
      by_event.emplace(entry->event, entry);
  }
};

}  // namespace

struct SenvilNetworkMatrix_TAG {
  EnvObject_TAG parent;
  std::vector<Row> rows;  // n
  int n;
  std::unordered_map<node_ptr, int> number_of;  // name -> number from 1
  std::vector<node_ptr> name_of;                // number - 1 -> name
  std::vector<node_ptr> own_pairs;              // pair nodes built here
};

namespace {

KorvuEnv_ptr env_of(SenvilNetworkMatrix_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

NodeMgr_ptr nodes(SenvilNetworkMatrix_ptr self) {
  return node_env_node_mgr(env_of(self));
}

ExprMgr_ptr exprs(SenvilNetworkMatrix_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}

node_ptr norm(SenvilNetworkMatrix_ptr self, node_ptr n) {
  auto* normalizer = node_env_normalizer(env_of(self));
  return MasterNormalizer_normalize_node(normalizer, n);
}

std::string text_of(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string s = text;
  FREE(text);
  return s;
}

// The cell at (row, column), null when it holds nothing.
Cell* cell(SenvilNetworkMatrix_ptr self, int row, int column) {
  const Row& r = self->rows[row];
  if (!r.dense.empty()) return r.dense[column];
  auto it = std::lower_bound(r.sparse.begin(), r.sparse.end(), column,
                             [](const std::pair<int, Cell*>& p, int c) { return p.first < c; });
  return it != r.sparse.end() && it->first == column ? it->second : nullptr;
}

Cell* make_cell(SenvilNetworkMatrix_ptr self, int row, int column) {
  Row& r = self->rows[row];
  if (!r.dense.empty()) {
    Cell*& slot = r.dense[column];
    if (slot == nullptr) slot = new Cell();
    return slot;
  }
  auto it = std::lower_bound(r.sparse.begin(), r.sparse.end(), column,
                             [](const std::pair<int, Cell*>& p, int c) { return p.first < c; });
  if (it != r.sparse.end() && it->first == column) return it->second;
  Cell* c = new Cell();
  r.sparse.insert(it, {column, c});
  if (r.sparse.size() >= std::max<size_t>(16, static_cast<size_t>(self->n) / 16)) {
    r.dense.assign(self->n, nullptr);
    for (const auto& [j, cj] : r.sparse) r.dense[j] = cj;
    std::vector<std::pair<int, Cell*>>().swap(r.sparse);
  }
  return c;
}

// Calls visit(column, cell) for the row's cells in increasing column, the
// order every walk over a row follows.
template <typename Visit>
void each_cell(SenvilNetworkMatrix_ptr self, int row, Visit visit) {
  const Row& r = self->rows[row];
  if (r.dense.empty()) {
    for (const auto& [j, c] : r.sparse) visit(j, c);
    return;
  }
  for (int j = 0; j < self->n; ++j)
    if (r.dense[j] != nullptr) visit(j, r.dense[j]);
}

// Process names are compared as top-level contexts, so that a name written
// as an atom and the flattened instance name agree.
node_ptr process_key(SenvilNetworkMatrix_ptr self, node_ptr name) {
  return name == nullptr ? nullptr : CompileFlatten_concat_contexts(env_of(self), nullptr, name);
}

// The row of a process name, or -1.
int index_of(SenvilNetworkMatrix_ptr self, node_ptr name) {
  auto hit = self->number_of.find(process_key(self, name));
  return hit == self->number_of.end() ? -1 : hit->second - 1;
}

// A name outside the matrix is a model error: the unnamed main process and
// misspelt instances never take part in synchronisations.
int require_index(SenvilNetworkMatrix_ptr self, node_ptr name, node_ptr where) {
  const int i = index_of(self, name);
  if (i >= 0) return i;
  KorvuEnv_ptr env = env_of(self);
  const std::string shown = name == nullptr ? "main" : text_of(env, name);
  ErrorMgr_rpterr_node(node_env_error_mgr(env), where,
                       "process \"%s\" is not a process of the network", shown.c_str());
}

Entry* lookup(SenvilNetworkMatrix_ptr self, node_ptr p1, node_ptr event, node_ptr p2) {
  const int i = require_index(self, p1, p1), j = require_index(self, p2, p2);
  Cell* c = cell(self, i, j);
  return c == nullptr ? nullptr : c->find(norm(self, event));
}

node_ptr new_pair(SenvilNetworkMatrix_ptr self, node_ptr a, node_ptr b) {
  node_ptr pair = NodeMgr_new_node(nodes(self), CONS, a, b);
  self->own_pairs.push_back(pair);
  return pair;
}

node_ptr cons(SenvilNetworkMatrix_ptr self, node_ptr element, node_ptr rest) {
  return NodeMgr_new_node(nodes(self), CONS, element, rest);
}

// Every element is read as the pair of its children.
node_ptr left_of(node_ptr element) {
  return car(element);
}
node_ptr right_of(node_ptr element) {
  return cdr(element);
}

bool new_edge(SenvilNetworkMatrix_ptr self, int row, int column, node_ptr event, node_ptr partner,
              node_ptr conditions, bool strong, node_ptr guard) {
  Cell* c = make_cell(self, row, column);
  if (c->find(event) != nullptr) return false;
  auto* entry = new Entry{event, partner, conditions, strong, guard};
  c->add(entry);
  KorvuEnv_ptr env = env_of(self);
  if (opt_verbose_level_gt(node_env_options(env), 5))
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), "Adding %d %N-> %d %N\n", row,
                event, column, partner);
  return true;
}

void free_list_cells(SenvilNetworkMatrix_ptr self, node_ptr list) {
  while (list != nullptr) {
    node_ptr rest = cdr(list);
    NodeMgr_free_node(nodes(self), list);
    list = rest;
  }
}

void clear(SenvilNetworkMatrix_ptr self) {
  for (int i = 0; i < static_cast<int>(self->rows.size()); ++i)
    each_cell(self, i, [&](int, Cell* c) {
      for (Entry* e : c->entries) {
        free_list_cells(self, e->conditions);
        delete e;
      }
      delete c;
    });
  for (node_ptr pair : self->own_pairs) NodeMgr_free_node(nodes(self), pair);
  self->own_pairs.clear();
  self->rows.clear();
  self->number_of.clear();
  self->name_of.clear();
  self->n = 0;
}

[[noreturn]] void duplicate_insertion(SenvilNetworkMatrix_ptr self, int p, int q, node_ptr e1,
                                      node_ptr e2) {
  KorvuEnv_ptr env = env_of(self);
  if (opt_verbose_level_gt(node_env_options(env), 5))
    SenvilNetworkMatrix_dump(self, Logger_get_stream(node_env_logger(env)));
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                         "Duplicate insertion in matrix indexes.\n (p1,p2): (%N, %N) EVENT {%N, "
                         "%N}\n",
                         self->name_of[p], self->name_of[q], e1, e2);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Equalities between the partners' variables, joined through the shared
// event's conditions: classes in creation order, members in joining order.
struct VariableClasses {
  std::vector<std::vector<node_ptr>> classes;
  std::unordered_map<node_ptr, size_t> class_of;

  void relate(node_ptr x, node_ptr y) {
    auto cx = class_of.find(x), cy = class_of.find(y);
    if (cx == class_of.end() && cy == class_of.end()) {
      class_of[x] = class_of[y] = classes.size();
      classes.push_back({x, y});
    } else if (cx == class_of.end()) {
      join(x, cy->second);
    } else if (cy == class_of.end()) {
      join(y, cx->second);
    } else if (cx->second != cy->second) {
      size_t keep = cx->second, gone = cy->second;
      if (classes[gone].size() > classes[keep].size()) std::swap(keep, gone);
      for (node_ptr member : classes[gone]) join(member, keep);
      classes[gone].clear();
    }
  }
  void join(node_ptr x, size_t c) {
    class_of[x] = c;
    classes[c].push_back(x);
  }
};

void relate_conditions(VariableClasses& classes, node_ptr c1, node_ptr c2) {
  node_ptr l1 = left_of(c1), r1 = right_of(c1), l2 = left_of(c2), r2 = right_of(c2);
  if (l1 == l2)
    classes.relate(r1, r2);
  else if (l1 == r2)
    classes.relate(r1, l2);
  else if (r1 == l2)
    classes.relate(l1, r2);
  else if (r1 == r2)
    classes.relate(l1, l2);
}

// The entries derived through process i from its entries e1 (towards lo)
// and e2 (towards hi) for one of its events: the partners synchronise with
// each other, strongly when both sides do, under the equalities the two
// condition lists give between the partners' variables. An insertion into
// a cell that already holds the event is refused and changes nothing.
void derive_entries(SenvilNetworkMatrix_ptr self, int lo, int hi, Entry* e1, Entry* e2) {
  const bool strong = e1->strong && e2->strong;
  VariableClasses classes;
  for (node_ptr a = e1->conditions; a != nullptr; a = cdr(a))
    for (node_ptr b = e2->conditions; b != nullptr; b = cdr(b))
      relate_conditions(classes, car(a), car(b));
  node_ptr l1 = nullptr, l2 = nullptr;
  for (const auto& members : classes.classes)
    for (size_t m = 1; m < members.size(); ++m) {
      l1 = cons(self, new_pair(self, members[m], members[m - 1]), l1);
      l2 = cons(self, new_pair(self, members[m], members[m - 1]), l2);
    }
  if (!new_edge(self, lo, hi, e1->partner, e2->partner, l1, strong, nullptr))
    free_list_cells(self, l1);
  if (!new_edge(self, hi, lo, e2->partner, e1->partner, l2, strong, nullptr))
    free_list_cells(self, l2);
}

void add_transitivity(SenvilNetworkMatrix_ptr self, int i, int lo, int hi) {
  // Insertions go to cells (lo, hi) and (hi, lo): by index, since with a
  // diagonal cell the one read may be among them.
  Cell* from = cell(self, i, lo);
  Cell* to = cell(self, i, hi);
  for (size_t n = 0; n < from->entries.size(); ++n) {
    Entry* e1 = from->entries[n];
    Entry* e2 = to->find(e1->event);
    if (e2 != nullptr) derive_entries(self, lo, hi, e1, e2);
  }
}

// The closure through each process i in turn, over the pairs of its
// neighbours: every triple of processes is visited, so a ring closing into
// a clique costs n^3. Kept for networks with a process synchronised with
// itself, whose diagonal cell grows while the process is closed.
void close_by_triples(SenvilNetworkMatrix_ptr self) {
  // The cells filled for i never involve i, so the neighbours gathered
  // first are those the full scan of j and k would meet. Cells come in
  // pairs (p, q) and (q, p), so without a diagonal cell each unordered pair
  // of neighbours is closed once, lower index first: its mirror would find
  // every entry in place. A diagonal cell grows while i is closed, so then
  // both orders are visited.
  const int n = self->n;
  std::vector<int> neighbours;
  for (int i = 0; i < n; ++i) {
    neighbours.clear();
    each_cell(self, i, [&](int j, Cell*) { neighbours.push_back(j); });
    const bool diagonal = cell(self, i, i) != nullptr;
    for (int j : neighbours)
      for (int k : neighbours)
        if (j != k && (diagonal || j < k))
          add_transitivity(self, i, std::min(j, k), std::max(j, k));
  }
}

// The same closure, visiting only pairs that can still gain an entry.
//
// Without a diagonal cell, closing through process i writes no cell of
// row i, and what it writes in cells (lo, hi) and (hi, lo) depends only on
// them and on row i, taken in the order of the entries of cell (i, lo). So
// the work of step i can be gathered, sorted by cell and that order, and
// applied.
//
// A node is an event of a process. Two partners of i's event e are
// "saturated" when each one's cell towards the other already holds its
// event: then nothing can be derived between them, for an insertion is
// refused once the event is there, and it stays so. Entries are always
// tried in pairs, (lo, hi) with (hi, lo), so whichever is refused, both
// cells hold their events afterwards. After step i closed e, its node and
// its partners are thus pairwise saturated: the group of the node. Groups
// are joined along the declared synchronisations of the nodes already
// closed, the group of a joined class being the one made last. At a later
// step, two partners found in one group are skipped. When the event graph
// gives each process at most one node per connected class (the usual
// network), the partners of e are the groups of the classes next to it plus
// e's declared partners, and the pairs visited are mostly those that gain
// an entry.
class GroupedClosure {
 public:
  explicit GroupedClosure(SenvilNetworkMatrix_ptr self) : self_(self), ids_(self->n) {
    for (int i = 0; i < self->n; ++i)
      each_cell(self, i, [&](int j, Cell* c) {
        for (Entry* e : c->entries) {
          const int u = id(i, e->event), v = id(j, e->partner);
          declared_[u].push_back(v);
        }
      });
    const size_t nodes = declared_.size();
    parent_.resize(nodes);
    for (size_t u = 0; u < nodes; ++u) parent_[u] = static_cast<int>(u);
    closed_.assign(nodes, false);
    groups_.resize(nodes);
    member_of_.assign(nodes, -1);
    stamp_.assign(nodes, 0);
  }

  void run() {
    for (int i = 0; i < self_->n; ++i) close_through(i);
  }

 private:
  struct Partner {
    int process;
    size_t position;  // in cell (i, process)
    Entry* entry;
    int node;
    int group;  // -1: alone
  };
  struct Attempt {
    int lo, hi;
    size_t position;
    Entry *e1, *e2;
  };

  int id(int process, node_ptr event) {
    auto [hit, fresh] = ids_[process].emplace(event, static_cast<int>(declared_.size()));
    if (fresh) declared_.emplace_back();
    return hit->second;
  }
  int find(int u) {
    while (parent_[u] != u) u = parent_[u] = parent_[parent_[u]];
    return u;
  }

  void close_through(int i) {
    // The partners of each of i's events, by process.
    std::vector<node_ptr> events;
    std::unordered_map<node_ptr, std::vector<Partner>> partners;
    each_cell(self_, i, [&](int j, Cell* c) {
      for (size_t n = 0; n < c->entries.size(); ++n) {
        Entry* e = c->entries[n];
        auto& list = partners[e->event];
        if (list.empty()) events.push_back(e->event);
        list.push_back({j, n, e, ids_[j].at(e->partner), -1});
      }
    });
    std::vector<Attempt> attempts;
    for (node_ptr e : events) gather(ids_[i].at(e), partners[e], attempts);
    std::sort(attempts.begin(), attempts.end(), [](const Attempt& a, const Attempt& b) {
      return a.lo != b.lo ? a.lo < b.lo : a.hi != b.hi ? a.hi < b.hi : a.position < b.position;
    });
    for (const Attempt& a : attempts) derive_entries(self_, a.lo, a.hi, a.e1, a.e2);
    for (node_ptr e : events) join(ids_[i].at(e), partners[e]);
  }

  // The pairs of u's partners in no common group, lower process first.
  void gather(int u, std::vector<Partner>& list, std::vector<Attempt>& attempts) {
    ++round_;
    for (size_t m = 0; m < list.size(); ++m) {
      member_of_[list[m].node] = static_cast<int>(m);
      stamp_[list[m].node] = round_;
    }
    std::vector<std::vector<size_t>> buckets;
    for (int w : declared_[u]) {
      if (!closed_[w]) continue;
      const int root = find(w);
      bool first = true;
      for (int x : groups_[root]) {
        if (stamp_[x] != round_) continue;
        Partner& p = list[member_of_[x]];
        if (p.group >= 0) continue;
        if (first) buckets.emplace_back();
        first = false;
        p.group = static_cast<int>(buckets.size() - 1);
        buckets.back().push_back(member_of_[x]);
      }
    }
    for (size_t m = 0; m < list.size(); ++m)
      if (list[m].group < 0) buckets.push_back({m});
    for (size_t a = 0; a < buckets.size(); ++a)
      for (size_t b = a + 1; b < buckets.size(); ++b)
        for (size_t x : buckets[a])
          for (size_t y : buckets[b]) {
            const Partner* p = &list[x];
            const Partner* q = &list[y];
            if (p->process > q->process) std::swap(p, q);
            attempts.push_back({p->process, q->process, p->position, p->entry, q->entry});
          }
  }

  // After step i: u joins the classes of its closed declared partners, and
  // the class's group is u with its partners.
  void join(int u, const std::vector<Partner>& list) {
    std::vector<int> group = {u};
    for (const Partner& p : list) group.push_back(p.node);
    closed_[u] = true;
    for (int w : declared_[u]) {
      if (!closed_[w]) continue;
      const int root = find(w);
      std::vector<int>().swap(groups_[root]);  // superseded by u's group
      parent_[root] = u;
    }
    groups_[u] = std::move(group);
  }

  SenvilNetworkMatrix_ptr self_;
  std::vector<std::unordered_map<node_ptr, int>> ids_;  // per process: event -> node
  std::vector<std::vector<int>> declared_;              // node -> declared partners
  std::vector<int> parent_;
  std::vector<bool> closed_;
  std::vector<std::vector<int>> groups_;  // by class root
  std::vector<int> member_of_;            // node -> index among the partners
  std::vector<unsigned> stamp_;           // valid when equal to round_
  unsigned round_ = 0;
};

void add_sync(SenvilNetworkMatrix_ptr self, node_ptr sync) {
  const int p = require_index(self, senvil_expr_sync_get_p1_name(sync), sync);
  const int q = require_index(self, senvil_expr_sync_get_p2_name(sync), sync);
  node_ptr e1, e2, g1 = nullptr, g2 = nullptr;
  bool strong;
  switch (node_get_type(sync)) {
    case WEAK: {
      node_ptr can_do = senvil_expr_weak_sync_get_can_do(sync);
      e1 = norm(self, senvil_expr_can_do_get_e1(can_do));
      e2 = norm(self, senvil_expr_can_do_get_e2(can_do));
      g1 = senvil_expr_can_do_get_guard1(can_do);
      g2 = senvil_expr_can_do_get_guard2(can_do);
      strong = false;
      break;
    }
    case SYNC:
      e1 = norm(self, senvil_expr_strong_sync_get_p1_event(sync));
      e2 = norm(self, senvil_expr_strong_sync_get_p2_event(sync));
      strong = true;
      break;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                              "Unknown type of syncronization: %d!\n", node_get_type(sync));
  }
  node_ptr c = senvil_expr_sync_get_condition(sync);
  node_ptr forward = nullptr, backward = nullptr;
  if (c != nullptr && node_get_type(c) == CONS) {
    forward = cons(self, new_pair(self, car(c), cdr(c)), cons(self, c, nullptr));
    backward = cons(self, new_pair(self, cdr(c), car(c)), cons(self, c, nullptr));
  } else if (c != nullptr) {
    forward = cons(self, c, nullptr);
    backward = cons(self, c, nullptr);
  }
  if (!new_edge(self, p, q, e1, e2, forward, strong, g1)) {
    free_list_cells(self, forward);
    free_list_cells(self, backward);
    duplicate_insertion(self, p, q, e1, e2);
  }
  if (!new_edge(self, q, p, e2, e1, backward, strong, g2)) {
    free_list_cells(self, backward);
    duplicate_insertion(self, q, p, e2, e1);
  }
}

void build(SenvilNetworkMatrix_ptr self, Olist_ptr syncs, Olist_ptr names, bool by_triples) {
  int number = 0;
  for (Oiter i = Olist_first(names); !Oiter_is_end(i); i = Oiter_next(i)) {
    node_ptr name = process_key(self, static_cast<node_ptr>(Oiter_element(i)));
    self->number_of[name] = ++number;
    self->name_of.push_back(name);
  }
  self->n = number;
  self->rows.assign(number, {});
  for (Oiter i = Olist_first(syncs); !Oiter_is_end(i); i = Oiter_next(i))
    add_sync(self, static_cast<node_ptr>(Oiter_element(i)));
  if (by_triples) return close_by_triples(self);
  for (int i = 0; i < self->n; ++i)
    if (cell(self, i, i) != nullptr) return close_by_triples(self);
  GroupedClosure(self).run();
}

void senvil_network_matrix_finalize(Object_ptr object, void*) {
  SenvilNetworkMatrix_ptr self = SENVIL_NETWORK_MATRIX(object);
  clear(self);
  env_object_deinit(ENV_OBJECT(self));
  delete self;
}

void add_events(Set_t* out, Cell* c) {
  if (c == nullptr) return;
  for (Entry* e : c->entries) *out = Set_AddMember(*out, e->event);
}

}  // namespace

SenvilNetworkMatrix_ptr SenvilNetworkMatrix_create(KorvuEnv_ptr env, Olist_ptr syncs,
                                                   Olist_ptr process_names) {
  auto* self = new SenvilNetworkMatrix_TAG();
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = senvil_network_matrix_finalize;
  try {
    build(self, syncs, process_names, false);
  } catch (...) {
    SenvilNetworkMatrix_destroy(self);
    throw;
  }
  return self;
}

namespace {

void rebuild(SenvilNetworkMatrix_ptr self, Olist_ptr syncs, Olist_ptr process_names,
             bool by_triples) {
  clear(self);
  try {
    build(self, syncs, process_names, by_triples);
  } catch (...) {
    clear(self);  // an empty matrix rather than a half-built one
    throw;
  }
}

}  // namespace

void SenvilNetworkMatrix_update(SenvilNetworkMatrix_ptr self, Olist_ptr syncs,
                                Olist_ptr process_names) {
  rebuild(self, syncs, process_names, false);
}

void sen_vil_network_matrix_update_by_triples(SenvilNetworkMatrix_ptr self, Olist_ptr syncs,
                                              Olist_ptr process_names) {
  rebuild(self, syncs, process_names, true);
}

void SenvilNetworkMatrix_destroy(SenvilNetworkMatrix_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

bool SenvilNetworkMatrix_has_process(SenvilNetworkMatrix_ptr self, node_ptr name) {
  return index_of(self, name) >= 0;
}

node_ptr SenvilNetworkMatrix_lookup_shared_event(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                                 node_ptr event, node_ptr p2) {
  Entry* e = lookup(self, p1, event, p2);
  return e == nullptr ? nullptr : e->partner;
}

bool SenvilNetworkMatrix_sync_involves_weak(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                            node_ptr event, node_ptr p2) {
  Entry* e = lookup(self, p1, event, p2);
  return e != nullptr && !e->strong;
}

Set_t SenvilNetworkMatrix_get_shared_events(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                            node_ptr p2) {
  Set_t out = Set_MakeEmpty();
  add_events(&out, cell(self, require_index(self, p1, p1), require_index(self, p2, p2)));
  return out;
}

Set_t SenvilNetworkMatrix_get_shared_alphabet(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                              node_ptr p2) {
  return SenvilNetworkMatrix_get_shared_events(self, p1, p2);
}

Set_t SenvilNetworkMatrix_get_shared_vars(SenvilNetworkMatrix_ptr self, node_ptr p1, node_ptr p2) {
  Set_t out = Set_MakeEmpty();
  Cell* c = cell(self, require_index(self, p1, p1), require_index(self, p2, p2));
  if (c == nullptr) return out;
  for (Entry* e : c->entries)
    for (node_ptr l = e->conditions; l != nullptr; l = cdr(l)) out = Set_AddMember(out, car(l));
  return out;
}

bool SenvilNetworkMatrix_is_event_shared(SenvilNetworkMatrix_ptr self, node_ptr p, node_ptr event) {
  const int i = require_index(self, p, p);
  node_ptr e = norm(self, event);
  bool shared = false;
  each_cell(self, i, [&](int j, Cell* c) { shared = shared || (j != i && c->find(e) != nullptr); });
  return shared;
}

Set_t SenvilNetworkMatrix_lookup_connected_process(SenvilNetworkMatrix_ptr self, node_ptr p) {
  const int i = require_index(self, p, p);
  node_ptr timed = sen_vil_utils_get_time_event_value(env_of(self));
  Set_t out = Set_MakeEmpty();
  each_cell(self, i, [&](int j, Cell* c) {
    if (j == i) return;
    for (Entry* e : c->entries)
      if (e->event != timed) {
        out = Set_AddMember(out, self->name_of[j]);
        break;
      }
  });
  return out;
}

node_ptr SenvilNetworkMatrix_get_shared_vars_eq(SenvilNetworkMatrix_ptr self, node_ptr p1,
                                                node_ptr event, int time1, node_ptr p2, int time2) {
  ExprMgr_ptr em = exprs(self);
  KorvuEnv_ptr env = env_of(self);
  node_ptr out = ExprMgr_true(em);
  Entry* e = lookup(self, p1, event, p2);
  if (e == nullptr) return out;
  for (node_ptr l = e->conditions; l != nullptr; l = cdr(l)) {
    node_ptr element = car(l);
    node_ptr eq = node_get_type(element) == CONS
                      ? ExprMgr_equal(em, left_of(element), right_of(element), nullptr)
                      : element;
    eq = sen_vil_utils_expr_attime_context(env, eq, process_key(self, p1), time1);
    eq = sen_vil_utils_expr_attime_context(env, eq, process_key(self, p2), time2);
    out = ExprMgr_and(em, out, eq);
  }
  return out;
}

Olist_ptr SenvilNetworkMatrix_convert_to_list(SenvilNetworkMatrix_ptr self) {
  Olist_ptr out = Olist_create();
  for (int i = 0; i < self->n; ++i)
    each_cell(self, i, [&](int j, Cell* c) {
      if (i == j) return;
      for (Entry* e : c->entries) {
        auto* record = ALLOC(SenvilNetworkMatrixRecord, 1);
        *record = {self->name_of[i], self->name_of[j], e->event, e->partner, e->conditions};
        Olist_append(out, record);
      }
    });
  return out;
}

namespace {

struct Member {
  node_ptr process;
  node_ptr event;
};

struct VectorWalk {
  SenvilNetworkMatrix_ptr matrix;
  node_ptr stutter;
  Olist_ptr out;

  Entry* entry(const Member& a, node_ptr event, const Member& b) {
    Cell* c = cell(matrix, index_of(matrix, a.process), index_of(matrix, b.process));
    return c == nullptr ? nullptr : c->find(event);
  }

  // The entry of the stuttering side s that would take part in b's event:
  // the one under s's own event when it names b's event as partner, else
  // the first whose partner is b's event (a stuttering process taken from
  // the decided ones no longer knows its event).
  Entry* joining_entry(const Member& s, const Member& b) {
    Cell* c = cell(matrix, index_of(matrix, s.process), index_of(matrix, b.process));
    if (c == nullptr) return nullptr;
    Entry* own = c->find(s.event);
    if (own != nullptr && own->partner == b.event) return own;
    for (Entry* e : c->entries)
      if (e->partner == b.event) return e;
    return nullptr;
  }

  static bool weak_guard(Entry* e) { return e != nullptr && !e->strong && e->guard != nullptr; }

  node_ptr condition(node_ptr guard, const Member& m, node_ptr value) {
    ExprMgr_ptr em = exprs(matrix);
    node_ptr ev = sen_vil_utils_get_event_var(env_of(matrix), m.process);
    return ExprMgr_and(em, guard, ExprMgr_equal(em, ev, value, nullptr));
  }

  void step(const std::vector<Member>& remaining, const std::vector<Member>& decided,
            bool look_for_strong) {
    if (remaining.empty()) return;
    std::vector<Member> rest = remaining;
    std::vector<Member> moving_group;
    bool next_flag = false;
    if (look_for_strong) {
      for (size_t a = 0; a < rest.size() && moving_group.empty(); ++a) {
        std::vector<size_t> partners;
        for (size_t b = 0; b < rest.size(); ++b) {
          Entry* e = b == a ? nullptr : entry(rest[a], rest[a].event, rest[b]);
          if (e != nullptr && e->strong) partners.push_back(b);
        }
        if (partners.empty()) continue;
        moving_group.push_back(rest[a]);
        for (size_t b : partners) moving_group.push_back(rest[b]);
        partners.push_back(a);
        std::sort(partners.rbegin(), partners.rend());
        for (size_t b : partners) rest.erase(rest.begin() + static_cast<long>(b));
        next_flag = true;
      }
    }
    if (moving_group.empty()) {
      moving_group.push_back(rest.front());
      rest.erase(rest.begin());
    }
    std::vector<Member> moving = moving_group, stuttering = rest;
    for (const Member& d : decided) (d.event == stutter ? stuttering : moving).push_back(d);
    emit(moving, stuttering);
    std::vector<Member> moved = moving_group, stayed;
    moved.insert(moved.end(), decided.begin(), decided.end());
    for (const Member& m : moving_group) stayed.push_back({m.process, stutter});
    stayed.insert(stayed.end(), decided.begin(), decided.end());
    step(rest, moved, next_flag);
    step(rest, stayed, next_flag);
  }

  void emit(const std::vector<Member>& moving, const std::vector<Member>& stuttering) {
    ExprMgr_ptr em = exprs(matrix);
    Olist_ptr vector = Olist_create();
    for (const Member& a : moving) {
      node_ptr guard = ExprMgr_true(em);
      for (const Member& b : moving) {
        if (&a == &b) continue;
        Entry* e = entry(a, a.event, b);
        if (weak_guard(e)) guard = ExprMgr_and(em, guard, e->guard);
      }
      Olist_append(vector, Pair_create(a.process, condition(guard, a, a.event)));
    }
    for (const Member& s : stuttering) {
      node_ptr guard = ExprMgr_true(em);
      for (const Member& b : moving) {
        if (b.process == s.process) continue;
        Entry* e = joining_entry(s, b);
        if (weak_guard(e)) guard = ExprMgr_and(em, guard, ExprMgr_not(em, e->guard));
      }
      Olist_append(vector, Pair_create(s.process, condition(guard, s, stutter)));
    }
    Olist_append(out, vector);
  }
};

}  // namespace

Olist_ptr SenvilNetworkMatrix_get_sync_vectors(SenvilNetworkMatrix_ptr self, Olist_ptr group) {
  VectorWalk walk{self, sen_vil_utils_get_stutter_event_value(env_of(self)), Olist_create()};
  std::vector<Member> members;
  for (Oiter i = Olist_first(group); !Oiter_is_end(i); i = Oiter_next(i)) {
    auto* pair = static_cast<Pair_ptr>(Oiter_element(i));
    auto* process = static_cast<node_ptr>(Pair_get_first(pair));
    require_index(self, process, process);
    members.push_back(
        {process_key(self, process), norm(self, static_cast<node_ptr>(Pair_get_second(pair)))});
  }
  walk.step(members, {}, true);
  return walk.out;
}

void SenvilNetworkMatrix_dump(SenvilNetworkMatrix_ptr self, FILE* stream) {
  MasterPrinter_ptr wff = node_env_wff_printer(env_of(self));
  fprintf(stream, "graph {\n  center = true;\n  edge [fontname=\"Courier\", fontsize=10];\n");
  for (int i = 0; i < self->n; ++i) {
    fprintf(stream, "node%d [shape = circle] [label = \"", i + 1);
    print_node(wff, stream, self->name_of[i]);
    fprintf(stream, "\"]\n");
  }
  std::vector<int> columns;
  for (int i = 0; i < self->n; ++i) {
    columns.clear();
    each_cell(self, i, [&](int j, Cell*) { columns.push_back(j); });
    for (int j : columns) {
      Cell* c = cell(self, i, j);
      if (j < i || c->entries.empty()) continue;
      fprintf(stream, "\"node%d\" -- \"node%d\" [label = \"", i + 1, j + 1);
      const char* separator = "";
      for (Entry* e : c->entries) {
        fputs(separator, stream);
        separator = ", ";
        print_node(wff, stream, e->event);
        fputs("_", stream);
        print_node(wff, stream, e->partner);
        if (e->conditions != nullptr) {
          fputs("_[", stream);
          for (node_ptr l = e->conditions; l != nullptr; l = cdr(l)) {
            if (l != e->conditions) fputs("::", stream);
            fputs("(", stream);
            print_node(wff, stream, left_of(car(l)));
            fputs(",", stream);
            print_node(wff, stream, right_of(car(l)));
            fputs(")", stream);
          }
          fputs("]", stream);
        }
      }
      Entry* last = c->entries.back();
      if (last->strong) {
        fputs("_sync", stream);
      } else {
        fputs("_weak", stream);
        if (last->guard != nullptr) {
          Cell* back = cell(self, j, i);
          Entry* reverse = back == nullptr ? nullptr : back->find(last->partner);
          fputs("_(", stream);
          print_node(wff, stream, last->guard);
          fputs(",", stream);
          if (reverse != nullptr && reverse->guard != nullptr)
            print_node(wff, stream, reverse->guard);
          fputs(")", stream);
        }
      }
      fputs("\"]\n", stream);
    }
  }
  fputs("}\n", stream);
}

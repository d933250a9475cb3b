/*
 * Keeps difference constraints consistent as they are activated and withdrawn. Telling an edge
 * registers it and its end nodes, push_edge only queues it, and check relaxes the queued edges one
 * by one, moving each accepted edge into the `pushed` list of its source. A constraint c owns edge
 * id 2c and, when told in two directions, 2c + 1. Relaxation works on cur_beta_, while saved_beta_
 * holds the last consistent potentials to return to when a negative cycle appears. That cycle is
 * stored for get_conflict_set and compared with the previous one in the search for lemmas.
 */
#include "smtsolver/dl/Graph.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

std::string get_term_id(const Term_* t) {
  return "t" + std::to_string(t->get_id());
}

}  // namespace brox

namespace brox::dl {

// Only the sign of the delta part is printed, not its size: an edge from 1 to 2 of weight 3 with a
// negative delta and id 4 reads "x1 -[3 - eps]-> x2 [id: 4]".
std::string Edge::to_str() const {
  std::ostringstream out;
  out << "x" << from << " -[" << weight.value().to_str();
  const int d = weight.delta().sign();
  if (d < 0) out << " - eps";
  if (d > 0) out << " + eps";
  out << "]-> x" << to << " [id: " << id << "]";
  return out.str();
}

std::ostream& operator<<(std::ostream& out, const Edge& e) {
  return out << e.to_str();
}

namespace {
void erase_all(std::vector<int32_t>& v, int e) {
  v.erase(std::remove(v.begin(), v.end(), e), v.end());
}
}  // namespace

// Touches the inactive list only; an active edge has to be popped first.
void Node::retract_edge(int e) {
  erase_all(notified, e);
}

void Node::push_edge(int e) {
  pushed.push_back(e);
  erase_all(notified, e);
}

void Node::pop_edge(int e) {
  // Edges leave in the reverse order of their activation, so the id is the
  // last one; the search from the back keeps the list right even otherwise.
  auto it = std::find(pushed.rbegin(), pushed.rend(), e);
  // A reverse iterator's base() lies one past its element, hence the step before it. In {4, 6, 8}
  // with e = 6, it.base() points at 8 and std::next(it).base() at 6.
  if (it != pushed.rend()) pushed.erase(std::next(it).base());
  notified.push_back(e);
}

Graph::Graph(Configuration::Theory::La* config, la::LinearTermMapper* mapper, TermManager* mgr)
    : config_(config), mapper_(mapper), manager_(mgr) {}

// Dereferences the logger, so callers test logger_ for null first.
Logger& Graph::log() {
  return (*logger_)("DL") << loglevel(log_level_);
}

void Graph::do_tell_edge(int id, const Edge& e) {
  for (int n : {e.from, e.to}) {
    // A node that already has a potential keeps it; resetting it to zero could violate active
    // edges.
    if (saved_beta_.contains(n)) continue;
    saved_beta_[n] = la::DNumber();
    cur_beta_[n] = la::DNumber();
    nodes_[n] = Node();
  }
  // A told-again id must not stay listed under its former source.
  if (edges_.contains(id)) nodes_[edges_.at(id).from].retract_edge(id);
  edges_[id] = e;
  nodes_[e.from].tell_edge(id);
}

// Nothing is relaxed here, so the answer is true even if the edge closes a negative cycle; check
// finds that out.
bool Graph::push_edge(int c) {
  unchecked_.push_back(2 * c);
  if (edges_.contains(2 * c + 1)) unchecked_.push_back(2 * c + 1);
  return true;
}

// Undoes push_edge, second direction first. An edge still waiting in unchecked_ never reached its
// node and is just dropped from the queue; an accepted one returns to the inactive list of its
// source. The potentials stay as they are, since removing a constraint cannot violate the
// remaining ones.
bool Graph::pop_edge(int c) {
  for (int id : {2 * c + 1, 2 * c}) {
    if (!edges_.contains(id)) continue;
    auto it = std::find(unchecked_.begin(), unchecked_.end(), id);
    if (it != unchecked_.end()) {
      erase_all(unchecked_, id);
      continue;
    }
    const Edge& e = edges_.at(id);
    nodes_[e.from].pop_edge(id);
    Node& to = nodes_[e.to];
    // The predecessor must not name an edge that is no longer active.
    if (to.pred_edge == id) to.pred_edge = -1;
  }
  return true;
}

// Forgets the constraint altogether. It must have been popped before, because a `pushed` list that
// still held the id would make later relaxations look up an edge that is gone.
bool Graph::retract_edge(int c) {
  for (int id : {2 * c, 2 * c + 1}) {
    if (!edges_.contains(id)) continue;
    const Edge& e = edges_.at(id);
    nodes_[e.from].retract_edge(id);
    Node& to = nodes_[e.to];
    if (to.pred_edge == id) to.pred_edge = -1;
    // Comes last, as `e` refers to the entry being erased.
    edges_.erase(id);
  }
  return true;
}

Edge Graph::get_edge(int id) const {
  if (!edges_.contains(id)) {
    std::fprintf(stderr, "internal error: difference-logic edge %d is unknown\n", id);
    std::abort();
  }
  return edges_.at(id);
}

// Stops at the first conflicting edge and removes only the accepted prefix. With {4, 5, 6} queued
// and 5 in conflict, {5, 6} stay queued, where pop_edge finds them.
int Graph::check(bool) {
  size_t done = 0;
  while (done < unchecked_.size() && do_check_edge(unchecked_[done])) ++done;
  const bool ok = done == unchecked_.size();
  unchecked_.erase(unchecked_.begin(), unchecked_.begin() + static_cast<std::ptrdiff_t>(done));
  return ok ? 1 : 0;
}

// Lowers potentials from the new edge e outwards until nothing changes. The older active edges
// were satisfied before, so every decrease stems from e, and if one comes back to its source s, a
// negative cycle runs through e. Example: nodes 1 and 2 start at 0 and edge 1 -> 2 of weight -3
// sets node 2 to -3. Adding 2 -> 1 of weight 2 lowers node 1 to -1, then node 2 would drop to -4:
// a conflict of sum -1. With weight 3, node 1 stays at 0 and the edge is accepted.
bool Graph::do_check_edge(int e) {
  const int s = edges_.at(e).from;
  queue_.clear();
  changed_.clear();
  queue_.push_back(e);
  while (!queue_.empty()) {
    const int p = queue_.front();
    queue_.pop_front();
    const Edge& ep = edges_.at(p);
    const int u = ep.from;
    const int v = ep.to;
    la::DNumber cand = cur_beta_.at(u) + ep.weight;
    // Equality counts as satisfied, so a cycle of weight zero is consistent and does not keep the
    // queue going.
    if (la::cmp(cur_beta_.at(v), cand) <= 0) continue;
    cur_beta_.slot(v) = cand;
    changed_.push_back(v);
    nodes_.slot(v).pred_edge = p;
    if (v == s) {
      // Takes back every decrease of this check. A node may be listed twice in changed_, which
      // does no harm as the saved value is the same.
      for (int n : changed_) cur_beta_.slot(n) = saved_beta_.at(n);
      do_store_conflict_set(p, u, s);
      do_search_lemmas();
      return false;
    }
    for (int q : nodes_.at(v).pushed) queue_.push_back(q);
  }
  // Only now do the new potentials become the ones to return to, and e joins the edges that later
  // checks relax through.
  for (int n : changed_) saved_beta_.slot(n) = cur_beta_.at(n);
  nodes_.slot(s).push_edge(e);
  return true;
}

// Walks back from u over predecessor edges to s; p is the edge that closed the cycle into s. In
// the example at do_check_edge, p is 1 -> 2 and node 1 leads back over 2 -> 1. For a negative
// self-loop u equals s and the cycle is p alone.
void Graph::do_store_conflict_set(int p, int u, int s) {
  // The cycle before this one is kept, since the lemma search compares the two.
  prev_conflict_ = cur_conflict_;
  cur_conflict_.clear();
  cur_conflict_.push_back(p);
  // Every node on the way back was lowered during this check, so its
  // predecessor edge is from this check and the chain reaches s.
  for (int b = u; b != s;) {
    const int d = nodes_.at(b).pred_edge;
    // A missing or repeated predecessor ends the walk, so it cannot loop forever.
    if (d < 0 || std::find(cur_conflict_.begin(), cur_conflict_.end(), d) != cur_conflict_.end()) {
      break;
    }
    cur_conflict_.push_back(d);
    b = edges_.at(d).from;
  }
  // Collected from the end, the edges are turned round so that the list starts with the one
  // leaving s.
  std::reverse(cur_conflict_.begin(), cur_conflict_.end());
  ++num_conflicts_;
}

bool Graph::get_conflict_set(std::vector<int>& out) {
  conflict_buf_.clear();
  // Halving maps both directions of a constraint to its index: edges 6 and 7 both give 3, so an
  // index can occur twice.
  for (int e : cur_conflict_) conflict_buf_.push_back(e / 2);
  out.swap(conflict_buf_);
  return true;
}

Graph::Lemma Graph::get_next_lemma() {
  // The queue must not be empty; ask has_lemmas first.
  Lemma l = std::move(lemmas_.front());
  lemmas_.pop_front();
  return l;
}

// Searches for no cycle itself: it tests whether the given potentials violate an active edge.
// Edges still in unchecked_ are not looked at, and p needs a value for both ends of every active
// edge.
bool Graph::has_negative_cycle(const la::VarMap<la::DNumber, true, true>& p) const {
  for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
    for (int id : it.value().pushed) {
      const Edge& e = edges_.at(id);
      if (la::cmp(p.at(e.to), p.at(e.from) + e.weight) > 0) return true;
    }
  }
  return false;
}

void Graph::reset(bool full) {
  unchecked_.clear();
  edges_ = {};
  nodes_ = {};
  cur_conflict_.clear();
  // Without edges any potentials are consistent, so a partial reset may keep them. Queued lemmas
  // and the counters survive either kind of reset.
  if (full) {
    cur_beta_ = {};
    saved_beta_ = {};
  }
  learned_.clear();
}

void Graph::print_stats(std::ostream& out) const {
  out << "DL - Conflicts: " << num_conflicts_ << "\n";
  out << "DL - TLemma Searches: " << num_searches_ << "\n";
  out << "DL - Short TLemmas: " << num_short_lemmas_ << "\n";
  out << "DL - Long TLemmas: " << num_long_lemmas_ << "\n";
  out << "DL - Dup Short TLemmas: " << num_dup_short_lemmas_ << "\n";
  out << "DL - Dup Long TLemmas: " << num_dup_long_lemmas_ << "\n";
  // The averages below divide by the number of searches.
  if (num_searches_ == 0) return;
  // std::fixed and the precision stick to a stream, so the caller's settings are saved here and
  // put back at the end.
  const std::ios_base::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision();
  out << std::fixed << std::setprecision(2);
  const auto s = static_cast<float>(num_searches_);
  out << "DL - Avg. Searches for Conflicts: " << s / static_cast<float>(num_conflicts_) << "\n";
  out << "DL - Avg. Short TLemmas for search: " << static_cast<float>(num_short_lemmas_) / s
      << "\n";
  out << "DL - Avg. Long TLemmas for search: " << static_cast<float>(num_long_lemmas_) / s << "\n";
  out.flags(flags);
  out.precision(precision);
}

void Graph::get_stats(Stats& out) const {
  out.emplace_back("dl conflicts", std::to_string(num_conflicts_));
  out.emplace_back("dl tlemma searches", std::to_string(num_searches_));
  out.emplace_back("dl short tlemmas", std::to_string(num_short_lemmas_));
  out.emplace_back("dl long tlemmas", std::to_string(num_long_lemmas_));
  out.emplace_back("dl dup short tlemmas", std::to_string(num_dup_short_lemmas_));
  out.emplace_back("dl dup long tlemmas", std::to_string(num_dup_long_lemmas_));
  if (num_searches_ == 0) return;
  auto fixed2 = [](float x) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(2) << x;
    return o.str();
  };
  const auto s = static_cast<float>(num_searches_);
  out.emplace_back("dl avg searches for conflicts", fixed2(s / static_cast<float>(num_conflicts_)));
  out.emplace_back("dl avg short tlemmas for search",
                   fixed2(static_cast<float>(num_short_lemmas_) / s));
  out.emplace_back("dl avg long tlemmas for search",
                   fixed2(static_cast<float>(num_long_lemmas_) / s));
}

void Graph::dump_debug_status(std::ostream& out) const {
  out << "DL - Saved Beta:\n";
  for (auto it = saved_beta_.begin(); it != saved_beta_.end(); ++it) {
    out << "saved_beta_[" << it.key() << "]: " << it.value().to_str() << "\n";
  }
  out << "DL - Current Beta:\n";
  for (auto it = cur_beta_.begin(); it != cur_beta_.end(); ++it) {
    out << "cur_beta_[" << it.key() << "]: " << it.value().to_str() << "\n";
  }
  out << "DL - Graph:\n";
  for (auto it = cur_beta_.begin(); it != cur_beta_.end(); ++it) {
    // Choice: after a partial reset a node keeps its potentials but has no
    // edge lists; it prints with empty ones.
    const Node empty;
    const Node& n = nodes_.contains(it.key()) ? nodes_.at(it.key()) : empty;
    out << "nodes_[" << it.key() << "] - pushed: { ";
    for (int id : n.pushed) out << edges_.at(id).to_str() << ", ";
    out << "}, notified: { ";
    for (int id : n.notified) out << edges_.at(id).to_str() << ", ";
    out << "}\n";
  }
}

void Graph::dump_edge_list(const std::vector<int>& ids, std::ostream& out, bool verbose) const {
  out << "{ ";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out << ", ";
    // A stored conflict can outlive its edges; an id that has been retracted since is printed as a
    // bare number.
    if (verbose && edges_.contains(ids[i])) {
      out << edges_.at(ids[i]).to_str();
    } else {
      out << ids[i];
    }
  }
  // Gives "{ 4, 7 }" for two ids and "{ }" for none, as the opening brace already brings its
  // blank.
  if (!ids.empty()) out << " ";
  out << "}";
}

void Graph::dump_conflict_sets() {
  if (logger_ == nullptr) return;
  std::ostringstream cur;
  std::ostringstream prev;
  dump_edge_list(cur_conflict_, cur, true);
  dump_edge_list(prev_conflict_, prev, true);
  log() << "cur_conflict_:  " << cur.str() << endlog;
  log() << "prev_conflict_: " << prev.str() << endlog;
}

}  // namespace brox::dl

// The axiom-instantiation engine's lemmas: write, constant-array and
// read-over-write lemmas found by read propagation over the write graph,
// their hand-out and retraction, and the delegation of models.
#include <string>

#include "smtsolver/arr/ArrProof.h"
#include "smtsolver/arr/ConstBasePaths.h"
#include "smtsolver/arr/ModelBuilder.h"
#include "smtsolver/arr/ModelComputer.h"
#include "smtsolver/arr/Solver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::arr {

// Lemmas leave in the order they are queued: get_lemma takes them from the front, and check looks
// for no new ones while some are still waiting.
void Solver::queue(Lemma&& l) {
  lemma_queue.push_back(std::move(l));
}

bool Solver::compatible(const Term_* a, const Term_* b) const {
  // Without an interpolation classifier every pair of terms shares a group.
  return classifier == nullptr || classifier->are_compatible(a, b, false);
}

// Looks for p2 in the class of p and q2 in the class of q that share an interpolation group. The
// replacements are merely congruent to the originals, so a caller that uses them must also explain
// p = p2 and q = q2, as add_row_lemma does. After a false result p2 and q2 hold leftovers of the
// search and must not be used.
bool Solver::are_local_compatible(const Term_* p, const Term_* q, const Term_*& p2,
                                  const Term_*& q2) {
  p2 = p;
  q2 = q;
  if (!only_local_lemmas) return true;
  if (compatible(p, q)) return true;
  TermList pm;
  TermList qm;
  members(p, pm);
  members(q, qm);
  // Candidates are tried from the least change up: the pair itself, then another term for q, then
  // another for p, then both. Each replaced term can cost the lemma further premises.
  for (const Term_* y : qm) {
    if (y != q && compatible(p, y)) {
      q2 = y;
      return true;
    }
  }
  for (const Term_* x : pm) {
    if (x == p) continue;
    p2 = x;
    if (compatible(x, q)) {
      q2 = q;
      return true;
    }
    for (const Term_* y : qm) {
      if (y != q && compatible(x, y)) {
        q2 = y;
        return true;
      }
    }
  }
  return false;
}

// For w = write(a, i, v) this is the unit clause w[i] = v, child 2 being the stored value. The key
// is w itself, by which retract_lemma finds the entry in write_lemma_done.
Solver::Lemma Solver::write_lemma(const Term_* w, const Term_* i) {
  Lemma l;
  l.lits.push_back(TheoryLit(manager->make_equal(element(w, i), w->get_child(2))));
  if (config->theory->config->proof_generation) l.proof = new WriteProof(w, i);
  l.key = w;
  ++write_lemma_count;
  return l;
}

// The clause says p implies q. A literal that is already false, from p being true or q being
// false, is left out, so p = true and q = false give the empty clause.
Solver::Lemma Solver::const_lemma(const Term_* p, const Term_* q) {
  Lemma l;
  if (p != manager->true_term) l.lits.push_back(TheoryLit(p, true));
  if (q != manager->false_term) l.lits.push_back(TheoryLit(q));
  if (config->theory->config->proof_generation) l.proof = new ConstProof(p, q);
  ++const_lemma_count;
  return l;
}

// The stages run in a fixed order, and a later one is reached only when those before it queued
// nothing; extensionality, which brings in new index terms, comes last. The result is true on each
// path, so new lemmas show in lemma_queue and not in the return value.
bool Solver::check(bool approx) {
  if (approx || !ready || !lemma_queue.empty()) return true;
  if (generate_write_lemmas()) return true;
  if (generate_const_lemmas()) return true;
  if (generate_row_lemmas()) return true;
  if (generate_value_lemmas()) return true;
  generate_ext_lemmas();
  return true;
}

// Moves the literals out of the clauses, so the caller's inner vectors are used up; the outer
// vector keeps its size, which is the count returned. The proof is made from l.lits before the
// lemma itself is moved away.
uint64_t Solver::queue_valid_clauses(std::vector<std::vector<TheoryLit>>& clauses) {
  for (auto& lits : clauses) {
    Lemma l;
    l.lits = std::move(lits);
    if (config->theory->config->proof_generation) l.proof = new RoWProof(l.lits);
    queue(std::move(l));
  }
  return clauses.size();
}

bool Solver::generate_value_lemmas() {
  if (termination_test != nullptr) (*termination_test)();
  if (only_local_lemmas) return false;
  TermList values;
  for (const auto& [c, n] : const_arrays) values.push_back(c);
  for (const auto& [w, n] : write_terms) values.push_back(w);
  std::vector<std::vector<TheoryLit>> clauses;
  if (!equal_value_lemmas(manager, congruence, values, values_apart, clauses)) return false;
  queue_valid_clauses(clauses);
  return true;
}

bool Solver::generate_write_lemmas() {
  if (termination_test != nullptr) (*termination_test)();
  bool any = false;
  for (const auto& [w, n] : write_terms) {
    // A write gets its lemma once. The mark stays until retract_lemma erases it, after which the
    // next round queues the lemma again.
    if (!write_lemma_done.insert(w).second) continue;
    queue(write_lemma(w, w->get_child(1)));
    any = true;
  }
  return any;
}

// The first loop compares a constant array with reads of other arrays in its class; the second
// compares two terms of one class that both have an entry in const_base. With c the constant array
// of 0 and y in its class, a read s = y[j] outside the class of 0 gives: c = y implies 0 = s.
bool Solver::generate_const_lemmas() {
  if (termination_test != nullptr) (*termination_test)();
  if (const_arrays.empty()) return false;
  bool any = false;
  TermList cls;
  auto local_ok = [this](const Term_* p, const Term_* q) {
    return !only_local_lemmas || compatible(p, q);
  };
  for (const auto& [c, n] : const_arrays) {
    const Term_* v = c->get_child(0);
    members(c, cls);
    for (const Term_* y : cls) {
      if (y == c) continue;
      auto reads = reads_by_array.find(y);
      if (reads == reads_by_array.end()) continue;
      for (const auto& [s, k] : reads->second) {
        // The read already equals the element in the congruence closure, so the lemma would add
        // nothing.
        if (rep(s) == rep(v)) continue;
        const Term_* p = make_interface_equality(manager, c, y);
        const Term_* q = make_interface_equality(manager, v, s);
        if (!local_ok(p, q)) continue;
        queue(const_lemma(p, q));
        any = true;
      }
    }
  }
  for (const auto& [t, c] : const_base) {
    const Term_* v = c->get_child(0);
    members(t, cls);
    for (const Term_* y : cls) {
      if (y == t) continue;
      auto other = const_base.find(y);
      if (other == const_base.end()) continue;
      const Term_* v2 = other->second->get_child(0);
      if (rep(v2) == rep(v)) continue;
      const Term_* p = make_interface_equality(manager, t, y);
      // Equal chains force equal elements only at an index that neither chain writes. Over a
      // two-valued index sort, the constant array of 0 with 1 written at both indices equals the
      // constant array of 1, yet 0 = 1 does not follow.
      if (!chains_leave_index_unwritten(manager, t, y)) {
        // The compound assignment calls the function even when any is already true; a
        // short-circuit would drop this pair's lemmas.
        any |= queue_cover_lemmas(p, t, y, local_ok);
        continue;
      }
      const Term_* q = make_interface_equality(manager, v, v2);
      if (!local_ok(p, q)) continue;
      queue(const_lemma(p, q));
      any = true;
    }
  }
  // Path lemmas are tried only when neither loop queued anything.
  return any || generate_const_path_lemmas();
}

// The writes of t and y may cover every index of a finite index sort, so
// t = y says nothing of their constant arrays: it is read at every index
// instead (no more indices than writes), where the writes and the constant
// arrays decide each cell.
template <typename LocalOk>
bool Solver::queue_cover_lemmas(const Term_* p, const Term_* t, const Term_* y,
                                const LocalOk& local_ok) {
  const TermList indices = index_values(manager, t->get_type()->get_component(1), kMaxReadIndices);
  if (indices.empty()) return false;
  bool any = false;
  for (const Term_* n : indices) {
    const Term_* rt = element(t, n);
    const Term_* ry = element(y, n);
    // element may build a read the congruence closure has no node for, so classes are compared
    // only once both reads are known there. Reads already in one class need no lemma.
    if (congruence->find_node(rt) != nullptr && congruence->find_node(ry) != nullptr &&
        rep(rt) == rep(ry)) {
      continue;
    }
    // The lemma is t = y implies t[n] = y[n]. It is skipped when the two reads fold to the same
    // term, since the clause would then be trivially true.
    const Term_* q = manager->make_equal(rt, ry);
    if (q == manager->true_term || !local_ok(p, q)) continue;
    queue(const_lemma(p, q));
    any = true;
  }
  return any;
}

bool Solver::generate_const_path_lemmas() {
  // A path lemma mixes the equalities of a whole write chain: no locality.
  if (only_local_lemmas) return false;
  // Shows the solver's write registry to const_path_lemmas without copying it; the object lives on
  // the stack and must not outlast this call.
  class Graph : public WriteGraph {
   public:
    explicit Graph(Solver* s) : solver(s) {}
    bool is_write(const Term_* t) const override { return solver->write_terms.contains(t); }
    void writes_over(const Term_* t, TermList& out) const override {
      auto ws = solver->writes_by_base.find(t);
      if (ws == solver->writes_by_base.end()) return;
      for (const auto& [w, n] : ws->second) out.push_back(w);
    }
    // True means that the two terms are in different classes now, not that they are known to be
    // unequal.
    bool differ(const Term_* v, const Term_* u) override {
      return solver->rep(v) != solver->rep(u);
    }

   private:
    Solver* solver;
  } graph(this);
  TermList consts;
  for (const auto& [c, n] : const_arrays) consts.push_back(c);
  std::vector<std::vector<TheoryLit>> clauses;
  if (!const_path_lemmas(manager, congruence, consts, graph, clauses)) return false;
  // queue_valid_clauses touches no statistics, unlike const_lemma, so the clauses are counted
  // here.
  const_lemma_count += queue_valid_clauses(clauses);
  return true;
}

bool Solver::generate_row_lemmas() {
  if (array_terms.empty()) return false;
  // Propagation queues lemmas but never changes the registry it walks, nor
  // the classes: the reads of each array can be sorted by the class of their
  // index once, for every read to look up only those at its own index. A
  // trace that shows every read looked at walks them all.
  struct Index {
    // The destructor drops the index on every way out, the early return of lazy mode included.
    // Left behind, it would answer later lookups with class representatives that have since
    // changed.
    Solver* s;
    explicit Index(Solver* s) : s(s) {}
    ~Index() {
      s->reads_indexed = false;
      s->reads_by_index.clear();
    }
  } index(this);
  if (!logger->logs("ARR", 5)) {
    for (const auto& [y, reads] : reads_by_array) {
      // The key holds the array term y itself but the representative of the index. The search
      // visits the members of a class one by one, so it needs the reads of each member separately.
      for (const auto& [r2, n] : reads) reads_by_index[{y, rep(r2->get_child(1))}].push_back(r2);
    }
    reads_indexed = true;
  }
  bool any = false;
  for (const Term_* r : all_reads) {
    // A result of false means that a lemma was queued. Lazy mode stops at the first such read;
    // otherwise each read can add one lemma in this pass.
    if (check_propagate_read(r)) continue;
    any = true;
    if (config->lazy_lemmas) return true;
  }
  return any;
}

// Searches breadth first over array classes, starting at the class of the array r reads and
// crossing writes whose index is in another class than the index of r. For r = write(a, j, v)[i]
// with i and j apart, it steps down to a, and a read a[i] outside the class of r yields the lemma
// a[i] = r or i = j. Returns true when no lemma was queued.
bool Solver::check_propagate_read(const Term_* r) {
  if (termination_test != nullptr) (*termination_test)();
  log(4) << "propagating read: " << outterm(manager, r) << endlog;
  const Term_* ra = rep(r->get_child(0));
  const Term_* ri = rep(r->get_child(1));
  const Term_* rr = rep(r);
  if (ra == nullptr || ri == nullptr || rr == nullptr) return true;
  read_queue.clear();
  visited.clear();
  // visited also records how each class was reached, and add_row_lemma walks these edges back. The
  // start has an edge with a null from, which ends that walk.
  visited[ra] = WriteEdge{};
  read_queue.push_back(ra);
  // A buffer shared between calls. Code run while it is being walked must not refill it;
  // add_row_lemma and its helper therefore collect members into lists of their own.
  TermList& cls = class_members;
  // A constant array in a class the read reaches whose element differs.
  auto const_conflict = [&](const Term_* x, const Term_* y) {
    if (!const_arrays.contains(y) || rep(y->get_child(0)) == rr) return false;
    log(4) << "conflict on const: " << outterm(manager, y) << endlog;
    return add_row_lemma(x, y, r);
  };
  while (!read_queue.empty()) {
    const Term_* x = read_queue.front();
    read_queue.pop_front();
    if (model_builder != nullptr) model_builder->add_read(r, x);
    members(x, cls);
    // The start class needs no check: reads of equal arrays at equal indices are already merged by
    // congruence, and constant arrays there are the business of generate_const_lemmas.
    if (x != ra) {
      log(5) << "  checking class of: " << outterm(manager, x) << endlog;
      for (const Term_* y : cls) {
        if (reads_indexed) {
          // The reads of y at the index of r, in the order of the walk below.
          auto reads = reads_by_index.find({y, ri});
          if (reads != reads_by_index.end()) {
            for (const Term_* r2 : reads->second) {
              if (rep(r2) == rr) continue;
              log(4) << "conflict on index: " << outterm(manager, ri) << endlog;
              // One lemma per read is enough for this round. If add_row_lemma refuses for want of
              // compatible terms, the search goes on to other conflicts.
              if (add_row_lemma(x, r2, r)) return false;
            }
          }
          if (const_conflict(x, y)) return false;
          continue;
        }
        log(5) << "    looking at: " << outterm(manager, y) << endlog;
        auto reads = reads_by_array.find(y);
        if (reads != reads_by_array.end()) {
          for (const auto& [r2, n] : reads->second) {
            const Term_* rj = rep(r2->get_child(1));
            log(5) << "      found read: " << outterm(manager, r2)
                   << " on index: " << outterm(manager, rj) << endlog;
            if (rj == ri && rep(r2) != rr) {
              log(4) << "conflict on index: " << outterm(manager, ri) << endlog;
              if (add_row_lemma(x, r2, r)) return false;
            }
          }
        }
        if (const_conflict(x, y)) return false;
      }
    }
    log(5) << "  propagating the read" << endlog;
    for (const Term_* y : cls) {
      log(5) << "    looking at: " << outterm(manager, y) << endlog;
      auto push = [&](const Term_* target, const Term_* w, bool down) {
        const Term_* rk = rep(w->get_child(1));
        log(5) << "      found: " << outterm(manager, target) << " -> " << outterm(manager, rk)
               << endlog;
        // A write at the index of r may change the very cell being read, so the read cannot pass
        // it. A class keeps the first edge that reaches it, which breadth-first order puts on a
        // path with the fewest writes, and so the fewest index literals in the lemma.
        if (rk == ri || target == nullptr || visited.contains(target)) return;
        visited[target] = WriteEdge{x, w, down};
        read_queue.push_back(target);
        log(5) << "       propagating" << endlog;
      };
      // A read passes a write both ways: down from the write to its base, and up from a base to
      // the writes over it.
      if (write_terms.contains(y)) push(rep(y->get_child(0)), y, true);
      auto ws = writes_by_base.find(y);
      if (ws != writes_by_base.end()) {
        for (const auto& [w, n] : ws->second) push(rep(w), w, false);
      }
    }
  }
  return true;
}

// Appends to reason_eqs the equalities that put a and b in one class, which they must already
// share. The proof object returned with them is not needed and is released at once.
void Solver::explain(const Term_* a, const Term_* b) {
  if (a == b) return;
  proof::unref(congruence->get_congruence_reason(a, b, reason_eqs));
}

// Here x is the class where the conflict was met, e is a read found there or a constant array, and
// r is the propagated read. The clause states that their values are equal, unless a premise in
// reason_eqs fails or the index of r equals that of a write crossed. Returns false, with nothing
// queued, when local mode finds no compatible terms.
bool Solver::add_row_lemma(const Term_* x, const Term_* e, const Term_* r) {
  const Term_* i = r->get_child(1);
  const bool is_const = manager->is_array_const(e->get_symbol());
  const Term_* out;
  const Term_* out2;
  if (is_const) {
    out = e->get_child(0);
    out2 = r;
    if (only_local_lemmas && !compatible(e, r)) {
      TermList cls;
      members(r, cls);
      out2 = nullptr;
      for (const Term_* y : cls) {
        if (y != r && compatible(e, y)) {
          out2 = y;
          break;
        }
      }
      if (out2 == nullptr) return false;
    }
  } else if (!are_local_compatible(e, r, out, out2)) {
    return false;
  }
  Lemma lemma;
  lemma.lits.push_back(TheoryLit(make_interface_equality(manager, out, out2)));
  // t4 is the array term at the far end of the path and g the index it is read at. A constant
  // array has the same element everywhere, so the index of r serves for it.
  const Term_* t4 = is_const ? e : e->get_child(0);
  const Term_* g = is_const ? i : e->get_child(1);
  // A refused lemma may have left premises of its own here, so both lists are emptied before use.
  reason_eqs.clear();
  index_eqs.clear();
  explain(r, out2);
  if (!is_const) {
    explain(e, out);
    explain(e->get_child(1), i);
  }
  // Within each class of the path the two terms it joins are explained
  // equal directly, not each against the class representative: the detour
  // through the representative adds premises the lemma does not need, and
  // one of another interpolation group leaves the lemma without an
  // interpolant.
  const Term_* at = t4;
  const Term_* p = x;
  // Walks from x back to the start class, with at the term by which the path entered the class p.
  // For e = a[i] and r = w[i], where w = write(a, j, v), at goes from a to w and i = j is
  // collected on the way.
  for (;;) {
    const WriteEdge s = visited[p];
    if (s.from == nullptr) break;
    const Term_* k = s.write->get_child(1);
    const Term_* g2;
    const Term_* k2;
    if (!are_local_compatible(g, k, g2, k2)) return false;
    const Term_* eq = manager->make_equal(g2, k2);
    // Index equalities that fold to false, such as 1 = 2, would be dead literals in the clause.
    if (eq != manager->false_term) index_eqs.push_back(eq);
    explain(g, g2);
    explain(k, k2);
    // down tells how the search crossed the write. Going back reverses it: the term at is joined
    // to the base and the write leads on, or the other way round.
    if (s.down) {
      explain(at, s.write->get_child(0));
      at = s.write;
    } else {
      explain(at, s.write);
      at = s.write->get_child(0);
    }
    p = s.from;
  }
  // Closes the path in the start class, where the last term must equal the array that r reads.
  explain(at, r->get_child(0));
  for (const Term_* a : reason_eqs) lemma.lits.push_back(TheoryLit(a, true));
  for (const Term_* a : index_eqs) lemma.lits.push_back(TheoryLit(a));
  if (config->theory->config->proof_generation) lemma.proof = new RoWProof(lemma.lits);
  ++row_lemma_count;
  queue(std::move(lemma));
  return true;
}

// The queue must not be empty. The literals move into out, and whatever out held before is
// discarded.
TheorySolver::LemmaInfo Solver::get_lemma(std::vector<TheoryLit>& out) {
  Lemma& l = lemma_queue.front();
  out.swap(l.lits);
  l.lits.clear();
  // The proof of the previous lemma is released here if nobody collected it; the new one is held
  // until get_last_lemma_proof takes it.
  proof::unref(last_lemma_proof);
  last_lemma_proof = l.proof;
  // Copied now because pop_front destroys the lemma that l refers to.
  const Term_* key = l.key;
  lemma_queue.pop_front();
  {
    Logger& lg = log(4) << "LEMMA: "
                        << "[ ";
    for (TheoryLit t : out) {
      if (t.negative()) {
        lg << "(not " << outterm(manager, t.atom()) << ")";
      } else {
        lg << outterm(manager, t.atom());
      }
      lg << " ";
    }
    lg << "]" << endlog;
  }
  TheorySolver::LemmaInfo info;
  info.handle = const_cast<Term_*>(key);
  info.flags = only_local_lemmas ? 9 : 1;
  return info;
}

// Forgets that a lemma was made, so that it can be generated again. The key tells its kind: an
// equality names an extensionality pair, a witness in folded_ext_witnesses a pair whose equality
// folded, and anything else is taken as a write term.
void Solver::retract_lemma(const Term_* key) {
  if (key == nullptr) return;
  if (manager->equality_symbol_set.contains(key->get_symbol())) {
    const Term_* a = key->get_child(0);
    const Term_* b = key->get_child(1);
    // instantiated_ext holds pairs with the smaller term id first, whichever way round the
    // equality has them; without the swap the erase could miss its entry.
    if (b->get_id() < a->get_id()) std::swap(a, b);
    instantiated_ext.erase(ExtLemma{a, b});
  } else if (auto it = folded_ext_witnesses.find(key); it != folded_ext_witnesses.end()) {
    // The pair is read through the iterator, so it has to be erased before the map entry that
    // holds it.
    instantiated_ext.erase(it->second);
    folded_ext_witnesses.erase(it);
  } else {
    write_lemma_done.erase(key);
  }
}

// Passes the held reference to the caller, who then owns it. A second call returns null until
// get_lemma supplies another proof.
proof::Proof* Solver::get_last_lemma_proof() {
  proof::Proof* p = last_lemma_proof;
  last_lemma_proof = nullptr;
  return p;
}

// Compares class representatives, not computed values, so it needs no model to have been built.
bool Solver::equal_in_model(const Term_* a, const Term_* b) const {
  return rep(a) == rep(b);
}

// Replaces any earlier builder. check_propagate_read passes reads to the builder only while one
// exists, so this has to run before the propagation whose reads the model should use.
void Solver::build_abstract_model() {
  log(5) << "build_abstract_model()" << endlog;
  if (model_computer == nullptr) return;
  delete model_builder;
  model_builder = new ModelBuilder(manager, model_computer, congruence);
}

void Solver::build_model() {
  log(5) << "build_model()" << endlog;
  if (model_builder != nullptr) model_builder->build_model();
}

const Term_* Solver::get_model_value(const Term_* t) {
  return model_builder != nullptr ? model_builder->get_value(t) : nullptr;
}

// The counters tell how many lemmas were built; retract_lemma does not lower them.
TheorySolver::Stats Solver::get_stats() const {
  return {{"write lemmas added", std::to_string(write_lemma_count)},
          {"row lemmas added", std::to_string(row_lemma_count)},
          {"ext lemmas added", std::to_string(ext_lemma_count)},
          {"const lemmas added", std::to_string(const_lemma_count)}};
}

}  // namespace brox::arr

// A generic abstract conflict-driven learning engine over a domain whose
// facts (elements) are bounds on terms. It propagates constraints into new
// elements along watch lists, decides by asking a heuristic when
// propagation is exhausted, explains conflicts backwards along the trail by
// abduction (which may weaken the facts it needs), learns the negated
// explanation, backjumps and restarts on a geometric schedule, and records a
// proof DAG over its constraints whose leaves are the hypotheses.
//
// The engine owns the constraints added to it and its proof nodes; the
// domain, trail, managers and heuristics are the caller's and outlive it.
// Elements produced for one conflict analysis are released when it ends,
// except the asserting element, which goes onto the trail.
#ifndef SMTSOLVER_FP_ACDCL_ACDCL_H
#define SMTSOLVER_FP_ACDCL_ACDCL_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"

namespace brox::acdcl {

// The search state is a stack of parallel records: trail, reasons and keys have one entry per
// position, and level_starts holds the position at which each open decision level begins, so it is
// empty at the root. enqueue and pop_one grow and shrink them together. conflict is non-null from
// a failed propagate until analyse_and_learn has learnt from it. Callers add hypotheses, run
// solve, and after a false answer read get_conflict_constraints or get_final_proof.
template <class Traits>
class Acdcl {
 public:
  using Element = typename Traits::Element;
  using Constraint = typename Traits::Constraint;
  using Domain = typename Traits::Domain;
  using Trail = typename Traits::Trail;
  using Deduction = typename Traits::Deduction;
  using Abduction = typename Traits::Abduction;
  using DecisionHeuristic = typename Traits::DecisionHeuristic;
  using ChoiceHeuristic = typename Traits::ChoiceHeuristic;
  using ConstraintDeps = typename Traits::ConstraintDeps;
  using ProofManager = typename Traits::ProofManager;
  using Elements = std::vector<Element>;

  struct stats {
    uint64_t decisions = 0;
    uint64_t conflicts = 0;
    uint64_t propagations = 0;
    uint64_t learnts = 0;
    uint64_t restarts = 0;
  };

  // A leaf (a hypothesis) or a conflict's node over the proofs it used.
  class InternalProof {
   public:
    // The top bit of header marks a leaf and tells which union member is in use; the bits below
    // count references. A fresh leaf is 2^63 + 1, and unref masks the flag so that 2^63 reads as a
    // count of zero and the node is deleted.
    static constexpr uint64_t leaf_flag = uint64_t(1) << 63;
    static InternalProof* leaf(const Constraint* c) {
      auto* p = new InternalProof();
      p->header = leaf_flag | 1;
      p->constraint = c;
      return p;
    }
    static InternalProof* inner() {
      auto* p = new InternalProof();
      p->header = 1;
      p->premises = new std::vector<InternalProof*>();
      return p;
    }
    bool is_leaf() const { return (header & leaf_flag) != 0; }
    void add_child(InternalProof* premise) {
      ++premise->header;
      premises->push_back(premise);
    }
    void unref() {
      if ((--header & ~leaf_flag) != 0) return;
      if (!is_leaf()) {
        for (InternalProof* q : *premises) q->unref();
        delete premises;
      }
      delete this;
    }
    const Constraint* get_constraint() const { return constraint; }
    const std::vector<InternalProof*>& get_premises() const { return *premises; }

   private:
    InternalProof() = default;
    uint64_t header = 0;
    union {
      const Constraint* constraint;
      std::vector<InternalProof*>* premises;
    };
  };

  Acdcl(Logger* logger, Domain& domain, Trail& trail, Deduction& deduction, Abduction& abduction,
        DecisionHeuristic& decision, ChoiceHeuristic& choice, ConstraintDeps& deps,
        ProofManager* proof_manager, bool no_generalization, stats* stats_record)
      : logger(logger),
        domain(domain),
        trail(trail),
        deduction(deduction),
        abduction(abduction),
        decision(decision),
        choice(choice),
        deps(deps),
        proof_manager(proof_manager),
        no_generalization(no_generalization),
        stats_record(stats_record) {}
  Acdcl(const Acdcl&) = delete;
  Acdcl& operator=(const Acdcl&) = delete;

  // Proof nodes are shared between final_proof, the slots in proofs and other nodes, so each
  // holder drops its own reference and the last one deletes. Elements still on the trail are not
  // released here.
  ~Acdcl() {
    if (final_proof != nullptr) final_proof->unref();
    for (auto& [c, p] : proofs)
      if (p != nullptr) p->unref();
    for (size_t i = constraints.size(); i-- > 0;) delete constraints[i];
  }

  Logger& log(int level) { return (*logger)("ACDCL") << loglevel(level) << "ACDCL - "; }

  // Asked at every conflict and every stop_interval propagation or decision
  // steps; it stops the search by throwing. Not owned.
  void set_termination_test(const TerminationTest* t) { stop_test = t; }
  static constexpr uint64_t stop_interval = 256;

  // Adds a hypothesis; the engine owns it.
  void add_constraint(Constraint* c) { do_add_constraint(c, InternalProof::leaf(c), constraints); }

  // Takes over the caller's reference to proof, which is null for constraints learnt with
  // generalization off. An older proof in the same slot is dropped first.
  void do_add_constraint(Constraint* c, InternalProof* proof, std::vector<Constraint*>& list) {
    list.push_back(c);
    InternalProof*& slot = proofs[c];
    if (slot != nullptr) slot->unref();
    slot = proof;
    deps.register_constraint(c);
    if (proof_manager != nullptr) proof_manager->set_proof(*c);
    if (logs(4)) log(4) << "added constraint: " << text(c) << endlog;
  }

  // True when a solution state is reached, false when unsatisfiable.
  bool solve() {
    // Gives the constraints a first look, as later looks happen only when an element of a watched
    // term is propagated. A failure here is a conflict at the root, and the loop below goes
    // straight to its analysis.
    for (Constraint* c : constraints)
      if (!propagate(c)) break;
    uint64_t restart_limit = 10;
    for (;;) {
      uint64_t since_restart = 0;
      for (;;) {
        copy_stats();
        while (conflict == nullptr) {
          if (stop_test != nullptr && ++steps % stop_interval == 0) (*stop_test)();
          // A decision is made only once qhead has reached the end of the trail, so everything
          // below a decision has been propagated; backtrack relies on this.
          if (qhead < trail.size()) {
            Element e = trail.elem(qhead++);
            if (logs(4)) log(4) << "propagating: " << text(e) << endlog;
            if (auto* watched = deps.watches(e->term)) {
              // A quiet constraint would deduce nothing: it is not looked
              // at, only counted as a look.
              uint64_t quiet = 0;
              const size_t n = watched->constraints.size();
              deps.release_held();
              for (size_t from = 0;;) {
                // The indices jumped over are the quiet constraints, and a result of n or more
                // ends the walk. With from at 2 and k at 5, three are counted as skipped.
                const size_t k = deps.next_to_look(*watched, from);
                quiet += k - from;
                if (k >= n) break;
                if (!propagate(watched->constraints[k], &watched->hints[k])) {
                  ++counters.conflicts;
                  break;
                }
                deps.looked(*watched, k);
                if (trail.current(watched->hints[k].held))
                  deps.hold(*watched, k, watched->hints[k].held);
                from = k + 1;
              }
              deduction.count_skipped(quiet);
            }
            continue;
          }
          // The level is opened before a decision is asked for, so the decision becomes the first
          // element of its level and enqueue does not count it as a root fact. An answer of top
          // means there is nothing left to decide, and the empty level is closed again.
          level_starts.push_back(trail.size());
          Element d = decision.decide();
          if (d == domain.top()) {
            if (logs(4)) log(4) << "no decision possible" << endlog;
            level_starts.pop_back();
            copy_stats();
            return true;
          }
          if (logs(2)) log(2) << "got decision: " << text(d) << endlog;
          enqueue(d, nullptr);
          ++counters.decisions;
        }
        if (stop_test != nullptr) (*stop_test)();
        if (!analyse_and_learn()) {
          copy_stats();
          return false;
        }
        if (++since_restart >= restart_limit) break;
      }
      if (logs(2)) log(2) << "restarting after " << counters.conflicts << " conflicts" << endlog;
      backtrack(0);
      // The limit counts conflicts between restarts and is truncated after growing: 10, 15, 22,
      // 33.
      restart_limit = static_cast<uint64_t>(static_cast<double>(restart_limit) * 1.5);
      ++counters.restarts;
    }
  }

  // After an unsatisfiable answer: the hypotheses the refutation used.
  void get_conflict_constraints(std::vector<const Constraint*>& out) const {
    // With generalization off no proof graph is built, so all hypotheses are reported. Learnt
    // constraints have a null proof in that mode and fail the test below.
    if (final_proof == nullptr) {
      for (const Constraint* c : constraints) {
        auto it = proofs.find(c);
        if (it != proofs.end() && it->second != nullptr && it->second->is_leaf()) out.push_back(c);
      }
      return;
    }
    std::vector<const InternalProof*> stack{final_proof};
    hsh::HashSet<const InternalProof*> seen;
    while (!stack.empty()) {
      const InternalProof* p = stack.back();
      stack.pop_back();
      if (!seen.insert(p).second) continue;
      if (p->is_leaf()) {
        out.push_back(p->get_constraint());
        continue;
      }
      for (const InternalProof* q : p->get_premises()) stack.push_back(q);
    }
  }

  size_t decision_level() const { return level_starts.size(); }
  const std::vector<Constraint*>& get_constraints() const { return constraints; }
  const InternalProof* get_final_proof() const { return final_proof; }

 private:
  bool logs(int level) const {
    return logger != nullptr && logger->verbosity >= level && logger->section_enabled("ACDCL");
  }
  static std::string text(const Constraint* c) { return c == nullptr ? "NULL" : c->to_str(); }
  static std::string text(Element e) { return e->to_str(); }
  static std::string text(const Elements& list) {
    std::string s = "[";
    for (Element e : list) s += " " + e->to_str();
    return s + " ]";
  }

  void copy_stats() {
    if (stats_record != nullptr) *stats_record = counters;
  }

  // Examines one constraint against the trail. Deduced elements join the queue with c as their
  // reason; a contradiction is recorded in conflict and closes the queue, as the analysis will
  // unwind the trail.
  bool propagate(const Constraint* c, typename Traits::WatchHint* hint = nullptr) {
    if (logs(4)) log(4) << "examining: " << text(c) << endlog;
    deduced.clear();
    if (deduction.deduce(trail, *c, deduced, hint)) {
      for (Element e : deduced) {
        enqueue(e, c);
        ++counters.propagations;
      }
      return true;
    }
    if (logs(4)) log(4) << "conflict found" << endlog;
    conflict = c;
    qhead = trail.size();
    return false;
  }

  // Hands e to the trail, from which pop_one later releases it; a null reason marks a decision.
  // The position is entered under its key before the push, while trail.size() is still the index e
  // will get, so the lists in by_key stay ascending.
  void enqueue(Element e, const Constraint* reason) {
    if (logs(4)) log(4) << "enqueuing: " << text(e) << " with reason: " << text(reason) << endlog;
    const uint64_t key = domain.leq_key(e);
    by_key[key].push_back(trail.size());
    keys.push_back(key);
    trail.push_elem(e);
    reasons.push_back(reason);
    // Facts pushed while no level is open are not undone by backtracking; root_size tells the
    // choice heuristic how long that prefix of the trail is.
    if (level_starts.empty()) choice.root_size = trail.size();
  }

  // Undoes the newest enqueue. The stored key is used because the trail slot may by now hold
  // bottom, put there by resolve_position, from which the key of the former element cannot be
  // recomputed.
  void pop_one() {
    by_key[keys.back()].pop_back();
    keys.pop_back();
    reasons.pop_back();
    domain.release_FpBoundElement(trail.pop_elem());
  }

  // The oldest trail position whose element implies e, with its decision
  // level; position 0 at level 0 when none does. Only elements of e's key
  // can imply it, so long trails are not scanned whole.
  std::pair<size_t, size_t> implying_position(Element e) const {
    // Counts the levels that begin at or before i: with level_starts {3, 7}, position 2 has level
    // 0, position 3 level 1 and position 7 level 2.
    auto level_of = [&](size_t i) {
      return static_cast<size_t>(std::upper_bound(level_starts.begin(), level_starts.end(), i) -
                                 level_starts.begin());
    };
    const uint64_t key = domain.leq_key(e);
    if (key == 0) {
      for (size_t i = 0; i < trail.size(); ++i)
        if (domain.leq(trail.elem(i), e)) return {i, level_of(i)};
      return {0, 0};
    }
    auto candidates = by_key.find(key);
    if (candidates == by_key.end()) return {0, 0};
    for (size_t i : candidates->second)
      if (domain.leq(trail.elem(i), e)) return {i, level_of(i)};
    return {0, 0};
  }

  void backtrack(size_t level) {
    if (logs(2)) log(2) << "backtracking to level: " << level << endlog;
    // With no level above the target nothing is popped and qhead stays put, so a root fact
    // enqueued just before a restart is still propagated.
    if (level >= level_starts.size()) return;
    while (trail.size() > level_starts[level]) pop_one();
    // What remains was propagated before the lowest removed decision was made, so nothing is left
    // waiting.
    qhead = trail.size();
    level_starts.resize(level);
  }

  void generalize(size_t last, Element e, const Constraint* reason, bool final, Elements& out) {
    if (logs(2))
      log(2) << "updating marking from deduction: " << text(e) << ", reason: " << text(reason)
             << endlog;
    // The output list may already hold elements, so only those appended here are entered in owned;
    // entering one twice would release it twice.
    const size_t from = out.size();
    abduction.abduce(choice, trail, last, e, *reason, final, out);
    owned.insert(owned.end(), out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    if (logs(2)) log(2) << "generalized to " << text(out) << endlog;
  }

  // Merges the needed facts into marking, which maps a trail position to the strongest fact
  // required of it. count is the number of marks in the current level, and backjump the highest
  // level below it with a mark. With three open levels, new marks at levels 3, 1 and 2 leave count
  // at 1 and backjump at 2.
  void update_marking(const Elements& list, size_t& count, size_t& backjump) {
    if (logs(4)) log(4) << "decomposed: " << text(list) << endlog;
    for (Element e : list) {
      if (logs(4)) log(4) << "looking at: " << text(e) << endlog;
      const auto [p, level] = implying_position(e);
      auto it = marking.find(p);
      if (it == marking.end()) {
        if (level >= level_starts.size()) {
          ++count;
        } else if (backjump < level) {
          if (logs(4))
            log(4) << "updated backtrack level from " << backjump << " to " << level << endlog;
          backjump = level;
        }
        if (logs(4)) log(4) << "marking " << p << " with " << text(e) << endlog;
        marking[p] = e;
        continue;
      }
      Element& m = it->second;
      if (logs(4)) log(4) << "updating marking of " << p << " from " << text(m) << endlog;
      // leq(e, m) means that e implies m, so the position must now deliver e. The position was
      // counted when first marked, so count and backjump stay as they are.
      if (domain.leq(e, m)) {
        if (proof_manager != nullptr) proof_manager->add_marking_proof(p, e, m);
        m = e;
      } else if (proof_manager != nullptr) {
        proof_manager->add_marking_proof(p, m, e);
      }
      if (logs(4)) log(4) << "   updated to " << text(m) << endlog;
    }
  }

  InternalProof* proof_of(const Constraint* c) const {
    auto it = proofs.find(c);
    return it == proofs.end() ? nullptr : it->second;
  }
  static void add_premise(InternalProof* node, InternalProof* premise) {
    if (premise != nullptr) node->add_child(premise);
  }

  // Resolves the marked element m at trail position p by its reason, the
  // trail popped to just below p. With explain false the position is the
  // trail's bottom and needs nothing more.
  void resolve_position(InternalProof* node, size_t p, Element m, bool final, size_t& count,
                        size_t& backjump, bool explain) {
    // The reason is read before pop_one drops its entry. When a proof is kept, the trail slot is
    // set to bottom so that pop_one does not release the element, which add_res_proof still needs;
    // it is released by hand afterwards.
    const Constraint* r = reasons[p];
    Element kept = nullptr;
    if (proof_manager != nullptr) {
      kept = trail.elem(p);
      trail.elem(p) = domain.bottom();
    }
    explanation.clear();
    if (explain) {
      pop_one();
      generalize(p - 1, m, r, final, explanation);
      update_marking(explanation, count, backjump);
    }
    add_premise(node, proof_of(r));
    if (proof_manager != nullptr) {
      proof_manager->add_res_proof(p, kept, m, *r, explanation);
      domain.release_FpBoundElement(kept);
    }
  }

  void release_owned(Element keep) {
    for (Element e : owned)
      if (e != keep) domain.release_FpBoundElement(e);
    owned.clear();
  }

  void sorted_marking(std::vector<std::pair<size_t, Element>>& out) const {
    out.clear();
    for (const auto& entry : marking) out.emplace_back(entry.first, entry.second);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first > b.first;
      return a.second < b.second;
    });
  }

  void finish_unsat(InternalProof* node) {
    if (proof_manager != nullptr) proof_manager->set_unsat_proof();
    if (final_proof != nullptr) final_proof->unref();
    final_proof = node;
  }

  // Conflict at level 0: records the refutation.
  void final_analysis() {
    if (no_generalization) return;
    marking.clear();
    size_t count = 0, backjump = 0;
    explanation.clear();
    generalize(trail.size() - 1, domain.bottom(), conflict, true, explanation);
    update_marking(explanation, count, backjump);
    InternalProof* node = InternalProof::inner();
    add_premise(node, proof_of(conflict));
    if (proof_manager != nullptr) {
      proof_manager->begin_proof();
      proof_manager->add_res_proof(trail.size(), domain.bottom(), domain.bottom(), *conflict,
                                   explanation);
    }
    // Goes from the newest position to the oldest. Explanations found on the way can mark only
    // lower positions, because the trail has been popped to below p, so one pass reaches every
    // fact the refutation needs.
    for (size_t p = trail.size(); p-- > 0;) {
      auto it = marking.find(p);
      if (it == marking.end()) {
        pop_one();
        continue;
      }
      const Element m = it->second;
      resolve_position(node, p, m, true, count, backjump, p != 0);
    }
    marking.clear();
    if (proof_manager != nullptr) proof_manager->end_proof();
    finish_unsat(node);
  }

  // Analysis with generalization above level 0; false when it ends the
  // search (the conflict needs nothing above level 0).
  bool analyse_generalized(InternalProof*& node, size_t& backjump) {
    if (proof_manager != nullptr) proof_manager->begin_proof();
    marking.clear();
    size_t count = 0;
    backjump = 0;
    explanation.clear();
    generalize(trail.size() - 1, domain.bottom(), conflict, false, explanation);
    update_marking(explanation, count, backjump);
    // The conflict needs nothing from the newest level. The search returns to the highest level it
    // does use and marks again, so that count is taken relative to that level. With five levels
    // open and marks up to level 2, three levels are dropped and the level 2 marks are counted.
    if (count == 0) {
      marking.clear();
      backtrack(backjump);
      backjump = 0;
      update_marking(explanation, count, backjump);
    }
    node = InternalProof::inner();
    add_premise(node, proof_of(conflict));
    if (proof_manager != nullptr)
      proof_manager->add_res_proof(trail.size(), domain.bottom(), domain.bottom(), *conflict,
                                   explanation);
    while (count > 0) {
      const size_t p = trail.size() - 1;
      auto it = marking.find(p);
      if (it == marking.end()) {
        pop_one();
        continue;
      }
      // One mark left in the current level is enough: once the search has backjumped, its
      // complement follows from the learnt constraint. A decision has no reason to resolve by, so
      // it also ends the walk.
      if (count == 1 || reasons[p] == nullptr) break;
      // Lowered before resolving, as the explanation may mark further positions in the same level.
      // If count is 2 and one new position is marked there, it goes to 1 and back to 2, and the
      // walk continues.
      --count;
      const Element m = it->second;
      resolve_position(node, p, m, false, count, backjump, true);
      marking.erase(p);
    }
    sorted_marking(pairs);
    learnt.clear();
    for (const auto& pm : pairs) learnt.push_back(pm.second);
    if (level_starts.empty()) {
      if (proof_manager != nullptr) {
        for (const auto& [p, m] : pairs) {
          // Only an element implied by nothing on the trail lacks a reason.
          if (p >= trail.size() || reasons[p] == nullptr) continue;
          const Constraint* r = reasons[p];
          Element kept = trail.elem(p);
          trail.elem(p) = domain.bottom();
          while (trail.size() > p) pop_one();
          explanation.clear();
          if (p != 0) {
            generalize(p - 1, m, r, true, explanation);
            update_marking(explanation, count, backjump);
          }
          proof_manager->add_res_proof(p, kept, m, *r, explanation);
          domain.release_FpBoundElement(kept);
        }
      }
    }
    if (proof_manager != nullptr) proof_manager->end_proof();
    marking.clear();
    // No decision is left open, so the conflict refutes the hypotheses themselves and there is
    // nothing to learn.
    if (level_starts.empty()) {
      finish_unsat(node);
      return false;
    }
    // A single element holds whatever was decided, so it is asserted at the root, where restarts
    // do not remove it.
    if (learnt.size() == 1) backjump = 0;
    return true;
  }

  // Without conflict analysis: the negation of every open decision.
  void analyse_plain(size_t& backjump) {
    learnt.clear();
    // The first element of a level is its decision. Decisions are copied because backtracking
    // releases the originals, and analyse_and_learn flips the copies later. With three levels
    // open, the complement of the newest decision is asserted at level 2; with one, at the root.
    for (size_t level = level_starts.size(); level-- > 0;) {
      Element d = trail.elem(level_starts[level]);
      learnt.push_back(domain.new_FpBoundElement(d->is_lower, d->term, d->value));
      owned.push_back(learnt.back());
    }
    backjump = learnt.size() == 1 ? 0 : level_starts.size() - 1;
  }

  // Analyses the current conflict and learns from it; false when the
  // search ends unsatisfiable.
  bool analyse_and_learn() {
    if (level_starts.empty()) {
      final_analysis();
      release_owned(nullptr);
      return false;
    }
    InternalProof* node = nullptr;
    size_t backjump = 0;
    if (no_generalization) {
      analyse_plain(backjump);
    } else if (!analyse_generalized(node, backjump)) {
      release_owned(nullptr);
      return false;
    }
    // The facts in learnt together led to the conflict, so the constraint takes the complement of
    // each. Both versions are in owned, so entries dropped as redundant below are still released.
    for (Element& e : learnt) {
      auto flipped = *e;
      flipped.self_complement();
      e = domain.new_FpBoundElement(flipped.is_lower, flipped.term, flipped.value);
      owned.push_back(e);
    }
    if (proof_manager != nullptr) {
      domain.remove_redundant(learnt, [this](Element dropped, Element kept) {
        proof_manager->notify_redundant(dropped, kept);
      });
    } else {
      domain.remove_redundant(learnt);
    }
    if (learnt.empty()) {
      // Nothing to assert: the conflict holds at the root.
      finish_unsat(node);
      release_owned(nullptr);
      return false;
    }
    Element asserting = learnt.front();
    Constraint* c = domain.get_constraint(learnt);
    if (logs(4)) log(4) << "learnt constraint: " << text(c) << endlog;
    do_add_constraint(c, node, constraints);
    ++counters.learnts;
    // The order matters: the trail is cut before the new fact is pushed, and the asserting element
    // is left out of the release because the trail takes it over. Its reason is the learnt
    // constraint, so a later conflict can be resolved through it.
    backtrack(backjump);
    conflict = nullptr;
    release_owned(asserting);
    enqueue(asserting, c);
    return true;
  }

  Logger* logger;
  Domain& domain;
  Trail& trail;
  Deduction& deduction;
  Abduction& abduction;
  DecisionHeuristic& decision;
  ChoiceHeuristic& choice;
  ConstraintDeps& deps;
  ProofManager* proof_manager;
  bool no_generalization;
  stats* stats_record;
  stats counters;

  std::vector<Constraint*> constraints;
  size_t qhead = 0;
  const Constraint* conflict = nullptr;
  const TerminationTest* stop_test = nullptr;
  uint64_t steps = 0;
  std::vector<const Constraint*> reasons;
  // The implication key of each trail position, and the positions of each
  // key in trail order.
  std::vector<uint64_t> keys;
  hsh::HashMap<uint64_t, std::vector<size_t>> by_key;
  std::vector<size_t> level_starts;
  hsh::HashMap<const Constraint*, InternalProof*> proofs;
  InternalProof* final_proof = nullptr;
  hsh::HashMap<uint64_t, Element> marking;
  Elements deduced;
  Elements explanation;
  Elements learnt;
  // Holds what release_owned must give back; explanation and learnt just point at the same
  // elements.
  Elements owned;
  std::vector<std::pair<size_t, Element>> pairs;
};

}  // namespace brox::acdcl

#endif

// For one check of the interval search: the constraints that mention each
// term, so that a new bound on a term propagates exactly those. The
// constraints are the engine's; this only lists them.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALCONSTRAINTDEPMANAGER_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALCONSTRAINTDEPMANAGER_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class Term_;
class TermManager;

namespace fp {

class FpBoundsConstraint;
class FpConstraint;
class FpIntervalDomain;

// Besides the lists, once attached to the search's trail, every clause of
// two or more bounds watches two of its bounds that do not fail (a term
// without an interval fails none of its bounds). While both do not fail
// the clause is quiet: a look at it finds it held or open and deduces
// nothing, so the engine skips it. Only a narrowing can make a bound fail,
// and the trail tells each one: the watches it made fail move to other
// bounds that do not, and a clause with no such bound left stops being
// quiet until a look at it finds two again. Popping only widens, so a
// quiet clause stays quiet. Bounds on numerals are never watched.
class FpIntervalConstraintDepManager : public FpNarrowingListener {
 public:
  using ConstraintList = std::vector<const FpConstraint*>;

  FpIntervalConstraintDepManager(TermManager* tm, FpIntervalDomain* domain)
      : tm(tm), domain(domain) {}

  // Lists c under every term it mentions, once per mention: each bound of a
  // clause, each constant and leaf under a literal's atom.
  void register_constraint(const FpConstraint* c);
  // The constraints of a term; null when none was registered for it.
  const ConstraintList* watch(const Term_* t) const;

  // The constraints of a term with, per entry, what the deduction learnt
  // at its last look (ClauseHint): the engine hands the hint to the
  // deduction, which skips a clause the hint shows unchanged. The hints sit
  // beside the list so that skipping does not touch the clauses.
  struct Watches {
    ConstraintList constraints;
    std::vector<ClauseHint> hints;
    // Per entry, the clause's watch record; none for a literal.
    std::vector<uint32_t> records;
    // One bit per entry, set unless the entry is a quiet clause: a walk
    // over a long list finds the few entries to look at word by word.
    std::vector<uint64_t> to_look;
    // One bit per entry, set while a clause is skipped as held (hold).
    std::vector<uint64_t> held;
    void set_to_look(size_t k, bool on) { set_bit(to_look, k, on); }
    static void set_bit(std::vector<uint64_t>& bits, size_t k, bool on) {
      uint64_t& word = bits[k / 64];
      const uint64_t bit = uint64_t(1) << (k % 64);
      word = on ? word | bit : word & ~bit;
    }
    uint64_t looked_at(size_t word) const { return to_look[word] & ~held[word]; }
  };
  Watches* watches(const Term_* t);

  // Watches clauses over the trail's intervals from now on: clauses
  // registered later get watches, and the trail tells its narrowings here.
  void attach(FpBoundsTrail& trail);
  // Whether entry k of w is a quiet clause, which a look leaves alone (a
  // trail with an empty interval fails the next look at any constraint).
  bool quiet(const Watches& w, size_t k) const {
    return trail != nullptr && (w.looked_at(k / 64) >> (k % 64) & 1) == 0 &&
           trail->conflict_term() == nullptr;
  }
  // The first entry of w from entry k on that is not quiet; the list's
  // size when there is none.
  size_t next_to_look(const Watches& w, size_t k) const {
    const size_t n = w.constraints.size();
    if (k >= n || trail == nullptr || trail->conflict_term() != nullptr) return k;
    size_t word = k / 64;
    uint64_t bits = w.looked_at(word) & (~uint64_t(0) << (k % 64));
    while (bits == 0) {
      if (++word == w.to_look.size()) return n;
      bits = w.looked_at(word);
    }
    return std::min(n, word * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
  }
  // After a look at entry k of w: a clause that was not quiet is watched
  // again when two of its bounds do not fail. Not while the look's hint
  // shows it held: the engine holds the entry then (hold), and a clause
  // held by the bound it deduced has only that one until a pop.
  void looked(const Watches& w, size_t k) {
    const uint32_t r = w.records[k];
    if (r != no_record && !quiet_[r] && !trail->current(w.hints[k].held)) rewatch_all(r);
  }
  void narrowed(const Term_* t, bool lower_side, const IEEEFloat& before,
                const IEEEFloat& now) override;
  // Learnt clauses share their few terms, so each new bound on one of them
  // reaches thousands of clauses, most of them held by some bound: a look
  // at such a clause finds its hint current and deduces nothing, yet a
  // look per clause per bound is what the search spends its time on late.
  // After a look that left entry k of w held under mark m (the look's
  // hint), the entry is skipped like a quiet clause while the trail keeps
  // m. A mark is that of the shortest prefix the clause held on, so it
  // outlives the pops that keep that prefix.
  void hold(Watches& w, size_t k, const TrailMark& m);
  // Looks at the entries again whose marks the trail no longer keeps;
  // called before every walk of a list. Entries sit by their marks' sizes:
  // the trail lost exactly the marks longer than the shortest it was
  // since the last release.
  void release_held() {
    // Unattached, nothing is held.
    if (trail == nullptr) return;
    const size_t low = trail->take_low_water();
    while (held_.size() > low + 1) {
      for (const Held& h : held_.back()) Watches::set_bit(h.w->held, h.k, false);
      held_.pop_back();
    }
  }

  class DepVisitor {
   public:
    DepVisitor(FpIntervalConstraintDepManager& mgr, const FpConstraint* c) : mgr(mgr), c(c) {}
    VisitResult visit(const Term_* t, bool pre);

   private:
    FpIntervalConstraintDepManager& mgr;
    const FpConstraint* c;
  };

  TermManager* tm;
  FpIntervalDomain* domain;

 private:
  static constexpr uint32_t no_record = UINT32_MAX;
  struct PackedLess {
    bool operator()(const IEEEFloat& a, const IEEEFloat& b) const { return packed_lt(a, b); }
  };
  // A watched bound: its clause's record and which of the two watches.
  struct WatchRef {
    uint32_t record;
    uint32_t slot;
  };
  using Index = std::multimap<IEEEFloat, WatchRef, PackedLess>;
  // The watched bounds on one term: its lower bounds (t >= v) and its
  // upper bounds (t <= v), by value.
  struct TermIndex {
    Index lowers, uppers;
  };
  struct Record {
    const FpBoundsConstraint* clause;
    uint32_t bound[2] = {0, 0};
    bool placed[2] = {false, false};
    Index::iterator where[2];
    // Per bound, its term's interval once the term has one; numerals'
    // bounds are never watched.
    std::vector<const FpValueInterval*> intervals;
    // The clause's entries in the lists.
    std::vector<std::pair<Watches*, uint32_t>> entries;
  };
  void set_quiet(uint32_t r, bool quiet);

  void add(const Term_* t, const FpConstraint* c, uint32_t record);
  // Whether the bound cannot fail as the intervals stand.
  bool holds_or_open(Record& rec, uint32_t bound) const;
  void place(uint32_t r, uint32_t slot, uint32_t bound);
  void unplace(uint32_t r, uint32_t slot);
  // Moves watch slot of quiet clause r, whose bound failed, to another
  // bound that does not fail; the clause stops being quiet when none does.
  void rewatch(uint32_t r, uint32_t slot);
  // Looks for two bounds of r that do not fail; r is quiet when found.
  void rewatch_all(uint32_t r);

  hsh::HashMap<const Term_*, Watches> watch_;
  FpBoundsTrail* trail = nullptr;
  std::vector<Record> records_;
  // Per record, whether its clause is quiet.
  std::vector<uint8_t> quiet_;
  const FpValueInterval numeral_bound{};
  // Behind pointers: the records keep iterators into them.
  hsh::HashMap<const Term_*, std::unique_ptr<TermIndex>> index_;
  std::vector<WatchRef> failed;
  struct Held {
    Watches* w;
    size_t k;
  };
  // By the size of the entry's mark.
  std::vector<std::vector<Held>> held_;
};

}  // namespace fp
}  // namespace brox

#endif

// Theory deduction of the simplex core: told bounds that follow from one
// asserted bound (trivial) or from the range a tableau row allows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "smtsolver/la/Solver.h"

namespace brox::la {

// Tells whether this constraint, taken as true, forces `o`. A lower bound of 5 forces a lower
// bound of 3 and the disequality with 4, but not the disequality with 5 itself, hence the strict
// comparison. A disequality as the source forces nothing and falls to the default.
bool RangeConstraint::can_deduce(const RangeConstraint& o, int restriction) const {
  const DNumber& c = bound;
  const DNumber& d = o.bound;
  switch (kind) {
    case LOWER:
      if (o.kind == LOWER) return c >= d;
      return o.kind == DISEQ && c > d;
    case UPPER:
      if (o.kind == UPPER) return c <= d;
      return o.kind == DISEQ && c < d;
    case EQUAL:
      // A nonzero restriction lets an equality act as only one kind of constraint, so a caller
      // that needs a single half of it for a proof gets no other deductions.
      if (restriction != 0 && o.kind != restriction) return false;
      switch (o.kind) {
        case LOWER:
          return c >= d;
        case EQUAL:
          return c == d;
        case UPPER:
          return c <= d;
        case DISEQ:
          return c != d;
        default:
          return false;
      }
    default:
      return false;
  }
}

// Appends `d` to the queue that get_next_implied drains. num_implied_ is the queue's real length:
// slots at or past it are leftovers, reused so that their reason vectors keep their storage. The
// reason comes back empty and the caller must fill it; implied_at lets get_explanation find the
// slot directly.
Solver::ImplInfo& Solver::queue_implied(int d, RangeConstraint& r) {
  r.implied_at = num_implied_;
  if (num_implied_ < implied_.size()) {
    auto& slot = implied_[num_implied_];
    slot.first = d;
    slot.second.reason.clear();
    slot.second.stack_size = constraint_stack_.size();
  } else {
    implied_.emplace_back(d, ImplInfo{{}, constraint_stack_.size()});
  }
  return implied_[num_implied_++].second;
}

namespace {

// A block splits on reaching twice this size, so 512 entries become two blocks of 256 and an
// insertion shifts fewer than 512 entries.
constexpr size_t kBlockSize = 256;

// Finds the first entry for which `before` is false: first the block, judged by its last entry,
// then the position inside it. The entries must be sorted so that `before` holds for a prefix
// only, and no block may be empty, since back() is read. If every entry comes before, the result
// is one past the last block.
template <class Before>
BoundIndex::Kind::Place first_not_before(const std::vector<BoundIndex::Kind::Block>& blocks,
                                         Before before) {
  auto block = std::partition_point(blocks.begin(), blocks.end(),
                                    [&](const auto& k) { return before(k.entries.back()); });
  if (block == blocks.end()) return {blocks.size(), 0};
  auto at = std::partition_point(block->entries.begin(), block->entries.end(), before);
  return {static_cast<size_t>(block - blocks.begin()),
          static_cast<size_t>(at - block->entries.begin())};
}

// An entry is open when its constraint could still be deduced. The index stores this answer as a
// flag beside each entry, so a change to one of these three fields has to reach the index too.
bool is_open(const RangeConstraint& r) {
  return r.inactive && !r.never_deducible && !r.implied;
}

}  // namespace

// With bounds 1, 3, 3, 5 and b = 3, `after` false gives position 1 and `after` true gives position
// 3. The half-open range between the two holds exactly the entries equal to b.
BoundIndex::Kind::Place BoundIndex::Kind::place(const DNumber& b, bool after) const {
  if (after) return first_not_before(blocks, [&](const Entry& e) { return bound(e) <= b; });
  return first_not_before(blocks, [&](const Entry& e) { return bound(e) < b; });
}

bool BoundIndex::Kind::find(const RangeConstraint& r, Place& out) const {
  // Flags change far more often than lists: the place of the last visit
  // is usually still right, and telling orders are unique.
  if (r.index_block < blocks.size()) {
    const Block& k = blocks[r.index_block];
    // The remembered place is only a hint: insertions, erasures and splits shift entries without
    // updating it. Comparing seq exposes a stale one, and the search below then replaces it.
    if (r.index_at < k.entries.size() && k.entries[r.index_at].seq == r.seq) {
      out = {r.index_block, r.index_at};
      return true;
    }
  }
  // Entries are ordered by bound and then by seq. This relies on index_insert putting a new
  // constraint behind all equal bounds.
  out = first_not_before(blocks, [&](const Entry& e) {
    const int c = cmp(bound(e), r.bound);
    return c < 0 || (c == 0 && e.seq < r.seq);
  });
  if (out.block >= blocks.size() || blocks[out.block].entries[out.at].seq != r.seq) return false;
  r.index_block = static_cast<uint32_t>(out.block);
  r.index_at = static_cast<uint32_t>(out.at);
  return true;
}

// Puts an entry at `p` and returns where it ended up, which differs from `p` if the block splits
// or `p` was the end. The bound itself goes into the pool, so shifting entries moves only small
// records. `entries` and `open` must stay parallel, and num_open must equal the number of ones in
// `open`.
BoundIndex::Kind::Place BoundIndex::Kind::insert(Place p, const DNumber& b, uint64_t seq, int id,
                                                 bool flag) {
  uint32_t slot;
  if (free_slots.empty()) {
    slot = static_cast<uint32_t>(pool.size());
    pool.push_back(b);
  } else {
    slot = free_slots.back();
    free_slots.pop_back();
    pool[slot] = b;
  }
  const Entry e{seq, slot, id};
  if (blocks.empty()) blocks.emplace_back();
  // An end place names no existing block, so the entry is appended to the last one instead of
  // starting a block of its own.
  if (p.block == blocks.size()) p = {blocks.size() - 1, blocks.back().entries.size()};
  Block& k = blocks[p.block];
  const auto at = static_cast<std::ptrdiff_t>(p.at);
  k.entries.insert(k.entries.begin() + at, e);
  k.open.insert(k.open.begin() + at, flag ? 1 : 0);
  if (flag) ++k.num_open;
  if (k.entries.size() < 2 * kBlockSize) return p;
  Block tail;
  const auto half = static_cast<std::ptrdiff_t>(kBlockSize);
  tail.entries.assign(std::make_move_iterator(k.entries.begin() + half),
                      std::make_move_iterator(k.entries.end()));
  tail.open.assign(k.open.begin() + half, k.open.end());
  tail.num_open = static_cast<size_t>(std::count(tail.open.begin(), tail.open.end(), 1));
  k.num_open -= tail.num_open;
  k.entries.resize(kBlockSize);
  k.open.resize(kBlockSize);
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(p.block) + 1, std::move(tail));
  // The new entry may have moved with the tail: position 300 in the full block becomes position 44
  // in the next.
  if (p.at >= kBlockSize) p = {p.block + 1, p.at - kBlockSize};
  return p;
}

void BoundIndex::Kind::erase(Place p) {
  Block& k = blocks[p.block];
  // A freed slot lets go of a big bound's storage at once.
  const uint32_t slot = k.entries[p.at].slot;
  pool[slot] = DNumber();
  free_slots.push_back(slot);
  // The count has to be lowered while the entry's flag is still there to read.
  k.num_open -= k.open[p.at];
  k.entries.erase(k.entries.begin() + static_cast<std::ptrdiff_t>(p.at));
  k.open.erase(k.open.begin() + static_cast<std::ptrdiff_t>(p.at));
  // An emptied block must go, because the searches read the last entry of the blocks they probe.
  if (k.entries.empty()) blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(p.block));
}

void Solver::index_insert(int c, const RangeConstraint& r) {
  std::unique_ptr<BoundIndex>& index = bound_index_[r.var];
  if (index == nullptr) index = std::make_unique<BoundIndex>();
  // Kinds count from 1, the array from 0. Kind 0 has no list, which is why index_erase and
  // index_refresh return early on it.
  BoundIndex::Kind& k = index->kinds[r.kind - 1];
  // The newest constraint goes after every equal bound.
  const BoundIndex::Kind::Place p = k.insert(k.place(r.bound, true), r.bound, r.seq, c, is_open(r));
  r.index_block = static_cast<uint32_t>(p.block);
  r.index_at = static_cast<uint32_t>(p.at);
}

void Solver::index_erase(const RangeConstraint& r) {
  BoundIndex* index = find_bound_index(r.var);
  if (r.kind == 0 || index == nullptr) return;
  BoundIndex::Kind& k = index->kinds[r.kind - 1];
  BoundIndex::Kind::Place p;
  if (k.find(r, p)) k.erase(p);
}

// Brings the stored flag back in line with is_open after a field it depends on has changed.
// Without this, collect_open would skip a constraint that is deducible again, or queue one that no
// longer is.
void Solver::index_refresh(const RangeConstraint& r) {
  BoundIndex* index = find_bound_index(r.var);
  if (r.kind == 0 || index == nullptr) return;
  BoundIndex::Kind& k = index->kinds[r.kind - 1];
  BoundIndex::Kind::Place p;
  if (!k.find(r, p)) return;
  BoundIndex::Kind::Block& block = k.blocks[p.block];
  const uint8_t flag = is_open(r) ? 1 : 0;
  // Adding the new flag and taking off the old one covers all cases: 0 to 1 raises the count, 1 to
  // 0 lowers it, and an unchanged flag cancels out.
  block.num_open += flag;
  block.num_open -= block.open[p.at];
  block.open[p.at] = flag;
}

void Solver::set_never_deducible(int c, bool on) {
  auto it = constraints_.find(c);
  if (it == constraints_.end()) return;
  it->second.never_deducible = on ? 1 : 0;
  index_refresh(it->second);
}

void Solver::collect_open(BoundIndex::Kind& k, BoundIndex::Kind::Place from,
                          BoundIndex::Kind::Place to, int skip) {
  // Gathers the open entries in the half-open range from `from` to `to`, except `skip`. `to` may
  // be the end place, so the block number is checked against the list's size as well. Blocks
  // without open entries are passed over by their count, and memchr jumps over closed entries in
  // the rest.
  for (size_t b = from.block; b < k.blocks.size() && b <= to.block; ++b) {
    BoundIndex::Kind::Block& block = k.blocks[b];
    if (block.num_open == 0) continue;
    uint8_t* base = block.open.data();
    size_t i = b == from.block ? from.at : 0;
    const size_t last = b == to.block ? to.at : block.open.size();
    while (i < last) {
      const void* hit = std::memchr(base + i, 1, last - i);
      if (hit == nullptr) break;
      i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - base);
      const BoundIndex::Entry& e = block.entries[i];
      if (e.id != skip) {
        open_hits_.emplace_back(e.seq, e.id, static_cast<uint32_t>(b), static_cast<uint32_t>(i));
        // Closing the flag here saves a later lookup, but it obliges the caller to mark the
        // constraint implied, or flag and constraint would disagree.
        base[i] = 0;
        --block.num_open;
      }
      ++i;
    }
  }
}

// The constraints on the variable that the bound of `id` implies: the open
// places of the bound ranges that can_deduce accepts, queued in telling order.
void Solver::try_trivial_implications(int id, const RangeConstraint& c, bool as_upper) {
  // With proofs on, an equality may serve only one of its halves per call, and as_upper picks
  // which. Zero means no restriction.
  const int restriction = !proofs_enabled_ ? 0 : (as_upper ? 1 : 3);
  BoundIndex* found = find_bound_index(c.var);
  if (found == nullptr) return;
  BoundIndex& index = *found;
  BoundIndex::Kind& lower = index.kinds[RangeConstraint::LOWER - 1];
  BoundIndex::Kind& upper = index.kinds[RangeConstraint::UPPER - 1];
  BoundIndex::Kind& equal = index.kinds[RangeConstraint::EQUAL - 1];
  BoundIndex::Kind& diseq = index.kinds[RangeConstraint::DISEQ - 1];
  const DNumber& b = c.bound;
  open_hits_.clear();
  // Equalities and disequalities are never implied with proofs on.
  const bool all_kinds = !proofs_enabled_;
  switch (c.kind) {
    case RangeConstraint::LOWER:
      // A lower bound of 5 implies the lower bounds up to and including 5, and the disequalities
      // strictly below 5. Upper bounds mirror this from the other end of the lists.
      collect_open(lower, {0, 0}, lower.place(b, true), id);
      if (all_kinds) collect_open(diseq, {0, 0}, diseq.place(b, false), id);
      break;
    case RangeConstraint::UPPER:
      collect_open(upper, upper.place(b, false), upper.end(), id);
      if (all_kinds) collect_open(diseq, diseq.place(b, true), diseq.end(), id);
      break;
    case RangeConstraint::EQUAL:
      if (restriction == 0 || restriction == RangeConstraint::LOWER) {
        collect_open(lower, {0, 0}, lower.place(b, true), id);
      }
      if (restriction == 0 || restriction == RangeConstraint::UPPER) {
        collect_open(upper, upper.place(b, false), upper.end(), id);
      }
      if (all_kinds) {
        // An equality with 5 implies the other equalities with 5 and, through the two ranges
        // around it, every disequality except those with 5.
        collect_open(equal, equal.place(b, false), equal.place(b, true), id);
        collect_open(diseq, {0, 0}, diseq.place(b, false), id);
        collect_open(diseq, diseq.place(b, true), diseq.end(), id);
      }
      break;
    default:
      return;
  }
  // Hits were gathered kind by kind. The tuples start with seq, so sorting restores the order of
  // telling across kinds.
  std::sort(open_hits_.begin(), open_hits_.end());
  for (const auto& [seq, d, block, at] : open_hits_) {
    RangeConstraint& r = constraints_[d];
    if (verbosity_ > 0) std::printf("LA - try_trivial_implications: %d -> %d\n", id, d);
    queue_implied(d, r).reason.push_back(id);
    // Its flag was closed where it was found, without searching for it.
    r.implied = 1;
    // The places are still exact, as nothing was inserted or erased since they were collected, so
    // they can serve as the hint for the next find.
    r.index_block = block;
    r.index_at = at;
    if (proofs_enabled_) {
      implication_proofs_.emplace_back(d,
                                       new LaCombImp(d, 0, get_or_create_hyp_proof(id, as_upper)));
    }
  }
}

// Rows longer than this are not summed: a chain of definitions whose
// links are pinned one decision at a time makes every row of a column as
// long as the chain, and summing them all after each pivot made the check
// cubic in the chain's length. Leaving out an implication is sound.
constexpr size_t kMaxRangeRow = 256;

// A cheap filter for try_range_implications, using the same tests as its loop: a row is worth
// summing only if some constraint on x could pass them. At deduction level 0, constraints already
// implied still count.
bool Solver::may_imply(int x) {
  if (!var_constraints_.contains(x)) return false;
  for (int d : var_constraints_[x]) {
    const RangeConstraint& r = constraints_[d];
    if (r.inactive && !r.never_deducible && !(deduction_level_ != 0 && r.implied)) return true;
  }
  return false;
}

bool Solver::try_range_implications(int x) {
  // A row's range costs its length: rows whose basic variable has nothing
  // left to imply are not summed.
  const Equation& row = tableau_.row(x);
  // Returning true means only that no conflict was found, so skipping a row is always an
  // acceptable answer.
  if (row.size() > kMaxRangeRow || !may_imply(x)) return true;
  DNumber up(0, 0);
  DNumber lo(0, 0);
  bool others = false;
  for (const Equation::VarCoeff& t : row.terms()) {
    if (t.var == x) continue;
    others = true;
    ++range_terms_;
    const VariableBounds& vb = var_bounds[t.var];
    const bool neg = t.coeff.sign() < 0;
    // The row gives x as a sum, so its largest value takes upper bounds where coefficients are
    // positive and lower bounds where they are negative. For x = 2a - 3b with a in [0, 4] and b in
    // [1, 2], up is 8 - 3 = 5 and lo is 0 - 6 = -6. Once a side is infinite it stays so and is no
    // longer summed.
    if (!up.is_inf()) up.add_mul(neg ? vb.lower() : vb.upper(), t.coeff);
    if (!lo.is_inf()) lo.add_mul(neg ? vb.upper() : vb.lower(), t.coeff);
    if (up.is_inf() && lo.is_inf()) return true;
  }
  if (!others) std::printf("ERROR: Equation is: %s\n", row.to_str(true).c_str());
  if (lo.is_inf() && up.is_inf()) return true;
  if (up.is_inf()) up = DNumber::plus_inf;
  if (lo.is_inf()) lo = DNumber::minus_inf;
  if (verbosity_ > 0) {
    std::printf("LA - try_range_implications, bounds on %d: lower: %s, upper: %s\n", x,
                lo.to_str().c_str(), up.to_str().c_str());
  }
  const DNumber xlo = var_bounds[x].lower();
  const DNumber xup = var_bounds[x].upper();
  const std::vector<int> list = var_constraints_[x];
  for (int d : list) {
    RangeConstraint& r = constraints_[d];
    if (!r.inactive || r.never_deducible) continue;
    if (deduction_level_ != 0 && r.implied) continue;
    const DNumber& c = r.bound;
    int side = 0;
    bool conflict = false;
    switch (r.kind) {
      case RangeConstraint::LOWER:
        // If lo is 6, a lower bound of 5 follows. Should x have an asserted upper bound of 4, the
        // implied bound contradicts it, and the result is a conflict instead of an implication.
        if (lo >= c) side = 1, conflict = c > xup;
        break;
      case RangeConstraint::UPPER:
        if (up <= c) side = 3, conflict = c < xlo;
        break;
      case RangeConstraint::EQUAL:
        // An equality follows only when the range shrinks to the single point c, which takes
        // finite bounds on both sides.
        if (!proofs_enabled_ && !lo.is_inf() && !up.is_inf() && lo == up && lo == c) {
          side = 2, conflict = c < xlo || c > xup;
        }
        break;
      case RangeConstraint::DISEQ:
        if (proofs_enabled_) break;
        // The row alone must exclude c, and x's own bound must be at least as tight as the row's.
        // With c = 3 and lo = 4, it is implied if xlo is 4 or more.
        if (lo > c && lo <= xlo) {
          side = 1;
        } else if (up < c && up >= xup) {
          side = 3;
        }
        break;
      default:
        break;
    }
    if (side == 0) continue;
    proof::Proof* p = nullptr;
    if (conflict) {
      // The conflict consists of the bounds that give the row's range plus the one bound of x that
      // contradicts it. The call clears conflict_ first, so x's bound has to be added afterwards.
      build_range_implication_reason(row, side, &conflict_, &p);
      int other;
      if (r.kind == RangeConstraint::LOWER) {
        other = var_bounds[x].setter(true);
      } else if (r.kind == RangeConstraint::UPPER) {
        other = var_bounds[x].setter(false);
      } else {
        // For an equality the violated side depends on where c lies: below xlo the lower bound's
        // setter is named, otherwise the upper bound's.
        other = var_bounds[x].setter(!(c < xlo));
      }
      conflict_.push_back(other);
      if (verbosity_ > 0) {
        std::printf(
            "LA - try_range_implications found a conflict: %d is implied by equation %s, but is "
            "inconsistent with this state\n",
            d, row.to_str(true).c_str());
      }
      in_conflict_ = true;
      proof::unref(p);
      return false;
    }
    // The reference points into the queue, so the reason is filled in before anything else is
    // queued.
    ImplInfo& info = queue_implied(d, r);
    build_range_implication_reason(row, side, &info.reason, &p);
    r.implied = 1;
    // Unlike in the trivial case, the entry was not found through the index, so its open flag
    // still has to be closed.
    index_refresh(r);
    if (verbosity_ > 0) {
      std::printf("LA - try_range_implications, constraint %d is implied by: ", d);
      for (int id : info.reason) std::printf("%d ", id);
      std::printf("\nEquation used: %s\n", row.to_str(true).c_str());
      std::printf("cur_l: %s, cur_u: %s, x_lower: %s, x_upper: %s\n", xlo.to_str().c_str(),
                  xup.to_str().c_str(), lo.to_str().c_str(), up.to_str().c_str());
    }
    if (proofs_enabled_) implication_proofs_.emplace_back(d, new LaCombImp(d, 0, p));
  }
  return true;
}

void Solver::build_range_implication_reason(const Equation& row, int side, std::vector<int>* reason,
                                            proof::Proof** proof) {
  // Collects the constraints behind the row's range: side 1 explains its lower end, side 3 its
  // upper end, and side 2 both, for an equality. The bound chosen for each variable must match the
  // one try_range_implications summed. With proofs on, each bound also adds its absolute
  // coefficient and hypothesis, which are then combined into one proof.
  reason_vars_.clear();
  reason->clear();
  const int x = row.basic_var();
  std::vector<std::pair<QNumber*, proof::Proof*>> pairs;
  auto take = [&](int y, bool upper, const QNumber& a) {
    const VariableBounds& vb = var_bounds[y];
    if (a.sign() < 0 && (upper ? vb.upper() : vb.lower()).is_inf()) return;
    const int c = vb.setter(upper);
    // A bound used here must come from some constraint. Going on without one would give an
    // incomplete reason, so the process stops.
    if (c < 0) {
      std::fprintf(stderr, "LA - no constraint sets the %s bound of %d\n",
                   upper ? "upper" : "lower", y);
      std::abort();
    }
    // One equality can set both bounds of a variable, and side 2 then meets it twice. The reason
    // names it once, while the proof still gets a term for each bound.
    if (reason_vars_.insert(c)) reason->push_back(c);
    if (proofs_enabled_)
      pairs.emplace_back(new QNumber(abs(a)), get_or_create_hyp_proof(c, !upper));
  };
  if (side != 1 && side != 2 && side != 3) return;
  for (const Equation::VarCoeff& t : row.terms()) {
    if (t.var == x) continue;
    const bool pos = t.coeff.sign() >= 0;
    if (side == 3) {
      take(t.var, pos, t.coeff);
    } else if (side == 1) {
      take(t.var, !pos, t.coeff);
    } else if (pos) {
      // The reason lists the lower bound first, the proof the upper one.
      const size_t mark = pairs.size();
      take(t.var, false, t.coeff);
      take(t.var, true, t.coeff);
      // The swap applies only if both calls added a pair; with proofs off the list stays empty.
      if (pairs.size() == mark + 2) std::swap(pairs[mark], pairs[mark + 1]);
    } else {
      take(t.var, true, t.coeff);
      take(t.var, false, t.coeff);
    }
  }
  if (!proofs_enabled_) return;
  if (pairs.empty()) {
    // Choice: a row without other variables has nothing to combine; the
    // implication then carries no proof.
    *proof = nullptr;
    return;
  }
  if (pairs.size() == 1) {
    auto [q, h] = pairs[0];
    // A single hypothesis with coefficient 1 is already the whole proof, so no combination is
    // built and the unused coefficient is freed here.
    if (*q == QNumber(1)) {
      delete q;
      *proof = h;
    } else {
      *proof = new LaComb(q, h, new QNumber(0), proof::ref(h), 0, 0, 0);
    }
    return;
  }
  proof::Proof* p =
      new LaComb(pairs[0].first, pairs[0].second, pairs[1].first, pairs[1].second, 0, 0, 0);
  // The remaining pairs are folded in one by one: four pairs make three nested combinations, the
  // first over pairs 0 and 1.
  for (size_t i = 2; i < pairs.size(); ++i) {
    p = new LaComb(nullptr, p, pairs[i].first, pairs[i].second, 0, 0, 0);
  }
  *proof = p;
}

// Hands out queued implications in order, each once, by advancing num_reported_. Zero means that
// nothing is waiting.
int Solver::get_next_implied() {
  if (num_reported_ >= num_implied_) return 0;
  return implied_[num_reported_++].first;
}

// The slot a constraint was last queued at holds its latest implication
// whenever the slot is still in use and still names it: a later one would
// have moved the mark, and a slot below the count was written after every
// implication above it.
bool Solver::get_explanation(int c, std::vector<int>& out) {
  auto it = constraints_.find(c);
  if (it != constraints_.end()) {
    const uint64_t at = it->second.implied_at;
    // implied_at may be out of date: the slot can lie past the current count or have been reused
    // for another constraint. Both are checked before its reason is trusted.
    if (at < num_implied_ && implied_[at].first == c) {
      out = implied_[at].second.reason;
      print_explanation(out, c);
      return true;
    }
  }
  // When the mark is stale, an earlier implication of `c` may still be in the queue. Scanning from
  // the end finds the newest. If there is none, `out` is left untouched and the result is false.
  for (uint64_t i = num_implied_; i-- > 0;) {
    if (implied_[i].first != c) continue;
    out = implied_[i].second.reason;
    print_explanation(out, c);
    return true;
  }
  return false;
}

void Solver::print_explanation(const std::vector<int>& reason, int c) const {
  if (verbosity_ <= 0) return;
  std::printf("LA - get_explanation: ");
  for (int d : reason) std::printf("%d ", d);
  std::printf("-> %d\n", c);
}

}  // namespace brox::la

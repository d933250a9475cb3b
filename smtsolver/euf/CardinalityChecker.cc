/*
 * Counts the congruence classes of each finite sort except Bool and acts when a sort has more
 * classes than values. It first tries, behind a checkpoint, to merge classes with the values other
 * solvers give them, and remembers the equalities if the engine accepts them. Only when that trial
 * fails are lemmas queued, which `get_lemma` then hands out one by one. Remembered equalities are
 * asserted again by `begin_build_model` and taken back by `end_build_model`, so those two calls
 * belong together as a pair after `check`.
 */
#include "smtsolver/euf/CardinalityChecker.h"

#include <algorithm>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TypeUniverse.h"

namespace brox {

namespace {

// Clears the engine's keep-told flag and, when asked, detaches its equality
// propagator for one scope; both come back also on an exception.
class QuietEngine {
 public:
  // The old flag and propagator are read in the initializer list, before the body changes either.
  QuietEngine(euf::Solver* e, bool detach)
      : engine(e), keep_told(e->keep_told), propagator(e->get_eq_propagator()), detached(detach) {
    engine->keep_told = false;
    if (detached) engine->set_eq_propagator(nullptr);
  }
  ~QuietEngine() {
    engine->keep_told = keep_told;
    if (detached) engine->set_eq_propagator(propagator);
  }
  QuietEngine(const QuietEngine&) = delete;
  QuietEngine& operator=(const QuietEngine&) = delete;

 private:
  euf::Solver* engine;
  bool keep_told;
  euf::EqPropagator* propagator;
  bool detached;
};

// The engine must know an atom before it can be constrained, so an equality without a node is told
// first. Callers open a checkpoint beforehand so that the assertion can be undone.
void assert_equality(euf::Solver* engine, const Term_* e) {
  if (engine->find_node(e) == nullptr) engine->tell_atom(e);
  engine->push_constraint(e, true);
}

}  // namespace

uint64_t CardinalityChecker::OccMap_hash_eq::operator()(const DataType* t) const {
  return t->hash();
}

// Compound sorts match by structure, so separate sort objects with equal components share one
// count. A simple sort never equals a compound one.
bool CardinalityChecker::OccMap_hash_eq::operator()(const DataType* a, const DataType* b) const {
  if (a->is_simple() != b->is_simple()) return false;
  if (a->is_simple()) return a->hash() == b->hash();
  if (a->get_num_components() != b->get_num_components()) return false;
  for (size_t i = 0; i < a->get_num_components(); ++i) {
    if (!(*this)(a->get_component(i), b->get_component(i))) return false;
  }
  return true;
}

CardinalityChecker::CardinalityChecker(euf::Solver* e) : TheorySolver(e->get_manager()), euf(e) {}

Logger& CardinalityChecker::log(int level) {
  return (*logger)("CARDINALITY") << loglevel(level);
}

const Term_* CardinalityChecker::get_value(const Term_* t) {
  for (TheorySolver* s : solvers) {
    if (const Term_* v = s->get_model_value(t)) return v;
  }
  return t;
}

// Leaves `out` empty unless the sort has two components, the first being the bit-vector type. With
// width 2 and n = 4 it yields the numerals 0, 1, 2 and 3.
void CardinalityChecker::create_numbers(const DataType* sort, int32_t n, TermList& out) {
  out.clear();
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  if (sort->is_simple() || sort->get_num_components() != 2 ||
      sort->get_component(0) != manager->bv_type) {
    return;
  }
  const uint64_t width = manager->get_width_from_type(sort->get_component(1));
  for (int32_t i = 0; i < n; ++i) out.push_back(manager->make_bv_number(i, width));
}

// The comparison is strict: a 2-bit sort has 4 values, so 4 classes still fit and 5 are too many.
// `size` is filled in either way; the sort must be finite, which `check` ensures by filtering.
bool CardinalityChecker::over_full(const DataType* sort, uint64_t count, QNumber* size) const {
  manager->is_finite_domain_type(sort, size);
  return *size < QNumber(static_cast<int64_t>(count));
}

bool CardinalityChecker::check() {
  TermList reps;
  euf->get_all_representatives(&reps);
  log(2) << "Number of representants = " << reps.size() << endlog;
  OccMap occ;
  // The sorts in the order their first representative comes: a
  // deterministic visiting order.
  std::vector<const DataType*> sorts;
  for (const Term_* r : reps) {
    const DataType* t = r->get_type();
    if (t == manager->bool_type || !manager->is_finite_domain_type(t)) continue;
    auto [it, fresh] = occ.insert({t, 0});
    if (fresh) sorts.push_back(t);
    ++it->second;
  }
  // A successful trial, which includes the case where no sort is too full, ends the check with
  // nothing queued.
  if (do_check_fix_euf_model(reps, sorts, occ)) return false;
  return do_check_generate_lemmas(reps, sorts, occ);
}

bool CardinalityChecker::do_check_fix_euf_model(const TermList& reps,
                                                const std::vector<const DataType*>& sorts,
                                                const OccMap& occ) {
  // Cleared first so that a failed trial cannot leave an earlier repair in force.
  repair_active = false;
  QuietEngine quiet(euf, true);
  OccMap_hash_eq same;
  bool opened = false;
  std::vector<const Term_*> merges;
  for (const DataType* sort : sorts) {
    const uint64_t count = occ.find(sort)->second;
    QNumber size;
    const bool full = over_full(sort, count, &size);
    log(2) << "MAXCARD[" << sort->to_str() << "] = " << count << endlog;
    if (!full) continue;
    log(2) << "   Spells trouble" << endlog;
    // One checkpoint serves all the sorts, so merges for a later sort are tested together with
    // those made for earlier ones.
    if (!opened) {
      euf->push_checkpoint();
      opened = true;
    }
    bool consistent = true;
    for (const Term_* r : reps) {
      if (!same(r->get_type(), sort)) continue;
      const Term_* w = get_value(r);
      // `get_value` returns the term itself when no solver has a value, which leaves nothing to
      // merge.
      if (w == r) continue;
      const Term_* e = make_interface_equality(manager, r, w);
      if (e == manager->true_term) continue;
      // The equality simplified to false, so this class cannot take its value and the whole trial
      // fails.
      if (e == manager->false_term) {
        consistent = false;
        break;
      }
      merges.push_back(e);
      assert_equality(euf, e);
    }
    if (!consistent || !euf->check()) {
      euf->backtrack(1);
      return false;
    }
  }
  // The trial's assertions are removed even on success; only the list of equalities survives, for
  // `begin_build_model`.
  if (opened) euf->backtrack(1);
  merging_equalities = std::move(merges);
  repair_active = true;
  return true;
}

bool CardinalityChecker::do_check_generate_lemmas(const TermList& reps,
                                                  const std::vector<const DataType*>& sorts,
                                                  const OccMap& occ) {
  OccMap_hash_eq same;
  bool made = false;
  for (const DataType* sort : sorts) {
    const uint64_t count = occ.find(sort)->second;
    QNumber size;
    const bool full = over_full(sort, count, &size);
    log(2) << "MAXCARD[" << sort->to_str() << "] = " << count << endlog;
    if (full) log(2) << "   Spells trouble" << endlog;
    // Small sorts get one lemma per class, listing the values. With the limit at 256, a 7-bit sort
    // (128 values) goes this way, while an 8-bit sort (256 values) takes the pairwise clause
    // below.
    if (full && size < QNumber(instantiation_limit)) {
      log(2) << "Special case" << endlog;
      int32_t k = 0;
      while (QNumber(k) < size) ++k;
      TermList values;
      create_numbers(sort, k, values);
      // The rounding-mode sort has no numerals: its values are the four
      // rounding-mode constants, so its lemma names each of them.
      if (sort == manager->fprounding_type) {
        for (const Symbol* s :
             {manager->get_fprounding_even(), manager->get_fprounding_zero(),
              manager->get_fprounding_plus_inf(), manager->get_fprounding_minus_inf()}) {
          if (s != nullptr) values.push_back(manager->make_constant(s));
        }
      }
      if (values.empty()) continue;
      for (const Term_* r : reps) {
        if (!same(r->get_type(), sort)) continue;
        if (std::find(values.begin(), values.end(), r) != values.end()) continue;
        // Each term is forced at most once in the checker's lifetime, so repeated checks do not
        // queue the same lemma again.
        if (!forced_terms.insert(r).second) continue;
        log(2) << "forcing instantiation of " << r->to_shallow_str() << endlog;
        LitList lemma;
        bool trivial = false;
        for (const Term_* n : values) {
          const Term_* e = manager->make_equal(r, n);
          if (e == manager->true_term) {
            trivial = true;
            break;
          }
          // Equalities already known to be false add nothing to a disjunction and are dropped.
          if (e != manager->false_term) lemma.emplace_back(e);
        }
        if (trivial) continue;
        lemma_queue.push_back(std::move(lemma));
        made = true;
      }
    } else if (full) {
      // Pigeonhole clause: with more classes than values, at least two members must be equal. For
      // 257 classes of an 8-bit sort that is up to 257 * 256 / 2 = 32896 equalities in a single
      // clause.
      TermList members;
      for (const Term_* r : reps) {
        if (same(r->get_type(), sort)) members.push_back(r);
      }
      Logger& l = log(2) << "   Clause [ ";
      LitList lemma;
      bool trivial = false;
      for (size_t i = 0; i < members.size() && !trivial; ++i) {
        for (size_t j = i + 1; j < members.size(); ++j) {
          const Term_* e = manager->make_equal(members[i], members[j]);
          if (e == manager->true_term) {
            trivial = true;
            break;
          }
          if (e == manager->false_term) continue;
          l << e->get_id() << " ";
          lemma.emplace_back(e);
        }
      }
      l << "] " << lemma.size() << endlog;
      if (!trivial) {
        lemma_queue.push_back(std::move(lemma));
        made = true;
      }
    }
    log(2) << "Added " << lemma_queue.size() << " clauses" << endlog;
  }
  return made;
}

void CardinalityChecker::begin_build_model() {
  if (!repair_active) return;
  // The checkpoint comes before the assertions so that `end_build_model` can remove them all with
  // one backtrack.
  euf->push_checkpoint();
  QuietEngine quiet(euf, true);
  for (const Term_* e : merging_equalities) assert_equality(euf, e);
  merging_equalities.clear();
}

void CardinalityChecker::end_build_model() {
  QuietEngine quiet(euf, false);
  // Undoes the checkpoint of `begin_build_model`. Without that earlier call, an active repair
  // would make this remove a level that belongs to someone else.
  if (repair_active) euf->backtrack(1);
  repair_active = false;
  merging_equalities.clear();
}

// Call only while `has_lemmas` is true, since the front of an empty queue is undefined. The handle
// stays null, as neither the proof nor the retraction uses it.
TheorySolver::LemmaInfo CardinalityChecker::get_lemma(LitList& out) {
  out = std::move(lemma_queue.front());
  lemma_queue.pop_front();
  LemmaInfo info;
  info.flags = LEMMA_FIRST | LEMMA_INTERNAL_ATOMS;
  return info;
}

proof::Proof* CardinalityChecker::get_lemma_proof(void*) {
  return new proof::Proof();
}

// Overridden to do nothing because the inherited version throws.
void CardinalityChecker::retract_lemma(void*) {}

// `error` here is the checker's own class, so a handler for TheorySolver::error does not catch it.
const Term_* CardinalityChecker::get_theory_interpolant(itp::TheoryAtomClassifier*, proof::Proof*) {
  throw error("interpolation not supported for cardinality constraints");
}

}  // namespace brox

/*
 * Recognises extensionality lemmas, which say that two different arrays differ at some witness
 * index, and checks that their witnesses are fresh. add() matches a clause against the two
 * accepted shapes and records the witness with its pair of arrays through keep(). Once the lemmas
 * are added, fault() searches the problem and the recorded arrays for a witness. Such a constant
 * may be chosen freely only while nothing else constrains it.
 */
#include "smtsolver/proofs/WitnessLemmas.h"

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::proof {

bool WitnessLemmas::is_witness(const Term_* k) const {
  return k->get_arity() == 0 && !m->is_interpreted(k->get_symbol());
}

// A constant array has the same element at every index, so its value stands for the read and `k`
// is not used.
const Term_* WitnessLemmas::element(const Term_* a, const Term_* k) {
  if (m->is_array_const(a->get_symbol())) return a->get_child(0);
  NoSimplify exact(m);
  return m->make_array_read(a, k);
}

// Rebuilds the equality and compares pointers, accepting either the ordinary or the interface
// form.
bool WitnessLemmas::reads_at(const Term_* reads, const Term_* a, const Term_* b, const Term_* k) {
  const Term_* x = element(a, k);
  const Term_* y = element(b, k);
  return reads == m->make_equal(x, y) || reads == make_interface_equality(m, x, y);
}

// The pair is ordered by id, so (a, b) and (b, a) count as the same: ids 9 and 4 are stored as 4,
// 9. A witness met again with another pair is refused, since one index need not tell both pairs
// apart.
bool WitnessLemmas::keep(const Term_* k, const Term_* a, const Term_* b) {
  const Pair pair = b->get_id() < a->get_id() ? Pair{b, a} : Pair{a, b};
  auto it = pairs.find(k);
  if (it != pairs.end()) return it->second == pair;
  pairs[k] = pair;
  return true;
}

bool WitnessLemmas::add(const std::vector<TheoryLit>& clause) {
  if (clause.size() == 2) {
    // (a = b) or (a[k] != b[k]).
    for (size_t i = 0; i < 2; ++i) {
      const TheoryLit e = clause[i];
      const TheoryLit f = clause[1 - i];
      if (e.negative() || !f.negative()) continue;
      const Term_* eq = e.atom();
      const Term_* reads = f.atom();
      if (eq->get_arity() != 2 || reads->get_arity() != 2) continue;
      const Term_* a = eq->get_child(0);
      const Term_* b = eq->get_child(1);
      // Rebuilding the equality weeds out other atoms that happen to have two arguments.
      if (m->make_equal(a, b) != eq) continue;
      // Either side may have to supply the witness, because the element of a constant array is no
      // read and names no index.
      for (size_t j = 0; j < 2; ++j) {
        const Term_* r = reads->get_child(j);
        if (!m->is_array_read(r->get_symbol()) || (r->get_child(0) != a && r->get_child(0) != b)) {
          continue;
        }
        const Term_* k = r->get_child(1);
        if (is_witness(k) && reads_at(reads, a, b, k)) return keep(k, a, b);
      }
    }
    return false;
  }
  // (a[k] != b[k]) where a = b folds to false. A side that is no read at k
  // is the element of a constant array of the other side's sort.
  if (clause.size() != 1 || !clause[0].negative()) return false;
  const Term_* reads = clause[0].atom();
  if (reads->get_arity() != 2) return false;
  for (size_t j = 0; j < 2; ++j) {
    const Term_* r = reads->get_child(j);
    if (!m->is_array_read(r->get_symbol()) || !is_witness(r->get_child(1))) continue;
    const Term_* k = r->get_child(1);
    const Term_* a = r->get_child(0);
    const Term_* s = reads->get_child(1 - j);
    // For a[k] != v, where v is no read at k, `b` becomes the constant array of v with the type of
    // `a`.
    const Term_* b = m->is_array_read(s->get_symbol()) && s->get_child(1) == k
                         ? s->get_child(0)
                         : m->make_array_const(a->get_type(), s);
    // The single literal is accepted only if the missing a = b is itself simplified to false.
    if (m->make_equal(a, b) == m->false_term && reads_at(reads, a, b, k)) return keep(k, a, b);
  }
  return false;
}

std::string WitnessLemmas::fault(const std::vector<const Term_*>& problem_atoms) const {
  if (pairs.empty()) return "";
  hsh::HashSet<const Term_*> seen;
  // The first witness met in the terms, or null.
  auto witness_in = [&](std::vector<const Term_*> todo) -> const Term_* {
    while (!todo.empty()) {
      const Term_* t = todo.back();
      todo.pop_back();
      // `seen` spans all the terms of one search, so shared subterms are visited once.
      if (!seen.insert(t).second) continue;
      if (pairs.contains(t)) return t;
      for (uint64_t i = 0; i < t->get_arity(); ++i) todo.push_back(t->get_child(i));
    }
    return nullptr;
  };
  if (const Term_* k = witness_in(problem_atoms)) {
    return std::string("witness ") + k->get_symbol()->get_name() +
           " of an extensionality lemma occurs in the "
           "problem";
  }
  // The arrays of all lemmas are searched for every witness, so a lemma whose own array mentions
  // its witness k, such as a store at k, is also refused.
  std::vector<const Term_*> arrays;
  for (const auto& [k, pair] : pairs) {
    arrays.push_back(pair.first);
    arrays.push_back(pair.second);
  }
  seen.clear();
  if (const Term_* k = witness_in(arrays)) {
    return std::string("witness ") + k->get_symbol()->get_name() +
           " of an extensionality lemma occurs in the arrays of one";
  }
  return "";
}

}  // namespace brox::proof

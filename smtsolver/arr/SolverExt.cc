// Extensionality lemmas of the axiom-instantiation engine: two arrays of one
// sort are equal or differ at a fresh index. Pairs are chosen lazily: within
// one bowtie class first, only when a disequality or a shared function
// argument position makes their separation matter, never when reads already
// tell them apart.
#include <limits>
#include <string>

#include "smtsolver/arr/ArrProof.h"
#include "smtsolver/arr/Solver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::arr {

namespace {

// The pair with the smaller term id first (a missing member keeps the order).
Solver::ExtLemma ordered(const Term_* a, const Term_* b) {
  if (a != nullptr && b != nullptr && b->get_id() < a->get_id()) return {b, a};
  return {a, b};
}

}  // namespace

bool Solver::generate_ext_lemmas() {
  if (termination_test != nullptr) (*termination_test)();
  if (array_terms.empty() || only_local_lemmas) return false;
  compute_bowtie_relation();
  hsh::HashSet<ExtLemma, ExtLemmaHash, ExtLemmaHash> candidates;
  for (const ExtLemma& e : instantiated_ext) {
    candidates.insert(ordered(rep(e.first), rep(e.second)));
  }
  if (generate_ext_lemmas(candidates, false)) return true;
  return generate_ext_lemmas(candidates, true);
}

bool Solver::generate_ext_lemmas(hsh::HashSet<ExtLemma, ExtLemmaHash, ExtLemmaHash>& candidates,
                                 bool across) {
  const uint64_t limit =
      config->lazy_lemmas ? static_cast<uint64_t>(static_cast<int64_t>(config->max_ext_lemmas)) - 1
                          : std::numeric_limits<uint64_t>::max();
  // Rebuilt with the argument test off too: the classes still show which
  // pairs must be kept apart as arguments (must_differ_as_arguments). The
  // test, which keeps one position per application, misses some of them.
  fun_arg_classes.clear();
  for (const auto& [a, apps] : fun_arg_arrays) {
    auto& target = fun_arg_classes[rep(a)];
    for (const auto& [app, pos] : apps) {
      if (!target.contains(app)) target[app] = pos;
    }
  }
  TermList arrays;
  for (const auto& [a, n] : array_terms) arrays.push_back(a);
  struct Memo {
    Solver* s;
    explicit Memo(Solver* s) : s(s) { s->memo_occurs = true; }
    ~Memo() {
      s->memo_occurs = false;
      s->occurs_memo.clear();
    }
  } memo(this);
  uint64_t count = 0;
  for (size_t i = 0; i < arrays.size(); ++i) {
    if (termination_test != nullptr) (*termination_test)();
    const Term_* a = arrays[i];
    for (size_t j = i + 1; j < arrays.size(); ++j) {
      const Term_* b = arrays[j];
      if (a->get_type() != b->get_type()) continue;
      const Term_* ra = rep(a);
      const Term_* rb = rep(b);
      if (ra == nullptr || rb == nullptr) continue;
      const ExtLemma pair = ordered(ra, rb);
      if (bowtie_representative(ra) != bowtie_representative(rb)) {
        if (!across) continue;
        const DataType* index = a->get_type()->get_component(1);
        if (!manager->is_finite_domain_type(index) && model_computer == nullptr) continue;
      }
      if (!candidates.insert(pair).second) continue;
      if (config->enable_witness && find_witness(ra, rb)) continue;
      // Nothing is recorded for such a pair: no lemma will give it back.
      if (ext_lemma_says_nothing(pair)) continue;
      // A disequality that occurs only positively need not hold, but the
      // pair may still have to differ as arguments of one function (their
      // images may differ): the argument test below decides it then.
      if (congruence->unmergeable_terms(ra, rb) && !can_ignore_ext_lemma(ra, rb)) {
        instantiated_ext.insert(pair);
        queue(ext_lemma(pair));
        ++count;
      } else if (ra != rb && ((config->enable_ext_arg && check_ext_arg_condition(ra, rb)) ||
                              must_differ_as_arguments(ra, rb))) {
        instantiated_ext.insert(pair);
        queue(ext_lemma(pair));
        if (count > limit) return true;
        ++count;
      }
    }
  }
  return count > 0;
}

// Two constant arrays: their equality is made as that of their elements,
// the elements the lemma compares at its witness, so the lemma would be
// (e or not e), or not false when the elements differ.
bool Solver::ext_lemma_says_nothing(const ExtLemma& pair) {
  const Term_* lo = pair.first;
  const Term_* hi = pair.second;
  if (!manager->is_array_const(lo->get_symbol()) || !manager->is_array_const(hi->get_symbol()))
    return false;
  return manager->make_equal(lo, hi) ==
         make_interface_equality(manager, element(lo, nullptr), element(hi, nullptr));
}

Solver::Lemma Solver::ext_lemma(const ExtLemma& pair) {
  const Term_* lo = pair.first;
  const Term_* hi = pair.second;
  Lemma l;
  const Term_* e = manager->make_equal(lo, hi);
  const DataType* index_sort = lo->get_type()->get_component(1);
  const bool folded = !manager->equality_symbol_set.contains(e->get_symbol());
  // Two array values apart mostly differ at an index one of them writes.
  // That index is the witness then: the reads there take their elements by
  // read-over-write lemmas over value indices, which decide at once. A fresh
  // witness would leave the search to find the index for every such pair,
  // and among many values that search is most of the work. The lemma's key
  // is the pair's equality as written, which gives the pair back on
  // retraction.
  if (folded) {
    if (const Term_* d = value_difference_index(manager, lo, hi)) {
      {
        NoSimplify plain(manager);
        l.key = manager->make_equal(lo, hi);
      }
      const Term_* f = make_interface_equality(manager, element(lo, d), element(hi, d));
      if (f != manager->true_term) l.lits.push_back(TheoryLit(f, true));
      if (config->theory->config->proof_generation) l.proof = new ExtProof(lo, hi, d);
      ++ext_lemma_count;
      return l;
    }
  }
  const Symbol* s = nullptr;
  // The witness is named after the pair's equality, so that the pair gets
  // the same one again. An equality that folds to false (constant arrays
  // apart) names no pair: a name taken from the false term would give every
  // such pair one witness, and the pairs' lemmas would make them differ at
  // one index, which may be unsatisfiable. Such a pair gets a witness of its
  // own, and the witness is the key that gives the pair back on retraction.
  if (folded) {
    s = manager->make_unique_symbol(".idx", index_sort, lo);
  } else {
    const std::string name = ".idx" + std::to_string(e->get_id());
    try {
      s = manager->make_symbol(name, index_sort, e);
    } catch (const Exception&) {
      // Term ids come back after a pop, and the witness of an equality freed
      // there may keep the name with another index sort: any fresh constant
      // is as good a witness.
      s = manager->make_unique_symbol(name, index_sort, e);
    }
  }
  const Term_* k = manager->make_constant(s);
  if (manager->equality_symbol_set.contains(e->get_symbol())) {
    l.key = e;
  } else {
    l.key = k;
    folded_ext_witnesses[k] = pair;
  }
  const Term_* f = make_interface_equality(manager, element(lo, k), element(hi, k));
  if (e != manager->false_term) l.lits.push_back(TheoryLit(e));
  if (f != manager->true_term) l.lits.push_back(TheoryLit(f, true));
  if (config->theory->config->proof_generation) l.proof = new ExtProof(lo, hi, k);
  ++ext_lemma_count;
  return l;
}

bool Solver::find_witness(const Term_* a, const Term_* b) {
  auto reads_of = [this](const Term_* x, TermList& out) {
    TermList cls;
    members(x, cls);
    for (const Term_* y : cls) {
      auto it = reads_by_array.find(y);
      if (it == reads_by_array.end()) continue;
      for (const auto& [r, n] : it->second) out.push_back(r);
    }
  };
  log(5) << "find_witness: for a=" << outshallowterm(manager, a) << endlog;
  TermList ra;
  reads_of(a, ra);
  log(5) << "find_witness: for b=" << outshallowterm(manager, b) << endlog;
  TermList rb;
  reads_of(b, rb);
  if (!have_different_elem(ra, rb, bowtie_representative(a))) return false;
  log(5) << "find_witness: "
         << "Unmergeable indices prevented an instantiation." << endlog;
  return true;
}

bool Solver::have_different_elem(const TermList& a_reads, const TermList& b_reads, const Term_* d) {
  if (termination_test != nullptr) (*termination_test)();
  for (const Term_* x : a_reads) {
    const Term_* ix = rep(x->get_child(1));
    for (const Term_* y : b_reads) {
      const Term_* iy = rep(y->get_child(1));
      log(5) << "unmergeable_indicies: "
             << "Compare representatives:" << outshallowterm(manager, ix)
             << " == " << outshallowterm(manager, iy) << endlog;
      if (ix != iy) continue;
      log(5) << "unmergeable_indicies: "
             << "Check merging terms:" << outshallowterm(manager, x) << " <=merge=> "
             << outshallowterm(manager, y) << endlog;
      if (congruence->unmergeable_terms(x, y) && !only_loose_disequalities(x, y) &&
          (d == nullptr || (!occurs_in_class(d, x) && !occurs_in_class(d, y)))) {
        log(5) << "unmergeable indicies: "
               << "cannot merge. " << endlog;
        return true;
      }
    }
  }
  return false;
}

bool Solver::occurs_in_class(const Term_* d, const Term_* t) {
  const std::pair<const Term_*, const Term_*> key{d, rep(t)};
  if (memo_occurs) {
    if (auto it = occurs_memo.find(key); it != occurs_memo.end()) return it->second;
  }
  auto walk = [&] {
    TermList cls;
    members(t, cls);
    for (const Term_* y : cls) {
      if (y == d) return true;
      if (d->get_id() >= y->get_id()) continue;
      hsh::HashSet<const Term_*> seen;
      TermList stack{y};
      while (!stack.empty()) {
        const Term_* u = stack.back();
        stack.pop_back();
        if (!seen.insert(u).second) continue;
        if (u == d) return true;
        for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
      }
    }
    return false;
  };
  const bool found = walk();
  if (memo_occurs) occurs_memo[key] = found;
  return found;
}

// Reads kept apart only by disequalities that occur only positively prove
// nothing: such a disequality need not hold, and the arithmetic solver does
// not enforce it, so the final model may give both reads one value and the
// arrays with them. Different numerals always stay apart.
bool Solver::only_loose_disequalities(const Term_* a, const Term_* b) {
  if (polarity_checker == nullptr) return false;
  TermList diseqs;
  congruence->collect_disequalities(rep(a), rep(b), diseqs);
  if (diseqs.empty()) return false;
  for (const Term_* e : diseqs) {
    if ((*polarity_checker)(e) != POL_POSITIVE) return false;
  }
  return true;
}

bool Solver::can_ignore_ext_lemma(const Term_* a, const Term_* b) {
  if (!config->enable_ext_polarity || polarity_checker == nullptr) return false;
  TermList diseqs;
  congruence->collect_disequalities(a, b, diseqs);
  for (const Term_* e : diseqs) {
    if ((*polarity_checker)(e) != POL_POSITIVE) return false;
  }
  return true;
}

bool Solver::check_ext_arg_condition(const Term_* a, const Term_* b) {
  auto fa = fun_arg_classes.find(a);
  auto fb = fun_arg_classes.find(b);
  if (fa == fun_arg_classes.end() || fb == fun_arg_classes.end() || fa->second.empty() ||
      fb->second.empty()) {
    return false;
  }
  for (const auto& [f1, p1] : fa->second) {
    int64_t s1 = 0;
    congruence->get_node_symbol_id(f1, s1);
    for (const auto& [f2, p2] : fb->second) {
      int64_t s2 = 0;
      congruence->get_node_symbol_id(f2, s2);
      if (s1 != s2 || p1 != p2 || f1->get_arity() != f2->get_arity()) continue;
      bool same = true;
      for (uint64_t q = 0; q < f1->get_arity() && same; ++q) {
        if (static_cast<int64_t>(q) == p1) continue;
        same = bowtie_representative(f1->get_child(q)) == bowtie_representative(f2->get_child(q));
      }
      if (same) return true;
    }
  }
  return false;
}

// The pairs that may not go without a lemma, whatever the argument test
// says: a and b meet at one position of two applications of one function that
// lie in different classes and whose other arguments, arrays aside, are in
// one class. Merging a and b would merge the applications, so the model
// must give a and b different values, and where writes and reads tie their
// values only an extensionality lemma makes it so. Other array arguments
// may take equal values in the model: they are not asked to agree.
bool Solver::must_differ_as_arguments(const Term_* a, const Term_* b) {
  auto fa = fun_arg_classes.find(a);
  auto fb = fun_arg_classes.find(b);
  if (fa == fun_arg_classes.end() || fb == fun_arg_classes.end()) return false;
  for (const auto& app1 : fa->second) {
    const Term_* f1 = app1.first;
    int64_t s1 = 0;
    congruence->get_node_symbol_id(f1, s1);
    for (const auto& app2 : fb->second) {
      const Term_* f2 = app2.first;
      int64_t s2 = 0;
      congruence->get_node_symbol_id(f2, s2);
      if (s1 != s2 || f1->get_arity() != f2->get_arity() || rep(f1) == rep(f2)) continue;
      bool joined = false;
      bool agree = true;
      for (uint64_t q = 0; q < f1->get_arity() && agree; ++q) {
        const Term_* x = f1->get_child(q);
        const Term_* y = f2->get_child(q);
        if (rep(x) == a && rep(y) == b) {
          joined = true;
        } else if (!is_array_sort(x->get_type())) {
          agree = rep(x) == rep(y);
        }
      }
      if (joined && agree) return true;
    }
  }
  return false;
}

}  // namespace brox::arr

/*
 * Keeps one sum per identifier and lends their definitions to the environment for a check. push()
 * asserts them above a saved level, and pop() returns to that level, so that stale definitions are
 * gone before the sums or assertions change. Objective backtrack points are passed on to each sum
 * as marks, and a sum left empty by a pop is removed with its symbol.
 */
#include "smtsolver/opt/PBManager.h"

#include <vector>

#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

PBManager::PBManager(OptEnvironment* env) : env(env) {}

PBManager::~PBManager() {
  sums.clear();
}

void PBManager::notify_push_backtrack_point() {
  for (auto& [id, entry] : sums) entry.second->push();
  pop();
}

void PBManager::notify_pop_backtrack_point() {
  TermManager* m = env->get_term_manager();
  // Ids are collected first, because erasing inside the loop would invalidate its iterator.
  std::vector<size_t> empty;
  for (auto& [id, entry] : sums) {
    entry.second->pop();
    if (entry.second->size() == 0) empty.push_back(id);
  }
  for (size_t id : empty) {
    // The symbol is read through the entry, so it is freed before the entry is erased.
    m->free_symbol(sums.at(id).first->get_symbol());
    sums.erase(id);
  }
  pop();
}

void PBManager::reset() {
  // Definitions still asserted mention the identifiers, so they are withdrawn before the symbols
  // are freed.
  pop();
  TermManager* m = env->get_term_manager();
  for (auto& [id, entry] : sums) m->free_symbol(entry.first->get_symbol());
  sums.clear();
  pushed = false;
  saved_level = 0;
}

void PBManager::push() {
  if (pushed) return;
  for (auto& [id, entry] : sums) {
    const Term_* definition = entry.second->pending_definition();
    // The point is opened at the first sum; with no sums nothing is opened and `pushed` stays
    // false.
    if (!pushed) {
      // Read before the push, so that pop() closes this point too: saved at 3, the level becomes 4
      // and pop() goes back to 3.
      saved_level = env->num_backtrack_points();
      env->push_quietly();
      pushed = true;
    }
    env->assert_quietly(definition);
  }
}

void PBManager::pop() {
  if (!pushed) return;
  while (env->num_backtrack_points() > saved_level) env->pop_quietly();
  pushed = false;
}

void PBManager::assert_soft_formula(const Term_* formula, const Term_* weight,
                                    const std::string& id, size_t open_points) {
  TermManager* m = env->get_term_manager();
  // A symbol already known by this name is reused, whatever made it.
  const Symbol* s = m->signature->get_symbol(id.c_str());
  if (s == nullptr) s = m->make_symbol(id, m->rat_type);
  const Term_* identifier = m->make_constant(s);
  PBSum* sum = nullptr;
  for (auto& [n, entry] : sums) {
    // Compared by pointer, which relies on make_constant giving one term per symbol.
    if (entry.first == identifier) sum = entry.second.get();
  }
  if (sum == nullptr) {
    auto made = make_sum(identifier);
    // Made with 2 points open, the sum gets two empty marks. The next pop then takes its formulas
    // away and, as its size is 0, the sum as well; without marks PBSum::pop would return at once
    // and keep them.
    for (size_t i = 0; i < open_points; ++i) made->push();
    sum = made.get();
    sums.emplace(next_id++, std::make_pair(identifier, std::move(made)));
  }
  sum->assert_soft_formula(formula, weight);
}

// Kinds other than counters and sorting networks get the plain sum.
std::unique_ptr<PBSum> PBManager::make_sum(const Term_* identifier) const {
  // Kind 1 builds counters and 2 sorting networks; the circuit limit takes effect for counters
  // only.
  const auto& o = env->get_configuration().optimization;
  if (o.opt_pb_sum_kind == 1 || o.opt_pb_sum_kind == 2) {
    return std::make_unique<PBCompositeSum>(env, identifier, o.opt_pb_sum_kind == 2,
                                            o.opt_pb_circuit_limit);
  }
  return std::make_unique<PBSimpleSum>(env, identifier);
}

const PBSum& PBManager::sum_of(const Term_* term) const {
  if (term->get_arity() == 0) {
    for (const auto& [n, entry] : sums) {
      if (entry.first == term) return *entry.second;
    }
  }
  throw Exception("argument is not a tracked pseudo boolean");
}

bool PBManager::is_tracked_pseudo_boolean(const Term_* term) const {
  if (term->get_arity() != 0) return false;
  for (const auto& [n, entry] : sums) {
    if (entry.first == term) return true;
  }
  return false;
}

PBSum::const_iterator PBManager::softclauses_begin(const Term_* term) const {
  return sum_of(term).begin();
}

PBSum::const_iterator PBManager::softclauses_end(const Term_* term) const {
  return sum_of(term).end();
}

std::vector<std::pair<const Term_*, QNumber>> PBManager::minimized_soft_clauses(
    const Term_* term, goal g, QNumber& offset) const {
  TermManager* m = env->get_term_manager();
  std::vector<std::pair<const Term_*, QNumber>> out;
  for (auto it = softclauses_begin(term); it != softclauses_end(term); ++it) {
    const Term_* c = it->first;
    const auto found = m->number_values.find(it->second->get_symbol());
    QNumber q = found == m->number_values.end() ? QNumber(0) : found->second;
    // The sign is settled first, so the maximize step works on a weight that is not negative. For
    // c with weight -3, offset gains -3 and the clause is not c with 3; when maximizing, offset
    // then gains 3, back to 0, and the clause is c again with 3.
    if (q.sign() < 0) {
      offset += q;
      q = q.neg();
      c = m->make_not(c);
    }
    if (g == maximize) {
      offset += q;
      c = m->make_not(c);
    }
    out.emplace_back(c, q);
  }
  return out;
}

}  // namespace brox::opt

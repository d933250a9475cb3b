#include "ic3smt/core/Common.h"

#include <time.h>

#include <iomanip>
#include <sstream>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

const Term_* lit_term(brox::TermManager* tm, TheoryLit l) {
  return l.negative() ? tm->make_not(l.atom()) : l.atom();
}

TheoryLit literal_of(TermManager* tm, const Term_* f) {
  bool neg = false;
  while (f->get_symbol() == tm->not_symbol) {
    f = f->get_child(0);
    neg = !neg;
  }
  return TheoryLit(f, neg);
}

const Term_* make_value_equal(TermManager* tm, const Term_* a, const Term_* b) {
  return a->get_type() == tm->bool_type ? tm->make_iff(a, b) : tm->make_equal(a, b);
}

void add_stat(StatList& stats, const std::string& name, double value) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << value;
  stats.emplace_back(name, out.str());
}

void add_stat(StatList& stats, const std::string& name, uint64_t value) {
  stats.emplace_back(name, std::to_string(value));
}

double process_cpu_seconds() {
  timespec t;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return get_cpu_time_sec();
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TimeAccumulator::TimeAccumulator(double& target, bool on)
    : target(target), on(on), start(on ? process_cpu_seconds() : 0) {}

TimeAccumulator::~TimeAccumulator() {
  if (on) target += process_cpu_seconds() - start;
}

bool is_atom(TermManager* tm, const Term_* t) {
  const Symbol* s = t->get_symbol();
  return t->get_type() == tm->bool_type && s != tm->true_symbol && s != tm->false_symbol &&
         s != tm->and_symbol && s != tm->or_symbol && s != tm->not_symbol && s != tm->iff_symbol;
}

bool cube_of_conjunction(TermManager* tm, const Term_* t, Cube& out,
                         const Term_* (*map)(void*, const Term_*), void* map_data) {
  hsh::HashSet<const Term_*> seen, positive, negative;
  TermList stack{t};
  auto strip = [&](const Term_*& u, bool& neg) {
    while (u->get_symbol() == tm->not_symbol) {
      u = u->get_child(0);
      neg = !neg;
    }
  };
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (u->get_symbol() == tm->and_symbol) {
      stack.push_back(u->get_child(1));
      stack.push_back(u->get_child(0));
      continue;
    }
    bool neg = false;
    strip(u, neg);
    if (!is_atom(tm, u)) return false;
    if (map != nullptr) {
      // The mapped atom may simplify to a negation or a constant. An
      // interpolant can hold conjuncts over no variable at all (the negation
      // of 0 <= -3, say, from the arithmetic of its proof); rebuilt, such a
      // conjunct is a truth value: true adds nothing to the cube, false
      // leaves no cube.
      u = map(map_data, u);
      strip(u, neg);
      if (u == tm->true_term || u == tm->false_term) {
        if ((u == tm->true_term) != neg) continue;
        return false;
      }
      if (!is_atom(tm, u)) return false;
    }
    // Distinct conjuncts can come out as one literal: an integer bound and
    // its scaling (4 x' + 19 >= 0 and x' + 4 >= 0) both rebuild as x >= -4.
    // A cube holds each literal once, or its length overstates it to
    // whoever compares lengths, subsumption first.
    if (!(neg ? negative : positive).insert(u).second) continue;
    out.emplace_back(u, neg);
  }
  return true;
}

void collect_atoms(TermManager* tm, const Term_* t, hsh::HashSet<const Term_*>& seen,
                   TermList& out) {
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (is_atom(tm, u)) {
      out.push_back(u);
      continue;
    }
    for (uint64_t i = u->get_arity(); i-- > 0;) stack.push_back(u->get_child(i));
  }
}

}  // namespace brox::ic3

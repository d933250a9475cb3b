// The types and orders shared by every part of the SMT IC3 engine: literals,
// cubes and clauses over the solver's theory literals, the one literal order
// every cube is sorted by, the term order every set-derived list is sorted
// by, and the statistics list with its number formatting.
#ifndef IC3SMT_CORE_COMMON_H
#define IC3SMT_CORE_COMMON_H

#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {
class TermManager;
}

namespace brox::ic3 {

using Cube = std::vector<TheoryLit>;
using Clause = std::vector<TheoryLit>;
using CubeList = std::vector<Cube>;
using StatList = std::vector<std::pair<std::string, std::string>>;

// By the term id of the atom; for one atom the positive literal first.
inline bool tlit_lt(TheoryLit a, TheoryLit b) {
  const uint64_t ia = a.atom()->get_id(), ib = b.atom()->get_id();
  return ia < ib || (ia == ib && !a.negative() && b.negative());
}
inline bool cube_lt(TheoryLit a, TheoryLit b) {
  return tlit_lt(a, b);
}
inline bool term_lt(const Term_* a, const Term_* b) {
  return a->get_id() < b->get_id();
}

// The term a literal stands for: its atom, or the atom's negation.
const Term_* lit_term(TermManager* tm, TheoryLit l);
// The literal of a formula, leading negations folded into its sign.
TheoryLit literal_of(TermManager* tm, const Term_* f);
// a <-> b for a Boolean a, a = b otherwise.
const Term_* make_value_equal(TermManager* tm, const Term_* a, const Term_* b);
// A Boolean-valued term that is no connective (true, false, and, or, not,
// iff): a Boolean variable or a theory atom.
bool is_atom(TermManager* tm, const Term_* t);
// Appends every atom of t not in seen, in depth-first order (Boolean
// variables included); seen receives every subterm visited.
void collect_atoms(TermManager* tm, const Term_* t, hsh::HashSet<const Term_*>& seen,
                   TermList& out);
// The literals of a conjunction, each atom first passed through `map` when
// one is given (a conjunct that the map makes true is left out), each
// literal once, in the order first met; false (the
// output then partial) when t is no conjunction of literals or a mapped
// conjunct is false.
bool cube_of_conjunction(TermManager* tm, const Term_* t, Cube& out,
                         const Term_* (*map)(void*, const Term_*) = nullptr,
                         void* map_data = nullptr);

void add_stat(StatList& stats, const std::string& name, double value);
void add_stat(StatList& stats, const std::string& name, uint64_t value);
inline void add_stat(StatList& stats, const std::string& name, uint32_t value) {
  add_stat(stats, name, static_cast<uint64_t>(value));
}

// The process's CPU time in seconds, user and system together, the figure
// get_cpu_time_sec gives, read through the process CPU clock: the engine
// times every solver check, and that clock costs the system less per call
// than a resource-usage query (it fills no usage record), at nanosecond
// instead of microsecond resolution.
double process_cpu_seconds();

// Adds the processor time spent in its scope to a figure, also when an
// exception leaves it.
class TimeAccumulator {
 public:
  explicit TimeAccumulator(double& target, bool on = true);
  ~TimeAccumulator();
  TimeAccumulator(const TimeAccumulator&) = delete;
  TimeAccumulator& operator=(const TimeAccumulator&) = delete;

 private:
  double& target;
  bool on;
  double start;
};

}  // namespace brox::ic3

#endif

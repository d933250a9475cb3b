// Constant arrays joined through writes. A write changes one index only, so
// two constant arrays of different elements can be joined by m writes only
// when the index sort has at most m values: over a larger sort some index
// escapes every write, and there the two elements must be equal. No read
// needs to show that index, so neither read propagation nor the
// constant-array lemmas of a single congruence class find the conflict.
#ifndef SMTSOLVER_ARR_CONSTBASEPATHS_H
#define SMTSOLVER_ARR_CONSTBASEPATHS_H

#include <cstdint>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class DataType;
class TermManager;

namespace euf {
class Solver;
}

namespace arr {

// The engine's view of its write graph and of the candidate values.
class WriteGraph {
 public:
  virtual ~WriteGraph() = default;
  // Whether t is a registered write.
  virtual bool is_write(const Term_* t) const = 0;
  // Appends the registered writes whose base is t.
  virtual void writes_over(const Term_* t, TermList& out) const = 0;
  // Whether the elements v and u differ in the current candidate.
  virtual bool differ(const Term_* v, const Term_* u) = 0;
};

// Whether the sort has more than m values. Integers, reals and
// uninterpreted sorts have more than any m.
bool has_more_values(const TermManager* mgr, const DataType* sort, uint64_t m);

// Whether the write chains t and y, each over a constant array, leave an
// index of the index sort written by neither: only then does t = y force
// the two constant arrays' elements to be equal. Over a finite index sort
// the writes of both chains together may cover every index.
bool chains_leave_index_unwritten(const TermManager* mgr, const Term_* t, const Term_* y);

// The values of an index sort small enough to name one by one (Booleans,
// bit-vectors of at most `limit` values), to read two arrays at every index
// when their writes may cover the sort; empty for any other sort.
TermList index_values(TermManager* mgr, const DataType* sort, uint64_t limit);
// The most cells two covering chains are read at.
constexpr uint64_t kMaxReadIndices = uint64_t{1} << 15;

// For each constant array of `consts` known to the congruence solver, a
// breadth-first walk over the congruence classes joined by writes, up to
// the first other class holding a constant array whose element differs and
// that is reached over fewer writes than the index sort has values. Appends
// for it the clause: some equality explaining the path is false, or the two
// elements are equal. Over a Boolean or small bit-vector index sort a path
// of more writes is taken too, unless its indices take every value of the
// sort; for each value d it appends that clause widened by "some write of
// the path is at d". Returns whether a clause was appended.
bool const_path_lemmas(TermManager* mgr, euf::Solver* cc, const TermList& consts, WriteGraph& graph,
                       std::vector<std::vector<TheoryLit>>& out);

// Pairs of array values (by term id, the smaller first) known to differ.
struct ValuePair {
  const Term_* first = nullptr;
  const Term_* second = nullptr;
  bool operator==(const ValuePair&) const = default;
};
struct ValuePairHash {
  uint64_t operator()(const ValuePair& p) const {
    return hsh::combine(p.first->get_id(), p.second->get_id());
  }
};
using ValuePairs = hsh::HashSet<ValuePair, ValuePairHash>;

// An index at which the array values a and b (constant arrays under writes
// of values) hold elements the simplifier tells apart, taken among the
// indices their writes name; null when a or b is no value or they differ
// only where neither writes.
const Term_* value_difference_index(TermManager* mgr, const Term_* a, const Term_* b);

// Array values (constant arrays under writes of values) that are one array
// written as different terms: a constant array and writes that cover every
// index of a finite index sort, or writes of different indices in another
// order. The term manager decides their equality true, so no atom joins
// them, and the congruence solver would let functions and reads over them
// take different values at one argument. Appends for each value of
// `arrays` in a class other than that of an equal value met before it the
// unit clause of their equality, unnormalised, so that the congruence
// solver merges them. Pairs found different go into `apart` and are not
// compared again: values keep their equality. Returns whether a clause was
// appended.
bool equal_value_lemmas(TermManager* mgr, euf::Solver* cc, const TermList& arrays,
                        ValuePairs& apart, std::vector<std::vector<TheoryLit>>& out);

}  // namespace arr
}  // namespace brox

#endif

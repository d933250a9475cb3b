// The searches asserted in the optimizing environment, following its push
// and pop of backtrack points. Each entry holds one reference to its search.
#ifndef SMTSOLVER_OPT_OPTSEARCHSTACK_H
#define SMTSOLVER_OPT_OPTSEARCHSTACK_H

#include <cstddef>
#include <vector>

namespace brox::opt {

class OptSearch;

class OptSearchStack {
 public:
  OptSearchStack() = default;
  OptSearchStack(const OptSearchStack&) = delete;
  OptSearchStack& operator=(const OptSearchStack&) = delete;
  virtual ~OptSearchStack() { reset(); }

  // Adds one reference to the search.
  void assert_optsearch(OptSearch* search);
  void push_backtrack_point() { points.push_back(searches.size()); }
  // Releases the searches asserted since the last point; nothing without one.
  void pop_backtrack_point();
  void reset();

  OptSearch* const* begin() const { return searches.data(); }
  OptSearch* const* end() const { return searches.data() + searches.size(); }
  size_t size() const { return searches.size(); }
  bool empty() const { return searches.empty(); }
  size_t num_backtrack_points() const { return points.size(); }

 private:
  void release_from(size_t n);

  std::vector<OptSearch*> searches;
  std::vector<size_t> points;
};

}  // namespace brox::opt

#endif

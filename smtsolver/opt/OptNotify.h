// What the optimizing environment tells its engines and its pseudo-Boolean
// manager. Every notification does nothing unless a receiver overrides it.
#ifndef SMTSOLVER_OPT_OPTNOTIFY_H
#define SMTSOLVER_OPT_OPTNOTIFY_H

namespace brox {

class Term_;

namespace opt {

class OptSearch;

class OptNotify {
 public:
  OptNotify() = default;
  OptNotify(const OptNotify&) = delete;
  OptNotify& operator=(const OptNotify&) = delete;
  virtual ~OptNotify() = default;

  virtual void notify_check() {}
  virtual void notify_assert_formula(const Term_*) {}
  virtual void notify_assert_objective(OptSearch*) {}
  // The soft formula, its weight term and its identifier.
  virtual void notify_assert_soft_formula(const Term_*, const Term_*, const char*) {}
  virtual void notify_push_backtrack_point() {}
  virtual void notify_pop_backtrack_point() {}
};

}  // namespace opt
}  // namespace brox

#endif

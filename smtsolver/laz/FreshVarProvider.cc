#include "smtsolver/laz/FreshVarProvider.h"

#include <climits>

#include "smtsolver/la/LinearTerm.h"

namespace brox::laz {

int TermMapperFreshVarProvider::new_var() {
  take_back_reclaimed();
  for (;;) {
    if (free_stack_.empty()) {
      const int v = mapper_->next_var()++;
      held_.insert(v);
      return v;
    }
    const int v = free_stack_.back();
    free_stack_.pop_back();
    if (!free_set_.erase(v)) continue;
    // The mapper may have given the number back and handed it out anew.
    if (v < mapper_->next_var()) {
      held_.insert(v);
      return v;
    }
  }
}

// The mapper may have taken recycled numbers back without telling (a
// retracted tightening's slack variable frees every number above it) and
// given them to its own variables since: a fresh variable with such a number
// was read as that slack variable's row. So may it take numbers that a
// system still holds (the defining constraints' system keeps its fresh
// variables until its next use): recycled once that system let them go, one
// became a second name of a slack variable, and a bound on it in a rewrite
// refuted a satisfiable set of constraints.
void TermMapperFreshVarProvider::take_back_reclaimed() {
  const int reclaimed = mapper_->take_reclaimed_from();
  if (reclaimed != INT_MAX) forget_from(reclaimed);
}

void TermMapperFreshVarProvider::forget_from(int v) {
  std::erase_if(free_stack_, [v](int w) { return w >= v; });
  for (hsh::HashSet<int>* numbers : {&free_set_, &held_}) {
    std::vector<int> gone;
    for (int w : *numbers) {
      if (w >= v) gone.push_back(w);
    }
    for (int w : gone) {
      numbers->erase(w);
      if (numbers == &held_) ++revoked_[w];
    }
  }
}

// A number handed out twice (once before the mapper took it back, once
// after) has two holders, and which gives it back first is not known: each
// give-back settles one of its claims, the taken-back ones first, so the
// number is recycled only once both holders let it go. Freed by the first,
// it came back as a fresh variable of the second's system while that one
// still used it: two definitions of one number reached each other and
// rewriting over them never ended.
void TermMapperFreshVarProvider::free_var(int v) {
  take_back_reclaimed();
  auto stale = revoked_.find(v);
  if (stale != revoked_.end()) {
    if (--stale->second == 0) revoked_.erase(stale);
    return;
  }
  if (!held_.erase(v)) return;
  free_stack_.push_back(v);
  free_set_.insert(v);
}

}  // namespace brox::laz

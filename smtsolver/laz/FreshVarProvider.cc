#include "smtsolver/laz/FreshVarProvider.h"

#include <climits>

#include "smtsolver/la/LinearTerm.h"

namespace brox::laz {

int TermMapperFreshVarProvider::new_var() {
  // The mapper may have taken recycled numbers back without telling (a
  // retracted tightening's slack variable frees every number above it) and
  // given them to its own variables since: a fresh variable with such a
  // number was read as that slack variable's row.
  const int reclaimed = mapper_->take_reclaimed_from();
  if (reclaimed != INT_MAX) forget_from(reclaimed);
  for (;;) {
    if (free_stack_.empty()) return mapper_->next_var()++;
    const int v = free_stack_.back();
    free_stack_.pop_back();
    if (!free_set_.erase(v)) continue;
    // The mapper may have given the number back and handed it out anew.
    if (v < mapper_->next_var()) return v;
  }
}

void TermMapperFreshVarProvider::forget_from(int v) {
  std::erase_if(free_stack_, [v](int w) { return w >= v; });
  std::vector<int> gone;
  for (int w : free_set_) {
    if (w >= v) gone.push_back(w);
  }
  for (int w : gone) free_set_.erase(w);
}

void TermMapperFreshVarProvider::free_var(int v) {
  free_stack_.push_back(v);
  free_set_.insert(v);
}

}  // namespace brox::laz

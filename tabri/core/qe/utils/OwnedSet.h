// A node set released when its holder leaves scope, also when an error of
// the error manager unwinds through it.
#ifndef TABRI_CORE_QE_UTILS_OWNED_SET_H
#define TABRI_CORE_QE_UTILS_OWNED_SET_H

#include "korvu/core/set/Set.h"

struct OwnedSet {
  Set_t set;
  explicit OwnedSet(Set_t s) : set(s) {}
  ~OwnedSet() { Set_ReleaseSet(set); }
  OwnedSet(const OwnedSet&) = delete;
  OwnedSet& operator=(const OwnedSet&) = delete;
};

#endif

// One owned BDD reference, released when the holder goes out of scope, so
// that an error raised in the middle of a fixpoint leaks nothing.
#ifndef KORVU_CORE_MC_BDDREF_H
#define KORVU_CORE_MC_BDDREF_H

#include "korvu/core/dd/dd.h"

class BddRef {
 public:
  BddRef(DDMgr_ptr dd, bdd_ptr b) : dd_(dd), b_(b) {}
  ~BddRef() {
    if (b_ != nullptr) bdd_free(dd_, b_);
  }
  BddRef(const BddRef&) = delete;
  BddRef& operator=(const BddRef&) = delete;
  BddRef(BddRef&& other) noexcept : dd_(other.dd_), b_(other.release()) {}

  bdd_ptr get() const { return b_; }
  // Hands the reference to the caller.
  bdd_ptr release() {
    bdd_ptr b = b_;
    b_ = nullptr;
    return b;
  }
  // Takes the given reference, releasing the one held.
  void reset(bdd_ptr b) {
    if (b_ != nullptr) bdd_free(dd_, b_);
    b_ = b;
  }

 private:
  DDMgr_ptr dd_;
  bdd_ptr b_;
};

#endif

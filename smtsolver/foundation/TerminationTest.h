// The interruption check that long computations poll. An implementation
// stops a computation by throwing `terminated`; callers do not rely on the
// returned value.
#ifndef SMTSOLVER_FOUNDATION_TERMINATIONTEST_H
#define SMTSOLVER_FOUNDATION_TERMINATIONTEST_H

#include "smtsolver/foundation/Exception.h"

namespace brox {

class TerminationTest {
 public:
  class terminated : public Exception {
   public:
    terminated() : Exception("user-requested termination", true) {}
  };

  virtual ~TerminationTest() = default;
  virtual bool operator()() const = 0;
};

}  // namespace brox

#endif

// C++ access behind a flat handle, for tests and the benchmark driver only:
// they reach engines that no operating mode creates.
#ifndef IC3SMT_API_IC3SMT_TESTING_H
#define IC3SMT_API_IC3SMT_TESTING_H

#include "ic3smt/ic3smt.h"

namespace brox::ic3 {
class Environment;
}

// The facade of the handle, owned by it; null for the null handle.
brox::ic3::Environment* brox_ic3_environment(brox_ic3 ic3);

#endif

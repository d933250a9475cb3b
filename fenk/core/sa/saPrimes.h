// Prime implicants of a Boolean function on decision diagrams.
#ifndef FENK_CORE_SA_SAPRIMES_H
#define FENK_CORE_SA_SAPRIMES_H

#include <vector>

#include "korvu/core/dd/dd.h"

// A cover of the 0/1 ADD f by prime implicants, as ADD cubes that the
// caller frees: repeatedly the largest cube of the part of f not yet
// covered is expanded into a prime of f. Not necessarily every prime. The
// constant FALSE gives no cube, TRUE the one empty cube.
std::vector<add_ptr> compute_primes(DDMgr_ptr dd, add_ptr f);

#endif

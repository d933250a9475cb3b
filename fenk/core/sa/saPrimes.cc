/*
 * Converts the ADD to a BDD for the prime computation, turns each prime back into an ADD and frees
 * the intermediates.
 */
#include "fenk/core/sa/saPrimes.h"

#include "korvu/core/utils/array.h"

std::vector<add_ptr> compute_primes(DDMgr_ptr dd, add_ptr f) {
  bdd_ptr b = add_to_bdd(dd, f);
  array_t* primes = bdd_compute_primes(dd, b);
  std::vector<add_ptr> cubes;
  for (int i = 0; i < array_n(primes); ++i) {
    bdd_ptr p = array_fetch(bdd_ptr, primes, i);
    cubes.push_back(bdd_to_add(dd, p));
    bdd_free(dd, p);
  }
  array_free(primes);
  bdd_free(dd, b);
  return cubes;
}

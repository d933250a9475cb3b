// Simulated annealing.
#include "bddpkg/BdpInt.h"

// Until annealing lands, plain sifting stands in.
int bdpAnnealing(BdpManager* dd, int lower, int upper) {
  return bdpSifting(dd, lower, upper);
}

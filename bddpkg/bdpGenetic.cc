// Genetic reordering.
#include "bddpkg/BdpInt.h"

// Until genetic reordering lands, plain sifting stands in.
int bdpGa(BdpManager* dd, int lower, int upper) {
  return bdpSifting(dd, lower, upper);
}

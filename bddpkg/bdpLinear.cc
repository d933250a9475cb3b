// Linear sifting.
#include "bddpkg/BdpInt.h"

// Until linear sifting lands, plain sifting stands in.
int bdpLinearAndSifting(BdpManager* dd, int lower, int upper) {
  return bdpSifting(dd, lower, upper);
}

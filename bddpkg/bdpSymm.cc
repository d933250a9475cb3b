// Symmetric sifting.
#include "bddpkg/BdpInt.h"

// Until symmetric sifting lands, plain sifting stands in.
int bdpSymmSifting(BdpManager* dd, int lower, int upper) {
  return bdpSifting(dd, lower, upper);
}
int bdpSymmSiftingConv(BdpManager* dd, int lower, int upper) {
  return bdpSifting(dd, lower, upper);
}

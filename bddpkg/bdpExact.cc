// Exact reordering.
#include "bddpkg/BdpInt.h"

// Until exact reordering lands, plain sifting stands in.
int bdpExact(BdpManager* dd, int lower, int upper) {
  return bdpSifting(dd, lower, upper);
}

// Window permutation.
#include "bddpkg/BdpInt.h"

// Until window permutation lands, plain sifting stands in.
int bdpWindowReorder(BdpManager* dd, int low, int high, BdpReorderMethod) {
  return bdpSifting(dd, low, high);
}

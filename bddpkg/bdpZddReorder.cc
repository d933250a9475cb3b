// ZDD variable reordering.
#include "bddpkg/BdpInt.h"

// Until ZDD reordering lands, the ZDD order is left as it is.
int bdpZddAlignToBdd(BdpManager*) {
  return 1;
}

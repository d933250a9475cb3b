#include "smtsolver/la/LaProof.h"

namespace brox::la {

const QNumber LaComb::one(1);

}  // namespace brox::la

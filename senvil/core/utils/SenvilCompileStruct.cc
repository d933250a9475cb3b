/*
 * Keeps the step bits in one heap-allocated word that starts at 0; setting replaces the whole
 * word, so a caller adding 2 to 1 must write 3.
 */
#include "senvil/core/utils/SenvilCompileStruct.h"

struct SenvilCompileStruct_TAG {
  unsigned status = 0;
};

SenvilCompileStruct_ptr SenvilCompileStruct_create() {
  return new SenvilCompileStruct_TAG();
}

void SenvilCompileStruct_destroy(SenvilCompileStruct_ptr self) {
  delete self;
}

void SenvilCompileStruct_set_status(SenvilCompileStruct_ptr self, unsigned status) {
  self->status = status;
}

unsigned SenvilCompileStruct_get_status(SenvilCompileStruct_ptr self) {
  return self->status;
}

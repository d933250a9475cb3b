// The bit set of the hybrid pipeline steps performed: 1 a zemo model has
// been read, 2 the hybrid network built, 4 the asynchronous discrete
// network, 16 the synchronous one, 32 the discrete state machine.
#ifndef SENVIL_CORE_UTILS_SENVIL_COMPILE_STRUCT_H
#define SENVIL_CORE_UTILS_SENVIL_COMPILE_STRUCT_H

typedef struct SenvilCompileStruct_TAG* SenvilCompileStruct_ptr;

enum { SENVIL_COMPILE_READ = 1 };

SenvilCompileStruct_ptr SenvilCompileStruct_create();
void SenvilCompileStruct_destroy(SenvilCompileStruct_ptr self);  // null is fine
void SenvilCompileStruct_set_status(SenvilCompileStruct_ptr self, unsigned status);
unsigned SenvilCompileStruct_get_status(SenvilCompileStruct_ptr self);

#endif

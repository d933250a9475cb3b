// The zemo writer: a hierarchy of SenvilHrcNodes written as a zemo model
// that the zemo reader reads back to the same hierarchy.
#ifndef SENVIL_CORE_HRC_DUMPERS_HRC_DUMPER_ZEMO_H
#define SENVIL_CORE_HRC_DUMPERS_HRC_DUMPER_ZEMO_H

#include <cstdio>

#include "korvu/core/hrc/dumpers/HrcDumper.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilHrcNode_TAG* SenvilHrcNode_ptr;

// The snippets of the hybrid sections, beside the core's.
enum {
  HDS_SENVIL_SYNC = 41,
  HDS_SENVIL_EVENT = 42,
  HDS_SENVIL_FLOW = 43,
  HDS_SENVIL_URGENT = 44,
  HDS_SENVIL_EXPLICIT_FLOW = 45,
};

// The dumper writes to the stream; destroying it (HrcDumper_destroy)
// closes the stream unless it is the standard output or error.
HrcDumper_ptr HrcDumperZemo_create(KorvuEnv_ptr env, FILE* stream);
void HrcDumperZemo_destroy(HrcDumper_ptr self);

// Writes the hierarchy under root. What zemo cannot express (strong
// fairness, CTL, PSL and COMPUTE properties) fails the write through the
// error manager, naming it.
void SenvilHrc_DumpModel(SenvilHrcNode_ptr root, HrcDumper_ptr dumper);

// Writes the hierarchy to stream with a dumper of its own, released also
// when the write fails; the stream is closed unless it is the standard
// output or error.
void SenvilHrc_write_zemo(SenvilHrcNode_ptr root, FILE* stream);

#endif

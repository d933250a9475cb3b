// The HRELTL text writer: an Hreltl object as sections without a module
// header, HRELTL properties as CONSTRAINT items, event variables of type
// "event"; everything else as the extended SMV writer writes it. An output
// format only: the HRELTL reader accepts a smaller syntax.
#ifndef SENVIL_CORE_HRELTL_DUMPERS_HRC_DUMPER_HRELTL_H
#define SENVIL_CORE_HRELTL_DUMPERS_HRC_DUMPER_HRELTL_H

#include <cstdio>

#include "korvu/core/hrc/dumpers/HrcDumper.h"
#include "senvil/core/hreltl/Hreltl.h"

// Destroyed with HrcDumper_destroy, which closes the stream unless it is
// the standard output or error.
HrcDumper_ptr HrcDumperHreltl_create(KorvuEnv_ptr env, FILE* stream);
// Writes the object with the writer (any hierarchy dumper).
void HreltlHrc_DumpModel(Hreltl_ptr hreltl, HrcDumper_ptr dumper);

#endif

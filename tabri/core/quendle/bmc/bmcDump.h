// SMT BMC problems written to files in SMT-LIB 1 or 2 before (or instead
// of) solving them, named from a template with the macros @F (model file),
// @f (its base name), @k (bound), @l (loopback), @n (property index) and
// @@ (an at-sign).
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_DUMP_H
#define TABRI_CORE_QUENDLE_BMC_BMC_DUMP_H

#include <cstddef>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

#define BROX_BMC_DUMP_NONE 0
#define BROX_BMC_DUMP_SMTLIB1 1
#define BROX_BMC_DUMP_SMTLIB2 2
// The buffer size every caller of the expansion uses.
#define BROX_BMC_DUMP_PATH_SIZE 4096

// Null gives BROX_BMC_DUMP_NONE; "smtlib1" and "smtlib2" in any case;
// anything else is an internal error.
int brox_bmc_string_to_dump_format(KorvuEnv_ptr env, const char* name);
// The name of a code; an unknown code is an internal error.
const char* brox_bmc_dump_format_to_string(KorvuEnv_ptr env, int code);
// The template expanded, then the suffix, then "." and the extension
// (each when given), into the caller's buffer.
void brox_bmc_dump_expand_filename(KorvuEnv_ptr env, int k, int l, int prop_index,
                                   const char* dump_template, const char* suffix,
                                   const char* extension, char* buffer, size_t size);
// 0, or the system error number of a failed write (after a warning on the
// output stream); the caller goes on.
int brox_bmc_dump_to_file(BroxEnc_ptr enc, node_ptr expr, const char* path, int code);

#endif

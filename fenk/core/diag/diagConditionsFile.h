// The diagnosability conditions file: CONDITION_L and CONDITION_R lines,
// each pair followed by RESTRICTION, CONTEXT_L, CONTEXT_R lines and at most
// one CONTEXT_LTL line, every expression written over the names of the
// model as read and resolved in the left copy, the right copy or both.
//
// Ownership: the list Diag_parseConditionsFile returns is the caller's,
// with its conditions. Errors: one message with the file's line number on
// the error stream, null, nothing left behind; the reader touches no store.
#ifndef FENK_CORE_DIAG_DIAG_CONDITIONS_FILE_H
#define FENK_CORE_DIAG_DIAG_CONDITIONS_FILE_H

#include "fenk/core/diag/DiagCondition.h"
#include "korvu/core/utils/Slist.h"

enum DiagLdcLineType {
  DIAG_LDC_NONE,
  DIAG_LDC_CONDITION_L,
  DIAG_LDC_CONDITION_R,
  DIAG_LDC_RESTRICTION,
  DIAG_LDC_CONTEXT_LTL,
  DIAG_LDC_CONTEXT_L,
  DIAG_LDC_CONTEXT_R,
};

Slist_ptr Diag_parseConditionsFile(KorvuEnv_ptr env, const char* path, bool skip_restrictions,
                                   bool skip_contexts);
DiagLdcLineType identify_ldc_line_type(const char* line);
bool preconditions_for_LDC_are_met(KorvuEnv_ptr env, const char* path,
                                   const DiagLoadOptions* options);
bool validate_diag_conditions(KorvuEnv_ptr env, Slist_ptr conditions,
                              const DiagLoadOptions* options);

#endif

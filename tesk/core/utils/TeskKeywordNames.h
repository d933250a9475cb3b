// A kyv name may be a keyword of the languages the contract tool writes its
// models in (a port named "process" or "self" is fine in kyv, not in SMV):
// such a model could not be read back, and its names would no longer match
// the specification's. The writers refuse the model before writing it.
#ifndef TESK_CORE_UTILS_TESK_KEYWORD_NAMES_H
#define TESK_CORE_UTILS_TESK_KEYWORD_NAMES_H

#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskSpec.h"

// SMV_TIMED is SMV after a time-domain directive, where "time" and "clock"
// are keywords too.
enum class TeskModelLanguage { SMV, SMV_TIMED, HRELTL, ZEMO };

// The language a writer uses in the current time domain: SMV in discrete
// time, timed SMV in timed time, and hybrid (zemo or HRELTL, as the writer
// has it) in hybrid time.
TeskModelLanguage Tesk_written_language(KorvuEnv_ptr env, TeskModelLanguage hybrid);

// Fails the command through the error manager, naming the first name of the
// component, of its subcomponents' types (recursively), of their ports,
// parameters, defines, subcomponent instances and enumeration values that is
// a keyword of the language. A null component stands for the whole
// specification. A flat model (a proof obligation) names no component type:
// without type_names_written only the names it does carry are looked at.
void Tesk_refuse_keyword_names(TeskSpec_ptr spec, TeskComponent_ptr component,
                               TeskModelLanguage language, bool type_names_written = true);

#endif

// The result writers ("dumpers") turn the events of a check run into text
// lines on the environment's output stream and XML elements of the result
// document, by the output manager's format, and choose the trace plugin
// that prints the counterexamples of the run. This is their base class.
#ifndef TESK_CORE_DUMPERS_TESK_CHECK_DUMPER_H
#define TESK_CORE_DUMPERS_TESK_CHECK_DUMPER_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"

typedef struct TeskCheckDumper_TAG* TeskCheckDumper_ptr;

#define TESK_CHECK_DUMPER(x) (reinterpret_cast<TeskCheckDumper_ptr>(x))

// Starts a run: remembers the default trace plugin, opens "TeskResult"
// (checkType, an empty timestamp) in the XML formats and runs the begin
// action with arg, then the subclass's choice of trace plugin.
void TeskCheckDumper_begin(TeskCheckDumper_ptr self, const char* check_type, void* arg);
// Ends a run: closes what begin opened (XML), runs the end action (text
// formats) and restores the default trace plugin.
void TeskCheckDumper_end(TeskCheckDumper_ptr self);
// Begun and not ended yet. A writer destroyed in that state (its run ended
// by a failure) restores the trace plugins as end would, and writes nothing.
bool TeskCheckDumper_has_begun(const TeskCheckDumper_ptr self);
KorvuEnv_ptr TeskCheckDumper_get_env(const TeskCheckDumper_ptr self);
// The run's format shows text (formats 1 and 2).
bool TeskCheckDumper_prints_text(const TeskCheckDumper_ptr self);

#endif

/*
 * Logs the start and stop of the automata package and reports the errors that its other parts
 * share. Five reporters pass through one helper, which formats the text and raises it as an
 * internal error. The one for SERE operators prints to the error stream and then exits through the
 * error manager with code 1.
 */
#include "tabri/core/automata/automata.h"

#include <string>

#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/utils/tabriLog.h"

void Automata_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the Automata package... \n");
}

void Automata_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the Automata package... \n");
}

void Automata_reset(KorvuEnv_ptr env) {
  Automata_quit(env);
  Automata_init(env);
}

namespace {

// The message formatted into its own buffer, then reported as "%s".
template <typename... Args>
[[noreturn]] void internal(ErrorMgr_ptr errmgr, const char* fmt, Args... args) {
  // With a null buffer of size 0, snprintf only returns the length needed, terminator excluded:
  // "Unknown type of label: 7 " gives 25. A negative result, meaning a formatting error, is taken
  // as length 0.
  const int n = snprintf(nullptr, 0, fmt, args...);
  std::string text(static_cast<size_t>(n < 0 ? 0 : n), '\0');
  // The extra 1 leaves room for the terminator, which lands on the string's own closing null;
  // without it the last character would be cut.
  snprintf(text.data(), text.size() + 1, fmt, args...);
  ErrorMgr_internal_error(errmgr, "%s", text.c_str());
}

}  // namespace

void automata_error_unknown_label_type(ErrorMgr_ptr errmgr, int type) {
  internal(errmgr, "%s: %d ", "Unknown type of label", type);
}

void automata_error_null_output_file(ErrorMgr_ptr errmgr) {
  internal(errmgr, "%s ", "File point is NULL");
}

void automata_error_wrong_label_type(ErrorMgr_ptr errmgr, int old_type, int new_type) {
  internal(errmgr, "%s- old %d and new %d", "Different label types used in an operation", old_type,
           new_type);
}

void automata_error_unknown_algorithm_type(ErrorMgr_ptr errmgr, int type) {
  internal(errmgr, "%s: %d ", "Unknown type of algorithm", type);
}

void automata_error_unknown_reduction_algo_type(ErrorMgr_ptr errmgr, int type) {
  internal(errmgr, "%s: %d ", "Unknown type of reduction algorithm", type);
}

void automata_error_unknown_sere_operator(ErrorMgr_ptr errmgr, int kind) {
  StreamMgr_print_error(ErrorMgr_get_stream_manager(errmgr), "%s: %d \n",
                        "Unknown operator in sere", kind);
  ErrorMgr_korvu_exit(errmgr, 1);
}

// Named CPU timers kept in the environment for benchmarks: multi-lap
// timers (one duration per closed lap), snapshots of them, and simple
// timers. Durations are CPU milliseconds. Each lives from its init to its
// quit call; the environment holds it under the caller's name.
#ifndef TABRI_CORE_QE_UTILS_QE_TIMERS_H
#define TABRI_CORE_QE_UTILS_QE_TIMERS_H

#include <cstdio>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void Qe_utils_init_mtimer(KorvuEnv_ptr env, const char* name);
void Qe_utils_quit_mtimer(KorvuEnv_ptr env, const char* name);
void Qe_utils_start_mtimer(KorvuEnv_ptr env, const char* name);
void Qe_utils_lap_mtimer(KorvuEnv_ptr env, const char* name);
void Qe_utils_stop_mtimer(KorvuEnv_ptr env, const char* name);
void Qe_utils_reset_mtimer(KorvuEnv_ptr env, const char* name);
void Qe_utils_print_mtimer(KorvuEnv_ptr env, const char* name, FILE* out);

void Qe_utils_init_mtimer_snapshot(KorvuEnv_ptr env, const char* name);
// Appends the current total and laps of the timer name to the list.
void Qe_utils_take_mtimer_snapshot(KorvuEnv_ptr env, const char* name, const char* list);
void Qe_utils_print_mtimer_snapshot(KorvuEnv_ptr env, const char* list, FILE* out);
void Qe_utils_quit_mtimer_snapshot(KorvuEnv_ptr env, const char* list);

void Qe_utils_init_timer(KorvuEnv_ptr env, const char* name);
void Qe_utils_quit_timer(KorvuEnv_ptr env, const char* name);
void Qe_utils_start_timer(KorvuEnv_ptr env, const char* name);
void Qe_utils_stop_timer(KorvuEnv_ptr env, const char* name);
void Qe_utils_reset_timer(KorvuEnv_ptr env, const char* name);
// "<model file base name> # <total> \n".
void Qe_utils_print_timer(KorvuEnv_ptr env, const char* name, FILE* out);

// The argument handling of a benchmark-printing command: "-w FILE" or
// "-a FILE" names a file to write or append to. The printer runs on the
// output stream and, with a file, on the file. 0, or 1 after "Bad usage of
// %s." for a second file option or any other option; a file that cannot
// be opened is reported and gives 1.
int Qe_utils_cmd_benchmark(void (*printer)(KorvuEnv_ptr env, FILE* out), KorvuEnv_ptr env, int argc,
                           char** argv);

#endif

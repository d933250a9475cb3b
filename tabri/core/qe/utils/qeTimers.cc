/*
 * Keeps benchmark timers as values of the environment, so each call finds its timer again by name
 * instead of holding a pointer. Init stores a heap object under the name, the calls in between
 * look it up and cast it back, and quit removes and frees it. Lap timers sit on one running total
 * and store the differences between successive readings; a snapshot copies the total and the laps
 * into a separately named list. The command helper at the end handles options and streams and
 * leaves the printing to its callback.
 */
#include "tabri/core/qe/utils/qeTimers.h"

#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/TimerBench.h"
#include "korvu/core/utils/utils.h"

namespace {

struct QeMultiTimer {
  TimerBench_ptr timer;
  std::vector<long> laps;  // one duration per closed lap, in order
  long last = 0;           // the total when the last lap closed
};

struct QeTimerSnapshot {
  long total;
  std::vector<long> laps;
};

using SnapshotList = std::vector<QeTimerSnapshot>;

// The environment stores untyped pointers and the cast checks nothing, so T must be the type that
// init stored under this name, and the call must come between init and quit.
template <typename T>
T* lookup(KorvuEnv_ptr env, const char* name) {
  return static_cast<T*>(KorvuEnv_get_value(env, name));
}

void close_lap(QeMultiTimer* t) {
  TimerBench_stop(t->timer);
  const long total = static_cast<long>(TimerBench_get_time(t->timer));
  // The timer's total keeps growing over the laps, so a lap is the growth since the previous
  // close: totals of 30 and then 75 give laps of 30 and 45.
  t->laps.push_back(total - t->last);
  t->last = total;
}

void print_laps(FILE* out, const char* head, const std::vector<long>& laps) {
  int i = 1;
  for (long lap : laps) fprintf(out, "MTIMER %s # lap %d # %ld ms\n", head, i++, lap);
}

}  // namespace

void Qe_utils_init_mtimer(KorvuEnv_ptr env, const char* name) {
  auto* t = new QeMultiTimer{TimerBench_create(name), {}, 0};
  KorvuEnv_set_value(env, name, t);
}

void Qe_utils_quit_mtimer(KorvuEnv_ptr env, const char* name) {
  auto* t = static_cast<QeMultiTimer*>(KorvuEnv_remove_value(env, name));
  if (t == nullptr) return;
  TimerBench_destroy(t->timer);
  delete t;
}

void Qe_utils_start_mtimer(KorvuEnv_ptr env, const char* name) {
  TimerBench_start(lookup<QeMultiTimer>(env, name)->timer);
}

void Qe_utils_lap_mtimer(KorvuEnv_ptr env, const char* name) {
  auto* t = lookup<QeMultiTimer>(env, name);
  close_lap(t);
  // Closing the lap stopped the timer; without this restart the next lap would measure nothing.
  TimerBench_start(t->timer);
}

void Qe_utils_stop_mtimer(KorvuEnv_ptr env, const char* name) {
  close_lap(lookup<QeMultiTimer>(env, name));
}

void Qe_utils_reset_mtimer(KorvuEnv_ptr env, const char* name) {
  auto* t = lookup<QeMultiTimer>(env, name);
  TimerBench_reset(t->timer);
  t->laps.clear();
  // Must go back to zero with the total: if it stayed at 75, a first lap of 20 after the reset
  // would be recorded as -55.
  t->last = 0;
}

void Qe_utils_print_mtimer(KorvuEnv_ptr env, const char* name, FILE* out) {
  auto* t = lookup<QeMultiTimer>(env, name);
  fprintf(out, "MTIMER %s # tot # %ld ms\n", name,
          static_cast<long>(TimerBench_get_time(t->timer)));
  print_laps(out, name, t->laps);
}

void Qe_utils_init_mtimer_snapshot(KorvuEnv_ptr env, const char* name) {
  KorvuEnv_set_value(env, name, new SnapshotList());
}

void Qe_utils_take_mtimer_snapshot(KorvuEnv_ptr env, const char* name, const char* list) {
  auto* t = lookup<QeMultiTimer>(env, name);
  // The laps are copied into the entry, so a later lap or reset of the timer leaves the snapshot
  // as it was.
  lookup<SnapshotList>(env, list)->push_back(
      {static_cast<long>(TimerBench_get_time(t->timer)), t->laps});
}

void Qe_utils_print_mtimer_snapshot(KorvuEnv_ptr env, const char* list, FILE* out) {
  int i = 1;
  for (const QeTimerSnapshot& s : *lookup<SnapshotList>(env, list)) {
    fprintf(out, "MTIMER %s.%d # tot # %ld ms\n", list, i, s.total);
    int j = 1;
    for (long lap : s.laps) fprintf(out, "MTIMER %s.%d # lap %d # %ld ms\n", list, i, j++, lap);
    ++i;
  }
}

void Qe_utils_quit_mtimer_snapshot(KorvuEnv_ptr env, const char* list) {
  delete static_cast<SnapshotList*>(KorvuEnv_remove_value(env, list));
}

void Qe_utils_init_timer(KorvuEnv_ptr env, const char* name) {
  KorvuEnv_set_value(env, name, TimerBench_create(name));
}

void Qe_utils_quit_timer(KorvuEnv_ptr env, const char* name) {
  auto* t = static_cast<TimerBench_ptr>(KorvuEnv_remove_value(env, name));
  if (t != nullptr) TimerBench_destroy(t);
}

void Qe_utils_start_timer(KorvuEnv_ptr env, const char* name) {
  TimerBench_start(static_cast<TimerBench_ptr>(KorvuEnv_get_value(env, name)));
}

void Qe_utils_stop_timer(KorvuEnv_ptr env, const char* name) {
  TimerBench_stop(static_cast<TimerBench_ptr>(KorvuEnv_get_value(env, name)));
}

void Qe_utils_reset_timer(KorvuEnv_ptr env, const char* name) {
  TimerBench_reset(static_cast<TimerBench_ptr>(KorvuEnv_get_value(env, name)));
}

void Qe_utils_print_timer(KorvuEnv_ptr env, const char* name, FILE* out) {
  const char* input = get_input_file(node_env_options(env));
  const char* base = input != nullptr ? strrchr(input, '/') : nullptr;
  // The text after the last slash, so models/a.smv prints a.smv; a name without a slash is printed
  // whole, and no input file prints an empty name.
  base = base != nullptr ? base + 1 : (input != nullptr ? input : "");
  fprintf(out, "%s # %ld \n", base,
          static_cast<long>(
              TimerBench_get_time(static_cast<TimerBench_ptr>(KorvuEnv_get_value(env, name)))));
}

int Qe_utils_cmd_benchmark(void (*printer)(KorvuEnv_ptr env, FILE* out), KorvuEnv_ptr env, int argc,
                           char** argv) {
  StreamMgr_ptr streams = node_env_streams(env);
  const char* name = argc > 0 ? argv[0] : "";
  std::string path;
  const char* mode = nullptr;
  UtilsGetopt state;
  Utils_getopt_init(&state);
  for (int c; (c = Utils_getopt(&state, argc, argv, "w:a:e:")) != -1;) {
    // Option e passes the option string but is refused here like an unknown one; a mode already
    // set means a second file option.
    if ((c != 'w' && c != 'a') || mode != nullptr) {
      StreamMgr_print_error(streams, "Bad usage of %s.\n", name);
      return 1;
    }
    path = state.optarg;
    mode = c == 'w' ? "w" : "a";
  }
  // Runs before the file is opened, so the output stream gets its copy even when the open fails.
  // With a file the printer runs twice and must not use up what it prints.
  printer(env, StreamMgr_get_output_stream(streams));
  if (mode == nullptr) return 0;
  // The file was expected to open; a command reports it rather than
  // handing the printer no stream.
  FILE* out = fopen(path.c_str(), mode);
  if (out == nullptr) {
    StreamMgr_print_error(streams, "Cannot open file %s.\n", path.c_str());
    return 1;
  }
  printer(env, out);
  fclose(out);
  return 0;
}

/*
 * Runs a property check in a child process and turns its answer into a status and a trace. The
 * entry point converts the property to a circuit and starts the program with communicate as the
 * parent's side of the pipes: it writes the circuit, closes that pipe, follows the progress
 * messages and, once a solution is announced, reads the verdict and witness. What it learns is
 * left in a shared context record, from which the entry point sets the property's status and
 * builds the trace. The stream, progress and bound-map helpers keep no state of their own between
 * calls, so another flavour can use them with its own context.
 */
#include "tabri/core/ic3/ic3Portfolio.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "quorvex/aiger/Aiger.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/aig/smv2aig.h"

namespace {

// Longer engine names are cut, both when announced as the winner and in a trace description.
constexpr size_t kEngineNameMax = 80;

// Filled in by communicate and read afterwards by the entry point, whose clean-up frees the
// converter and the bounds. The verdict stays -1 until a number has been read.
struct PortfolioCtx {
  KorvuEnv_ptr env = nullptr;
  Smv2Aig_ptr converter = nullptr;
  int verdict = -1;
  Ic3ParBoundMap bounds = nullptr;
  std::vector<int> witness;  // ends with two 0 when complete
  bool has_witness = false;
  std::string engine;
};

// The format must fit the mode: two strings when text is given, a string and an integer for
// with_value, else one string; text wins over with_value. The flush makes progress visible while
// the child is still running.
void say(KorvuEnv_ptr env, const char* fmt, const char* name, int value, bool with_value,
         const char* text = nullptr) {
  StreamMgr_ptr streams = node_env_streams(env);
  if (text != nullptr) {
    StreamMgr_print_output(streams, fmt, name, text);
  } else if (with_value) {
    StreamMgr_print_output(streams, fmt, name, value);
  } else {
    StreamMgr_print_output(streams, fmt, name);
  }
  fflush(StreamMgr_get_output_stream(streams));
}

// Consumes the first non-blank character as well; the caller has to push it back.
int skip_blanks(FILE* f) {
  int c;
  do {
    c = fgetc(f);
  } while (c != EOF && isspace(c));
  return c;
}

// The result channel: 1 after the verdict (and witness), -1 on failure.
int read_result(PortfolioCtx& ctx, FILE* out, bool live) {
  if (fscanf(out, "%d", &ctx.verdict) != 1) {
    ctx.verdict = -1;
    return -1;
  }
  // A witness is looked for after a verdict of 1; another number, 0 included, is a complete answer
  // by itself.
  if (ctx.verdict != 1) return 1;
  std::vector<int> w;
  w.reserve(8);
  unsigned number = 0;
  bool previous_zero = false;
  bool first = true;
  // For 2 5 0 7 0 0 the first 0 closes the step 2 5, the 7 resets the flag and the last two zeros
  // end the loop; all six numbers are kept. A live witness 0 4 0 0 keeps its leading 0 as
  // loop-back index without counting it as a terminator.
  for (;;) {
    if (fscanf(out, "%u", &number) != 1) {
      // Nothing at all: a verdict without witness; cut short: a failure.
      return w.empty() ? 1 : -1;
    }
    w.push_back(static_cast<int>(number));
    // The loop-back index of a live witness is no literal.
    if (live && first) {
      first = false;
      continue;
    }
    first = false;
    if (number == 0) {
      if (previous_zero) break;
      previous_zero = true;
    } else {
      previous_zero = false;
    }
  }
  ctx.witness = std::move(w);
  ctx.has_witness = true;
  return 1;
}

struct ReaderData {
  PortfolioCtx* ctx;
  bool live;
};

// Returns 1 for a full answer, 0 when the progress channel ended without a solution and -1 on
// failure. The circuit is written completely before reading starts, which relies on the child
// taking in its whole input before it writes; otherwise both sides could block on full pipes.
int communicate(int in_fd, int out_fd, int err_fd, void* data) {
  auto* rd = static_cast<ReaderData*>(data);
  PortfolioCtx& ctx = *rd->ctx;
  FILE *in, *out, *err;
  if (!ic3_par_open_streams(in_fd, out_fd, err_fd, &in, &out, &err)) return -1;
  const bool written = Smv2Aig_dump(ctx.converter, in, false);
  // Closing gives the child its end of file. It is also where an error in flushing buffered data
  // shows up, so its result counts as much as the dump's.
  const bool closed = fclose(in) == 0;
  int result = -1;
  if (written && closed) {
    const int progress = ic3_par_read_progress(ctx.env, err, ctx.bounds, false, &ctx.engine);
    fclose(err);
    err = nullptr;
    result = progress == 1 ? read_result(ctx, out, rd->live) : progress;
  }
  // Still open when the write failed; the null set above prevents a second fclose after a
  // successful one.
  if (err != nullptr) fclose(err);
  fclose(out);
  ctx.bounds->clear();
  return result;
}

}  // namespace

// The streams are opened in a chain, each after the one before succeeded, so a non-null *out means
// that all three are open.
bool ic3_par_open_streams(int in_fd, int out_fd, int err_fd, FILE** in, FILE** out, FILE** err) {
  *in = fdopen(in_fd, "wb");
  *err = *in != nullptr ? fdopen(err_fd, "r") : nullptr;
  *out = *err != nullptr ? fdopen(out_fd, "r") : nullptr;
  if (*out != nullptr) return true;
  // A stream owns its descriptor and takes it along in fclose; a descriptor that never got a
  // stream is closed directly. *out is null on this path, so out_fd is still a bare descriptor.
  // The caller must neither close nor use anything after false.
  if (*in != nullptr) {
    fclose(*in);
  } else {
    close(in_fd);
  }
  if (*err != nullptr) {
    fclose(*err);
  } else {
    close(err_fd);
  }
  close(out_fd);
  return false;
}

// Printing walks in pairs and stops at the first null, releasing walks string by string, so an
// unpaired last entry is freed although not printed. The strings go before the array that holds
// them.
void ic3_print_statistics(KorvuEnv_ptr env, char** stats, void (*release)(void*)) {
  if (stats == nullptr) return;
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "IC3 statistics:\n");
  for (char** p = stats; p[0] != nullptr && p[1] != nullptr; p += 2) {
    StreamMgr_print_output(streams, "%s = %s\n", p[0], p[1]);
  }
  for (char** p = stats; *p != nullptr; ++p) release(*p);
  release(stats);
  fflush(StreamMgr_get_output_stream(streams));
}

// Handles one message per turn, told apart by its first character. The loop is left by break, not
// return, so that the line buffer reused across messages is freed at the end.
int ic3_par_read_progress(KorvuEnv_ptr env, FILE* err, Ic3ParBoundMap bounds, bool engine_errors,
                          std::string* engine) {
  char* line = nullptr;
  size_t capacity = 0;
  int result = 0;
  for (;;) {
    const int kind = fgetc(err);
    if (kind == EOF) break;
    if (kind == 'u') {
      int bound = 0;
      int c = EOF;
      // For "u 12 foo" this reads 12, skips the blank, puts the f back and takes foo up to the
      // newline. End of file before the name makes the message malformed.
      if (fscanf(err, "%d", &bound) != 1 || (c = skip_blanks(err)) == EOF) {
        result = -1;
        break;
      }
      ungetc(c, err);
      if (!ic3_par_getline(err, &line, &capacity)) {
        result = -1;
        break;
      }
      if (ic3_par_boundmap_update(bounds, line, bound)) {
        say(env, "-- engine %s reached bound %d\n", line, bound, true);
      }
    } else if (kind == 'e' && engine_errors) {
      // The single fgetc drops the separator. With engine_errors unset this message falls to the
      // last branch and is refused.
      if (fgetc(err) == EOF || !ic3_par_getline(err, &line, &capacity)) {
        result = -1;
        break;
      }
      // Splits "foo out of memory" at its first blank into engine foo and message "out of memory";
      // a line without a blank is an engine with an empty message.
      char* blank = strchr(line, ' ');
      const char* message = "";
      if (blank != nullptr) {
        *blank = '\0';
        message = blank + 1;
      }
      if (strcmp(message, "error computing counterexample trace") == 0) {
        say(env, "-- engine %s could not compute a counterexample trace\n", line, 0, false);
        continue;
      }
      say(env, "-- engine %s internal error: %s\n", line, 0, false, message);
      result = -1;
      break;
    } else if (kind == '.') {
      if (fgetc(err) == EOF || !ic3_par_getline(err, &line, &capacity)) {
        result = -1;
        break;
      }
      say(env, "-- solution found by engine %s\n", line, 0, false);
      *engine = std::string(line).substr(0, kEngineNameMax);
      result = 1;
      break;
    } else {
      result = -1;
      break;
    }
  }
  free(line);
  return result;
}

// Relies on ErrorMgr_korvu_exit not coming back, as a null exe must not reach access. The returned
// string is a copy, so it does not depend on the handler keeping its text.
std::string ic3_par_program(KorvuEnv_ptr env, const char* who) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // The handler's own text.
  const char* exe = OptsHandler_get_string_option_value(node_env_options(env), "ic3.portfolio_exe");
  // Errors of the options and of the environment: no input line is at
  // fault.
  StreamMgr_ptr streams = node_env_streams(env);
  if (exe == nullptr) {
    StreamMgr_print_error(streams, "%s portfolio executable not set\n", who);
    ErrorMgr_korvu_exit(errors, 1);
  }
  if (access(exe, X_OK) != 0) {
    StreamMgr_print_error(streams, "%s portfolio executable '%s' not found\n", who, exe);
    ErrorMgr_korvu_exit(errors, 1);
  }
  return exe;
}

std::string ic3_par_trace_description(const std::string& engine) {
  std::string name = engine.substr(0, kEngineNameMax);
  // toupper is undefined for negative values, which a plain char can hold for non-ASCII letters,
  // hence the cast to unsigned char.
  for (char& ch : name) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  return name + " counterexample";
}

Ic3ParBoundMap ic3_par_boundmap_create() {
  return new std::map<std::string, int>();
}

// A stored 0 counts as no report, so whatever follows it is accepted. Reports 3, 3, 2, 5 of one
// engine give true, false, false, true and leave 5; a refused bound does not lower the stored one.
bool ic3_par_boundmap_update(Ic3ParBoundMap map, const char* engine, int bound) {
  auto it = map->find(engine);
  const int old = it == map->end() ? 0 : it->second;
  if (old != 0 && old >= bound) return false;
  (*map)[engine] = bound;
  return true;
}

void ic3_par_boundmap_destroy(Ic3ParBoundMap map) {
  delete map;
}

// The buffer stays the caller's, to be released with free even after a false, since it is
// allocated before the first read. Start with null and 0. An empty line and a last line without
// newline both return true.
bool ic3_par_getline(FILE* in, char** buffer, size_t* capacity) {
  if (*buffer == nullptr || *capacity == 0) {
    *capacity = 64;
    *buffer = static_cast<char*>(realloc(*buffer, *capacity));
  }
  size_t n = 0;
  int c = fgetc(in);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = fgetc(in)) {
    // Keeps one byte spare for the terminator: with capacity 64 and 63 characters stored, 64 >= 64
    // doubles it to 128 before the next character goes in.
    if (n + 1 >= *capacity) {
      *capacity *= 2;
      *buffer = static_cast<char*>(realloc(*buffer, *capacity));
    }
    (*buffer)[n++] = static_cast<char>(c);
  }
  (*buffer)[n] = '\0';
  return true;
}

Trace_ptr Ic3_aiger_check_property_portfolio(KorvuEnv_ptr env, Prop_ptr prop,
                                             const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  Prop_compute_ground_be_fsm(env, prop);
  BoolSexpFsm_ptr fsm = Prop_get_bool_sexp_fsm(prop);
  // A property without a Boolean model of its own is checked on the environment's.
  if (fsm == nullptr) fsm = fsm_env_bool_fsm(env);
  if (fsm == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "The boolean model must be built before.\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  PortfolioCtx ctx;
  ctx.env = env;
  ctx.converter = Smv2Aig_create(enc, fsm);
  ctx.bounds = ic3_par_boundmap_create();
  // Called on the normal path and before rethrowing, so the converter and the map are freed
  // whichever way the check ends.
  auto cleanup = [&] {
    ic3_par_boundmap_destroy(ctx.bounds);
    Smv2Aig_destroy(ctx.converter);
  };
  Trace_ptr trace = nullptr;
  try {
    Smv2Aig_set_property(ctx.converter, prop);
    const std::string path = ic3_par_program(env, "quorvex");
    const bool live = opts->is_liveness;
    // The argument array needs writable char pointers, so the words live in local strings that
    // outlast the run.
    std::string w0 = path, w1 = "--sat", w2 = "-c", w3 = live ? "live" : "single";
    char* argv[] = {w0.data(), w1.data(), w2.data(), w3.data(), nullptr};
    ReaderData rd{&ctx, live};
    const int r = brox_subprocess_popen(path.c_str(), argv, communicate, &rd, 7, nullptr);
    // Anything but 1 means no complete answer; the property's status has not been touched at this
    // point.
    if (r != 1) {
      StreamMgr_print_error(node_env_streams(env), "error %d while executing quorvex\n", r);
      ErrorMgr_korvu_exit(errors, 1);
    }
    // A verdict other than 0 or 1 leaves the status as it was. A violated property without a
    // witness is still marked false, and null is returned for the trace.
    if (ctx.verdict == 0) {
      Prop_set_status(prop, Prop_True);
    } else if (ctx.verdict == 1) {
      Prop_set_status(prop, Prop_False);
      if (opts->compute_cex && ctx.has_witness) {
        ctx.witness.push_back(0);  // a guard: the reader stops at two 0
        trace = ic3_aiger_create_trace(
            env, ctx.witness.data(), opts,
            quorvex::aiger_is_reencoded(Smv2Aig_get_aiger_manager(ctx.converter)),
            BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc)), ctx.converter);
        Trace_set_desc(trace, ic3_par_trace_description(ctx.engine).c_str());
        auto* traces = trace_env_trace_mgr(env);
        Prop_set_trace(prop, TraceMgr_register_trace(traces, trace) + 1);
      }
    }
  } catch (...) {
    cleanup();
    throw;
  }
  cleanup();
  return trace;
}

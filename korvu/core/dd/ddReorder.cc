// Reordering control and the package's tuning parameters.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/ddInt.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/node/node_env.h"

namespace {

// Method names by number; 1 (none) has the empty name, 20 none at all.
const char* const kMethodNames[] = {"same",
                                    "",
                                    "random",
                                    "random_pivot",
                                    "sift",
                                    "sift_converge",
                                    "symmetry_sift",
                                    "symmetry_sift_converge",
                                    "window2",
                                    "window3",
                                    "window4",
                                    "window2_converge",
                                    "window3_converge",
                                    "window4_converge",
                                    "group_sift",
                                    "group_sift_converge",
                                    "annealing",
                                    "genetic",
                                    "linear",
                                    "linear_converge",
                                    nullptr,
                                    "exact"};
// The count is 22: it spans the empty slot at 20, so it is the highest method number plus one and
// not the number of names. Both lookups below use it as their bound and must test a slot for null
// before reading it.
constexpr int kMethods = sizeof(kMethodNames) / sizeof(kMethodNames[0]);

// A name's position plus one is its action number, so the order of these strings matters:
// "enable_dyn_var_order" sits at position 1 and stands for action 2. Dd_action_str_to_enum and
// Dd_action_enum_to_str both depend on it.
const char* const kActionNames[] = {"disable_dyn_var_order", "enable_dyn_var_order",
                                    "force_dyn_var_order"};

const char kParamNote[] =
    "\nMore detailed information about the semantics "
    "and values of these parameters\n"
    "can be found in the documentation about the "
    "decision-diagram package.\n";

// Accepts a text only when strtol consumes all of it: "12" gives 12, while "12x" stops at the x
// and "abc" stops at its first letter, so both are refused. On failure *value may still have been
// written, so callers must look at the result first.
bool parse_long(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an error left by an earlier
  // call would otherwise reject a good number.
  errno = 0;
  *value = strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// Reads through the signed parser and checks the range before narrowing, so "-1" and "4294967296"
// are both refused instead of wrapping. *value is written only on success.
bool parse_unsigned(const std::string& text, unsigned* value) {
  long v = 0;
  if (!parse_long(text, &v) || v < 0 || v > static_cast<long>(0xffffffffu)) return false;
  *value = static_cast<unsigned>(v);
  return true;
}

bool parse_int(const std::string& text, int* value) {
  long v = 0;
  // The lower bound is -2147483648, written as a subtraction so that no literal goes beyond the
  // 32-bit range.
  if (!parse_long(text, &v) || v < -2147483647L - 1 || v > 2147483647L) return false;
  *value = static_cast<int>(v);
  return true;
}

bool parse_real(const std::string& text, double* value) {
  // An empty text has to be refused here: strtod would consume nothing and leave end on the
  // terminator, which the test below takes for success.
  if (text.empty()) return false;
  char* end = nullptr;
  *value = strtod(text.c_str(), &end);
  return *end == '\0';
}

// Only the exact lower-case words count; for other text, such as "Yes" or "1", the result is false
// and *value keeps what it held.
bool parse_switch(const std::string& text, bool* value) {
  if (text == "yes") {
    *value = true;
    return true;
  }
  if (text == "no") {
    *value = false;
    return true;
  }
  return false;
}

// Only warns. The callers in dd_set_parameters then go on to the next parameter, and the manager
// keeps the setting it had.
void illegal(FILE* stream, const std::string& name, const char* kind) {
  fprintf(stream, "Warning: In parameter \"%s\"\n", name.c_str());
  fprintf(stream, "Illegal type detected. %s expected\n", kind);
}

}  // namespace

// The position in the name table is the method number, so "sift" gives 4. Null, empty and unknown
// names all give REORDER_NONE, which means a caller cannot tell a misspelt name from no method.
int StringConvertToDynOrderType(const char* name) {
  if (name == nullptr || *name == '\0') return REORDER_NONE;
  for (int m = 0; m < kMethods; ++m) {
    // The slot at 20 is null and strcmp must not see it.
    if (kMethodNames[m] != nullptr && strcmp(kMethodNames[m], name) == 0) return m;
  }
  return REORDER_NONE;
}

// The inverse lookup. A number outside the table, or the nameless 20, ends the process, so callers
// must pass a number that has a name; 1 is accepted and gives the empty string.
const char* DynOrderTypeConvertToString(int method) {
  if (method < 0 || method >= kMethods || kMethodNames[method] == nullptr) {
    // Buffered output is pushed out first so that it comes before the error text when both streams
    // go to the same place.
    fflush(stdout);
    fprintf(stderr, "Fatal error: file %s, line %d\n%s\n", __FILE__, __LINE__,
            "unrecognized method");
    exit(1);
  }
  return kMethodNames[method];
}

// Linear sifting replaces a variable by its exclusive-or with its neighbour:
// every diagram keeps its function, but a variable no longer sits alone on
// one level, so quantifying it (which every image computation does) fails.
// The model checker therefore sifts in its place.
static BdpReorderMethod dd_usable_method(int method) {
  if (method == BDP_REORDER_LINEAR) return BDP_REORDER_SIFT;
  if (method == BDP_REORDER_LINEAR_CONVERGE) return BDP_REORDER_SIFT_CONVERGE;
  // Other numbers pass through unchanged, which relies on the method numbers being the values of
  // the package's own enumeration.
  return static_cast<BdpReorderMethod>(method);
}

void dd_autodyn_enable(DDMgr_ptr dd, int method) {
  Bdp_AutodynEnable(dd->dd, dd_usable_method(method));
}

void dd_autodyn_disable(DDMgr_ptr dd) {
  Bdp_AutodynDisable(dd->dd);
}

// Reduces the package's status to exactly 0 or 1, since bdd_enc_lock_reordering compares it with
// 1. The method is written whether or not reordering is on.
int dd_reordering_status(DDMgr_ptr dd, int* method) {
  BdpReorderMethod m = BDP_REORDER_SAME;
  const int status = Bdp_ReorderingStatus(dd->dd, &m);
  *method = static_cast<int>(m);
  return status != 0 ? 1 : 0;
}

// The status is dropped on purpose here: the method is returned even while dynamic reordering is
// off.
int dd_get_ordering_method(DDMgr_ptr dd) {
  int method = 0;
  dd_reordering_status(dd, &method);
  return method;
}

// Runs one reordering at once, with sifting in place of the linear methods. A result of 0 from the
// package means failure and is reported through dd_fail; other results go back to the caller.
int dd_reorder(DDMgr_ptr dd, int method, int min_size) {
  const int result = Bdp_ReduceHeap(dd->dd, dd_usable_method(method), min_size);
  if (result == 0) dd_fail(dd, "dd_reorder: reordering of ADD/BDD fails.");
  return result;
}

int dd_get_reorderings(DDMgr_ptr dd) {
  return Bdp_ReadReorderings(dd->dd);
}

// Carries out one of three actions and reports it on the environment's output stream. Enabling and
// disabling also update the options, so that these agree with the manager about whether reordering
// is on; forcing leaves the options alone.
int Dd_dynamic_var_ordering(KorvuEnv_ptr env, DDMgr_ptr dd, int method, int action) {
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  FILE* out = StreamMgr_get_output_stream(streams);
  switch (action) {
    case DD_REORDER_FORCE:
      fprintf(out, "Dynamic variable ordering forced ");
      // The name is looked up before the reordering starts, so a number without a name ends the
      // process here and never reaches the package.
      fprintf(out, "with method %s....\n", DynOrderTypeConvertToString(method));
      dd_reorder(dd, method, 10);
      break;
    case DD_REORDER_ENABLE:
      dd_autodyn_enable(dd, method);
      // The options and the message keep the method asked for, while the manager got the one
      // chosen by dd_usable_method: for "linear" the option records 18 and the manager sifts.
      set_reorder_method(opts, method);
      set_dynamic_reorder(opts);
      fprintf(out, "Dynamic variable ordering is enabled ");
      fprintf(out, "with method \"%s\".\n", DynOrderTypeConvertToString(method));
      break;
    case DD_REORDER_DISABLE: {
      int current = 0;
      // The manager, not the option, decides whether there is anything to turn off; when it is
      // already off the options are not touched.
      if (dd_reordering_status(dd, &current) == 0) {
        fprintf(out, "Dynamic variable ordering is already disabled.\n");
      } else {
        fprintf(out, "Dynamic variable ordering is disabled.\n");
        dd_autodyn_disable(dd);
        unset_dynamic_reorder(opts);
      }
      break;
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  return 0;
}

// Gives 1 to 3 for the known names and -1 for null or an unknown name, so 0 is never a result.
int Dd_action_str_to_enum(const char* name) {
  for (int a = 0; a < 3; ++a) {
    if (name != nullptr && strcmp(name, kActionNames[a]) == 0) return a + 1;
  }
  return -1;
}

// Numbers outside 1 to 3 give nullptr, which must not be passed on to a %s format.
const char* Dd_action_enum_to_str(int action) {
  return action >= 1 && action <= 3 ? kActionNames[action - 1] : nullptr;
}

// Works in two passes: it first copies the matching options into a map, then applies them in name
// order. A bad or unknown entry costs a warning on stream and does not stop the others.
int dd_set_parameters(DDMgr_ptr dd, OptsHandler_ptr opts, FILE* stream) {
  BdpManager* mgr = dd->dd;
  std::map<std::string, std::string> params;
  char* name = nullptr;
  char* value = nullptr;
  Opts_Gen_init(opts);
  while (Opts_Gen_next(opts, &name, &value)) {
    // Only options with this prefix belong to the package, and the four characters are cut off:
    // "BDD.Recombination threshold" becomes "Recombination threshold". A null value is stored as
    // empty text, which the parsers refuse, so it ends in a warning.
    if (name != nullptr && strncmp(name, "BDD.", 4) == 0) {
      params[name + 4] = value == nullptr ? "" : value;
    }
  }
  Opts_Gen_deinit(opts);

  // These remember the default methods until the entries that switch reordering on are reached.
  // They start at 0, the method named "same", for the case where no default was given.
  int bdd_method = 0;
  int zdd_method = 0;
  // The sorted order of the map matters: "Default BDD reordering method" comes before "Dynamic
  // reordering of BDDs enabled", so the method is known when reordering is switched on. The same
  // holds for the two ZDD entries. An unordered container would break this.
  for (const auto& entry : params) {
    // Named references rather than a structured binding: clang 14 (the
    // fuzzing build) cannot capture a binding in the lambdas below.
    const std::string& param = entry.first;
    const std::string& text = entry.second;
    unsigned u = 0;
    int i = 0;
    double r = 0;
    bool on = false;
    auto with_unsigned = [&](void (*set)(BdpManager*, unsigned)) {
      if (parse_unsigned(text, &u)) {
        set(mgr, u);
      } else {
        illegal(stream, param, "unsigned integer");
      }
    };
    auto with_int = [&](void (*set)(BdpManager*, int)) {
      if (parse_int(text, &i)) {
        set(mgr, i);
      } else {
        illegal(stream, param, "integer");
      }
    };
    auto with_switch = [&](void (*on_fun)(BdpManager*), void (*off_fun)(BdpManager*)) {
      if (parse_switch(text, &on)) {
        (on ? on_fun : off_fun)(mgr);
      } else {
        illegal(stream, param, "(yes,no)");
      }
    };

    if (param == "Hard limit for cache size") {
      with_unsigned(Bdp_SetMaxCacheHard);
    } else if (param == "Cache hit threshold for resizing") {
      with_unsigned(Bdp_SetMinHit);
    } else if (param == "Garbage collection enabled") {
      with_switch(Bdp_EnableGarbageCollection, Bdp_DisableGarbageCollection);
    } else if (param == "Limit for fast unique table growth") {
      with_unsigned(Bdp_SetLooseUpTo);
    } else if (param == "Maximum number of variables sifted per reordering") {
      // The text must be unsigned but the setter takes an int, so its type does not fit
      // with_unsigned and the steps are written out.
      if (parse_unsigned(text, &u)) {
        Bdp_SetSiftMaxVar(mgr, static_cast<int>(u));
      } else {
        illegal(stream, param, "unsigned integer");
      }
    } else if (param == "Maximum number of variable swaps per reordering") {
      if (parse_unsigned(text, &u)) {
        Bdp_SetSiftMaxSwap(mgr, static_cast<int>(u));
      } else {
        illegal(stream, param, "unsigned integer");
      }
    } else if (param == "Maximum growth while sifting a variable") {
      if (parse_real(text, &r)) {
        Bdp_SetMaxGrowth(mgr, r);
      } else {
        illegal(stream, param, "real");
      }
    } else if (param == "Dynamic reordering of BDDs enabled") {
      if (!parse_switch(text, &on)) {
        illegal(stream, param, "(yes,no)");
      } else if (on) {
        Bdp_AutodynEnable(mgr, dd_usable_method(bdd_method));
      } else {
        Bdp_AutodynDisable(mgr);
      }
    } else if (param == "Default BDD reordering method") {
      if (!parse_int(text, &i) || i < 0) {
        illegal(stream, param, "integer");
      } else {
        bdd_method = i;
        BdpReorderMethod current;
        // A new default reaches the manager at once only if reordering is already running.
        // Otherwise it stays in bdd_method, so that naming a method does not by itself switch
        // reordering on.
        if (Bdp_ReorderingStatus(mgr, &current)) {
          Bdp_AutodynEnable(mgr, dd_usable_method(i));
        }
      }
    } else if (param == "Dynamic reordering of ZDDs enabled") {
      if (!parse_switch(text, &on)) {
        illegal(stream, param, "(yes,no)");
      } else if (on) {
        // The ZDD method goes to the package as given; the replacement of linear sifting is made
        // for BDDs only.
        Bdp_AutodynEnableZdd(mgr, static_cast<BdpReorderMethod>(zdd_method));
      } else {
        Bdp_AutodynDisableZdd(mgr);
      }
    } else if (param == "Default ZDD reordering method") {
      if (!parse_int(text, &i)) {
        illegal(stream, param, "integer");
      } else {
        zdd_method = i;
        BdpReorderMethod current;
        if (Bdp_ReorderingStatusZdd(mgr, &current)) {
          Bdp_AutodynEnableZdd(mgr, static_cast<BdpReorderMethod>(i));
        }
      }
    } else if (param == "Realignment of ZDDs to BDDs enabled") {
      with_switch(Bdp_zddRealignEnable, Bdp_zddRealignDisable);
    } else if (param == "Realignment of BDDs to ZDDs enabled") {
      with_switch(Bdp_bddRealignEnable, Bdp_bddRealignDisable);
    } else if (param == "Dead nodes counted in triggering reordering") {
      with_switch(Bdp_TurnOnCountDead, Bdp_TurnOffCountDead);
    } else if (param == "Group checking criterion") {
      with_int(Bdp_SetGroupcheck);
    } else if (param == "Recombination threshold") {
      with_int(Bdp_SetRecomb);
    } else if (param == "Symmetry violation threshold") {
      with_int(Bdp_SetSymmviolation);
    } else if (param == "Arc violation threshold") {
      with_int(Bdp_SetArcviolation);
    } else if (param == "GA population size") {
      with_int(Bdp_SetPopulationSize);
    } else if (param == "Number of crossovers for GA") {
      with_int(Bdp_SetNumberXovers);
    } else {
      fprintf(stream, "Warning: Parameter %s not recognized.", param.c_str());
      fprintf(stream, " Ignored.\n");
    }
  }
  // The result is 1 even when some parameters were refused, so a caller learns of those only from
  // the warnings.
  return 1;
}

int dd_print_stats(KorvuEnv_ptr, DDMgr_ptr dd, FILE* stream) {
  Bdp_PrintInfo(dd->dd, stream);
  fputs(kParamNote, stream);
  return 0;
}

int Dd_set_bdd_parameters(KorvuEnv_ptr env, DDMgr_ptr dd, bool show) {
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  FILE* out = StreamMgr_get_output_stream(streams);
  dd_set_parameters(dd, opts, out);
  // Printed after the parameters are applied, so the figures show the values now in force.
  if (show) dd_print_stats(env, dd, out);
  return 0;
}

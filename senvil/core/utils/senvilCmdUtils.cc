/*
 * Helps commands of the hybrid pipeline check their preconditions and options, and reports
 * failures on the environment's error stream. The option parser compares the required step with
 * the compile status, then turns the option text into a database index and the index into a
 * property. The three lookups share one index-to-property helper, so a negative index from any of
 * them becomes null. Property type and repeated selection are judged in the option parser; the
 * lookups leave both to their callers.
 */
#include "senvil/core/utils/senvilCmdUtils.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/shell/cmd/propShell.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils.h"

namespace {

struct StepMessages {
  unsigned step;
  const char* missing;
  const char* performed;
};

constexpr StepMessages kSteps[] = {
    {1, "A model must be read before!\n", "A model has already been read!\n"},
    {2, "The network of hybrid processes must be built before!\n",
     "The network of hybrid processes has already been built!\n"},
    {4, "The network of (async) discrete processes must be built before!\n",
     "The (asynchronous) network of discrete processes has already been built!\n"},
    {16, "The network of (sync) discrete processes must be built before!\n",
     "The (synchronous) network of discrete processes has already been built!\n"},
    {32, "The discrete state machine must be built before!\n",
     "The discrete state machine has already been built!\n"},
};

// The step must equal one table entry exactly: a mask such as 3 matches neither 1 nor 2 and ends
// in the invalid-code macro. The reference outlives the call because the table is static.
const StepMessages& messages(unsigned step) {
  for (const StepMessages& m : kSteps)
    if (m.step == step) return m;
  UTIL_REACHED_INVALID_CODE();
}

// The steps done so far: none before the compile package made its record.
unsigned done_steps(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, SENVIL_ENV_COMPILE_STRUCT)) return 0;
  return SenvilCompileStruct_get_status(SenvilCompile_get_compile_struct(env));
}

void report(KorvuEnv_ptr env, const char* message) {
  StreamMgr_print_error(node_env_streams(env), "%s\n", message);
}

// A negative index stands for a failed parse or search and is turned into null before it can reach
// the database.
Prop_ptr prop_at(PropDbAccessor_ptr db, int index) {
  return index < 0 ? nullptr : PropDbAccessor_get_prop_at_index(db, index);
}

}  // namespace

void senvil_cmd_utils_missing_step_error(KorvuEnv_ptr env, unsigned step) {
  StreamMgr_print_error(node_env_streams(env), "%s\n", messages(step).missing);
}

void senvil_cmd_utils_already_performed_step_error(KorvuEnv_ptr env, unsigned step) {
  StreamMgr_print_error(node_env_streams(env), "%s\n", messages(step).performed);
}

// On failure the caller's bound keeps its old value. Zero is accepted.
bool senvil_cmd_utils_read_bmc_bound(KorvuEnv_ptr env, const char* text, int* bound) {
  int value = 0;
  if (util_str2int(text, &value) != 0) {
    StreamMgr_print_error(node_env_streams(env), "Number expected as argument of -k\n ");
    return false;
  }
  if (value < 0) {
    StreamMgr_print_error(node_env_streams(env), "Positive Number expected as argument of -k\n ");
    return false;
  }
  *bound = value;
  return true;
}

Prop_ptr senvil_cmd_utils_parse_prop_numb_opt(KorvuEnv_ptr env, const char* text) {
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  return prop_at(db, PropShell_get_prop_index_from_string(db, text));
}

Prop_ptr senvil_cmd_utils_parse_prop_str_opt(KorvuEnv_ptr env, const char* text, int type) {
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  auto* st = compile_env_symb_table(env);
  return prop_at(db, SenvilPropDbAccessor_prop_parse_and_add(db, st, text, type, nullptr));
}

Prop_ptr senvil_cmd_utils_parse_prop_name_str_opt(KorvuEnv_ptr env, const char* text) {
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  return prop_at(db, PropDbAccessor_prop_parse_name(db, text));
}

int senvil_cmd_utils_parse_prop_opt(KorvuEnv_ptr env, int type, char letter, const char* text,
                                    Prop_ptr* prop, bool* selected, unsigned step) {
  // With status 5 (bits 1 and 4 set), step 4 passes, while step 2 gives 0 and the missing-step
  // message. Coming first, the test keeps any option text from being parsed before the step is
  // done.
  if ((done_steps(env) & step) == 0) {
    senvil_cmd_utils_missing_step_error(env, step);
    return 0;
  }
  if (letter != 'P' && letter != 'p' && letter != 'n') UTIL_REACHED_INVALID_CODE();
  // This has to precede the lookup: option 'p' adds its formula to the database, and a rejected
  // second option must not leave one behind.
  if (*selected) {
    report(env, "A property to be checked has already be set!\n");
    return 0;
  }
  Prop_ptr found = letter == 'P'   ? senvil_cmd_utils_parse_prop_name_str_opt(env, text)
                   : letter == 'p' ? senvil_cmd_utils_parse_prop_str_opt(env, text, type)
                                   : senvil_cmd_utils_parse_prop_numb_opt(env, text);
  if (found == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "No properties at the given index %s!\n\n", text);
    return 0;
  }
  // A name or an index can lead to a property of any type, so the type is compared after the
  // lookup. The outputs are written only past this test, so a failed call leaves both untouched.
  if (type != Prop_NoType && Prop_get_type(found) != type) {
    report(env, "The selected property is not of the correct type!\n");
    return 0;
  }
  *prop = found;
  *selected = true;
  return 5;
}

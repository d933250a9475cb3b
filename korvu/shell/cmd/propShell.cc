// Property indices typed by the user, checked against the property database.
#include "korvu/shell/cmd/propShell.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/node/node_env.h"

// The accessor carries its environment, which is why the checks below need no environment
// parameter.
static KorvuEnv_ptr prop_shell_env(PropDbAccessor_ptr db) {
  return EnvObject_get_environment(ENV_OBJECT(db));
}

static StreamMgr_ptr prop_shell_streams(PropDbAccessor_ptr db) {
  return node_env_streams(prop_shell_env(db));
}

int PropShell_check_prop_index(PropDbAccessor_ptr db, int index) {
  StreamMgr_ptr streams = prop_shell_streams(db);
  int first = -1;
  int last = -1;
  ProblemDbAccessor_get_indices_range(PROBLEM_DB_ACCESSOR(db), &first, &last);
  // A negative first index means that the accessor has no property to offer. The flattening state
  // then decides whether the user is told that there are none or that the hierarchy must be
  // flattened first.
  if (first < 0) {
    if (cmp_struct_get_flatten_hrc(Compile_get_state(prop_shell_env(db)))) {
      StreamMgr_print_error(streams, "Error: there isn't any property available.\n");
    } else {
      StreamMgr_print_error(
          streams,
          "The hierarchy must be flattened before. Use the \"flatten_hierarchy\" command.\n");
    }
    return 1;
  }
  if (index < first || index > last) {
    StreamMgr_print_output(
        streams, "Error: %d is not a valid property index, must be in the range [%d,%d].\n", index,
        first, last);
    return 1;
  }
  // Lying in the range is not enough, as it may have gaps: with properties at 0 and 2 only, the
  // range is [0,2] and index 1 passes the test above but fails here.
  if (!ProblemDbAccessor_is_index_valid(PROBLEM_DB_ACCESSOR(db), index)) {
    StreamMgr_print_output(
        streams, "Error: %d is not a valid property index, as it does not contain a property\n",
        index);
    return 1;
  }
  return 0;
}

int PropShell_get_prop_index_from_string(PropDbAccessor_ptr db, const char* text) {
  char* end = nullptr;
  int index = -1;
  // The whole text must be the number: an empty text or trailing letters
  // would otherwise name property 0 or a property the user did not mean.
  if (util_str2int_incr(text, &end, &index) != 0 || end == text || *end != '\0') {
    StreamMgr_print_error(prop_shell_streams(db),
                          "Error: property index \"%s\" is not a valid value (must be integer).\n",
                          text);
    return -1;
  }
  // The check has printed its own message on failure. The -1 cannot be mistaken for an index,
  // because accepted ones are at least first, which is not negative.
  return PropShell_check_prop_index(db, index) == 0 ? index : -1;
}

// Choosing states and inputs, and constraints read from text.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/simulate/SimulateTransSet.h"
#include "korvu/core/simulate/simulate.h"
#include "korvu/core/simulate/simulateInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

// Renames the state to next-state variables and conjoins it with the from-set before asking for
// inputs, so that conditions on the next state are judged at this very state. With the constraint
// "i = 1 | next(x) = 1", a state with x = 0 leaves only i = 1, while a state with x = 1 leaves i
// free. The result is a new reference for the caller.
bdd_ptr simulate_inputs_to_state(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr from, bdd_ptr state) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  BddRef next(dd, BddEnc_state_var_to_next_state_var(enc, state));
  BddRef source(dd, bdd_and(dd, from, next.get()));
  BddRef inputs(dd, BddFsm_states_to_states_get_inputs(fsm, source.get(), state));
  return BddEnc_apply_input_vars_mask_bdd(enc, inputs.get());
}

// The FILE argument is ignored: output goes through the indenting stream in arg, which must point
// to a SimulatePrintArg. Writing to the FILE directly would lose the indentation set by the
// caller.
void simulate_print_value(BddEnc_ptr, FILE*, node_ptr symbol, node_ptr value, void* arg) {
  SimulatePrintArg* p = static_cast<SimulatePrintArg*>(arg);
  OStream_nprintf(p->stream, p->printer, "%N = %N\n", symbol, value);
}

// ---------------------------------------------------------------------------
// Constraints from text

namespace {

// The option "input_file" names the command line while a constraint is
// parsed, so that messages point there; restored on every way out.
class InputFileScope {
 public:
  explicit InputFileScope(OptsHandler_ptr opts) : opts_(opts) {
    const char* current = get_input_file(opts);
    // A private copy is kept because the option is overwritten on the next line. Null records that
    // it had no value, which the destructor restores by a reset instead of a set.
    saved_ = current == nullptr ? nullptr : util_strsav(current);
    set_input_file(opts, "<command-line>");
  }
  ~InputFileScope() {
    if (saved_ == nullptr) {
      reset_input_file(opts_);
    } else {
      set_input_file(opts_, saved_);
      FREE(saved_);
    }
  }
  InputFileScope(const InputFileScope&) = delete;
  InputFileScope& operator=(const InputFileScope&) = delete;

 private:
  OptsHandler_ptr opts_;
  char* saved_;
};

const char* const kNotSimple = "Parsing error: constraints must be \"simple expressions\".\n";

}  // namespace

// Parses, type-checks, collects the variables the expression depends on, and only then builds the
// BDD, so a forbidden kind of variable is refused before any encoding work. A non-null result is a
// new reference owned by the caller.
bdd_ptr simulate_get_constraints_from_string(KorvuEnv_ptr env, const char* text, BddEnc_ptr enc,
                                             bool allow_nexts, bool allow_inputs) {
  StreamMgr_ptr streams = node_env_streams(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  InputFileScope input_file(node_env_options(env));

  node_ptr parsed = nullptr;
  if (Parser_ReadNextExprFromString(env, text, &parsed) != 0 || parsed == nullptr ||
      node_get_type(parsed) != NEXTWFF) {
    StreamMgr_print_error(streams, kNotSimple);
    return nullptr;
  }
  // The parser wraps the expression in a NEXTWFF node; the checks and the encoding work on the
  // expression inside it.
  node_ptr expr = car(parsed);
  if (!TypeChecker_is_expression_wellformed(BaseEnc_get_type_checker(BASE_ENC(enc)), expr,
                                            nullptr)) {
    return nullptr;
  }

  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  // Both are declared outside the protected block so that they can still be read after an error
  // has cut the block short.
  Set_t deps = nullptr;
  bdd_ptr result = nullptr;
  const bool completed = ErrorMgr_protect(errors, [&] {
    deps = Formula_GetDependenciesByType(st, expr, nullptr, VFT_CNIF, true);
    bool has_inputs = false;
    bool has_nexts = false;
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr dep = static_cast<node_ptr>(Set_GetMember(deps, it));
      // A dependency under next appears as a NEXT node around the variable. So next(i) for an
      // input i sets both flags, and the variable itself must be taken from the car before the
      // symbol table is asked.
      const bool is_next = node_get_type(dep) == NEXT;
      has_nexts = has_nexts || is_next;
      has_inputs = has_inputs || SymbTable_is_symbol_input_var(st, is_next ? car(dep) : dep);
    }
    if (has_inputs && !allow_inputs) {
      StreamMgr_print_error(streams,
                            "Parsing error: constraints cannot contain input variables.\n");
    } else if (has_nexts && !allow_nexts) {
      StreamMgr_print_error(streams, kNotSimple);
    } else {
      result = BddEnc_expr_to_bdd(enc, expr, nullptr);
    }
  });
  // Released before the error below is raised, since that call may not come back here. The set can
  // also exist after a failure, when the error came from building the BDD.
  if (deps != nullptr) Set_ReleaseSet(deps);
  if (!completed) {
    StreamMgr_print_error(streams, kNotSimple);
    ErrorMgr_error_type_system_violation(errors);
  }
  return result;
}

// ---------------------------------------------------------------------------
// The interactive choice

namespace {

// Process-wide, so interactive choices do not nest. The handler only
// restores the previous one and records the interrupt: the blocked read
// returns (no SA_RESTART) and the choice ends there without a state,
// instead of jumping over C++ frames.
volatile sig_atomic_t choice_interrupted = 0;
struct sigaction saved_interrupt_action;

// Putting the previous action back at once means that a second interrupt goes to the program's
// usual handler, even if the choice has not ended yet.
void choice_interrupt_handler(int) {
  sigaction(SIGINT, &saved_interrupt_action, nullptr);
  choice_interrupted = 1;
}

class ChoiceInterruptScope {
 public:
  ChoiceInterruptScope() {
    // Cleared before the handler is installed: a flag left from an earlier choice would end this
    // one at its first read, and clearing it later could lose a new interrupt.
    choice_interrupted = 0;
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = choice_interrupt_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &saved_interrupt_action);
  }
  // After an interrupt the handler has already restored this action; setting it a second time
  // changes nothing.
  ~ChoiceInterruptScope() { sigaction(SIGINT, &saved_interrupt_action, nullptr); }
  ChoiceInterruptScope(const ChoiceInterruptScope&) = delete;
  ChoiceInterruptScope& operator=(const ChoiceInterruptScope&) = delete;
};

// Reads one line of any length without its newline. False on an interrupt
// and at the end of the input (a last line without newline still counts),
// so that no reading loop spins on a closed input.
bool read_line(FILE* in, std::string* line) {
  line->clear();
  for (;;) {
    // Tested before each character, so an interrupt also drops a partly read line.
    if (choice_interrupted) return false;
    // getc need not clear errno, and an old EINTR would make a real read error look like an
    // interrupted one.
    errno = 0;
    const int c = getc(in);
    if (c == EOF) {
      if (ferror(in) && errno == EINTR) {
        // The stream's error flag is cleared and the loop starts again. If the signal was the
        // user's interrupt, the test at the top ends the read; after another signal, reading
        // simply goes on.
        clearerr(in);
        continue;
      }
      return !line->empty();
    }
    if (c == '\n') return true;
    line->push_back(static_cast<char>(c));
  }
}

// An item number: at most 7 characters, digits between optional blanks.
bool parse_item(const std::string& line, int last, int* item) {
  // The length limit also bounds the value: seven digits give at most 9999999, so neither the sum
  // below nor the cast to int can overflow.
  if (line.size() > 7) return false;
  size_t i = 0;
  while (i < line.size() && isspace(static_cast<unsigned char>(line[i]))) ++i;
  const size_t start = i;
  long value = 0;
  while (i < line.size() && isdigit(static_cast<unsigned char>(line[i]))) {
    value = value * 10 + (line[i] - '0');
    ++i;
  }
  // An empty or blank line has no digits and is refused instead of being read as 0.
  if (i == start) return false;
  while (i < line.size() && isspace(static_cast<unsigned char>(line[i]))) ++i;
  // Characters left over mean a malformed entry, such as "3 4" or "12x". With last = 20, " 12 "
  // gives 12 and "21" is refused. A minus sign is no digit, so no lower bound is tested.
  if (i != line.size() || value > last) return false;
  *item = static_cast<int>(value);
  return true;
}

// Destroys the set on each way out of the choice, including the early returns on an interrupt or
// at the end of input.
class TransSetHolder {
 public:
  explicit TransSetHolder(SimulateTransSet_ptr set) : set_(set) {}
  ~TransSetHolder() { SimulateTransSet_destroy(set_); }
  TransSetHolder(const TransSetHolder&) = delete;
  TransSetHolder& operator=(const TransSetHolder&) = delete;
  SimulateTransSet_ptr get() const { return set_; }

 private:
  SimulateTransSet_ptr set_;
};

// Lets the user narrow the candidates with constraints while there are more
// than "shown_states" of them, then pick one item. False when the choice
// ended without a state (interrupt or end of input).
bool choose_interactively(KorvuEnv_ptr env, BddFsm_ptr fsm, bdd_ptr from, bdd_ptr next_states,
                          int display_all, bdd_ptr* state, bdd_ptr* input) {
  ChoiceInterruptScope interrupt_scope;
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  StreamMgr_ptr streams = node_env_streams(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  FILE* in = StreamMgr_get_input_stream(streams);
  auto prompt = [&](const char* fmt, auto... args) {
    StreamMgr_print_output(streams, fmt, args...);
    // The prompts often end without a newline, so they are flushed to be visible before the read
    // blocks.
    fflush(StreamMgr_get_output_stream(streams));
  };

  BddRef accepted(dd, bdd_true(dd));
  BddRef candidates(dd, BddEnc_apply_state_frozen_vars_mask_bdd(enc, next_states));
  double count = BddEnc_count_states_of_bdd(enc, candidates.get());
  // No count is negative, so the first pass prints the message. After a rejected line the count is
  // unchanged and only the short prompt comes again.
  double reported = -1;
  const int shown = opt_shown_states_level(node_env_options(env));
  std::string line;
  while (count > shown) {
    if (count != reported) {
      prompt("Too many (%.0g) future states to visualize. Please specify further constraints: \n",
             count);
      reported = count;
    }
    prompt("> ");
    if (!read_line(in, &line)) return false;
    bdd_ptr constraint = nullptr;
    // An error in the constraint only asks again.
    ErrorMgr_protect(errors, [&] {
      constraint = simulate_get_constraints_from_string(env, line.c_str(), enc, false, false);
    });
    if (constraint == nullptr) {
      prompt("Try again\n");
      continue;
    }
    BddRef c(dd, constraint);
    if (bdd_is_false(dd, c.get())) {
      prompt("Entered constraints are equivalent to the empty set. Try again.\n");
      continue;
    }
    // The new constraint is tested first against the earlier ones and then against the candidates,
    // so that the user learns which of them it clashes with. After "x = 1" was accepted, "x = 0"
    // is reported as incompatible with the old constraints.
    BddRef all(dd, bdd_and(dd, accepted.get(), c.get()));
    if (bdd_is_false(dd, all.get())) {
      prompt("Entered expression is incompatible with old constraints. Try again.\n");
      continue;
    }
    BddRef narrowed(dd, bdd_and(dd, candidates.get(), all.get()));
    if (bdd_is_false(dd, narrowed.get())) {
      prompt("Set of future states is EMPTY: constraints too strong? Try again.\n");
      continue;
    }
    // Both sets are updated only here, after the last test, so a rejected line leaves the earlier
    // constraints and candidates as they were.
    accepted.reset(all.release());
    candidates.reset(narrowed.release());
    count = BddEnc_count_states_of_bdd(enc, candidates.get());
  }

  // The count always belongs to the current candidates, as it is recomputed whenever they are
  // narrowed; the set needs the exact number of states.
  TransSetHolder set(SimulateTransSet_create(fsm, enc, from, candidates.get(), count));
  const int last =
      SimulateTransSet_print(set.get(), display_all == 0, StreamMgr_get_output_ostream(streams));
  int item = 0;
  // last is the highest item number, not a count: 0 means a single item, which is chosen without
  // asking for a number.
  if (last < 1) {
    prompt("\nThere's only one available state. Press Return to Proceed.");
    // Nothing to choose: the end of the input proceeds as Return would.
    read_line(in, &line);
    if (choice_interrupted) return false;
  } else {
    prompt("\nChoose a state from the above (0-%d): ", last);
    for (;;) {
      if (!read_line(in, &line)) return false;
      if (parse_item(line, last, &item)) break;
      prompt("Choose a state from the above (0-%d): ", last);
    }
  }
  prompt("\nChosen state is: %d\n", item);
  // Item numbers cover pairs of state and input, so one number settles both. With two inputs for
  // the first state and one for the second, item 2 is the second state with its only input.
  SimulateTransSet_get_state_input_at(set.get(), item, state, input);
  return true;
}

}  // namespace

void Simulate_ChooseOneStateInput(KorvuEnv_ptr env, BddFsm_ptr fsm, bdd_ptr from_state,
                                  bdd_ptr next_states, Simulation_Mode mode, int display_all,
                                  bdd_ptr* input, bdd_ptr* state) {
  *input = nullptr;
  *state = nullptr;
  if (mode == SIMULATION_MODE_INTERACTIVE) {
    // The result can be ignored because both outputs were set to null above and stay so when the
    // choice ends without a state.
    choose_interactively(env, fsm, from_state, next_states, display_all, state, input);
    return;
  }
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  const bool random_mode = mode == SIMULATION_MODE_RANDOM;
  *state = random_mode ? BddEnc_pick_one_state_rand(enc, next_states)
                       : BddEnc_pick_one_state(enc, next_states);
  // Without a predecessor or a state there is no transition to find an input for, so the input
  // stays null.
  if (from_state == nullptr || *state == nullptr || bdd_is_false(dd, *state)) return;
  // The inputs are computed for the state just picked, not for the whole candidate set, so the
  // pair returned is a real transition from from_state.
  BddRef inputs(dd, simulate_inputs_to_state(fsm, enc, from_state, *state));
  *input = random_mode ? BddEnc_pick_one_input_rand(enc, inputs.get())
                       : BddEnc_pick_one_input(enc, inputs.get());
}

// Passes no from-state, which makes this a choice among states alone; an input is released if one
// comes back nevertheless.
bdd_ptr Simulate_ChooseOneState(KorvuEnv_ptr env, BddFsm_ptr fsm, bdd_ptr states,
                                Simulation_Mode mode, int display_all) {
  bdd_ptr input = nullptr;
  bdd_ptr state = nullptr;
  Simulate_ChooseOneStateInput(env, fsm, nullptr, states, mode, display_all, &input, &state);
  if (input != nullptr) bdd_free(BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm)), input);
  return state;
}

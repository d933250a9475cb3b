/*
 * Tests whether an implementation can answer every allowed input, either for a component's
 * contracts or through two shell commands. The contract path gathers the model's input symbols,
 * builds one total machine from them and tests each contract's assumption on it. The command path
 * keeps its own list of uncontrollable names in the environment: the edit command fills it, and
 * the check command needs it non-empty before it builds a problem. Both paths create a
 * receptiveness problem that borrows its list and the environment's machine, so the problem goes
 * first and the list outlives it. Verdicts arrive as the integers 1, 2 and 3 and are turned into
 * text here.
 */
#include "tesk/core/recept/recept.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/invalid_code.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/recept/ReceptProblem.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/shell/cmd/cmdGetopt.h"

void Recept_init(KorvuEnv_ptr) {}

// The uncontrollables of the internal commands live until the package
// stops.
void Recept_quit(KorvuEnv_ptr env) {
  // The key is spelled out here and again as kUncontrollablesKey further down; the two must stay
  // equal, or the list is never found and released. A session that never edited the list has no
  // value, hence the test.
  if (KorvuEnv_has_value(env, "RECEPT_UNCONTROLLABLES")) {
    NodeList_destroy(
        static_cast<NodeList_ptr>(KorvuEnv_remove_value(env, "RECEPT_UNCONTROLLABLES")));
  }
}

void Recept_init_cmd(KorvuEnv_ptr env) {
  Cmd_CommandAdd(env, "_recept_edit_uncontrollables", CommandEditUnControllables, 0, true);
  Cmd_CommandAdd(env, "_recept_check_receptiveness", CommandCheckReceptiveness, 0, true);
}

// The removal stops at the first failure: the check command is removed only once the edit command
// has gone.
bool Recept_quit_cmd(KorvuEnv_ptr env) {
  return Cmd_CommandRemove(env, "_recept_edit_uncontrollables") &&
         Cmd_CommandRemove(env, "_recept_check_receptiveness");
}

namespace {

// The model's variables, array defines, parameters and functions that are
// input ports of the component itself: the environment chooses them.
NodeList_ptr uncontrollables(KorvuEnv_ptr env, TeskComponent_ptr component) {
  NodeList_ptr result = NodeList_create();
  SymbLayer_ptr model = SymbTable_get_layer(compile_env_symb_table(env), MODEL_LAYER_NAME);
  if (model == nullptr) return result;
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(model, &iter, STT_VAR | STT_ARRAY_DEFINE | STT_PARAMETER | STT_FUNCTION);
       !SymbLayer_iter_is_end(model, &iter); SymbLayer_iter_next(model, &iter)) {
    node_ptr symbol = SymbLayer_iter_get_symbol(model, &iter);
    if (TeskComponent_is_input_symbol(component, symbol)) NodeList_append(result, symbol);
  }
  return result;
}

// Every input port of the component must be a symbol of the model, except
// the stutter event of a subcomponent of an asynchronous refinement, which
// an implementation need not declare (the compatibility check accepts it
// missing; refusing it here failed every such leaf).
void require_inputs(KorvuEnv_ptr env, TeskComponent_ptr component, NodeList_ptr found) {
  Set_t missing = Set_MakeEmpty();
  TeskCompSymbIter_ptr it = TeskCompSymbIter_create(component, 1, 3);
  for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
    node_ptr port = TeskCompSymbIter_element(it);
    if (TeskComponent_is_input_symbol(component, port) &&
        !TeskAsync_is_declared_stutter_port(component, port) &&
        !SymbTable_is_symbol_declared(compile_env_symb_table(env), port)) {
      // Adding a member can yield a different set, so the result has to be assigned back.
      missing = Set_AddMember(missing, port);
    }
  }
  TeskCompSymbIter_destroy(it);
  StreamMgr_ptr streams = node_env_streams(env);
  // Missing ports are reported before the empty list, so that the user sees the names rather than
  // only the general message.
  if (!Set_IsEmpty(missing)) {
    StreamMgr_print_error(streams,
                          "Error: some input symbols of kyv component are missing from the smv "
                          "model:\n");
    FILE* err = StreamMgr_get_error_stream(streams);
    Set_PrintSet(node_env_wff_printer(env), err, missing, nullptr, nullptr);
    fputc('\n', err);
    // Released before the exit call, because control is not expected to come back from it.
    Set_ReleaseSet(missing);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  // Still needed after the first test: a component whose only input is an undeclared stutter port
  // has nothing missing, yet leaves no variable to treat as uncontrollable.
  if (NodeList_is_empty(found)) {
    StreamMgr_print_error(streams, "Error: there are no input symbols\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
}

// One line per contract; the engines print nothing, and no trace.
void check_one(KorvuEnv_ptr env, ReceptProblem_ptr problem, SexpFsm_ptr total,
               TeskContract_ptr contract) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_nprint_output(streams, node_env_wff_printer(env),
                          "Checking receptiveness wrt to contract %N ... ",
                          TeskContract_get_id(contract));
  // Flushed so that the unfinished line shows while the engine runs, which may take long.
  StreamMgr_flush_streams(streams);
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  const int plugin = TraceMgr_get_default_plugin(traces);
  // From here until restore runs, output goes to the reset stream. The old stream is kept in saved
  // and is needed to print the verdict.
  FILE* saved = StreamMgr_reset_output_stream(streams);
  TraceMgr_set_default_plugin(
      traces,
      static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_EMPTY))) - 1);
  // Puts back both the plugin and the stream. It must run on success and on failure alike, and
  // before anything is printed, or the text would follow the engine's output instead of the
  // contract's line.
  auto restore = [&] {
    TraceMgr_set_default_plugin(traces, plugin);
    StreamMgr_set_output_stream(streams, saved);
  };
  int status = 0;
  try {
    auto* st = compile_env_symb_table(env);
    // Flattened inside the try block, so that an error in the assumption also restores the
    // streams.
    node_ptr assumption = Compile_FlattenSexp(st, TeskContract_get_assumption(contract), nullptr);
    status = Recept_test_receptiveness(env, problem, total, assumption);
  } catch (...) {
    restore();
    // The error's messages follow, and the prompt after them: the line
    // waits for no verdict.
    StreamMgr_print_output(streams, "\n");
    throw;
  }
  restore();
  // Ends the line begun above. With a bounded engine that finds no violation the status is 1, and
  // the line reads "... [BOUND OK]", which is weaker than the proof behind "[OK]".
  switch (status) {
    case 1:
      StreamMgr_print_output(streams, "[BOUND OK]\n");
      break;
    case 2:
      StreamMgr_print_output(streams, "[OK]\n");
      break;
    case 3:
      StreamMgr_print_output(streams, "[NOT OK]\n");
      break;
    default:
      printf("Unexpected property status");
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

void TeskReceptiveness_check_contract(TeskComponent_ptr component, TeskContract_ptr contract) {
  KorvuEnv_ptr env = node_env_of(component);
  // A timed implementation is built for the untimed engines only: it has
  // no Boolean encoding to declare the sink in.
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_TIMED) {
    Tesk_warning_or_error_message(env, 0, "ERROR: timed time is not supported yet.\n");
  }
  // Runs before anything is allocated, so a failure here leaves nothing to release.
  TeskComponent_check_implementation_compatibility(component, hrc_env_hierarchy(env));
  NodeList_ptr inputs = uncontrollables(env, component);
  ReceptProblem_ptr problem = nullptr;
  SexpFsm_ptr total = nullptr;
  // The order matters: the problem borrows the input list, so the list goes last. The null tests
  // let this run after a failure at any stage, for instance when require_inputs stops before a
  // problem exists. The machine from the environment is borrowed and stays.
  auto release = [&] {
    if (total != nullptr) SexpFsm_destroy(total);
    if (problem != nullptr) Recept_problem_destroy(env, problem);
    NodeList_destroy(inputs);
  };
  try {
    require_inputs(env, component, inputs);
    // The null sink makes the problem declare a fresh Boolean state variable of its own, and the
    // automatic kind leaves the choice between BDD and SMT to the problem.
    problem = Recept_problem_create(env, RECEPT_KIND_AUTO, fsm_env_sexp_fsm(env), nullptr, inputs);
    // Built once and shared, since it does not depend on the assumption: three contracts cost one
    // construction and three tests.
    total = Recept_build_total_fsm(env, problem);
    if (contract != nullptr) {
      check_one(env, problem, total, contract);
    } else {
      OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
        check_one(env, problem, total, static_cast<TeskContract_ptr>(Oiter_element(it)));
      }
    }
  } catch (...) {
    release();
    throw;
  }
  release();
}

void TeskReceptiveness_check(TeskComponent_ptr component) {
  TeskReceptiveness_check_contract(component, nullptr);
}

// ---------------------------------------------------------------------------
// The internal commands, over the model of the environment they run in.

namespace {

const char* const kUncontrollablesKey = "RECEPT_UNCONTROLLABLES";

int edit_usage(KorvuEnv_ptr env, const char* name) {
  StreamMgr_print_error(node_env_streams(env),
                        "usage: %s [-h | -l | [[ -a | -r ] \"var\"]] \n"
                        "\t -h \t\t Prints the command usage.\n"
                        "\t -a \"var\" Adds the variable to the controllables list \n"
                        "\t -r \"var\" Removes the variable to the controllables list \n"
                        "\t -l \t\t Prints the controllables list \n",
                        name);
  return 1;
}

int check_usage(KorvuEnv_ptr env, const char* name) {
  StreamMgr_print_error(node_env_streams(env),
                        "usage: %s [-h] [-a <algorithm>] [-o <filename> ] [-p]\n"
                        "\t -h \t\t Prints the command usage.\n"
                        "\t -a bdd:smt:brox \t\t The algorithm to use for building the total "
                        "machine\n"
                        "\t -p \t\t Generate the problem but do not solve it\n"
                        "\t -o <filename> \t\t Dump the problem into an SMV file\n",
                        name);
  return 1;
}

// Creates the list on first use. It belongs to the environment until Recept_quit, so callers must
// not destroy it.
NodeList_ptr uncontrollables_list(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, kUncontrollablesKey)) {
    KorvuEnv_set_value(env, kUncontrollablesKey, NodeList_create());
  }
  return static_cast<NodeList_ptr>(KorvuEnv_get_value(env, kUncontrollablesKey));
}

// The model is read and flattened by the core's commands; a failure ends
// the command. Where a command is not registered (this program has neither
// read_model nor flatten_hierarchy) the command says which step must come
// first, rather than leaving the interpreter to answer for a command it
// does not know.
bool model_is_flattened(KorvuEnv_ptr env) {
  cmp_struct_ptr state = Compile_get_state(env);
  const auto step = [&](const char* name, const char* command) {
    if (!Cmd_CommandDefined(env, name)) {
      Compile_check_if_flattening_was_built(env, StreamMgr_get_error_stream(node_env_streams(env)));
      return false;
    }
    return Cmd_CommandExecute(env, command) == 0;
  };
  // The state flag is tested first, so a step already done is not run again. Reading comes before
  // flattening, which works on the model that was read.
  if (!cmp_struct_get_read_model(state) && !step("read_model", "read_model")) return false;
  if (!cmp_struct_get_flatten_hrc(state) && !step("flatten_hierarchy", "flatten_hierarchy -d")) {
    return false;
  }
  return true;
}

// Removes every occurrence; true when there was one.
bool remove_all(NodeList_ptr list, node_ptr name) {
  bool found = false;
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);) {
    // Taken before the removal, which may invalidate the current iterator.
    ListIter_ptr next = ListIter_get_next(it);
    // Names are compared as node pointers. This works because the edit command normalizes each
    // name before storing or removing it, so equal names share one node. Removing a from a, b, a
    // leaves b and answers true.
    if (NodeList_get_elem_at(list, it) == name) {
      NodeList_remove_elem_at(list, it);
      found = true;
    }
    it = next;
  }
  return found;
}

}  // namespace

int CommandEditUnControllables(KorvuEnv_ptr env, int argc, char** argv) {
  // A later option overrides an earlier one: "-a x -l" only lists, and x is ignored.
  enum { NONE, ADD, REMOVE, LIST } action = NONE;
  const char* var = nullptr;
  CmdGetopt options;
  for (int c; (c = options.next(argc, argv, "ha:r:l")) != EOF;) {
    switch (c) {
      case 'a':
        action = ADD;
        var = options.arg();
        break;
      case 'r':
        action = REMOVE;
        var = options.arg();
        break;
      case 'l':
        action = LIST;
        break;
      default:
        return edit_usage(env, argv[0]);
    }
  }
  if (action == NONE || options.index() != argc) return edit_usage(env, argv[0]);
  // Needed before a name can be flattened against the symbol table; it applies to listing too.
  if (!model_is_flattened(env)) return 1;
  NodeList_ptr list = uncontrollables_list(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (action == LIST) {
    StreamMgr_print_output(streams, "%d uncontrollables defined:\n",
                           static_cast<int>(NodeList_get_length(list)));
    for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      StreamMgr_nprint_output(streams, node_env_wff_printer(env), "%N\n",
                              NodeList_get_elem_at(list, it));
    }
    return 0;
  }
  node_ptr parsed = nullptr;
  // Starts as failed, so that an error which leaves the protected call before the assignment still
  // counts as a failure.
  int failed = 1;
  ErrorMgr_protect(node_env_error_mgr(env),
                   [&] { failed = Parser_ReadIdentifierExprFromString(env, var, &parsed); });
  if (failed != 0 || parsed == nullptr) {
    StreamMgr_print_error(streams, "Uncontrollable not found.\n");
    return 1;
  }
  // The reader answers the command node; the identifier is its left child.
  if (node_get_type(parsed) == COMPID) parsed = car(parsed);
  node_ptr name = nullptr;
  if (!ErrorMgr_protect(node_env_error_mgr(env), [&] {
        name = MasterNormalizer_normalize_node(
            node_env_normalizer(env),
            Compile_FlattenSexp(compile_env_symb_table(env), parsed, nullptr));
      })) {
    return 1;
  }
  // Duplicates are not filtered: adding a name twice stores it twice, and one removal takes out
  // both.
  if (action == ADD) {
    NodeList_append(list, name);
    StreamMgr_print_output(streams, "%s added.\n", var);
  } else if (remove_all(list, name)) {
    StreamMgr_print_output(streams, "%s removed.\n", var);
  } else {
    // An absent name is only reported; the command still succeeds with 0.
    StreamMgr_print_output(streams, "%s was not in the list.\n", var);
  }
  return 0;
}

int CommandCheckReceptiveness(KorvuEnv_ptr env, int argc, char** argv) {
  const char* assumption_text = nullptr;
  const char* algorithm = "bdd";
  const char* dump = nullptr;
  bool only_build = false;
  CmdGetopt options;
  for (int c; (c = options.next(argc, argv, "a:e:pho:")) != EOF;) {
    switch (c) {
      case 'a':
        assumption_text = options.arg();
        break;
      case 'e':
        algorithm = options.arg();
        break;
      case 'p':
        only_build = true;
        break;
      case 'o':
        dump = options.arg();
        break;
      default:
        return check_usage(env, argv[0]);
    }
  }
  StreamMgr_ptr streams = node_env_streams(env);
  // Presence is tested first because uncontrollables_list would otherwise create an empty list as
  // a side effect.
  if (!KorvuEnv_has_value(env, kUncontrollablesKey) ||
      NodeList_is_empty(uncontrollables_list(env))) {
    StreamMgr_print_error(streams,
                          "At least one uncontrollable must be defined before performing the "
                          "receptiveness check.\nSee command _recept_edit_uncontrollables\n");
    return 1;
  }
  int kind = RECEPT_KIND_BDD;
  // Both names select the SMT kind; they part later, where only "brox" turns on the solver's own
  // quantifier elimination.
  if (strcmp(algorithm, "smt") == 0 || strcmp(algorithm, "brox") == 0) {
    kind = RECEPT_KIND_SMT;
  } else if (strcmp(algorithm, "bdd") != 0) {
    return check_usage(env, argv[0]);
  }
  node_ptr assumption = nullptr;
  if (assumption_text != nullptr) {
    const char* words[2] = {nullptr, assumption_text};
    node_ptr tree = nullptr;
    int parsed = 1;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      parsed = Parser_ReadCmdFromString(env, 2, words, "LTLWFF ", ";\n", &tree);
    });
    assumption = tree != nullptr ? car(tree) : nullptr;
    // A failed command answers 1; -1 would read as a request to quit.
    if (parsed != 0 || assumption == nullptr) {
      StreamMgr_print_error(streams, "Parsing error: expected an LTL expression.\n");
      return 1;
    }
  }
  Cmd_CommandExecute(env, kind == RECEPT_KIND_BDD ? "go" : "go_brox");
  auto* fsm = fsm_env_sexp_fsm(env);
  if (fsm == nullptr) {
    // The commands that build the machine are not in this command table.
    StreamMgr_print_error(streams,
                          "Error: no model has been built: the receptiveness check needs the "
                          "model's machine.\n");
    return 1;
  }
  // Zero is none of the three verdicts, so a status left unset ends in the error at the bottom.
  int status = 0;
  // Declared outside the protected call, so that it can be destroyed even when a later step in
  // that call fails.
  ReceptProblem_ptr problem = nullptr;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    problem = Recept_problem_create(env, kind, fsm, nullptr, uncontrollables_list(env));
    Recept_problem_set_solver_qe(problem, strcmp(algorithm, "brox") == 0);
    // Building only takes precedence over dumping when both are asked for. The null machine in
    // these three calls has the total machine built on demand.
    if (only_build) {
      PropDbAccessor_add(prob_env_prop_db(env),
                         Recept_build_receptiveness_test(env, problem, nullptr, assumption));
    } else if (dump != nullptr) {
      Recept_dump_receptiveness_smv(env, problem, nullptr, assumption, dump);
    } else {
      status = Recept_test_receptiveness(env, problem, nullptr, assumption);
    }
  });
  if (problem != nullptr) Recept_problem_destroy(env, problem);
  if (!done) return 1;
  if (only_build || dump != nullptr) return 0;
  switch (status) {
    case 2:
      StreamMgr_print_output(streams, "PASSED\n");
      return 0;
    // A negative verdict is still a completed check, so the command answers 0; 1 is kept for
    // checks that could not be carried out.
    case 3:
      StreamMgr_print_output(streams, "FAILED\n");
      return 0;
    case 1:
      // A verdict up to a bound is accepted from the SMT kind only; with BDDs it counts as
      // unexpected and falls through to the error.
      if (kind == RECEPT_KIND_BDD) break;
      StreamMgr_print_output(streams, "PASSED UP TO BOUND\n");
      return 0;
    default:
      break;
  }
  StreamMgr_print_error(streams, "Unexpected error\n");
  return 1;
}

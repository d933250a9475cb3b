// zemoread [-c | --compile] FILE: reads a zemo model as the hybrid layer
// does and writes it back on standard output (-c: FILE is a command string,
// whose body is printed back; --compile: the model is compiled into a
// network, which is described instead, with the dynamics kinds of every
// hybrid process). zemoread --algebra FILE and
// zemoread --dynamics FILE: see zemoread_modes.h.
// Errors are reported as the reader and the compiler report them; the exit
// status is then 1.
#include <cstdio>
#include <cstring>
#include <memory>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "senvil/core/SenvilSymbolicHA.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/dynamics/SenvilDynHandler.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/network/SenvilNetworkMatrix.h"
#include "senvil/core/network/SenvilNetworkProcess.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "senvil/core/utils/senvilUtils.h"
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"
#include "senvil/core/parser/SenvilParser.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/zemoread/zemoread_modes.h"

namespace {

// Turns one input file into text on standard output, in a mode that main picks from the arguments,
// with one environment created before the mode runs and destroyed after it. The two print-back
// modes parse their input and print the result at once. The compile mode parses, compiles and then
// walks the network in describe, process by process, before the synchronisation vectors and the
// matrix. Work that can raise an error runs inside ErrorMgr_protect, and results are kept in
// variables outside the lambda, so that clean-up and the exit status can be settled after a
// failure.
int read_model(KorvuEnv_ptr env, const char* path) {
  set_input_file(node_env_options(env), path);
  node_ptr modules = nullptr;
  SenvilHrcNode_ptr root = nullptr;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (SenvilParser_ReadZemoFromFile(env, path, &modules) != 0) return;
    root = SenvilHrc_from_parse_tree(env, modules);
    SenvilHrc_write_zemo(root, stdout);
  });
  // A parse that returns non-zero leaves the lambda early with root still null, so done alone does
  // not show success. The tree is destroyed on its own condition below, because an error raised
  // while writing leaves a root that still has to go.
  const bool written = done && root != nullptr;
  if (root != nullptr) SenvilHrcNode_destroy_recur(root);
  return written ? 0 : 1;
}

int read_command(KorvuEnv_ptr env, const char* text) {
  node_ptr command = nullptr;
  // Starts as failure: an error raised inside the parser skips the assignment and the value 1
  // stands, which is why the result of ErrorMgr_protect need not be looked at.
  int failed = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    failed = SenvilParser_ReadCmdFromString(env, text, nullptr, nullptr, &command);
  });
  if (failed != 0) return 1;
  // The command's body: the hybrid printer writes no command keyword.
  auto* printer = node_env_wff_printer(env);
  print_node(printer, stdout, car(command));
  printf("\n");
  return 0;
}

// Takes over the set and releases it after printing, so a caller must pass one it owns and not use
// it again. Members a and b under the label "local" give "  local: a b"; an empty set gives the
// label alone.
void print_set(KorvuEnv_ptr env, const char* label, Set_t set) {
  printf("  %s:", label);
  for (Set_Iterator_t i = Set_GetFirstIter(set); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    printf(" ");
    print_node(node_env_wff_printer(env), stdout, static_cast<node_ptr>(Set_GetMember(set, i)));
  }
  printf("\n");
  Set_ReleaseSet(set);
}

// Consumes the vectors.
void print_vectors(KorvuEnv_ptr env, Olist_ptr vectors) {
  for (Oiter v = Olist_first(vectors); !Oiter_is_end(v); v = Oiter_next(v)) {
    printf("  [");
    // Empty before the first pair and "; " from then on, so two pairs print as "[p: a; q: b]" and
    // an empty vector as "[]".
    const char* separator = "";
    auto* vector = static_cast<Olist_ptr>(Oiter_element(v));
    for (Oiter p = Olist_first(vector); !Oiter_is_end(p); p = Oiter_next(p)) {
      auto* pair = static_cast<Pair_ptr>(Oiter_element(p));
      printf("%s", separator);
      separator = "; ";
      print_node(node_env_wff_printer(env), stdout, static_cast<node_ptr>(Pair_get_first(pair)));
      printf(": ");
      print_node(node_env_wff_printer(env), stdout, static_cast<node_ptr>(Pair_get_second(pair)));
    }
    printf("]\n");
  }
  sen_vil_utils_destroy_sync_vector(vectors);
}

// The synchronisation vectors of every shared event, each group once, from
// the first process (in network order) that owns one of its events.
void print_all_vectors(KorvuEnv_ptr env, SenvilNetworkAsync_ptr net) {
  SenvilNetworkMatrix_ptr matrix = SenvilNetworkAsync_get_matrix(net);
  // Keys of the events already printed as part of an earlier group. A key is an equality between a
  // process's event symbol and an event, so the same event name in two processes gives two
  // different keys.
  Set_t covered = Set_MakeEmpty();
  // Only named processes are walked, here and in the inner loop; the names go into keys and pairs
  // without a null test, whereas describe also meets a process with a null name.
  for (SenvilNetworkIter p = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(p); p = SenvilNetworkIter_get_next(p)) {
    SenvilNetworkProcess_ptr proc = SenvilNetworkIter_get_proc(p);
    node_ptr name = SenvilNetworkProcess_get_name(proc);
    Set_t alphabet = SenvilNetworkAsync_get_proc_alphabet(net, proc);
    for (Set_Iterator_t e = Set_GetFirstIter(alphabet); !Set_IsEndIter(e); e = Set_GetNextIter(e)) {
      auto* event = static_cast<node_ptr>(Set_GetMember(alphabet, e));
      node_ptr key =
          sen_vil_utils_get_event_eq(env, name, sen_vil_utils_get_event_symbol(env), event);
      // Drops events that an earlier process has brought in as partners, and events that are not
      // shared. If p's event a synchronises with q's event b, the pass over p records the key of q
      // and b, and the later pass over q skips b.
      if (Set_IsMember(covered, key) || !SenvilNetworkMatrix_is_event_shared(matrix, name, event))
        continue;
      // The group starts with the event at hand and gains one pair of process name and event for
      // each process that has a partner for it.
      Olist_ptr group = Olist_create();
      Olist_append(group, Pair_create(name, event));
      for (SenvilNetworkIter q = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
           !SenvilNetworkIter_is_end(q); q = SenvilNetworkIter_get_next(q)) {
        node_ptr other = SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(q));
        node_ptr partner = SenvilNetworkAsync_lookup_shared_event(net, name, event, other);
        if (partner == nullptr) continue;
        Olist_append(group, Pair_create(other, partner));
        // Set_AddMember returns the set to go on with, so its result has to replace covered. Only
        // partners are recorded: the outer loops come to the event at hand just once.
        covered = Set_AddMember(
            covered,
            sen_vil_utils_get_event_eq(env, other, sen_vil_utils_get_event_symbol(env), partner));
      }
      print_vectors(env, SenvilNetworkMatrix_get_sync_vectors(matrix, group));
      // The list holds bare pointers to the pairs created above, so each pair is destroyed before
      // the list itself.
      for (Oiter g = Olist_first(group); !Oiter_is_end(g); g = Oiter_next(g))
        Pair_destroy(static_cast<Pair_ptr>(Oiter_element(g)));
      Olist_destroy(group);
    }
    Set_ReleaseSet(alphabet);
  }
  Set_ReleaseSet(covered);
}

// The dynamics kinds of a hybrid process: the handler classifies its
// flows, the kinds are kept in its automaton and written from there.
void print_process_dynamics(KorvuEnv_ptr env, BroxEnc_ptr enc, SenvilNetworkProcess_ptr proc) {
  auto* hybrid = SENVIL_NETWORK_PROC_HYBRID(proc);
  SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(hybrid);
  Set_t cont_vars = SenvilNetworkProcHybrid_get_cont_vars(hybrid);
  // Owned by a unique_ptr with the handler's own destroy function, so that it is also freed when
  // an error leaves this function as an exception, which describe then catches to drop the
  // encoder.
  std::unique_ptr<SenvilDynHandler_TAG, void (*)(SenvilDynHandler_ptr)> handler(
      SenvilDynHandler_create(
          env, enc, SenvilSymbolicHA_get_flow_expr(ha), SenvilSymbolicHA_get_explicit_flow_expr(ha),
          SenvilSymbolicHA_get_invar_expr(ha), cont_vars,
          sen_vil_utils_get_delta_var(env, SenvilNetworkProcess_get_name(proc))),
      SenvilDynHandler_destroy);
  Set_ReleaseSet(cont_vars);
  // The kinds are stored in the automaton first and read back from it, so the line printed shows
  // what the automaton holds. The set read back is not released here.
  SenvilSymbolicHA_set_dynamics(ha, SenvilDynHandler_get_dynamics(handler.get()));
  Set_t kinds = SenvilSymbolicHA_get_dynamics(ha);
  printf("  Found dynamics:");
  // Each member is an integer packed into a node pointer, not a real node, so it must be unpacked
  // with NODE_TO_INT and never given to the node printer.
  for (Set_Iterator_t k = Set_GetFirstIter(kinds); !Set_IsEndIter(k); k = Set_GetNextIter(k))
    printf(" %d", NODE_TO_INT(static_cast<node_ptr>(Set_GetMember(kinds, k))));
  printf("\n");
}

// An SMT encoder over every layer of the compiled model, for the dynamics
// handler; the encodings it rests on are made when missing.
BroxEnc_ptr create_dynamics_encoder(KorvuEnv_ptr env) {
  auto* st = compile_env_symb_table(env);
  // The encoders may be in the environment already, so each is made only if it has no value there.
  // The Boolean one comes first, as the BDD encoding is set up after it.
  if (!KorvuEnv_has_value(env, ENV_BOOL_ENCODER)) Enc_init_bool_encoding(env);
  if (!KorvuEnv_has_value(env, ENV_BDD_ENCODER)) Enc_init_bdd_encoding(env, nullptr);
  auto* bool_enc = static_cast<BaseEnc_ptr>(KorvuEnv_get_value(env, ENV_BOOL_ENCODER));
  auto* bdd = enc_env_bdd_encoder(env);
  // The layers go into the Boolean and BDD encoders before the SMT encoder is created from the BDD
  // one, and into the SMT encoder last.
  sen_vil_utils_commit_all_st_layers(bool_enc, st, true);
  sen_vil_utils_commit_all_st_layers(BASE_ENC(bdd), st, true);
  BroxEnc_ptr enc = BroxEnc_create(bdd, false);
  sen_vil_utils_commit_all_st_layers(BASE_ENC(enc), st, true);
  return enc;
}

// Undoes only what concerns the SMT encoder: its layers are taken out before it is destroyed. The
// Boolean and BDD encoders stay in the environment with their layers committed.
void destroy_dynamics_encoder(KorvuEnv_ptr env, BroxEnc_ptr enc) {
  auto* st = compile_env_symb_table(env);
  sen_vil_utils_remove_all_st_layers(BASE_ENC(enc), st, true);
  BroxEnc_destroy(enc);
}

void describe(KorvuEnv_ptr env, SenvilNetworkAsync_ptr net) {
  const bool hybrid = SenvilGetModelType(env) == SENVIL_MODEL_HYBRID;
  // Stays null for a model that is not hybrid, and each later use is guarded by hybrid or by a
  // null test.
  BroxEnc_ptr enc = hybrid ? create_dynamics_encoder(env) : nullptr;
  try {
    for (SenvilNetworkIter i = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_ALL);
         !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i)) {
      SenvilNetworkProcess_ptr proc = SenvilNetworkIter_get_proc(i);
      node_ptr name = SenvilNetworkProcess_get_name(proc);
      printf("process ");
      if (name == nullptr)
        printf("<main>");
      else
        print_node(node_env_wff_printer(env), stdout, name);
      printf("\n");
      if (name != nullptr) {
        print_set(env, "alphabet", SenvilNetworkAsync_get_proc_alphabet(net, proc));
        print_set(env, "local", SenvilNetworkAsync_get_local_alphabet(net, proc));
      }
      if (hybrid) print_process_dynamics(env, enc, proc);
    }
  } catch (...) {
    // The encoder belongs to this function, so it is dropped here before the error goes on to the
    // ErrorMgr_protect in compile_model, which turns it into status 1.
    if (enc != nullptr) destroy_dynamics_encoder(env, enc);
    throw;
  }
  // The vectors and the matrix do not use the encoder, so it can go before they are printed.
  if (enc != nullptr) destroy_dynamics_encoder(env, enc);
  printf("vectors\n");
  print_all_vectors(env, net);
  printf("matrix\n");
  SenvilNetworkMatrix_dump(SenvilNetworkAsync_get_matrix(net), stdout);
}

int compile_model(KorvuEnv_ptr env, const char* path) {
  set_input_file(node_env_options(env), path);
  // Becomes 0 only as the last step of the lambda. A failed parse, a failed compilation or an
  // error in describe leaves 1, though part of the description may have been printed by then.
  int status = 1;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (SenvilParseFile(env, SenvilCompile_get_compile_struct(env), path) != 0) return;
    if (SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), false) != 0) return;
    describe(env, SENVIL_NETWORK_ASYNC(SenvilGetModel(env)));
    status = 0;
  });
  return done ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Empty unless there are exactly two arguments. A single argument is therefore always a file
  // name, even if it reads "-c", and two arguments with an unknown first one end in the usage
  // message and status 2.
  const char* mode = argc == 3 ? argv[1] : "";
  const bool known = strcmp(mode, "-c") == 0 || strcmp(mode, "--algebra") == 0 ||
                     strcmp(mode, "--dynamics") == 0 || strcmp(mode, "--compile") == 0;
  if (argc != 2 && !known) {
    fprintf(stderr, "usage: zemoread [-c | --algebra | --dynamics | --compile] FILE\n");
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  int status;
  if (argc == 2) {
    status = read_model(env, argv[1]);
  } else if (strcmp(mode, "-c") == 0) {
    status = read_command(env, argv[2]);
  } else if (strcmp(mode, "--algebra") == 0) {
    status = zemoread_algebra(env, argv[2]);
  } else if (strcmp(mode, "--compile") == 0) {
    status = compile_model(env, argv[2]);
  } else {
    // Only --dynamics can reach this branch, since an unknown mode has been turned away above. A
    // new mode needs both an entry in known and a branch of its own before this one.
    status = zemoread_dynamics(env, argv[2]);
  }
  // Pushes the buffered text out before the environment is torn down.
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}

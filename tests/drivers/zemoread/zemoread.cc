// zemoread [-c | --compile] FILE: reads a zemo model as the hybrid layer
// does and writes it back on standard output (-c: FILE is a command string,
// whose body is printed back; --compile: the model is compiled into a
// network, which is described instead). zemoread --algebra FILE and
// zemoread --dynamics FILE: see zemoread_modes.h.
// Errors are reported as the reader and the compiler report them; the exit
// status is then 1.
#include <cstdio>
#include <cstring>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/network/SenvilNetworkMatrix.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "senvil/core/utils/senvilUtils.h"
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"
#include "senvil/core/parser/SenvilParser.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/zemoread/zemoread_modes.h"

namespace {

int read_model(KorvuEnv_ptr env, const char* path) {
  set_input_file(node_env_options(env), path);
  node_ptr modules = nullptr;
  SenvilHrcNode_ptr root = nullptr;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (SenvilParser_ReadZemoFromFile(env, path, &modules) != 0) return;
    root = SenvilHrc_from_parse_tree(env, modules);
    SenvilHrc_write_zemo(root, stdout);
  });
  const bool written = done && root != nullptr;
  if (root != nullptr) SenvilHrcNode_destroy_recur(root);
  return written ? 0 : 1;
}

int read_command(KorvuEnv_ptr env, const char* text) {
  node_ptr command = nullptr;
  int failed = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    failed = SenvilParser_ReadCmdFromString(env, text, nullptr, nullptr, &command);
  });
  if (failed != 0) return 1;
  // The command's body: the hybrid printer writes no command keyword.
  auto* printer = static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
  print_node(printer, stdout, car(command));
  printf("\n");
  return 0;
}

MasterPrinter_ptr wff(KorvuEnv_ptr env) {
  return static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
}

void print_set(KorvuEnv_ptr env, const char* label, Set_t set) {
  printf("  %s:", label);
  for (Set_Iterator_t i = Set_GetFirstIter(set); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    printf(" ");
    print_node(wff(env), stdout, static_cast<node_ptr>(Set_GetMember(set, i)));
  }
  printf("\n");
  Set_ReleaseSet(set);
}

// Consumes the vectors.
void print_vectors(KorvuEnv_ptr env, Olist_ptr vectors) {
  for (Oiter v = Olist_first(vectors); !Oiter_is_end(v); v = Oiter_next(v)) {
    printf("  [");
    const char* separator = "";
    auto* vector = static_cast<Olist_ptr>(Oiter_element(v));
    for (Oiter p = Olist_first(vector); !Oiter_is_end(p); p = Oiter_next(p)) {
      auto* pair = static_cast<Pair_ptr>(Oiter_element(p));
      printf("%s", separator);
      separator = "; ";
      print_node(wff(env), stdout, static_cast<node_ptr>(Pair_get_first(pair)));
      printf(": ");
      print_node(wff(env), stdout, static_cast<node_ptr>(Pair_get_second(pair)));
    }
    printf("]\n");
  }
  sen_vil_utils_destroy_sync_vector(vectors);
}

// The synchronisation vectors of every shared event, each group once, from
// the first process (in network order) that owns one of its events.
void print_all_vectors(KorvuEnv_ptr env, SenvilNetworkAsync_ptr net) {
  SenvilNetworkMatrix_ptr matrix = SenvilNetworkAsync_get_matrix(net);
  Set_t covered = Set_MakeEmpty();
  for (SenvilNetworkIter p = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
       !SenvilNetworkIter_is_end(p); p = SenvilNetworkIter_get_next(p)) {
    SenvilNetworkProcess_ptr proc = SenvilNetworkIter_get_proc(p);
    node_ptr name = SenvilNetworkProcess_get_name(proc);
    Set_t alphabet = SenvilNetworkAsync_get_proc_alphabet(net, proc);
    for (Set_Iterator_t e = Set_GetFirstIter(alphabet); !Set_IsEndIter(e); e = Set_GetNextIter(e)) {
      auto* event = static_cast<node_ptr>(Set_GetMember(alphabet, e));
      node_ptr key =
          sen_vil_utils_get_event_eq(env, name, sen_vil_utils_get_event_symbol(env), event);
      if (Set_IsMember(covered, key) || !SenvilNetworkMatrix_is_event_shared(matrix, name, event))
        continue;
      Olist_ptr group = Olist_create();
      Olist_append(group, Pair_create(name, event));
      for (SenvilNetworkIter q = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_NAMED);
           !SenvilNetworkIter_is_end(q); q = SenvilNetworkIter_get_next(q)) {
        node_ptr other = SenvilNetworkProcess_get_name(SenvilNetworkIter_get_proc(q));
        node_ptr partner = SenvilNetworkAsync_lookup_shared_event(net, name, event, other);
        if (partner == nullptr) continue;
        Olist_append(group, Pair_create(other, partner));
        covered = Set_AddMember(
            covered,
            sen_vil_utils_get_event_eq(env, other, sen_vil_utils_get_event_symbol(env), partner));
      }
      print_vectors(env, SenvilNetworkMatrix_get_sync_vectors(matrix, group));
      for (Oiter g = Olist_first(group); !Oiter_is_end(g); g = Oiter_next(g))
        Pair_destroy(static_cast<Pair_ptr>(Oiter_element(g)));
      Olist_destroy(group);
    }
    Set_ReleaseSet(alphabet);
  }
  Set_ReleaseSet(covered);
}

// What is known of one process beyond its alphabets; the dynamics found in
// its flows are written here.
void print_process_details(KorvuEnv_ptr, SenvilNetworkProcess_ptr) {}

void describe(KorvuEnv_ptr env, SenvilNetworkAsync_ptr net) {
  for (SenvilNetworkIter i = SenvilNetworkIter_get_first(SENVIL_NETWORK(net), SENVIL_NET_ALL);
       !SenvilNetworkIter_is_end(i); i = SenvilNetworkIter_get_next(i)) {
    SenvilNetworkProcess_ptr proc = SenvilNetworkIter_get_proc(i);
    node_ptr name = SenvilNetworkProcess_get_name(proc);
    printf("process ");
    if (name == nullptr)
      printf("<main>");
    else
      print_node(wff(env), stdout, name);
    printf("\n");
    if (name != nullptr) {
      print_set(env, "alphabet", SenvilNetworkAsync_get_proc_alphabet(net, proc));
      print_set(env, "local", SenvilNetworkAsync_get_local_alphabet(net, proc));
    }
    print_process_details(env, proc);
  }
  printf("vectors\n");
  print_all_vectors(env, net);
  printf("matrix\n");
  SenvilNetworkMatrix_dump(SenvilNetworkAsync_get_matrix(net), stdout);
}

int compile_model(KorvuEnv_ptr env, const char* path) {
  set_input_file(node_env_options(env), path);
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
    status = zemoread_dynamics(env, argv[2]);
  }
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}

// Reachability benchmark of the BDD state machine.
//
//   fsm-reach [-no-reorder] [-methods Monolithic,Threshold,Iwls95CP] [model N]...
//
// Without model arguments it runs the default suite: the token ring and the
// mutual exclusion ring for N = 10, 15, 20, 25, 30 and the 64-bit shift
// register. For each model and partition method it prints the number of
// reachable states, the diameter, the number of clusters, the build and
// reachability times (CPU seconds) and the peak of live nodes, and the
// ratio of each method's time to the Monolithic one.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/node/node_env.h"

namespace {

// N processes pass a token; only the holder may be critical.
std::string token_ring(int n) {
  std::string vars = "VAR tok : 0.." + std::to_string(n - 1) + ";";
  std::string init = "INIT tok = 0";
  // The modulus closes the ring: with n = 3, a pass at tok = 2 leads back to 0.
  std::string trans = "TRANS next(tok) = (pass ? (tok + 1) mod " + std::to_string(n) + " : tok)";
  for (int i = 0; i < n; ++i) {
    const std::string c = "c" + std::to_string(i), is = "tok = " + std::to_string(i);
    vars += " " + c + " : boolean;";
    init += " & !" + c;
    // Only the holder's flag can change. It toggles while the token stays and is cleared when the
    // token is passed, so no process is critical without the token. That leaves 2n reachable
    // states, 20 for n = 10.
    trans += "\n  & next(" + c + ") = (" + is + " ? (!pass & !" + c + ") : " + c + ")";
  }
  return "MODULE main\n" + vars + "\nIVAR pass : boolean;\n" + init + "\n" + trans + "\n";
}

// A ring of N processes with a one-hot token and three local states each
// (idle, waiting, critical); a chosen process moves at every step.
std::string mutex_ring(int n) {
  // The TRUE seeds let each process append its part with a leading " & " and no special case for
  // the first one.
  std::string vars = "VAR", init = "INIT TRUE", trans = "TRANS TRUE";
  const std::string ns = std::to_string(n);
  for (int i = 0; i < n; ++i) {
    const std::string s = "s" + std::to_string(i), t = "t" + std::to_string(i);
    // Adding n before the modulus keeps the index from going negative: for i = 0 and n = 10 the
    // predecessor is 9.
    const std::string prev = "t" + std::to_string((i + n - 1) % n);
    const std::string me = "who = " + std::to_string(i);
    const std::string before = "who = " + std::to_string((i + n - 1) % n);
    vars += " " + s + " : {idle, waiting, critical}; " + t + " : boolean;";
    // Only t0 starts true, which sets up the one-hot token that the transitions then preserve.
    init += " & " + s + " = idle & " + (i == 0 ? t : "!" + t);
    // A process takes a step only when who selects it: idle to waiting, waiting to critical if it
    // has the token, critical to idle. A waiting process without the token falls through to the
    // TRUE branch and stays where it is.
    trans += "\n  & next(" + s + ") = (" + me + " ? case " + s + " = idle : waiting; " + s +
             " = waiting & " + t + " : critical; " + s + " = critical : idle; TRUE : " + s +
             "; esac : " + s + ")";
    // The token moves on when its holder leaves its critical section or
    // holds it without wanting it.
    const std::string leaves = "(" + t + " & " + me + " & " + s + " != waiting)";
    // This is the predecessor's leaving condition written with its own names. Both sides must stay
    // the same condition, because the token is dropped by one process and picked up by the next in
    // the same step; a difference would lose or duplicate it.
    const std::string arrives =
        "(" + prev + " & " + before + " & s" + std::to_string((i + n - 1) % n) + " != waiting)";
    trans += "\n  & next(" + t + ") = ((" + t + " & !" + leaves + ") | " + arrives + ")";
  }
  return "MODULE main\n" + vars + "\nIVAR who : 0.." + std::to_string(n - 1) + ";\n" + init + "\n" +
         trans + "\n";
}

// Each step moves the bits up by one place and loads the free input into b0. After n steps the
// register can hold any pattern, so 2^n states are reachable with a diameter of n.
std::string shift_register(int n) {
  std::string vars = "VAR", init = "INIT TRUE", trans = "TRANS next(b0) = inp";
  for (int i = 0; i < n; ++i) {
    vars += " b" + std::to_string(i) + " : boolean;";
    init += " & !b" + std::to_string(i);
    // b0 is skipped because the seed of trans already ties it to the input.
    if (i > 0) trans += "\n  & next(b" + std::to_string(i) + ") = b" + std::to_string(i - 1);
  }
  return "MODULE main\n" + vars + "\nIVAR inp : boolean;\n" + init + "\n" + trans + "\n";
}

struct Case {
  std::string name;
  std::string text;
};

double cpu_seconds() {
  return static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

void bench_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

struct Result {
  // A double, since the counts outgrow integers: the 64-bit shift register has 2^64 states, one
  // more than an unsigned 64-bit integer can hold.
  double states;
  int diameter;
  int clusters;
  // build and reach are CPU seconds taken from cpu_seconds, so time spent waiting is not in them.
  double build;
  double reach;
  int live;
};

// Runs one model with one method in a fresh environment.
bool run(const Case& c, TransType method, bool reorder, Result* r) {
  static FP_V_E pairs[][2] = {{bench_init, Hrc_quit}};
  KorvuCore_init_data();  // the core's shut-down clears it
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 1);
  auto* opts = node_env_options(env);
  OptsHandler_set_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
  // Has to be a writable array, because mkstemp replaces the X characters in place with the name
  // it chose.
  char path[] = "/tmp/fsm_reachXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  FILE* f = fdopen(fd, "w");
  fputs(c.text.c_str(), f);
  fclose(f);
  bool ok = Parser_ReadSMVFromFile(env, path) == 0;
  // The file is needed only for parsing, so it is removed here whether or not that succeeded.
  unlink(path);
  if (ok) {
    cmp_struct_set_read_model(Compile_get_state(env));
    ok = CompileFlatten_flatten_smv(env, false) == 0;
  }
  if (ok) {
    auto* st = compile_env_symb_table(env);
    auto* fh = compile_env_flat_hierarchy(env);
    Enc_init_bool_encoding(env);
    Enc_init_bdd_encoding(env, nullptr);
    auto* bool_enc = enc_env_bool_encoder(env);
    auto* enc = enc_env_bdd_encoder(env);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
    // Each layer is committed to the Boolean encoder before the BDD encoder, which works on top of
    // it.
    for (int k = 0; k < array_n(layers); ++k) {
      BaseEnc_commit_layer(BASE_ENC(bool_enc), array_fetch(char*, layers, k));
      BaseEnc_commit_layer(BASE_ENC(enc), array_fetch(char*, layers, k));
    }
    // Enabled after the variables are encoded but before the clock starts, so reordering done
    // while building or searching is part of the measured times.
    if (reorder) dd_autodyn_enable(dd, StringConvertToDynOrderType("sift"));
    const double t0 = cpu_seconds();
    FsmBuilder_ptr builder = FsmBuilder_create(env);
    SexpFsm_ptr sexp = FsmBuilder_create_scalar_sexp_fsm(builder, fh, FlatHierarchy_get_vars(fh));
    BddFsm_ptr fsm = FsmBuilder_create_bdd_fsm(builder, enc, sexp, method);
    const double t1 = cpu_seconds();
    // The search is the only work between t1 and t2; masking and counting the states come later
    // and are not timed.
    bdd_ptr reachable = BddFsm_get_reachable_states(fsm);
    const double t2 = cpu_seconds();
    ClusterList_ptr clusters = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
    // Counted on the legal codes: a value may have several codes.
    bdd_ptr legal = BddEnc_apply_state_frozen_vars_mask_bdd(enc, reachable);
    r->states = BddEnc_count_states_of_bdd(enc, legal);
    bdd_free(dd, legal);
    r->diameter = BddFsm_get_diameter(fsm);
    r->clusters = ClusterList_length(clusters);
    r->build = t1 - t0;
    r->reach = t2 - t1;
    // Read while the machine, the clusters and the reachable set are still held, so the releases
    // below must stay after it.
    r->live = get_dd_nodes_allocated(dd);
    // The BDDs and the machine are given back before the encodings are shut down, and those before
    // the core, as the releases still use the manager dd.
    ClusterList_destroy(clusters);
    bdd_free(dd, reachable);
    BddFsm_destroy(fsm);
    SexpFsm_destroy(sexp);
    FsmBuilder_destroy(builder);
    Enc_quit_encodings(env);
  }
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool reorder = true;
  std::vector<TransType> methods = {TRANS_TYPE_MONOLITHIC, TRANS_TYPE_THRESHOLD, TRANS_TYPE_IWLS95};
  std::vector<Case> cases;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-no-reorder") == 0) {
      reorder = false;
    } else if (strcmp(argv[i], "-methods") == 0 && i + 1 < argc) {
      // The list replaces the default methods, and a later -methods replaces an earlier one.
      methods.clear();
      std::string list = argv[++i];
      // Cuts the list at its commas. For "Threshold,Iwls95CP", 18 characters long, the pieces
      // start at 0 and 10; then at becomes 19 and the loop ends. Because of <=, an empty list or a
      // trailing comma still yields an empty name to look up.
      for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        const TransType t = TransType_from_string(list.substr(at, end - at).c_str());
        if (t == TRANS_TYPE_INVALID) {
          fprintf(stderr, "unknown method in '%s'\n", argv[i]);
          return 2;
        }
        methods.push_back(t);
        at = end + 1;
      }
    } else if (i + 1 < argc) {
      // A model takes two arguments, its name and its size, so a lone last argument, -methods
      // included, ends in the usage message.
      const std::string model = argv[i];
      const int n = atoi(argv[++i]);
      if (model == "token") {
        cases.push_back({"token_ring_" + std::to_string(n), token_ring(n)});
      } else if (model == "mutex") {
        cases.push_back({"mutex_ring_" + std::to_string(n), mutex_ring(n)});
      } else if (model == "shift") {
        cases.push_back({"shift_register_" + std::to_string(n), shift_register(n)});
      } else {
        fprintf(stderr, "unknown model '%s' (token, mutex, shift)\n", model.c_str());
        return 2;
      }
    } else {
      fprintf(stderr, "usage: %s [-no-reorder] [-methods m1,m2] [token|mutex|shift N]...\n",
              argv[0]);
      return 2;
    }
  }
  // The default suite has 5 + 5 + 1 = 11 models, which gives 33 rows with the three default
  // methods.
  if (cases.empty()) {
    for (int n = 10; n <= 30; n += 5)
      cases.push_back({"token_ring_" + std::to_string(n), token_ring(n)});
    for (int n = 10; n <= 30; n += 5)
      cases.push_back({"mutex_ring_" + std::to_string(n), mutex_ring(n)});
    cases.push_back({"shift_register_64", shift_register(64)});
  }
  printf("%-20s %-10s %14s %5s %8s %9s %9s %10s %7s\n", "model", "method", "states", "diam",
         "clusters", "build(s)", "reach(s)", "live", "ratio");
  for (const Case& c : cases) {
    // Starts afresh for each model, so a ratio compares methods on the same model only. It stays 0
    // until Monolithic has succeeded, and rows printed before that, or without that method, show
    // 0.00.
    double mono_time = 0;
    for (TransType m : methods) {
      Result r{};
      if (!run(c, m, reorder, &r)) {
        printf("%-20s %-10s failed\n", c.name.c_str(), TransType_to_string(m));
        continue;
      }
      const double total = r.build + r.reach;
      if (m == TRANS_TYPE_MONOLITHIC) mono_time = total;
      // With 2.0 s for Monolithic, a method that needs 1.5 s in total shows 0.75; below 1 means
      // faster.
      printf("%-20s %-10s %14g %5d %8d %9.3f %9.3f %10d %7.2f\n", c.name.c_str(),
             TransType_to_string(m), r.states, r.diameter, r.clusters, r.build, r.reach, r.live,
             mono_time > 0 ? total / mono_time : 0.0);
      // Lets finished rows appear at once when the output goes to a file or pipe, as later models
      // can take long.
      fflush(stdout);
    }
  }
  return 0;
}

// Test driver: builds the SMT model of an SMV file and runs one SMT bounded
// model-checking algorithm on each of its properties of the kind the
// algorithm takes, printing the engines' own lines.
//
//   smtcheck [-a ALGORITHM] [-k K] [-l LOOP] [-dump TEMPLATE] [-m MODE] [-l2s] model.smv
//
// ALGORITHM (default classic), on the INVARSPEC properties: classic, een,
// falsif, falsif-inc, dual, zigzag, itpseq, itp; on the LTLSPEC
// properties: ltl (LOOP: a loopback, "X" for none, "*" for all, the
// default), sbmc, sbmc-complete; on the PSLSPEC properties: sere (a
// witness path matching the SERE); on the model itself: fair (fair paths up
// to K), lasso (the fair-lasso search with windows of three states and
// interpolation reachability checks bounded by K; it prints its answer as
// "fair lasso search: N"); on the INVARSPEC and LTLSPEC properties: ic3
// (the SMT IC3 engine in MODE, 1 by default; LTL by k-liveness, or by
// liveness to safety with -l2s; a K given bounds its frames and k-liveness
// steps, none by default). K is the maximum bound (10 by default). -dump
// writes the problems with the template (SMT-LIB 2); with ic3 it names the
// file that receives the transition system of the first INVARSPEC (TRUE
// without one), and nothing is checked.
//
// Exit status: 0 when every check ran, 1 when one answered an error or the
// model could not be built, 2 on a usage error. Algorithms this build does
// not have are usage errors.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcFair.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/bmc/bmcSere.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

struct Algorithm {
  const char* name;
  Prop_Type kind;
  int code;          // invariant algorithm code; 0 for the others
  bool incremental;  // invariant algorithms
};

const Algorithm kAlgorithms[] = {
    {"classic", Prop_Invar, BROX_BMC_INVAR_CLASSIC, false},
    {"een", Prop_Invar, BROX_BMC_INVAR_EEN_SORENSSON, false},
    {"falsif", Prop_Invar, BROX_BMC_INVAR_FALSIFICATION, false},
    {"falsif-inc", Prop_Invar, BROX_BMC_INVAR_FALSIFICATION, true},
    {"dual", Prop_Invar, BROX_BMC_INVAR_DUAL, true},
    {"zigzag", Prop_Invar, BROX_BMC_INVAR_ZIGZAG, true},
    {"itpseq", Prop_Invar, BROX_BMC_INVAR_INTERP_SEQ, true},
    {"itp", Prop_Invar, BROX_BMC_INVAR_INTERPOLANTS, false},
    {"ltl", Prop_Ltl, 0, false},
    {"sbmc", Prop_Ltl, 0, false},
    {"sbmc-complete", Prop_Ltl, 0, false},
    {"sere", Prop_Psl, 0, false},
    {"fair", Prop_NoType, 0, false},
    {"lasso", Prop_NoType, 0, false},
    {"ic3", Prop_NoType, 0, false},
};

// The IC3 options of the command line.
struct Ic3Args {
  int mode = 1;
  bool l2s = false;
  int bound = 0;  // 0: none
};

int dump_ic3(KorvuEnv_ptr env, const char* file) {
  auto* db = prob_env_prop_db(env);
  NodeList_ptr props = PropDbAccessor_get_props_of_type(db, Prop_Invar);
  Prop_ptr first = nullptr;
  if (NodeList_get_length(props) > 0) {
    first = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, NodeList_get_first_iter(props)));
  }
  NodeList_destroy(props);
  FILE* f = fopen(file, "w");
  if (f == nullptr) {
    fprintf(stderr, "smtcheck: cannot write %s\n", file);
    return 1;
  }
  OStream_ptr out = OStream_create(f);
  const bool done = ErrorMgr_protect(
      node_env_error_mgr(env), [&] { Ic3_smt_dump_model(env, first, out, nullptr, nullptr); });
  OStream_destroy(out);  // closes the file
  return done ? 0 : 1;
}

// Every invariant, then every LTL property, with its verdict line.
int run_ic3(KorvuEnv_ptr env, const Ic3Args& args) {
  auto* db = prob_env_prop_db(env);
  int res = 0;
  for (Prop_Type kind : {Prop_Invar, Prop_Ltl}) {
    Ic3BroxOpts opts;
    if (kind == Prop_Invar) {
      Ic3_broxic3_opts_init_invar(&opts, env);
    } else {
      Ic3_broxic3_opts_init_ltl(&opts, env);
    }
    opts.mode = static_cast<unsigned char>(args.mode);
    opts.use_l2s = args.l2s;
    opts.max_frames = args.bound;
    opts.klive_max_k = args.bound;
    NodeList_ptr props = PropDbAccessor_get_props_of_type(db, kind);
    NODE_LIST_FOREACH(props, it) {
      auto prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
      const int r = kind == Prop_Invar
                        ? Ic3_smt_check_invar_property(env, prop, &opts, nullptr, nullptr)
                        : Ic3_smt_check_ltl_property(env, prop, &opts, nullptr, nullptr);
      if (r == 0) Ic3_print_verification_result(env, prop);
      res |= r;
    }
    NodeList_destroy(props);
  }
  return res == 0 ? 0 : 1;
}

int usage() {
  fputs(
      "usage: smtcheck [-a classic|een|falsif|falsif-inc|dual|zigzag|itpseq|itp|ltl|sbmc|"
      "sbmc-complete|sere|fair|lasso|ic3] [-k K] [-l LOOP] [-dump TEMPLATE] [-m MODE] [-l2s] "
      "model.smv\n",
      stderr);
  return 2;
}

// The LTL loopback of the text: a number, "X" (no loopback) or "*" (all).
int loopback_of(const char* text) {
  if (strcmp(text, "X") == 0) return Bmc_Utils_GetNoLoopback();
  if (strcmp(text, "*") == 0) return Bmc_Utils_GetAllLoopbacks();
  return atoi(text);
}

int run(KorvuEnv_ptr env, const Algorithm& a, int k, const char* loop, const char* dump) {
  if (strcmp(a.name, "lasso") == 0) {
    BroxEnc_ptr enc = brox_bmc_new_encoder(enc_env_bdd_encoder(env));
    int answer = BROX_FAIR_ERROR;
    const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      answer =
          BroxFair_GenSolve(env, fsm_env_sexp_fsm(env), enc, 1, k, BROX_FAIR_REACH_INTERPOLATION);
    });
    BroxEnc_destroy(enc);
    if (completed) StreamMgr_print_output(node_env_streams(env), "fair lasso search: %d\n", answer);
    return completed && answer != BROX_FAIR_ERROR ? 0 : 1;
  }
  if (a.kind == Prop_NoType) {
    int res = 1;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      res = BroxBmc_GenSolveFP(env, Brox_get_brox_encoding(env), k, true, dump, BROX_DUMP_SMTLIB2);
    });
    return res;
  }
  auto* db = prob_env_prop_db(env);
  NodeList_ptr props = PropDbAccessor_get_props_of_type(db, a.kind);
  int res = 0;
  NODE_LIST_FOREACH(props, it) {
    auto prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
    if (a.kind == Prop_Invar) {
      res |= Quendle_bmc_check_invar(env, prop, k, 1, a.code, a.incremental, false, false,
                                     BROX_DUMP_SMTLIB2, dump);
    } else if (a.kind == Prop_Psl) {
      res |= Quendle_bmc_check_sere(env, prop, k, 0, false, BROX_DUMP_SMTLIB2, dump);
    } else if (strcmp(a.name, "ltl") == 0) {
      res |=
          Quendle_bmc_check_ltl(env, prop, k, loopback_of(loop), 0, false, BROX_DUMP_SMTLIB2, dump);
    } else {
      res |=
          Quendle_sbmc_check_zigzag_inc(env, prop, k, true, strcmp(a.name, "sbmc-complete") == 0);
    }
  }
  NodeList_destroy(props);
  return res == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* algorithm = "classic";
  int k = 10;
  const char* loop = "*";
  const char* dump = nullptr;
  const char* model = nullptr;
  Ic3Args ic3;
  bool bound_given = false;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (strcmp(argv[i], "-a") == 0 && has_value) {
      algorithm = argv[++i];
    } else if (strcmp(argv[i], "-k") == 0 && has_value) {
      k = atoi(argv[++i]);
      bound_given = true;
    } else if (strcmp(argv[i], "-l") == 0 && has_value) {
      loop = argv[++i];
    } else if (strcmp(argv[i], "-m") == 0 && has_value) {
      ic3.mode = atoi(argv[++i]);
    } else if (strcmp(argv[i], "-l2s") == 0) {
      ic3.l2s = true;
    } else if (strcmp(argv[i], "-dump") == 0 && has_value) {
      dump = argv[++i];
    } else if (argv[i][0] != '-' && model == nullptr) {
      model = argv[i];
    } else {
      return usage();
    }
  }
  const Algorithm* chosen = nullptr;
  for (const Algorithm& a : kAlgorithms) {
    if (strcmp(a.name, algorithm) == 0) chosen = &a;
  }
  if (model == nullptr || chosen == nullptr) return usage();

  KorvuEnv_ptr env = tesk_lib_env_create();
  OptsHandler_ptr opts = node_env_options(env);
  set_input_file(opts, model);
  int status = 1;
  if (bound_given) ic3.bound = k;
  if (Quendle_go(env, true) == 0) {
    if (strcmp(chosen->name, "ic3") != 0) {
      status = run(env, *chosen, k, loop, dump);
    } else {
      status = dump != nullptr ? dump_ic3(env, dump) : run_ic3(env, ic3);
    }
  }
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}

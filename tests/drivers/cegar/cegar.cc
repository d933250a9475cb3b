// Test driver of counterexample-guided abstraction refinement: reads a
// model with its PRED and MIRROR declarations, computes the precision and
// checks every CTL, LTL and invariant property by refinement.
//
//   cegar [-e brox|bdd|hybrid|structural] [-r itp|wp|uc] [-n BOUND]
//         [-w FILE] [-p FILE] [-q fm|lw|allsmt] [-o NAME=VALUE]... [-m] model.smv
//   cegar --serve                    (tests/drivers/serve.h)
//
// -q picks the SMT engine's technique, -o sets any option (the hybrid
// engine's switches, for instance, or its order files
// "abstraction.hybrid.inputorderfile" and "...outputorderfile"). -m
// checks nothing: it makes the abstraction of the model's precision and
// prints its initial states as "INIT v" lines and its transitions as
// "TRANS v w" lines, v and w the values (0 or 1) of the predicates'
// variables in declaration order, then of the mirrors, one line per
// valuation in increasing binary order.
//
// -p reads a precision file before the model's declarations are added, -w
// writes the precision after the last property. The abstract checks print
// their own verdict lines; per property the driver then prints
// "-- cegar: <property> is true", "... is false" followed by the concrete
// counterexample, or "... has no verdict", and "-- cegar: refused
// <property>" when the loop refused it (its message on the error stream).
//
// Exit status: 0 when every property was checked, 1 when one was refused
// or the model or a file does not read, 2 on a bad command line.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/abstraction.h"
#include "tabri/core/abstraction/precision.h"
#include "tabri/core/cegar/cegar.h"
#include "tests/drivers/read_smv.h"
#include "tests/drivers/serve.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

struct Args {
  const char* engine = "brox";
  const char* refinement = "itp";
  int bound = -1;
  const char* write = nullptr;
  const char* read = nullptr;
  const char* model = nullptr;
  const char* algorithm = nullptr;
  bool machine = false;
  std::vector<std::string> options;
};

bool parse_args(int argc, char** argv, Args* a) {
  int c;
  while ((c = getopt(argc, argv, "e:r:n:w:p:q:o:m")) != -1) {
    switch (c) {
      case 'e':
        a->engine = optarg;
        break;
      case 'r':
        a->refinement = optarg;
        break;
      case 'n':
        a->bound = atoi(optarg);
        break;
      case 'w':
        a->write = optarg;
        break;
      case 'p':
        a->read = optarg;
        break;
      case 'q':
        a->algorithm = optarg;
        break;
      case 'm':
        a->machine = true;
        break;
      case 'o':
        a->options.push_back(optarg);
        break;
      default:
        return false;
    }
  }
  if (optind + 1 != argc) return false;
  a->model = argv[optind];
  return true;
}

// The abstraction variables' values, predicates first: a literal each.
node_ptr valuation(KorvuEnv_ptr abs, const std::vector<node_ptr>& vars, unsigned bits, bool next) {
  auto* em = wff_env_expr_mgr(abs);
  NodeMgr_ptr nm = node_env_node_mgr(abs);
  node_ptr e = ExprMgr_true(em);
  for (size_t i = 0; i < vars.size(); ++i) {
    node_ptr v = next ? NodeMgr_find_node(nm, NEXT, vars[i], nullptr) : vars[i];
    const bool on = (bits >> (vars.size() - 1 - i)) & 1;
    e = ExprMgr_and(em, e, on ? v : ExprMgr_not(em, v));
  }
  return e;
}

std::string bits_text(unsigned bits, size_t n) {
  std::string t;
  for (size_t i = 0; i < n; ++i) t += ((bits >> (n - 1 - i)) & 1) ? '1' : '0';
  return t;
}

void print_machine(AbstractionMgr_ptr mgr, OStream_ptr out) {
  KorvuEnv_ptr abs = AbstractionMgr_get_abstract_environment(mgr);
  std::vector<node_ptr> vars;
  for (NodeList_ptr l : {abstractionmgr_get_predicates(mgr), abstractionmgr_get_mirrors(mgr)}) {
    NODE_LIST_FOREACH(l, it) {
      vars.push_back(AbstractionMgr_get_abstract_variable(mgr, NodeList_get_elem_at(l, it)));
    }
  }
  auto* fsm = fsm_env_bdd_fsm(abs);
  BddEnc_ptr enc = enc_env_bdd_encoder(abs);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  auto meets = [&](bdd_ptr set, node_ptr e) {
    bdd_ptr b = BddEnc_expr_to_bdd(enc, e, nullptr);
    bdd_ptr both = bdd_and(dd, set, b);
    const bool res = !bdd_is_false(dd, both);
    bdd_free(dd, b);
    bdd_free(dd, both);
    return res;
  };
  const unsigned n = 1u << vars.size();
  bdd_ptr init = BddFsm_get_init(fsm);
  bdd_ptr trans = BddFsm_get_monolithic_trans_bdd(fsm);
  for (unsigned v = 0; v < n; ++v) {
    if (meets(init, valuation(abs, vars, v, false))) {
      OStream_printf(out, "INIT %s\n", bits_text(v, vars.size()).c_str());
    }
  }
  auto* em = wff_env_expr_mgr(abs);
  for (unsigned v = 0; v < n; ++v) {
    for (unsigned w = 0; w < n; ++w) {
      if (meets(trans,
                ExprMgr_and(em, valuation(abs, vars, v, false), valuation(abs, vars, w, true)))) {
        OStream_printf(out, "TRANS %s %s\n", bits_text(v, vars.size()).c_str(),
                       bits_text(w, vars.size()).c_str());
      }
    }
  }
  bdd_free(dd, trans);
  bdd_free(dd, init);
}

int run(KorvuEnv_ptr env, const Args& a) {
  OptsHandler_ptr opts = node_env_options(env);
  if (!OptsHandler_set_option_value(opts, ABSTRACTION_OPT_ENGINE, a.engine) ||
      !OptsHandler_set_option_value(opts, CEGAR_OPT_REFINEMENT, a.refinement) ||
      (a.algorithm != nullptr &&
       !OptsHandler_set_option_value(opts, "qe.brox.engine", a.algorithm))) {
    fprintf(stderr, "cegar: bad engine or refinement mode\n");
    return 2;
  }
  for (const std::string& o : a.options) {
    const size_t eq = o.find('=');
    // The hybrid engine's order files are named by user options, which no
    // package registers: the driver makes them as a shell's set would.
    // Any other unknown name stays an error.
    const std::string name = o.substr(0, std::min(eq, o.size()));
    if (eq != std::string::npos && name.rfind("abstraction.hybrid.", 0) == 0 &&
        !OptsHandler_is_option_registered(opts, name.c_str())) {
      OptsHandler_register_user_option(opts, name.c_str(), "");
    }
    if (eq == std::string::npos ||
        !OptsHandler_set_option_value(opts, name.c_str(), o.substr(eq + 1).c_str())) {
      fprintf(stderr, "cegar: bad option %s\n", o.c_str());
      return 2;
    }
  }
  // The BDD engine abstracts the BDD machine; the others the expression
  // machine, which infinite domains allow.
  const bool bdd = strcmp(a.engine, "bdd") == 0;
  if (!driver_read_smv(env, a.model, SmvStage::flattened)) return 1;
  if (Compile_encode_variables(env, nullptr, false) != 0) return 1;
  if (Compile_create_flat_model(env) != 0) return 1;
  if (bdd && Compile_build_model(env, -1) != 0) return 1;
  AbstractionMgr_ptr mgr = Abstraction_get_mgr(env);
  if (bdd) AbstractionMgr_set_input_mask(mgr, ABSTRACTION_MASK_BDD_FSM);
  if (a.read != nullptr && read_precision_from_file(env, a.read) != 0) return 1;
  if (Abstraction_compute_precision(env, true, -1, -1) != 0) return 1;
  OStream_ptr out = StreamMgr_get_output_ostream(node_env_streams(env));
  if (a.machine) {
    CegarOpts o;
    Cegar_get_opts(&o, opts);
    AbstractionMgr_make(mgr, &o.abstraction);
    print_machine(mgr, out);
    AbstractionMgr_unmake(mgr);
    return 0;
  }

  auto* db = prob_env_prop_db(env);
  int status = 0;
  const int n =
      ProblemDb_get_size(ProblemDbAccessor_get_db(reinterpret_cast<ProblemDbAccessor_ptr>(db)));
  for (int i = 0; i < n; ++i) {
    Prop_ptr p = PropDbAccessor_get_prop_at_index(db, i);
    const Prop_Type type = Prop_get_type(p);
    if (type != Prop_Ctl && type != Prop_Ltl && type != Prop_Invar) continue;
    CegarOpts o;
    Cegar_get_opts(&o, opts);
    char* text = Prop_get_text(p);
    if (Cegar_loop(mgr, i, a.bound, o) != 0) {
      OStream_printf(out, "-- cegar: refused %s\n", text);
      status = 1;
    } else if (Prop_get_status(p) == Prop_True) {
      OStream_printf(out, "-- cegar: %s is true\n", text);
    } else if (Prop_get_status(p) == Prop_False) {
      OStream_printf(out, "-- cegar: %s is false\n", text);
      if (Prop_get_trace(p) > 0) {
        OStream_printf(out, "-- as demonstrated by the following execution sequence\n");
        OStream_flush(out);
        TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, Prop_get_trace(p) - 1);
      }
    } else {
      OStream_printf(out, "-- cegar: %s has no verdict\n", text);
    }
    MMfree(text);
  }
  if (a.write != nullptr && write_precision_to_file(env, a.write) != 0) return 1;
  return status;
}

}  // namespace

static int run_once(int argc, char** argv) {
  Args args;
  if (!parse_args(argc, argv, &args)) {
    fprintf(stderr,
            "usage: cegar [-e brox|bdd|hybrid|structural] [-r itp|wp|uc] [-n BOUND] [-w FILE] "
            "[-p FILE] [-q fm|lw|allsmt] [-o NAME=VALUE]... [-m] model.smv\n");
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] { status = run(env, args); });
  fflush(nullptr);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}

int main(int argc, char** argv) {
  return driver_main(argc, argv, run_once);
}

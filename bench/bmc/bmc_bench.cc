// Bounded model checking benchmark.
//
//   bmc-bench [counter|shift] [depth]
//
// counter: an n-bit binary counter whose invariant "the count is not D"
// fails first at depth D; shift: a register of D + 1 bits that shifts a
// single 1 from the first bit, whose invariant "the last bit is 0" fails
// at depth D. For each it prints the bound found and the CPU time of the
// non-incremental engine (a fresh solver per bound), of the incremental
// engines (one solver across the bounds), and the CNF size of the unrolled
// path for several bounds, which grows linearly.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/bmc/bmcGen.h"
#include "korvu/core/bmc/bmcInc.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/utils_env.h"

namespace {

// Generates a small SMV model whose first bad state lies at a chosen depth, and times several
// bounded model checking engines on it. The generators return the model text and hand back the bad
// state as a blank-separated list of literals, which cube() turns into a formula node. main passes
// the text through a temporary file to the parser, then flattens, encodes and builds the state
// machines that all engines share. Only after this setup do the timed runs start, followed by the
// CNF size table.
std::string counter(int depth, std::string* bad) {
  // The width ends as the smallest n with 2^n > depth, so the count reaches depth before it wraps.
  // Depth 5 gives n = 3 and, lowest bit first, the bad state "b0 !b1 b2".
  int n = 1;
  while ((1 << n) <= depth) ++n;
  std::string vars = "VAR", init = "INIT TRUE", trans = "TRANS TRUE", carry = "TRUE";
  *bad = "";
  for (int i = 0; i < n; ++i) {
    const std::string b = "b" + std::to_string(i);
    vars += " " + b + " : boolean;";
    init += " & !" + b;
    trans += " & next(" + b + ") = (" + b + " xor " + carry + ")";
    // A bit flips when all lower bits are 1, so the carry is their conjunction. It is inserted
    // without parentheses, as in (b2 xor b0 & b1), and relies on & binding tighter than xor in
    // SMV.
    carry = carry == "TRUE" ? b : carry + " & " + b;
    *bad += (*bad).empty() ? "" : " ";
    *bad += ((depth >> i) & 1) ? b : "!" + b;
  }
  return "MODULE main\n" + vars + "\n" + init + "\n" + trans + "\n";
}

std::string shift(int depth, std::string* bad) {
  // Feeding FALSE into x0 keeps a single 1 in the register. With depth 2 the states x0 x1 x2 run
  // 100, 010, 001, so x2 is first true after two steps.
  std::string vars = "VAR", init = "INIT x0", trans = "TRANS next(x0) = FALSE";
  for (int i = 0; i <= depth; ++i) vars += " x" + std::to_string(i) + " : boolean;";
  for (int i = 1; i <= depth; ++i) {
    init += " & !x" + std::to_string(i);
    trans += " & next(x" + std::to_string(i) + ") = x" + std::to_string(i - 1);
  }
  *bad = "x" + std::to_string(depth);
  return "MODULE main\n" + vars + "\n" + init + "\n" + trans + "\n";
}

// Serves as the init half of the pair given to KorvuCore_init, and creates the hierarchy only if
// the environment holds none yet.
void bench_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

double cpu() {
  return static_cast<double>(clock()) / CLOCKS_PER_SEC;
}

node_ptr name(KorvuEnv_ptr env, const std::string& text) {
  auto nodes = node_env_node_mgr(env);
  auto strings = utils_env_string_mgr(env);
  node_ptr atom = NodeMgr_find_node(
      nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())),
      nullptr);
  return NodeMgr_find_node(nodes, DOT, nullptr, atom);
}

// The conjunction of the literals of a blank-separated text ("b0 !b1").
node_ptr cube(KorvuEnv_ptr env, const std::string& text) {
  auto nodes = node_env_node_mgr(env);
  // Null means no literal has been taken yet, so the first one becomes the result without an AND
  // around it. Later ones nest to the left: "b0 !b1 b2" becomes AND(AND(b0, NOT b1), b2). Empty
  // text returns null.
  node_ptr result = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    // The last literal has no blank after it. Taking the text size as its end puts pos past the
    // end and stops the loop. Literals must be one blank apart, since two in a row would produce
    // an empty name.
    if (end == std::string::npos) end = text.size();
    std::string lit = text.substr(pos, end - pos);
    node_ptr n = lit[0] == '!' ? NodeMgr_find_node(nodes, NOT, name(env, lit.substr(1)), nullptr)
                               : name(env, lit);
    result = result == nullptr ? n : NodeMgr_find_node(nodes, AND, result, n);
    pos = end + 1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "counter";
  const int depth = argc > 2 ? atoi(argv[2]) : 30;
  std::string bad;
  const std::string model = kind == "shift" ? shift(depth, &bad) : counter(depth, &bad);

  // mkstemp overwrites the X characters with the name it chose, so this must be a writable array;
  // the parser and unlink later use the changed path.
  char path[] = "/tmp/bmc_benchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, model.data(), model.size()) != static_cast<ssize_t>(model.size())) {
    return 1;
  }
  close(fd);

  static FP_V_E pairs[][2] = {{bench_init, Hrc_quit}};
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, pairs, 1);
  Bmc_init_opt(env);
  if (Parser_ReadSMVFromFile(env, path) != 0) return 1;
  unlink(path);
  cmp_struct_set_read_model(Compile_get_state(env));
  if (CompileFlatten_flatten_smv(env, false) != 0) return 1;
  auto st = compile_env_symb_table(env);
  auto fh = compile_env_flat_hierarchy(env);
  BoolEnc_ptr bool_enc = BoolEnc_create(st);
  BeEnc_ptr enc = BeEnc_create(st, bool_enc);
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  for (int i = 0; i < array_n(layers); ++i) {
    // The boolean encoding gets each layer first because the encoding committed next was created
    // on top of it.
    BaseEnc_commit_layer(BASE_ENC(bool_enc), array_fetch(char*, layers, i));
    BaseEnc_commit_layer(BASE_ENC(enc), array_fetch(char*, layers, i));
  }
  FlatHierarchy_calculate_vars_constraints(fh);
  SexpFsm_ptr sexp = SexpFsm_create(fh, FlatHierarchy_get_vars(fh));
  BeFsm_ptr fsm = BeFsm_create_from_sexp_fsm(enc, sexp);
  auto nodes = node_env_node_mgr(env);
  node_ptr bad_states = cube(env, bad);
  // The same event in two forms: the invariant engines try to refute NOT bad, while the LTL
  // engines look for a path satisfying F bad.
  node_ptr invariant = NodeMgr_find_node(nodes, NOT, bad_states, nullptr);
  node_ptr reach_bad = NodeMgr_find_node(nodes, F, bad_states, nullptr);
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);

  printf("model %s, violation expected at depth %d\n", kind.c_str(), depth);

  double t0 = cpu();
  int found = -1;
  // Bounds rise from 0 and stop at the first satisfiable one, so found is the shortest depth. For
  // depth 30 the expected run solves 31 problems, bounds 0 to 30; the limit allows one bound more,
  // and found stays -1 if none succeeds.
  for (int k = 0; k <= depth + 1 && found < 0; ++k) {
    be_ptr problem = Bmc_Gen_LtlProblem(fsm, reach_bad, k, Bmc_Utils_GetNoLoopback());
    if (Bmc_solve_problem(env, fsm, Bmc_Utils_apply_inlining(be, problem)) == 2 /* satisfiable */) {
      found = k;
    }
  }
  printf("  non-incremental LTL (fresh solver per bound): bound %d, %.3f s\n", found, cpu() - t0);

  t0 = cpu();
  found =
      Bmc_inc_ltl_first_witness(env, fsm, reach_bad, depth + 1, Bmc_Utils_GetNoLoopback(), true);
  printf("  incremental LTL (one solver):                 bound %d, %.3f s\n", found, cpu() - t0);

  int at = -1;
  t0 = cpu();
  int result = Bmc_inc_invar_falsification(env, fsm, invariant, depth + 1, 1, &at);
  printf("  incremental falsification:                    result %d at %d, %.3f s\n", result, at,
         cpu() - t0);
  t0 = cpu();
  result = Bmc_inc_invar_zigzag(env, fsm, sexp, invariant, depth + 1, &at);
  printf("  incremental zigzag:                           result %d at %d, %.3f s\n", result, at,
         cpu() - t0);
  t0 = cpu();
  result = Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, invariant, depth + 1, false,
                                                    nullptr);
  printf("  Een-Sorensson (non-incremental):              result %d, %.3f s\n", result, cpu() - t0);

  printf("  unrolled path with initial states: bound, CNF variables, clauses, clauses per bound\n");
  const int algorithm = get_rbc2cnf_algorithm(node_env_options(env));
  for (int k : {10, 20, 40, 80}) {
    // The path is converted without any property, so the figures show the cost of the unrolling
    // alone.
    Be_Cnf_ptr cnf = Be_ConvertToCnf(be, Bmc_Model_GetPathWithInit(fsm, k), 1, algorithm);
    // The total includes the clauses for the initial states, so the quotient is an average over
    // the bound and not the exact cost of one more step.
    printf("    %3d %8zu %8zu %8.1f\n", k, Be_Cnf_GetVarsNumber(cnf), Be_Cnf_GetClausesNumber(cnf),
           static_cast<double>(Be_Cnf_GetClausesNumber(cnf)) / k);
    Be_Cnf_Delete(cnf);
  }

  // Teardown runs against the order of creation: the state machines go before the encodings they
  // were built from, and the environment goes last.
  BeFsm_destroy(fsm);
  SexpFsm_destroy(sexp);
  BeEnc_destroy(enc);
  BoolEnc_destroy(bool_enc);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return 0;
}

#include "tabri/core/tabri.h"

#include "tabri/core/abstraction/abstraction.h"
#include "tabri/core/aig/aig.h"
#include "tabri/core/automata/automata.h"
#include "tabri/core/bapsl/BaPsl.h"
#include "tabri/core/cegar/cegar.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/cores/CoreExtractor.h"
#include "tabri/core/ctp/ctp.h"
#include "tabri/core/hasdel/hasdel.h"
#include "tabri/core/hrc/TabriHrc.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/kltl/kltl.h"
#include "tabri/core/node/tabriNode.h"
#include "tabri/core/prob/probPkg.h"
#include "tabri/core/psynth/param/param.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/reqan/reqan.h"
#include "tabri/core/simp/simpPkg.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/time/TimePkg.h"
#include "tabri/core/time/rewriters/WffAtExprRewriter.h"
#include "tabri/core/trace_executor/TraceExecutor.h"

namespace {

// The layer's packages in start-up order. Each one takes its place here as
// it joins the layer: the compile walkers first, then the and-inverter
// graphs, automata, PSL, zeno, hierarchy dumpers, invariant generation, SMT
// encoding, problems, BMC add-ons, refinement, cores, IC3 and quantifier
// elimination, abstraction and its refinement loop, then the requirement analyses, followed by
// simplification, PSL memoisation, code generation, trace execution, zeno
// analyses, LTL on traces, trace property sets, K-LTL, parameters, the node
// printers, the at-expression rewriter and, last, the timed package.
struct Package {
  void (*init)(KorvuEnv_ptr env);
  void (*quit)(KorvuEnv_ptr env);
};

const Package kPackages[] = {
    {TabriCompilePkg_init, TabriCompilePkg_quit},
    {Aig_init, Aig_quit},
    {Automata_init, Automata_quit},
    {BaPsl_Init, BaPsl_Quit},
    {GR_init, GR_quit},
    {TabriHrc_init, TabriHrc_quit},
    {Invgen_init, Invgen_quit},
    // The SMT package, with the walkers of transcendental functions.
    {Quendle_init, Quendle_quit},
    {TabriProbPkg_init, TabriProbPkg_quit},
    {Cores_Init, Cores_Quit},
    {ICoiMc_init, ICoiMc_quit},
    {Ic3_init, Ic3_quit},
    {Qe_init, Qe_quit},
    {AbsBmc_init, AbsBmc_quit},
    {Abstraction_init, Abstraction_quit},
    {Cegar_init, Cegar_quit},
    {Reqan_init, Reqan_quit},
    {Simp_init, Simp_quit},
    {SugarKorvu_Init, SugarKorvu_Quit},
    {Sym2ex_init, Sym2ex_quit},
    {Trace_Executor_init, Trace_Executor_quit},
    {Hasdel_init, Hasdel_quit},
    {Ctp_init, Ctp_quit},
    {Kltl_init, Kltl_quit},
    {Param_init, Param_quit},
    {TabriNodePkg_init, TabriNodePkg_quit},
    {WffAtExprRewriterPkg_init, WffAtExprRewriterPkg_quit},
    {TimePkg_init, TimePkg_quit},
};

}  // namespace

void Tabri_Init(KorvuEnv_ptr env) {
  for (const Package& p : kPackages) p.init(env);
}

void Tabri_Quit(KorvuEnv_ptr env) {
  for (int i = static_cast<int>(sizeof(kPackages) / sizeof(kPackages[0])) - 1; i >= 0; --i) {
    kPackages[i].quit(env);
  }
}

void Tabri_Reset(KorvuEnv_ptr env) {
  Tabri_Quit(env);
  Tabri_Init(env);
}

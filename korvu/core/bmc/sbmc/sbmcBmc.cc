/*
 * Checks LTL properties by SBMC with a separately generated problem per bound, and routes PSL
 * properties of the LTL subset to an LTL check. The loop over bounds is not here:
 * Bmc_SBMCGenSolveLtl hands bmc_solve_ltl_by_bounds a set of callbacks that add the loop variable,
 * build a problem and remove the variable again. The formula of each problem is the negated
 * property joined with the justice constraints, so a model of it is a fair counterexample.
 */
#include "korvu/core/bmc/sbmc/sbmcBmc.h"

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcGen.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff.h"

node_ptr sbmc_make_boolean_formula(BddEnc_ptr bdd_enc, Prop_ptr prop) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(prop));
  auto nodes = node_env_node_mgr(env);
  // The property is negated first, since the solver searches for a violation. With property p and
  // justices a and b the loop below yields ((NOT p AND G F a) AND G F b).
  node_ptr f = Wff_make_not(nodes, Compile_detexpr2bexpr(bdd_enc, Prop_get_expr_core(prop)));
  SexpFsm_ptr bool_fsm = Prop_get_bool_sexp_fsm(prop);
  if (bool_fsm != nullptr) {
    node_ptr fair =
        Bmc_CheckFairnessListForPropositionalFormulae(env, SexpFsm_get_justice(bool_fsm));
    for (node_ptr l = fair; l != nullptr; l = cdr(l)) {
      f = NodeMgr_find_node(
          nodes, AND, f,
          NodeMgr_find_node(nodes, G, NodeMgr_find_node(nodes, F, car(l), nullptr), nullptr));
    }
    // Compassion has no counterpart in the formula built here, so going on could report a
    // counterexample that breaks such a constraint.
    if (SexpFsm_get_compassion(bool_fsm) != nullptr) {
      free_list(nodes, fair);
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d: Compassion not handled", __FILE__,
                              __LINE__);
    }
    free_list(nodes, fair);
  }
  return Wff2Nnf(env, f);
}

int Bmc_SBMCGenSolveLtl(KorvuEnv_ptr env, Prop_ptr prop, const int k, const int relative_loop,
                        const bool must_inc_length, const bool must_solve,
                        const Bmc_DumpType dump_type, const char* dump_fname_template) {
  auto bdd_enc = enc_env_bdd_encoder(env);
  BmcLtlEngine engine;
  engine.prepare = [&](BeFsm_ptr fsm) { sbmc_add_loop_variable(bdd_enc, fsm); };
  engine.finish = [&](BeFsm_ptr fsm) { sbmc_remove_loop_variable(bdd_enc, fsm); };
  // The formula is rebuilt at every bound.
  engine.problem = [&](BeFsm_ptr fsm, Prop_ptr checked, int i, int l) {
    return Bmc_Gen_SBMCProblem(fsm, sbmc_make_boolean_formula(bdd_enc, checked), i, l);
  };
  engine.cnf_polarity_of_dumps = 0;
  return bmc_solve_ltl_by_bounds(env, prop, k, relative_loop, must_inc_length, must_solve,
                                 dump_type, dump_fname_template, engine);
}

int Sbmc_Gen_check_psl_property(KorvuEnv_ptr env, Prop_ptr prop, bool dump_prob, bool inc_sat,
                                bool single_prob, int k, int rel_loop) {
  if (Prop_get_type(prop) != Prop_Psl || !Prop_is_psl_ltl(prop)) {
    StreamMgr_print_error(node_env_streams(env), "SBMC can be used only with Psl/ltl properies.\n");
    return 1;
  }
  // The incremental branch ignores dump_prob and returns its result unchanged. In both branches
  // single_prob is inverted, because the callee asks whether the bound must grow.
  if (inc_sat) return Bmc_GenSolveLtlInc(env, prop, k, rel_loop, !single_prob);
  auto opts = node_env_options(env);
  const int result = Bmc_SBMCGenSolveLtl(env, prop, k, rel_loop, !single_prob, true,
                                         dump_prob ? BMC_DUMP_DIMACS : BMC_DUMP_NONE,
                                         get_bmc_dimacs_filename(opts));
  return result != 0 ? 1 : 0;
}

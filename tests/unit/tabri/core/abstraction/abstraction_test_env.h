// A tabri environment with the abstraction manager and helpers that read
// predicates and write the abstract BDDs expected.
#ifndef TESTS_UNIT_TABRI_CORE_ABSTRACTION_ABSTRACTION_TEST_ENV_H
#define TESTS_UNIT_TABRI_CORE_ABSTRACTION_ABSTRACTION_TEST_ENV_H

#include <gtest/gtest.h>

#include <initializer_list>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/abstraction.h"
#include "unit/tabri/core/tabri_test_env.h"

// Gives engine tests a concrete model, the abstraction manager for it and the means to state the
// abstract machine they expect. A test starts with load_model or build_model, which set mgr; abs
// and the helpers resting on it read that pointer and cannot be used earlier. Expected BDDs are
// put together with cube and any in the abstract environment's manager and handed to
// expect_machine, which compares and frees them.
class AbstractionEngineTest : public TabriTest {
 protected:
  void TearDown() override {
    // The machine is taken out of the environment before it is destroyed, so the base class tears
    // down an environment with no entry pointing to it. The test for the value covers runs that
    // stored no machine.
    if (env != nullptr && KorvuEnv_has_value(env, ENV_SEXP_FSM)) {
      SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_SEXP_FSM)));
    }
    TabriTest::TearDown();
  }
  // The model's s-expression machine only.
  void load_model(const char* model) {
    ASSERT_TRUE(load(model)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    KorvuEnv_set_value(env, ENV_SEXP_FSM, SexpFsm_create(fh(), FlatHierarchy_get_vars(fh())));
    mgr = Abstraction_get_mgr(env);
  }
  // All of the model's machines, the BDD one too.
  void build_model(const char* model) {
    ASSERT_TRUE(load(model)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
    mgr = Abstraction_get_mgr(env);
  }
  // Unlike a plain flattening, this one expands defines, so a predicate written with a define's
  // name is turned into the define's body.
  node_ptr expr(const char* text) {
    node_ptr tree = nullptr;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] {
      Parser_ReadSimpExprFromString(env, text, &tree);
    })) << text;
    // Flattened and normalised, as the manager keys predicates.
    return MasterNormalizer_normalize_node(
        node_env_normalizer(env),
        Compile_FlattenSexpExpandDefine(st(), cdr(car(tree)), car(car(tree))));
  }
  KorvuEnv_ptr abs() { return AbstractionMgr_get_abstract_environment(mgr); }
  BddEnc_ptr abs_enc() { return enc_env_bdd_encoder(abs()); }
  DDMgr_ptr abs_dd() { return BddEnc_get_dd_manager(abs_enc()); }
  BddFsm_ptr abs_fsm() { return fsm_env_bdd_fsm(abs()); }
  // The record starts from the defaults, whose engine is brox, so the chosen algorithm is the only
  // departure.
  AbstractionOpts opts_for(int algorithm) {
    AbstractionOpts o{};
    Abstraction_get_default(&o, env);
    o.brox.algorithm = algorithm;
    return o;
  }
  // The BDD of an abstract expression built from literals of the abstract
  // variables; each literal is (variable, next?, negated?).
  struct Lit {
    node_ptr var;
    bool next;
    bool negated;
  };
  // Conjoins the literals onto true, so an empty list gives the true BDD. For instance {a, false,
  // true} and {b, true, false} give !a & next(b): next is put around the variable first and the
  // negation goes outside it. The caller owns the result.
  bdd_ptr cube(std::initializer_list<Lit> lits) {
    ExprMgr_ptr em = wff_env_expr_mgr(abs());
    NodeMgr_ptr nm = node_env_node_mgr(abs());
    node_ptr e = ExprMgr_true(em);
    for (const Lit& l : lits) {
      node_ptr v = l.next ? NodeMgr_find_node(nm, NEXT, l.var, nullptr) : l.var;
      e = ExprMgr_and(em, e, l.negated ? ExprMgr_not(em, v) : v);
    }
    return BddEnc_expr_to_bdd(abs_enc(), e, nullptr);
  }
  // Disjoins the cubes onto false, so an empty list gives false. It takes over the cubes passed
  // in: each is freed once it is merged, and only the returned BDD is left for the caller.
  bdd_ptr any(std::initializer_list<bdd_ptr> cubes) {
    bdd_ptr r = bdd_false(abs_dd());
    for (bdd_ptr c : cubes) {
      // The new disjunction is made before its two operands are released, as it is built from
      // both.
      bdd_ptr n = bdd_or(abs_dd(), r, c);
      bdd_free(abs_dd(), r);
      bdd_free(abs_dd(), c);
      r = n;
    }
    return r;
  }
  // Takes over init and trans and frees them with the machine's own two, so a caller must not use
  // or free them afterwards. Comparing pointers is enough because both sides live in the abstract
  // manager, where equal functions are one BDD.
  void expect_machine(bdd_ptr init, bdd_ptr trans, const char* what) {
    bdd_ptr got_init = BddFsm_get_init(abs_fsm());
    bdd_ptr got_trans = BddFsm_get_monolithic_trans_bdd(abs_fsm());
    EXPECT_EQ(got_init, init) << what;
    EXPECT_EQ(got_trans, trans) << what;
    for (bdd_ptr b : {got_init, got_trans, init, trans}) bdd_free(abs_dd(), b);
  }
  AbstractionMgr_ptr mgr = nullptr;
};

#endif

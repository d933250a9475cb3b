// zemoread --dynamics: the flows of every module through the dynamics
// handler. Each module's variables are declared at the top level in a
// layer of their own; the handler's reports, which go to the error stream
// at verbosity 2, are written on standard output in order.
#include <cstdio>
#include <functional>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/dynamics/SenvilDynHandler.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/parser/SenvilParser.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tests/drivers/zemoread/zemoread_modes.h"

namespace {

// Parses a model into a tree of modules and runs the dynamics handler on each, parents before
// children. For every module, visit creates a symbol layer, analyse declares the variables in it,
// commits it to three encoders and prints what the handler finds, and both then undo their steps
// in reverse. The layer has this one name throughout, so it must be gone before the next module is
// visited; that also lets modules reuse variable names. While the walk lasts, the environment's
// error stream points to standard output.
const char* const kLayer = "zemoread_dynamics";

// Despite its name, this holds nothing of a single module: it gathers handles taken from the
// environment, shared by the whole walk and not owned here.
struct Module {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  ExprMgr_ptr em;
  MasterPrinter_ptr printer;
};

// Normalised, with names at the top level.
node_ptr flat(const Module& m, node_ptr e) {
  auto* normalizer = node_env_normalizer(m.env);
  std::function<node_ptr(node_ptr)> rec = [&](node_ptr n) -> node_ptr {
    if (n == nullptr || node_is_leaf(n)) return n;
    switch (node_get_type(n)) {
      case ATOM:
      case DOT:
        // A name is resolved as a whole against the null context, without descending into its
        // parts.
        return CompileFlatten_concat_contexts(m.env, nullptr, n);
      case CONTEXT:
        // The context wrapper is dropped and only the expression inside it is kept, so all names
        // end up at the top level.
        return rec(cdr(n));
      default:
        // Rebuilds the node through the node manager, which finds an existing equal node or makes
        // one, so the input expression is not altered.
        return NodeMgr_find_node(node_env_node_mgr(m.env), node_get_type(n), rec(car(n)),
                                 rec(cdr(n)));
    }
  };
  return rec(MasterNormalizer_normalize_node(normalizer, e));
}

node_ptr conjunction(const Module& m, Oiter it) {
  // Starting from true makes an empty list of expressions a constraint that always holds.
  node_ptr all = ExprMgr_true(m.em);
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    all = ExprMgr_and(m.em, all, flat(m, static_cast<node_ptr>(Oiter_element(it))));
  }
  return all;
}

// Maps a declared type to a symbol-table type. The result is null for any type outside the four
// listed, and the caller has to test for it.
SymbType_ptr type_of(KorvuEnv_ptr env, node_ptr type) {
  switch (node_get_type(type)) {
    case BOOLEAN:
      return SymbTablePkg_boolean_type(env);
    case CONTINUOUS:
      return SymbTablePkg_continuous_type(env);
    case REAL:
      return SymbTablePkg_real_type(env);
    case INT:
      return SymbTablePkg_integer_type(env);
    default:
      return nullptr;
  }
}

void print_line(const Module& m, const char* label, node_ptr e) {
  printf("%s", label);
  print_node(m.printer, stdout, e);
  printf("\n");
}

// Expects visit to have created the layer. The set is passed by address because Set_AddMember
// returns the set to go on with; visit releases it afterwards.
void analyse(const Module& m, HrcNode_ptr node, Set_t* cont_vars) {
  SymbLayer_ptr layer = SymbTable_get_layer(m.st, kLayer);
  for (Oiter it = HrcNode_get_state_variables_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto pair = static_cast<node_ptr>(Oiter_element(it));
    node_ptr name = CompileFlatten_concat_contexts(m.env, nullptr, car(pair));
    SymbType_ptr type = type_of(m.env, cdr(pair));
    // A variable of another type is reported and left undeclared, and the loop carries on with the
    // next one.
    if (type == nullptr) {
      print_line(m, "variable of an unsupported type: ", name);
      continue;
    }
    SymbLayer_declare_state_var(layer, name, type);
    // Variables of type real are declared like the others but stay out of the set; the handler is
    // given only the continuous ones.
    if (node_get_type(cdr(pair)) == CONTINUOUS) *cont_vars = Set_AddMember(*cont_vars, name);
  }
  node_ptr delta = sen_vil_utils_get_delta_var(m.env, nullptr);
  // The time step is declared in the same layer, before the commits below, so that the encoders
  // get it along with the state variables.
  SymbLayer_declare_input_var(layer, delta, SymbTablePkg_real_type(m.env));

  auto* bool_enc = enc_env_bool_encoder(m.env);
  auto* bdd = enc_env_bdd_encoder(m.env);
  // The layer goes into the Boolean and BDD encoders first, since the SMT encoder is created from
  // the BDD one and takes the layer last.
  BaseEnc_commit_layer(BASE_ENC(bool_enc), kLayer);
  BaseEnc_commit_layer(BASE_ENC(bdd), kLayer);
  BroxEnc_ptr enc = BroxEnc_create(bdd, false);
  BaseEnc_commit_layer(BASE_ENC(enc), kLayer);
  auto* sh = SENVIL_HRC_NODE(node);
  node_ptr flow = conjunction(m, SenvilHrcNode_get_flow_exprs_iter(sh));
  node_ptr explicit_flow = conjunction(m, SenvilHrcNode_get_explicit_flow_exprs_iter(sh));
  node_ptr invariant = conjunction(m, HrcNode_get_invar_exprs_iter(node));
  SenvilDynHandler_ptr handler =
      SenvilDynHandler_create(m.env, enc, flow, explicit_flow, invariant, *cont_vars, delta);
  // An error in the handler ends only this lambda. The clean-up below still runs, and the walk
  // goes on with the next module.
  const bool done = ErrorMgr_protect(node_env_error_mgr(m.env), [&] {
    SenvilDynHandler_get_dynamics(handler);
    printf("accurate: %s\n", SenvilDynHandler_is_dynamic_accurate(handler) ? "yes" : "no");
    printf("linear hybrid automaton: %s\n",
           SenvilDynHandler_is_dynamic_lha(handler) ? "yes" : "no");
    SenvilDynHandler_build_flow_expr(handler);
    int k = 0;
    for (auto it = SenvilDynHandlerIter_get_first(handler); !SenvilDynHandlerIter_is_end(it);
         it = SenvilDynHandlerIter_get_next(it)) {
      printf("mode %d\n", k++);
      print_line(m, "condition: ", SenvilDynHandlerIter_get_disc_expr(it));
      SenvilDynSys_ptr sys = SenvilDynHandlerIter_get_dyn_sys(it);
      const bool polynomial = SenvilDynSys_is_polynomial(sys);
      printf("polynomial: %s\n", polynomial ? "yes" : "no");
      // A mode that is not polynomial, or whose equations are not solved, prints its heading,
      // condition and verdict but no next(...) lines.
      if (!polynomial || !SenvilDynSys_solve_odes(sys, true)) continue;
      for (auto s = SenvilDynSysSolIter_get_first(sys); !SenvilDynSysSolIter_is_end(s);
           s = SenvilDynSysSolIter_get_next(s)) {
        printf("next(");
        print_node(m.printer, stdout, SenvilDynSysSolIter_get_var(s));
        print_line(m, ") = ", SenvilDynSysSolIter_get_sol(s));
      }
    }
  });
  if (!done) printf("the analysis failed\n");
  // Goes back through the set-up in reverse: the handler before its encoder, and the layer out of
  // each encoder before visit removes it from the symbol table.
  SenvilDynHandler_destroy(handler);
  BaseEnc_remove_layer(BASE_ENC(enc), kLayer);
  BroxEnc_destroy(enc);
  BaseEnc_remove_layer(BASE_ENC(bdd), kLayer);
  BaseEnc_remove_layer(BASE_ENC(bool_enc), kLayer);
}

void visit(const Module& m, HrcNode_ptr node) {
  print_line(m, "module ", HrcNode_get_name(node));
  SymbTable_create_layer(m.st, kLayer, SYMB_LAYER_POS_DEFAULT);
  Set_t cont_vars = Set_MakeEmpty();
  analyse(m, node, &cont_vars);
  Set_ReleaseSet(cont_vars);
  // Must come before the recursion below, as each child creates a layer of the same name.
  SymbTable_remove_layer(m.st, SymbTable_get_layer(m.st, kLayer));
  Slist_ptr children = HrcNode_get_child_hrc_nodes(node);
  for (Siter it = Slist_first(children); !Siter_is_end(it); it = Siter_next(it)) {
    visit(m, static_cast<HrcNode_ptr>(Siter_element(it)));
  }
}

}  // namespace

int zemoread_dynamics(KorvuEnv_ptr env, const char* path) {
  set_input_file(node_env_options(env), path);
  node_ptr modules = nullptr;
  SenvilHrcNode_ptr root = nullptr;
  const bool read = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (SenvilParser_ReadZemoFromFile(env, path, &modules) != 0) return;
    root = SenvilHrc_from_parse_tree(env, modules);
  });
  // Nothing in the streams, encodings or verbosity has been changed yet, so there is nothing to
  // restore on this path.
  if (!read || root == nullptr) return 1;
  Module m{env, compile_env_symb_table(env), wff_env_expr_mgr(env), node_env_wff_printer(env)};
  // The handler reports at verbosity 2 on the error stream: here, in
  // order with the rest.
  StreamMgr_ptr streams = node_env_streams(env);
  // Kept so that the stream can be put back once the encodings are closed.
  FILE* err = StreamMgr_get_error_stream(streams);
  StreamMgr_set_error_stream(streams, stdout);
  Enc_init_bool_encoding(env);
  Enc_init_bdd_encoding(env, nullptr);
  // Raised only after the encodings are set up, so that their set-up does not run at the higher
  // level.
  set_verbose_level(node_env_options(env), 2);
  visit(m, HRC_NODE(root));
  set_verbose_level(node_env_options(env), 0);
  Enc_quit_encodings(env);
  StreamMgr_set_error_stream(streams, err);
  SenvilHrcNode_destroy_recur(root);
  // A module whose analysis failed shows only in the printed text; the status is still 0.
  return 0;
}

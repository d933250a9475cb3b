// The search of a satisfiability check: the PSL-to-SMV translators, the
// fair states of one formula by BDDs or by SAT bounded model checking, and
// the rounds over the prime implicants of the abstraction.
#include <climits>
#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/bmc/sbmc/sbmcBmcInc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/bapsl/BaPsl.h"
#include "tabri/core/bapsl/BaPsl_Ba_private.h"
#include "tabri/core/bapsl/BaPsl_BaSearch.h"
#include "tabri/core/sugar/sugarSONF.h"
#include "tabri/core/sugar/sugarSONF_date07.h"

namespace {

// Both layers are found again by these fixed names, in the encodings and in the symbol table. The
// SAT search removes them before it returns or passes an error on, so the next search can create
// them anew.
const char kTableauLayer[] = "__BAPSL_BA_TABLEAU_LAYER";
const char kDetLayer[] = "__BAPSL_BA_TABLEAU_DET_LAYER";

// The output stream goes to file until the scope ends, however it ends.
struct OutputTo {
  StreamMgr_ptr streams;
  FILE* saved;
  // Resetting comes first: it detaches the stream in force, which setting a new one over it would
  // close. The detached stream waits in saved.
  OutputTo(StreamMgr_ptr s, FILE* file) : streams(s), saved(StreamMgr_reset_output_stream(s)) {
    StreamMgr_set_output_stream(streams, file);
  }
  // Only the redirection is undone here; closing the file stays with the code that opened it.
  ~OutputTo() {
    // Detached, not replaced: replacing a stream closes it.
    StreamMgr_reset_output_stream(streams);
    StreamMgr_set_output_stream(streams, saved);
  }
};

// A translator callback is given a symbol table and no environment, so the environment is
// recovered from the table.
KorvuEnv_ptr env_of_table(SymbTable_ptr st) {
  return EnvObject_get_environment(ENV_OBJECT(st));
}

}  // namespace

// Makes a round trip through text: the normal form is printed as an SMV module into a temporary
// file, the parser reads that file back, and the head of the resulting tree is returned.
node_ptr bapsl_sugar_psl2smv(KorvuEnv_ptr env, unsigned n, node_ptr f, bool date07, bool normalise,
                             bool ltl_modules, bool autlib) {
  BaPslTrace trace(env, "bapsl_sugar_psl2smv", true);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  char* path = nullptr;
  FILE* file = Utils_open_temp_file_in_dir(nullptr, "psl2smvXXXXXX", &path);
  StreamMgr_ptr streams = node_env_streams(env);
  // Errors of the translation, not of a line of an input: no location.
  if (file == nullptr) {
    StreamMgr_print_error(streams, "Unable to create a temporary file\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  // Declared after the null test, so path names a file that was really opened. It lives until the
  // function ends, which keeps the file on disk while the parser reads it.
  struct Scope {
    char* path;
    ~Scope() {
      remove(path);
      MMfree(path);
    }
  } scope{path};
  // A nonzero code from a printer means it turned the formula down. An error raised while printing
  // is a separate case, seen as printed being false.
  int refused = 0;
  {
    OutputTo redirect(node_env_streams(env), file);
    // The printers write only what follows this header. With n = 3 the text starts with "MODULE
    // ltl_spec_3".
    fprintf(file, "MODULE ltl_spec_%u\n", n);
    const bool printed = ErrorMgr_protect(errors, [&] {
      // date07 is tested first and settles the printer alone; normalise and ltl_modules have no
      // effect once it is set.
      if (date07) {
        auto* enc = enc_env_bool_encoder(env);
        refused = psl_print_SONF_DATE_internal(enc, f, 0, 0, 0, 0, autlib ? 1 : 0);
      } else if (!normalise) {
        refused = psl_print_SONF_internal(env, f, 0, 0, 0, 1, 0, ltl_modules ? 1 : 0, 0);
      } else {
        refused =
            psl_print_SONF_internal(env, f, 0, 0, 0, 0, 1, ltl_modules ? 1 : 0, autlib ? 1 : 0);
      }
    });
    // Closing flushes the buffered text, without which the parser, opening the file by its path,
    // could read a truncated module.
    fclose(file);
    if (!printed) ErrorMgr_long_jmp(errors);
  }
  if (refused != 0) {
    StreamMgr_print_error(streams, "The PSL formula cannot be translated to SMV\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  // Reading a file replaces the environment's parsed tree, so the model's tree is saved here and
  // put back before the outcome is tested. A failed read therefore leaves the model's tree in
  // place too.
  node_ptr model_tree = Parser_get_parsed_tree(env);
  const int status = Parser_ReadSMVFromFile(env, path);
  node_ptr tree = Parser_get_parsed_tree(env);
  Parser_set_parsed_tree(env, model_tree);
  if (status != 0 || tree == nullptr) {
    StreamMgr_print_error(streams, "The SMV text of the PSL formula does not read back\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  return car(tree);
}

// The tableau code takes a plain function pointer with the arguments (st, n, f), which cannot
// carry flags. Each supported combination therefore gets a function of its own, and translator()
// picks among them.
#define BAPSL_VARIANT(name, date07, normalise, ltl_modules, autlib)                             \
  node_ptr name(SymbTable_ptr st, unsigned n, node_ptr f) {                                     \
    return bapsl_sugar_psl2smv(env_of_table(st), n, f, date07, normalise, ltl_modules, autlib); \
  }
// The flags follow the parameter order date07, normalise, ltl_modules, autlib. The row false,
// true, true, false thus normalises and uses LTL modules, with the other two off.
BAPSL_VARIANT(bapsl_sugar_psl2smv_monolithic, false, false, false, false)
BAPSL_VARIANT(bapsl_sugar_psl2smv_autlib_monolithic, false, false, false, true)
BAPSL_VARIANT(bapsl_sugar_psl2smv_not_nol, false, true, false, false)
BAPSL_VARIANT(bapsl_sugar_psl2smv_autlib_not_nol, false, true, false, true)
BAPSL_VARIANT(bapsl_sugar_psl2smv_not_l, false, true, true, false)
BAPSL_VARIANT(bapsl_sugar_psl2smv_autlib_not_l, false, true, true, true)
BAPSL_VARIANT(bapsl_sugar_psl2smv_t_nol, true, true, false, false)
BAPSL_VARIANT(bapsl_sugar_psl2smv_autlib_t_nol, true, true, false, true)
#undef BAPSL_VARIANT

namespace {

// The flags rank date07, then ltl_modules, then normalise. Settings with ltl_modules set and
// normalise clear still get bapsl_sugar_psl2smv_not_l, which normalises.
Ltl_StructCheckLtlSpec_oreg2smv translator(const BaPslSearchSettings& s) {
  if (s.date07) return s.autlib ? bapsl_sugar_psl2smv_autlib_t_nol : bapsl_sugar_psl2smv_t_nol;
  if (s.ltl_modules) return s.autlib ? bapsl_sugar_psl2smv_autlib_not_l : bapsl_sugar_psl2smv_not_l;
  if (s.normalise)
    return s.autlib ? bapsl_sugar_psl2smv_autlib_not_nol : bapsl_sugar_psl2smv_not_nol;
  return s.autlib ? bapsl_sugar_psl2smv_autlib_monolithic : bapsl_sugar_psl2smv_monolithic;
}

// Runs work under the error manager with the search budget of self; the
// budget is lifted however the work ends. Returns false when it failed,
// *ran_out telling whether the budget was the cause.
template <typename Work>
bool within_budget(BaPsl_Ba_ptr self, bool* ran_out, Work work) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  bool done;
  {
    // What the searches print is about the formulas searched, not the
    // property checked: it goes with the log, to the error stream.
    StreamMgr_ptr streams = node_env_streams(env);
    OutputTo redirect(streams, StreamMgr_get_error_stream(streams));
    done = ErrorMgr_protect(errors, work);
  }
  *ran_out = BaPsl_Ba_reset_timeout();
  // A budget that ran out outside every poll point leaves its interrupt
  // pending: it is spent here, not on the next command.
  if (*ran_out) ErrorMgr_protect(errors, [&] { ErrorMgr_check_interrupt(errors); });
  // The result and *ran_out are independent: work may finish after its time is up, giving true
  // with *ran_out set. Callers look at the result first and use *ran_out only to explain a
  // failure.
  return done;
}

}  // namespace

// Wraps f in a temporary property and lets the core's tableau check do the work: build calls the
// chosen translator, check runs the search, and the states it leaves are handed over in *out.
int bapsl_ba_compute_fair_states_pi_bdds(BaPsl_Ba_ptr self, node_ptr f, bdd_ptr* out,
                                         const BaPslSearchSettings& s) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "bapsl_ba_compute_fair_states_pi_bdds", true);
  BaPsl_Ba_reset_timer(self);
  BaPsl_Ba_activate_construction_timeout(self);
  // An LTL property whose body is the PSL formula: the tableau check hands
  // the body to the translator unconverted.
  Prop_ptr prop = Prop_create_partial(env, f, Prop_Ltl);
  // Kept outside the work so that it can be destroyed after a failure. It is still null if its
  // creation was what failed.
  Ltl_StructCheckLtlSpec_ptr check = nullptr;
  bool ran_out = false;
  const bool done = within_budget(self, &ran_out, [&] {
    check = Ltl_StructCheckLtlSpec_create(env, prop);
    Ltl_StructCheckLtlSpec_set_oreg2smv(check, translator(s));
    // The LTL specifications the normal form leaves go through the core's
    // tableau, whichever variant made the module.
    Ltl_StructCheckLtlSpec_set_ltl2smv(check, ltl2smv);
    // The question is whether f itself has a fair path, so f goes in as it is and not negated as
    // for a proof.
    Ltl_StructCheckLtlSpec_set_negate_formula(check, false);
    Ltl_StructCheckLtlSpec_set_do_rewriting(check, false);
    Ltl_StructCheckLtlSpec_build(check);
    BaPsl_Log(env, 1, "Automaton construction completed in %.2f secs.\n\n\n",
              BaPsl_Ba_get_elapsed_time(self));
    // Restarting the timer makes the closing log line cover the search alone: 4 seconds of
    // construction and 6 of search are logged as 4.00 and 6.00, not 10.00.
    BaPsl_Ba_reset_timer(self);
    BaPsl_Ba_activate_search_timeout(self);
    Ltl_StructCheckLtlSpec_check(check);
    *out = Ltl_StructCheckLtlSpec_get_clean_s0(check);
  });
  if (check != nullptr) Ltl_StructCheckLtlSpec_destroy(check);
  Prop_destroy(prop);
  BaPsl_Log(env, 1, "Search completed in %.2f secs.\n\n\n", BaPsl_Ba_get_elapsed_time(self));
  // The fixpoints have no poll point: a search past its budget completes,
  // and its answer stands.
  if (!done) {
    // *out is assigned by the last step of the work, so it is unset here. Failures other than a
    // spent budget go on to the caller, after the check and the property have been released.
    if (ran_out) return 1;
    ErrorMgr_long_jmp(node_env_error_mgr(env));
  }
  return 0;
}

namespace {

// Works from any point at which a search stopped: each encoding is asked whether it holds the
// layer, and an unknown name is skipped. The encodings let go of the layer before the symbol table
// drops it, since they refer to its symbols.
void remove_search_layer(BaPsl_Ba_ptr self, const char* name) {
  BaseEnc_ptr encodings[] = {BASE_ENC(self->be_enc), BASE_ENC(self->bdd_enc),
                             BASE_ENC(self->bool_enc)};
  for (BaseEnc_ptr enc : encodings) {
    if (enc != nullptr && BaseEnc_layer_occurs(enc, name)) BaseEnc_remove_layer(enc, name);
  }
  SymbLayer_ptr layer = SymbTable_get_layer(self->symb_table, name);
  if (layer != nullptr) SymbTable_remove_layer(self->symb_table, layer);
}

// Encodes in the reverse of the removal order, the Boolean encoding first. There is no null test
// as in the removal, so all three encodings must exist; the SAT search checks be_enc at its start.
void commit_search_layer(BaPsl_Ba_ptr self, const char* name) {
  BaseEnc_commit_layer(BASE_ENC(self->bool_enc), name);
  BaseEnc_commit_layer(BASE_ENC(self->bdd_enc), name);
  BaseEnc_commit_layer(BASE_ENC(self->be_enc), name);
}

// Takes off one CONTEXT at most: CONTEXT(c, p) gives p, while a bare p or null comes back
// unchanged.
node_ptr strip_context(node_ptr e) {
  return e != nullptr && node_get_type(e) == CONTEXT ? cdr(e) : e;
}

// The body of a flattened property entry LTLSPEC(CONTEXT(c, f), name).
node_ptr property_body(node_ptr entry) {
  // The type is read before any null test, so entry must not be null.
  return strip_context(node_get_type(entry) == LTLSPEC ? car(entry) : entry);
}

}  // namespace

// Translates f into a tableau, multiplies its machine with the model's, and searches the product
// for a path that meets the LTL formulas the translation left. What the work allocates is declared
// outside it, so one release sequence serves success, failure and a spent budget.
int bapsl_ba_compute_fair_states_pi_sat(BaPsl_Ba_ptr self, node_ptr f, bdd_ptr* out, bool add_atoms,
                                        node_ptr pairs, bool with_assumptions,
                                        const BaPslSearchSettings& s, int k) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "bapsl_ba_compute_fair_states_pi_sat", true);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // Tested before anything is created, so this exit has nothing to release.
  if (self->be_enc == nullptr) {
    StreamMgr_print_error(node_env_streams(env),
                          "The SAT search needs the model's BE encoding (build_boolean_model "
                          "and bmc_setup)\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  NodeMgr_ptr nm = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  DDMgr_ptr dd = self->dd_manager;
  int method = 0;
  // Reordering stays off while the two layers are encoded. It comes back on once both are
  // committed, or in the release sequence if the work stopped earlier.
  const bool reordering = dd_reordering_status(dd, &method) != 0;
  if (reordering) dd_autodyn_disable(dd);

  SymbLayer_ptr tableau_layer =
      SymbTable_create_layer(self->symb_table, kTableauLayer, SYMB_LAYER_POS_DEFAULT);
  SymbLayer_ptr det_layer =
      SymbTable_create_layer(self->symb_table, kDetLayer, SYMB_LAYER_POS_DEFAULT);
  Prop_ptr prop = Prop_create_partial(env, f, Prop_Psl);
  FlatHierarchy_ptr hierarchy = FlatHierarchy_create(self->symb_table);
  BoolSexpFsm_ptr tableau = nullptr;
  BoolSexpFsm_ptr product = nullptr;
  BeFsm_ptr be_fsm = nullptr;
  Prop_ptr ltl = nullptr;
  Set_t vars = nullptr;
  Slist_ptr assumptions = Slist_create();
  Slist_ptr conflicts = nullptr;
  // 1 means undecided and stands unless the search fails (2) or reaches a verdict (0).
  int status = 1;
  bool ran_out = false;
  const bool done = within_budget(self, &ran_out, [&] {
    if (Prop_get_bool_sexp_fsm(prop) == nullptr) Prop_set_environment_fsms(env, prop);
    BaPsl_Ba_reset_timer(self);
    BaPsl_Ba_activate_construction_timeout(self);
    // f must be a CONTEXT node: its car is passed as the context and the stripped body as the
    // formula.
    Ltl_spec_to_hierarchy(env, strip_context(f), car(f), translator(s), tableau_layer, hierarchy);
    BaPsl_Log(env, 1, "Automaton construction completed in %.2f secs.\n\n\n",
              BaPsl_Ba_get_elapsed_time(self));
    BaPsl_Ba_reset_timer(self);
    BaPsl_Ba_activate_search_timeout(self);
    // Starts from TRUE, so an empty list gives TRUE, and entries p and q give (TRUE & p) & q. The
    // list is then cleared, before the machine is built from the hierarchy.
    node_ptr all = ExprMgr_true(exprs);
    for (node_ptr l = FlatHierarchy_get_ltlspec(hierarchy); l != nullptr; l = cdr(l)) {
      all = NodeMgr_find_node(nm, AND, all, property_body(car(l)));
    }
    FlatHierarchy_set_ltlspec(hierarchy, nullptr);
    commit_search_layer(self, kTableauLayer);
    // A copy, because atoms may be added below and the hierarchy's own set must not grow with
    // them.
    vars = Set_Copy(FlatHierarchy_get_vars(hierarchy));
    if (add_atoms) {
      for (node_ptr p = pairs; p != nullptr; p = cdr(p)) {
        // A pair holds the atom in its car and the sign in its cdr. The variable is the atom
        // qualified by the context of self->formula: atom a under context c becomes c.a.
        vars = Set_AddMember(vars, NodeMgr_find_node(nm, DOT, car(self->formula), car(car(p))));
      }
    }
    tableau = BoolSexpFsm_create(hierarchy, vars, self->bdd_enc, det_layer);
    commit_search_layer(self, kDetLayer);
    if (reordering) dd_autodyn_enable(dd, method);
    // The product is formed in place, so it is applied to a copy and the machine held by prop
    // stays as it was.
    product = BoolSexpFsm_copy(Prop_get_bool_sexp_fsm(prop));
    SexpFsm_apply_synchronous_product(SEXP_FSM(product), SEXP_FSM(tableau));
    be_fsm = BeFsm_create_from_sexp_fsm(self->be_enc, product);
    // The bodies were stripped of their contexts above, hence the null context here. The property
    // is given the product's machines, so the search runs on model and tableau together.
    ltl = Prop_create_partial(env, NodeMgr_find_node(nm, CONTEXT, nullptr, all), Prop_Ltl);
    Prop_set_bool_sexp_fsm(ltl, product);
    Prop_set_be_fsm(ltl, be_fsm);
    Prop_set_status(ltl, Prop_Unchecked);
    if (with_assumptions) {
      for (node_ptr p = pairs; p != nullptr; p = cdr(p)) {
        node_ptr var = NodeMgr_find_node(nm, DOT, car(self->formula), car(car(p)));
        // Sign 1 gives the variable and any other value its negation: (a . 1) and (b . 0) become
        // c.a and !c.b.
        const bool positive = node_get_int(cdr(car(p))) == 1;
        Slist_push(assumptions, positive ? var : NodeMgr_find_node(nm, NOT, var, nullptr));
      }
      if (Sbmc_zigzag_incr_assume(env, ltl, k, true, true, assumptions, &conflicts) != 0) {
        status = 2;
        return;
      }
    } else if (Sbmc_zigzag_incr(env, ltl, k, true, true) != 0) {
      status = 2;
      return;
    }
    const Prop_Status verdict = Prop_get_status(ltl);
    // Prop_False means a path was found, which is the satisfiable case. *out is then TRUE even
    // when assumptions were used.
    if (verdict == Prop_False) {
      *out = bdd_true(dd);
      status = 0;
    } else if (verdict == Prop_True) {
      // No fair path: with assumptions, what the proof needed is the
      // conflict, and every assignment that contains it has none.
      node_ptr conflict = ExprMgr_true(exprs);
      int used = 0;
      if (with_assumptions && conflicts != nullptr) {
        SLIST_FOREACH(conflicts, it) {
          conflict = NodeMgr_find_node(nm, AND, conflict, static_cast<node_ptr>(Siter_element(it)));
          ++used;
        }
        BaPsl_Log(env, 1, "\nThe conflict contains %d out of %d atoms.\n\n", used,
                  Slist_get_size(assumptions));
        // If the conflict is c.a and !c.b out of three assumptions, *out becomes !(c.a & !c.b),
        // which rules out both values of the third atom at once. An empty conflict leaves TRUE
        // here, and so *out is FALSE.
        bdd_ptr c = BddEnc_expr_to_bdd(self->bdd_enc, conflict, nullptr);
        *out = bdd_not(dd, c);
        bdd_free(dd, c);
      } else {
        *out = bdd_false(dd);
      }
      status = 0;
    }
  });
  BaPsl_Log(env, 1, "Search completed in %.2f secs.\n\n\n", BaPsl_Ba_get_elapsed_time(self));
  if (reordering && dd_reordering_status(dd, &method) == 0) dd_autodyn_enable(dd, method);
  remove_search_layer(self, kDetLayer);
  remove_search_layer(self, kTableauLayer);
  // The property points at be_fsm and product, so it goes before them.
  if (ltl != nullptr) Prop_destroy(ltl);
  if (be_fsm != nullptr) BeFsm_destroy(be_fsm);
  if (product != nullptr) BoolSexpFsm_destroy(product);
  if (tableau != nullptr) BoolSexpFsm_destroy(tableau);
  if (vars != nullptr) Set_ReleaseSet(vars);
  if (conflicts != nullptr) Slist_destroy(conflicts);
  Slist_destroy(assumptions);
  FlatHierarchy_destroy(hierarchy);
  Prop_destroy(prop);
  // Raised only now, with everything released. A spent budget gives 1 if it stopped the work, but
  // work that finished keeps its own status.
  if (!done && !ran_out) ErrorMgr_long_jmp(errors);
  return done ? status : 1;
}

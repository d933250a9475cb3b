// The encoder's record, its solver, and the timed variables of the layers
// committed to it.
#include "tabri/core/quendle/enc/BroxEnc.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "tabri/core/quendle/quendleOpt.h"

namespace {

// Environment key of the counter for determinization layers. The stored value is the next number
// plus one, so that number 0 is not stored as a null pointer.
const char* const DET_LAYER_NUM = "env_brox_enc_det_layer_num";

OptsHandler_ptr opts_of(const BroxEnc_ptr self) {
  return node_env_options(brox_enc_env(self));
}
Logger_ptr logger_of(const BroxEnc_ptr self) {
  return node_env_logger(brox_enc_env(self));
}
bool verbose_ge(const BroxEnc_ptr self, int level) {
  return opt_verbose_level_ge(opts_of(self), level);
}
MasterPrinter_ptr wff_printer(const BroxEnc_ptr self) {
  return node_env_wff_printer(brox_enc_env(self));
}
ExprMgr_ptr exprs_of(const BroxEnc_ptr self) {
  return wff_env_expr_mgr(brox_enc_env(self));
}
FILE* error_stream(const BroxEnc_ptr self) {
  return StreamMgr_get_error_stream(node_env_streams(brox_enc_env(self)));
}

// The printer returns allocated text, which is copied and freed here. Null text becomes an empty
// string.
std::string print(const BroxEnc_ptr self, node_ptr n) {
  char* text = sprint_node(wff_printer(self), n);
  std::string res = text == nullptr ? "" : text;
  MMfree(text);
  return res;
}

// The declaration id of a constant: the identity of a timed variable in the
// solver (terms are hash-consed, so one constant has one declaration).
size_t term_id(brox_term t) {
  brox_decl d = brox_term_get_decl(t);
  // An error declaration gives 0, so 0 must not be used as the identity of a variable.
  return BROX_ERROR_DECL(d) ? 0 : brox_decl_id(d);
}

// The key is the node "var at time". The node manager returns the same node for the same parts,
// which is why the index can compare keys as pointers.
node_ptr timed_key(const BroxEnc_ptr self, node_ptr var, int time) {
  NodeMgr_ptr nodes = node_env_node_mgr(brox_enc_env(self));
  return NodeMgr_find_node(nodes, ATTIME, var,
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(time), nullptr));
}

// With the optimization on, a frozen variable has a single copy at time 0, whatever time is asked
// for. Declaration and lookup must both go through here, or a lookup at time 7 would miss the copy
// declared at 0.
int frozen_time(const BroxEnc_ptr self, node_ptr var, int time) {
  if (self->frozen_var_optimization && SymbTable_is_symbol_frozen_var(brox_enc_st(self), var)) {
    return 0;
  }
  return time;
}

// The model-language text with double quotes turned into colons, quoted as
// a whole when it holds anything but letters, digits, "." and "_".
std::string timed_var_name(const BroxEnc_ptr self, node_ptr var, int time) {
  // For example, x at time 3 becomes x__AT3, while a[1] at time 0 is put in double quotes as a
  // whole because of its brackets. A double quote inside the text would end that quoting early,
  // hence the colon.
  std::string text = print(self, var);
  bool plain = true;
  for (char& c : text) {
    if (c == '"') {
      c = ':';
      continue;
    }
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_';
    plain = plain && ok;
  }
  text += "__AT" + std::to_string(time);
  return plain ? text : "\"" + text + "\"";
}

void append_unique(NodeList_ptr list, node_ptr v) {
  if (!NodeList_belongs_to(list, v)) NodeList_append(list, v);
}

// The list of bits is made for this call and destroyed here. Bits already in the result are
// skipped, so a variable may be expanded twice without harm.
void append_bits(BroxEnc_ptr self, NodeList_ptr res, node_ptr var) {
  NodeList_ptr bits = BoolEnc_get_var_bits(self->bool_enc, var);
  for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    append_unique(res, NodeList_get_elem_at(bits, it));
  }
  NodeList_destroy(bits);
}

// The mask picks the kinds of symbols. The caller owns the list and destroys it.
NodeList_ptr layer_vars(SymbLayer_ptr layer, uint32_t mask) {
  SymbLayerIter iter;
  SymbLayer_gen_iter(layer, &iter, mask);
  return SymbLayer_iter_to_list(layer, iter);
}

void declare_function(BroxEnc_ptr self, node_ptr fun) {
  NFunction_ptr sig = SymbTable_get_function(brox_enc_st(self), fun);
  // A silenced check (a region search's completeness check) has no error
  // stream: the note then goes nowhere.
  FILE* err = error_stream(self);
  if (!NFunction_is_uninterpreted(sig) && err != nullptr) {
    fprintf(err, "Interpreted functions not supported yet\n");
  }
  // Boolean parameters travel as numbers: word[2] 1/0 for word-valued
  // functions, integer 1/0 otherwise (the translation passes them so).
  const bool word_valued = SymbType_is_word(NFunction_get_main_type(sig));
  std::vector<brox_type> params;
  NodeList_ptr args = NFunction_get_args(sig);
  for (ListIter_ptr it = NodeList_get_first_iter(args); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    // The argument list holds types stored as nodes, so each element is cast back to a type.
    auto* type = reinterpret_cast<SymbType_ptr>(NodeList_get_elem_at(args, it));
    if (SymbType_is_boolean(type)) {
      params.push_back(word_valued ? brox_get_bv_type(self->solver_env, 2)
                                   : brox_get_integer_type(self->solver_env));
    } else {
      params.push_back(brox_enc_get_brox_type(self, type));
    }
  }
  const std::string name = print(self, fun);
  if (verbose_ge(self, 5)) {
    Logger_log(logger_of(self), "BroxEnc: declaring NFunction '%s'\n", name.c_str());
  }
  brox_decl d = brox_declare_uif(self->solver_env, name.c_str(),
                                 brox_enc_get_brox_type(self, NFunction_get_return_type(sig)),
                                 params.size(), params.data());
  // Both directions are recorded: the first map leads from the function to its declaration, the
  // second from a declaration found in a solver term back to the function. They must be updated
  // together.
  self->function_decls[fun] = d;
  self->decl_functions[d.repr] = fun;
}

}  // namespace

KorvuEnv_ptr brox_enc_env(const BroxEnc_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

SymbTable_ptr brox_enc_st(const BroxEnc_ptr self) {
  return BaseEnc_get_symb_table(BASE_ENC(self));
}

// Formats the message into a buffer of 1024 bytes and raises it as an internal error of the
// environment. It needs an encoder whose base is initialised, since the error manager is found
// through it.
void brox_enc_internal_error(const BroxEnc_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text(1024, '\0');
  const int n = vsnprintf(text.data(), text.size(), fmt, args);
  va_end(args);
  // vsnprintf returns the length the full text would have, so a longer message is cut at 1023
  // characters, and a negative result gives an empty one.
  text.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), text.size() - 1));
  // The text is passed as an argument and not as the format, so percent signs in it are printed as
  // they are.
  ErrorMgr_internal_error(node_env_error_mgr(brox_enc_env(self)), "%s", text.c_str());
}

// ---- life cycle ----

namespace {

// The encoder is created with new, so delete is its counterpart after the members have been
// released.
void brox_enc_finalize(Object_ptr object, void*) {
  BroxEnc_ptr self = BROX_ENC(object);
  brox_enc_deinit(self);
  delete self;
}

// Removes a layer by name from an encoder that has it committed.
void remove_if_committed(BaseEnc_ptr enc, const char* name) {
  // A null encoder and a layer that is not committed are both ignored, so the cleanup code can try
  // each encoder in turn.
  if (enc != nullptr && BaseEnc_layer_occurs(enc, name)) BaseEnc_remove_layer(enc, name);
}

}  // namespace

// Sets up the solver first and the object after it. If the solver cannot be created, it returns
// false with the configuration destroyed and the encoder's base still uninitialised, so the caller
// must not run the normal destruction on it.
bool brox_enc_init(BroxEnc_ptr self, BddEnc_ptr enc, bool interpolation,
                   bool frozen_var_optimization, const char** options) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc));

  brox_config cfg = brox_create_config();
  brox_set_option(cfg, "theory.bv.enabled", "true");
  brox_set_option(cfg, "model_generation", "true");
  // The environment is taken from the symbol table, because the encoder has none of its own before
  // bool_enc_client_init.
  const char* trace = brox_get_tracing_filename(node_env_of(st));
  if (trace != nullptr) {
    brox_set_option(cfg, "debug.api_call_trace", "1");
    brox_set_option(cfg, "debug.api_call_trace_filename", trace);
    // The name is cleared once it has been used, so the next encoder does not trace into the same
    // file.
    brox_set_tracing_filename(node_env_of(st), nullptr);
  }
  brox_set_option(cfg, "theory.la.pure_equality_filtering", "true");
  brox_set_option(cfg, "preprocessor.simplification", "1");
  if (interpolation) {
    brox_set_option(cfg, "interpolation", "true");
    brox_set_option(cfg, "theory.bv.eager", "false");
  }
  // The options are pairs of name and value, ended by a null name. The end is looked for only
  // where a name is expected, so every name must have its value behind it. They are set last,
  // after the built-in ones.
  for (int i = 0; options != nullptr && options[i] != nullptr; i += 2) {
    brox_set_option(cfg, options[i], options[i + 1]);
  }
  brox_env solver = brox_create_env(cfg);
  // A solver that cannot start is reported now, not by every later call.
  if (BROX_ERROR_ENV(solver)) {
    brox_destroy_config(cfg);
    return false;
  }

  // From here on brox_enc_env and brox_enc_st work, and with them the logging helpers used below.
  bool_enc_client_init(BOOL_ENC_CLIENT(self), st, bool_enc);
  self->bool_enc = bool_enc;
  self->solver_config = cfg;
  self->solver_env = solver;
  self->bdd_enc = enc;
  // -1 means that no time has been allocated yet. The first committed layer raises it to 1.
  self->max_time = -1;
  self->backtrack_depth = 0;
  self->encodable_vars = NodeList_create();

  KorvuEnv_ptr env = brox_enc_env(self);
  auto* never_booleanizable = compile_env_booleanize_hash(env);
  // Marks the operator kinds 5241 to 5251 as never booleanizable in the environment's table. The
  // loop starts one past 5240, which only opens the range and is no operator.
  for (int kind = TRANSCENDENTAL_FIRST_KIND + 1;
       kind < TRANSCENDENTAL_FIRST_KIND + TRANSCENDENTAL_KINDS_NUM; ++kind) {
    insert_assoc(never_booleanizable, NODE_FROM_INT(kind), NODE_FROM_INT(1));
  }

  OBJECT(self)->finalize = brox_enc_finalize;
  // Committing or removing a layer through the base type now reaches the versions here, which also
  // keep the timed variables up to date.
  BASE_ENC(self)->commit_layer = brox_enc_commit_layer;
  BASE_ENC(self)->remove_layer = brox_enc_remove_layer;

  OptsHandler_ptr opts = node_env_options(env);
  // Without the package's options the documented default (native words).
  self->native_word_support = !OptsHandler_is_option_registered(opts, BROX_NATIVE_WORD_SUPPORT) ||
                              opt_brox_native_word_support(opts);
  if (verbose_ge(self, 5)) {
    Logger_log(logger_of(self), "Native word support is %s\n",
               self->native_word_support ? "enabled" : "disabled");
  }
  self->det_layer = nullptr;
  self->uf_norm_cache = new_assoc();
  self->tableau_ltl_memo = nullptr;
  self->frozen_var_optimization = frozen_var_optimization;
  return true;
}

// Takes things down in reverse dependency order: layers leave the encoders, then the symbol table,
// then the solver goes, and the base last, because the symbol table and the environment are
// reached through it.
void brox_enc_deinit(BroxEnc_ptr self) {
  SymbTable_ptr st = brox_enc_st(self);
  // The layer of pi is only taken out of the encoders here. It stays in the symbol table, from
  // which TranscendentalCheckerPkg_quit removes it.
  const char* mine[] = {TRANSCENDENTAL_PI_LAYER};
  for (const char* name : mine) {
    // The two clients give the layer up before the boolean encoder on which both rest.
    remove_if_committed(BASE_ENC(self), name);
    remove_if_committed(BASE_ENC(self->bdd_enc), name);
    remove_if_committed(BASE_ENC(self->bool_enc), name);
  }
  // Committed determinization layers go newest first. Each leaves the three encoders before it is
  // removed from the table, so no encoder keeps a layer that no longer exists.
  while (!self->committed_det_layers.empty()) {
    SymbLayer_ptr layer = self->committed_det_layers.back();
    self->committed_det_layers.pop_back();
    const std::string name = SymbLayer_get_name(layer);
    remove_if_committed(BASE_ENC(self), name.c_str());
    remove_if_committed(BASE_ENC(self->bdd_enc), name.c_str());
    remove_if_committed(BASE_ENC(self->bool_enc), name.c_str());
    SymbTable_remove_layer(st, layer);
  }
  // The layer still being set up is removed from the table alone; no encoder is asked to drop it.
  if (self->det_layer != nullptr) {
    SymbTable_remove_layer(st, self->det_layer);
    self->det_layer = nullptr;
  }
  free_assoc(self->uf_norm_cache);
  NodeList_destroy(self->encodable_vars);
  // The environment was created from the configuration, so it is destroyed before it.
  brox_destroy_env(self->solver_env);
  brox_destroy_config(self->solver_config);
  bool_enc_client_deinit(BOOL_ENC_CLIENT(self));
}

// The plain variant: no interpolation and no further solver options.
BroxEnc_ptr BroxEnc_create(BddEnc_ptr enc, bool frozen_var_optimization) {
  return BroxEnc_create_ext(enc, false, frozen_var_optimization, nullptr);
}

BroxEnc_ptr BroxEnc_create_ext(BddEnc_ptr enc, bool interpolation, bool frozen_var_optimization,
                               const char** options) {
  auto* self = new BroxEnc_TAG();
  if (!brox_enc_init(self, enc, interpolation, frozen_var_optimization, options)) {
    // Plain delete instead of Object_destroy: the finalize slot is not set yet and there are no
    // members to release. For the same reason the error manager is taken from the BDD encoder's
    // environment.
    delete self;
    KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "BroxEnc: the SMT solver environment could not be created");
  }
  return self;
}

void BroxEnc_destroy(BroxEnc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

brox_env BroxEnc_get_environment(const BroxEnc_ptr self) {
  return self->solver_env;
}
BddEnc_ptr BroxEnc_get_bdd_enc(const BroxEnc_ptr self) {
  return self->bdd_enc;
}
bool BroxEnc_get_native_word_support(const BroxEnc_ptr self) {
  return self->native_word_support;
}
// The flag is read whenever BroxEnc_get_encodable_vars runs, both when a layer is committed and
// when it is removed. Changing it in between makes the two choose differently for the same layer,
// whole words in one case and bits in the other. Variables already declared are not converted.
void BroxEnc_set_native_word_support(BroxEnc_ptr self, bool enabled) {
  self->native_word_support = enabled;
}
bool BroxEnc_get_frozen_var_optimization(const BroxEnc_ptr self) {
  return self->frozen_var_optimization;
}
int BroxEnc_get_backtrack_count(const BroxEnc_ptr self) {
  return self->backtrack_depth;
}
int BroxEnc_get_max_time(const BroxEnc_ptr self) {
  return self->max_time;
}

// ---- solving ----

int BroxEnc_push_backtrack_point(BroxEnc_ptr self) {
  if (verbose_ge(self, 5)) {
    Logger_log(logger_of(self), "BroxEnc: saving backtrack point (depth = %d)\n",
               self->backtrack_depth);
  }
  const int status = brox_push_backtrack_point(self->solver_env);
  ++self->backtrack_depth;
  return status;
}

// Each pop must match an earlier push: after two pushes and one pop the depth is 1. A pop at depth
// 0 is an internal error, raised before the solver is touched.
int BroxEnc_pop_backtrack_point(BroxEnc_ptr self) {
  if (self->backtrack_depth == 0) {
    brox_enc_internal_error(self, "%s:%d:%s: no backtrack point to restore", __FILE__, __LINE__,
                            __func__);
  }
  --self->backtrack_depth;
  brox_pop_backtrack_point(self->solver_env);
  if (verbose_ge(self, 5)) {
    Logger_log(logger_of(self), "BroxEnc: restoring backtrack point (depth = %d)\n",
               self->backtrack_depth);
  }
  return 0;
}

// The expression is translated before it is asserted. The assertion belongs to the current
// backtrack depth, so popping the point below it takes the assertion away again.
int BroxEnc_assert_expr(BroxEnc_ptr self, node_ptr expr) {
  brox_term t = BroxEnc_expr_to_term(self, expr);
  if (verbose_ge(self, 6)) {
    Logger_vnlog(logger_of(self), wff_printer(self), opts_of(self), 6, "Asserted term:\n%N\n\n",
                 expr);
  }
  return brox_assert_formula(self->solver_env, t);
}

// Returns only BROX_SAT or BROX_UNSAT. Any other answer prints the solver's message and leaves
// with exit code 1, so callers need no third case.
int BroxEnc_solve(BroxEnc_ptr self) {
  const brox_result res = brox_solve(self->solver_env);
  if (res == BROX_SAT || res == BROX_UNSAT) return res;
  ErrorMgr_ptr errors = node_env_error_mgr(brox_enc_env(self));
  const char* msg = brox_last_error_message(self->solver_env);
  ErrorMgr_error_msg(errors, "The SMT Solver replied UNKNOWN\nThe SMT solver message is: \"%s\"\n",
                     msg == nullptr ? "" : msg);
  ErrorMgr_korvu_exit(errors, 1);
}

// The solver drops its assertions together with its backtrack points, so the depth has to start
// again at 0. The tables of timed variables are not changed.
void BroxEnc_reset_assertions(BroxEnc_ptr self) {
  brox_reset_env(self->solver_env);
  self->backtrack_depth = 0;
}

// ---- model values ----

brox_term BroxEnc_expr_get_value(BroxEnc_ptr self, node_ptr expr) {
  brox_term value = brox_get_model_value(self->solver_env, BroxEnc_expr_to_term(self, expr));
  // A missing value is printed as an error but still returned as the error term, so callers must
  // test for it.
  if (BROX_ERROR_TERM(value)) brox_print_last_error(error_stream(self), self->solver_env);
  return value;
}

brox_term BroxEnc_expr_get_value_at_time(BroxEnc_ptr self, node_ptr expr, int time) {
  return BroxEnc_expr_get_value(self, BroxEnc_expr_to_timed_expr(self, expr, time));
}

// Gives the truth value of an expression at a time. The result is null if the model has no value
// for it, or if the value is neither a truth constant nor a number.
node_ptr Brox_model_extract_predicate_value(BroxEnc_ptr self, node_ptr expr, int time) {
  brox_term value = BroxEnc_expr_get_value_at_time(self, expr, time);
  if (BROX_ERROR_TERM(value)) return nullptr;
  ExprMgr_ptr exprs = exprs_of(self);
  brox_decl d = brox_term_get_decl(value);
  const int tag = brox_decl_get_tag(self->solver_env, d);
  if (tag == BROX_TAG_TRUE) return ExprMgr_true(exprs);
  if (tag == BROX_TAG_FALSE) return ExprMgr_false(exprs);
  // A number value is the solver's numeral symbol: its name is its text.
  if (brox_is_integer_type(self->solver_env, brox_decl_get_return_type(d)) == 1 ||
      brox_is_rational_type(self->solver_env, brox_decl_get_return_type(d)) == 1) {
    char* name = brox_decl_get_name(d);
    int n = 0;
    // The numeral's text must fit an int; other text ends in the internal error below.
    const bool ok = name != nullptr && util_str2int(name, &n) == 0;
    // The name is freed before the result is tested, so the error path does not lose it. By then n
    // already holds the number.
    brox_free(name);
    if (!ok) brox_enc_internal_error(self, "Unexpected error in model conversion");
    // Numbers count as in C: 0 is false, and any other value, say 5 or -1, is true.
    return n != 0 ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
  }
  return nullptr;
}

int BroxEnc_dump_expr(BroxEnc_ptr self, node_ptr expr, FILE* out) {
  return brox_to_smtlib1_file(self->solver_env, BroxEnc_expr_to_term(self, expr), out);
}

// The comment must be a single line. It ends at the first line break, and further text would be
// read as part of the formula.
int BroxEnc_write_smt_formula(BroxEnc_ptr self, node_ptr expr, const char* comment, FILE* out) {
  fprintf(out, ";; %s\n", comment);
  return BroxEnc_dump_expr(self, expr, out);
}

// Both arrays must hold n entries, the label at i belonging to the expression at i. All the terms
// are built before the file is written.
int BroxEnc_write_smt_formulas(BroxEnc_ptr self, int n, node_ptr* exprs, const char** names,
                               FILE* out) {
  std::vector<brox_term> terms;
  std::vector<char*> labels;
  for (int i = 0; i < n; ++i) {
    terms.push_back(BroxEnc_expr_to_term(self, exprs[i]));
    // The solver's interface takes labels as plain char pointers, so the const is cast away.
    labels.push_back(const_cast<char*>(names[i]));
  }
  return brox_named_list_to_smtlib2_file(self->solver_env, static_cast<size_t>(n), labels.data(),
                                         terms.data(), out);
}

// The term read is translated back to an expression without times. If the file cannot be parsed,
// the solver's message is printed and the program leaves with exit code 1.
node_ptr BroxEnc_read_smt_formula(BroxEnc_ptr self, FILE* in, bool smtlib2) {
  const brox_term t = smtlib2 ? brox_from_smtlib2_file(self->solver_env, in)
                              : brox_from_smtlib1_file(self->solver_env, in);
  if (BROX_ERROR_TERM(t)) {
    const char* msg = brox_last_error_message(self->solver_env);
    ErrorMgr_error_msg(node_env_error_mgr(brox_enc_env(self)), "Cannot read the SMT formula: %s\n",
                       msg == nullptr ? "" : msg);
    ErrorMgr_korvu_exit(node_env_error_mgr(brox_enc_env(self)), 1);
  }
  return BroxEnc_term_to_untimed_expr(self, t);
}

// Adds to the expression the masks of the variables it depends on. A variable with three values
// needs two bits, which have four codes; its mask rules out the unused one, so that a solver
// cannot choose a code that stands for no value.
node_ptr BroxEnc_get_expr_with_mask(BroxEnc_ptr self, node_ptr expr) {
  SymbTable_ptr st = brox_enc_st(self);
  ExprMgr_ptr exprs = exprs_of(self);
  Set_t deps = Formula_GetDependenciesByType(st, expr, nullptr, 15, true);
  node_ptr masks = ExprMgr_true(exprs);
  for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr dep = static_cast<node_ptr>(Set_GetMember(deps, it));
    node_ptr mask;
    // The boolean encoder has masks for bare variables only. The mask is therefore fetched for the
    // variable inside and moved to the time of the dependency: x at time 4 brings the mask of x at
    // time 4.
    if (node_get_type(dep) == ATTIME) {
      mask = ExprMgr_attime(exprs, BoolEnc_get_var_mask(self->bool_enc, car(dep)),
                            ExprMgr_attime_get_time(exprs, dep), st);
    } else if (node_get_type(dep) == NEXT) {
      mask = ExprMgr_next(exprs, BoolEnc_get_var_mask(self->bool_enc, car(dep)), st);
    } else {
      mask = BoolEnc_get_var_mask(self->bool_enc, dep);
    }
    masks = ExprMgr_and(exprs, masks, mask);
  }
  Set_ReleaseSet(deps);
  return ExprMgr_and(exprs, expr, masks);
}

// ---- timed variables ----

void brox_enc_declare_var_at_time(BroxEnc_ptr self, node_ptr var, int time) {
  // For a frozen variable under the optimization all times become 0, so the first call declares it
  // and later ones find it in the index.
  time = frozen_time(self, var, time);
  node_ptr key = timed_key(self, var, time);
  auto found = self->timed_var_index.find(key);
  if (found != self->timed_var_index.end()) {
    if (verbose_ge(self, 5)) {
      Logger_vnlog(logger_of(self), wff_printer(self), opts_of(self), 5,
                   "BroxEnc: reusing variable '%N' quendle id=%d\n", key,
                   static_cast<int>(term_id(self->timed_terms[found->second - 1])));
    }
    return;
  }
  const std::string name = timed_var_name(self, var, time);
  brox_type type = brox_enc_get_brox_type(self, SymbTable_get_var_type(brox_enc_st(self), var));
  brox_decl d = brox_declare_variable(self->solver_env, name.c_str(), type);
  // A refused declaration is kept as the error term: its first use in a
  // translation reports it.
  brox_term t = BROX_ERROR_DECL(d) ? brox_term{nullptr} : brox_make_constant(self->solver_env, d);
  const int id = static_cast<int>(term_id(t));
  if (verbose_ge(self, 5)) {
    Logger_log(logger_of(self), "BroxEnc: declaring variable '%s' (id = %d)\n", name.c_str(), id);
  }
  // The two lists grow together, and the same position in both describes one variable. An error
  // term is entered too, so that they stay aligned.
  self->timed_terms.push_back(t);
  self->timed_vars.push_back(key);
  // Positions count from 1: the first variable gets 1 and sits at index 0. This is why lookups
  // subtract 1.
  const int pos = static_cast<int>(self->timed_terms.size());
  self->timed_var_index[key] = pos;
  // Error terms stay out of this index: they would all share the id 0.
  if (!BROX_ERROR_TERM(t)) self->term_id_index[term_id(t)] = pos;
  if (verbose_ge(self, 5)) {
    Logger_vnlog(logger_of(self), wff_printer(self), opts_of(self), 5,
                 "BroxEnc: added variable '%N' quendle id=%d\n", key, id);
  }
}

// A variable or time that was never declared gives a null term, which the caller must test for.
// Nothing is declared on demand here.
brox_term BroxEnc_term_from_timed_var(BroxEnc_ptr self, node_ptr var, int time) {
  auto found = self->timed_var_index.find(timed_key(self, var, frozen_time(self, var, time)));
  if (found == self->timed_var_index.end()) return brox_term{nullptr};
  return self->timed_terms[found->second - 1];
}

// The way back from a solver constant to its variable and time. For anything else the outputs are
// null and -1. A frozen variable comes back with time 0 when the optimization is on.
void BroxEnc_timed_var_from_term(BroxEnc_ptr self, brox_term term, node_ptr* var_out,
                                 int* time_out) {
  *var_out = nullptr;
  *time_out = -1;
  if (BROX_ERROR_TERM(term)) return;
  auto found = self->term_id_index.find(term_id(term));
  if (found == self->term_id_index.end()) return;
  // The declaration id is shared by all terms over one symbol: only the
  // constant itself is the timed variable.
  if (self->timed_terms[found->second - 1].repr != term.repr) return;
  node_ptr key = self->timed_vars[found->second - 1];
  if (node_get_type(key) != ATTIME) return;
  *var_out = car(key);
  *time_out = node_get_int(cdr(key));
}

// Returns a new array of max_time + 1 terms, indexed by time, which the caller releases with
// delete[]. It is null while no time is allocated, and times without a declaration hold a null
// term.
brox_term* BroxEnc_terms_from_untimed_var(BroxEnc_ptr self, node_ptr var) {
  if (self->max_time < 0) return nullptr;
  auto* res = new brox_term[self->max_time + 1];
  for (int t = 0; t <= self->max_time; ++t) {
    auto found = self->timed_var_index.find(timed_key(self, var, t));
    res[t] = found == self->timed_var_index.end() ? brox_term{nullptr}
                                                  : self->timed_terms[found->second - 1];
  }
  return res;
}

void BroxEnc_allocates_vars_upto_time(BroxEnc_ptr self, int time) {
  if (time <= self->max_time) return;
  // Times up to max_time are already there, so only the missing ones are added: going from 1 to 4
  // declares times 2, 3 and 4 for every encodable variable.
  for (int t = self->max_time + 1; t <= time; ++t) {
    for (ListIter_ptr it = NodeList_get_first_iter(self->encodable_vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      brox_enc_declare_var_at_time(self, NodeList_get_elem_at(self->encodable_vars, it), t);
    }
  }
  self->max_time = time;
}

// Chooses the form in which the variables reach the solver. Unbounded numbers, integer and word
// arrays and booleans go in as they are, other scalars go in as their bits, and words follow the
// native word setting. The caller owns the list, which has no duplicates.
NodeList_ptr BroxEnc_get_encodable_vars(BroxEnc_ptr self, NodeList_ptr vars) {
  SymbTable_ptr st = brox_enc_st(self);
  NodeList_ptr res = NodeList_create();
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr var = NodeList_get_elem_at(vars, it);
    // A bit may have been added through its scalar variable before its own turn comes.
    if (NodeList_belongs_to(res, var)) continue;
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    // Variables of the plain array type are left out and so get no timed variable.
    if (SymbType_is_array(type)) continue;
    // With native words the word itself is declared, so its bits are dropped; they would be
    // further variables with nothing tying them to the word.
    if (self->native_word_support && BoolEnc_is_var_bit(self->bool_enc, var)) {
      node_ptr scalar = BoolEnc_get_scalar_var_from_bit(self->bool_enc, var);
      if (SymbType_is_word(SymbTable_get_var_type(st, scalar))) continue;
    }
    if (SymbType_is_word(type)) {
      if (self->native_word_support) {
        NodeList_append(res, var);
      } else {
        append_bits(self, res, var);
      }
    } else if (SymbType_is_infinite_precision(type) || SymbType_is_intarray(type) ||
               SymbType_is_wordarray(type) || !BoolEnc_is_var_scalar(self->bool_enc, var)) {
      NodeList_append(res, var);
    } else {
      append_bits(self, res, var);
    }
  }
  return res;
}

// Null for an error term and for a term whose outermost symbol is no function declared by a
// committed layer.
node_ptr BroxEnc_function_term_to_function_name(BroxEnc_ptr self, brox_term term) {
  if (BROX_ERROR_TERM(term)) return nullptr;
  auto found = self->decl_functions.find(brox_term_get_decl(term).repr);
  return found == self->decl_functions.end() ? nullptr : found->second;
}

// Builds the same node as timed_key, so for a variable the result is also its key in the index,
// except where the frozen variable optimization moves the time to 0.
node_ptr BroxEnc_expr_to_timed_expr(BroxEnc_ptr self, node_ptr expr, int time) {
  NodeMgr_ptr nodes = node_env_node_mgr(brox_enc_env(self));
  return NodeMgr_find_node(nodes, ATTIME, expr,
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(time), nullptr));
}

node_ptr BroxEnc_expr_to_untimed_expr(BroxEnc_ptr self, node_ptr expr) {
  return ExprMgr_untimed(exprs_of(self), brox_enc_st(self), expr);
}

node_ptr BroxEnc_expr_to_untimed_expr_explicit_time(BroxEnc_ptr self, node_ptr expr, int time) {
  return ExprMgr_untimed_explicit_time(exprs_of(self), brox_enc_st(self), expr, time);
}

// ---- layers ----

void brox_enc_commit_layer(BaseEnc_ptr base, const char* layer_name) {
  BroxEnc_ptr self = BROX_ENC(base);
  if (verbose_ge(self, 5)) {
    Logger_log(logger_of(self), "BroxEnc committing layer '%s'\n", layer_name);
  }
  // The base commit goes first, because the selection below asks the boolean encoder about the
  // bits and scalars of these variables.
  bool_enc_client_commit_layer(base, layer_name);
  SymbLayer_ptr layer = SymbTable_get_layer(brox_enc_st(self), layer_name);
  NodeList_ptr vars = layer_vars(layer, STT_VAR);
  NodeList_ptr selected = BroxEnc_get_encodable_vars(self, vars);
  NodeList_destroy(vars);
  if (verbose_ge(self, 5)) {
    Logger_ptr logger = logger_of(self);
    Logger_log(logger, "BroxEnc Encodable vars: ");
    for (ListIter_ptr it = NodeList_get_first_iter(selected); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      Logger_nlog(logger, wff_printer(self), "%N ", NodeList_get_elem_at(selected, it));
    }
    Logger_log(logger, "\n");
  }
  // At least times 0 and 1 exist after any commit, enough for a current and a next state.
  self->max_time = std::max(self->max_time, 1);
  // A layer committed late is brought up to the times already allocated: with max_time 6 its
  // variables are declared at 0 to 6.
  for (int t = 0; t <= self->max_time; ++t) {
    for (ListIter_ptr it = NodeList_get_first_iter(selected); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      brox_enc_declare_var_at_time(self, NodeList_get_elem_at(selected, it), t);
    }
  }
  // Joining the encodable variables makes BroxEnc_allocates_vars_upto_time declare them at later
  // times as well.
  for (ListIter_ptr it = NodeList_get_first_iter(selected); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    append_unique(self->encodable_vars, NodeList_get_elem_at(selected, it));
  }
  NodeList_destroy(selected);

  // Functions do not change over time, so each gets a single declaration with no time in its name.
  NodeList_ptr functions = layer_vars(layer, STT_FUNCTION);
  for (ListIter_ptr it = NodeList_get_first_iter(functions); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    declare_function(self, NodeList_get_elem_at(functions, it));
  }
  NodeList_destroy(functions);
}

// Only stops the layer's variables from being declared at further times. Those already declared
// stay in the solver and in the index, and committing the same variables again reuses them.
void brox_enc_remove_layer(BaseEnc_ptr base, const char* layer_name) {
  BroxEnc_ptr self = BROX_ENC(base);
  SymbLayer_ptr layer = SymbTable_get_layer(brox_enc_st(self), layer_name);
  NodeList_ptr vars = layer_vars(layer, STT_VAR);
  NodeList_ptr selected = BroxEnc_get_encodable_vars(self, vars);
  NodeList_destroy(vars);
  NodeList_ptr kept = NodeList_create();
  // Builds a new list of the remaining variables in their old order, then swaps it in.
  for (ListIter_ptr it = NodeList_get_first_iter(self->encodable_vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr v = NodeList_get_elem_at(self->encodable_vars, it);
    if (!NodeList_belongs_to(selected, v)) NodeList_append(kept, v);
  }
  NodeList_destroy(self->encodable_vars);
  self->encodable_vars = kept;
  NodeList_destroy(selected);
  // The base removal comes last, because the selection above still needs the boolean encoder's
  // view of the layer.
  bool_enc_client_remove_layer(base, layer_name);
}

// The layer is created at the first request and then returned until det_layer is cleared. Creating
// it does not commit it to any encoder.
SymbLayer_ptr brox_enc_setup_det_layer(BroxEnc_ptr self) {
  if (self->det_layer != nullptr) return self->det_layer;
  KorvuEnv_ptr env = brox_enc_env(self);
  SymbTable_ptr st = brox_enc_st(self);
  // The first number in an environment without a counter is 1, giving BROX_determ_001. Then 2 is
  // next and is stored as 3, and the following request reads 3 - 1 = 2.
  intptr_t n = KorvuEnv_has_value(env, DET_LAYER_NUM)
                   ? reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, DET_LAYER_NUM)) - 1
                   : 1;
  // No fixed-size buffer: numbers past 999 simply make longer names.
  auto layer_name = [](intptr_t k) {
    std::string digits = std::to_string(k);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "BROX_determ_" + digits;
  };
  // Each try moves n on, so when a free name is found n is already the number after it. Names
  // taken by existing layers are passed over.
  std::string name = layer_name(n++);
  while (SymbTable_get_layer(st, name.c_str()) != nullptr) name = layer_name(n++);
  self->det_layer = SymbTable_create_layer(st, name.c_str(), SYMB_LAYER_POS_DEFAULT);
  KorvuEnv_set_or_replace_value(env, DET_LAYER_NUM, reinterpret_cast<void*>(n + 1));
  return self->det_layer;
}

// Stored 1 means next number 0, so the next layer is named BROX_determ_000, or takes the first
// free number after it if that layer still exists.
void brox_enc_reset_det_layers_counter(KorvuEnv_ptr env) {
  KorvuEnv_set_or_replace_value(env, DET_LAYER_NUM, reinterpret_cast<void*>(intptr_t{1}));
}

/*
 * Checks invariant and LTL properties with the brox IC3 engine, either in process or by sending
 * the problem to a child program. A check builds its own encoder, rewrites the property into one
 * the engine accepts, hands over initial states, transitions and property as terms over times 0
 * and 1, and turns the engine's answer into a status and, for a violation, a registered trace. The
 * state of a check lives in one Ic3Check, filled step by step, so that cleanup can undo a check
 * that stopped half way. The order is fixed: ground state machine, encoding, options, setup
 * callback, initialisation, proof, result, clean-up. The same encoding steps also serve the
 * functions that write a model to a stream.
 */
#include "tabri/core/ic3/ic3Smt.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/ic3/ic3Portfolio.h"
#include "tabri/core/quendle/bmc/BroxPropRewriter.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

// Ic3_init registers this option and Ic3_quit unregisters it, so both have to use the same name.
constexpr const char* kPortfolioOption = "ic3.portfolio_exe";
// The layer that takes the variables made for an LTL formula. The name is the same for each LTL
// check, so cleanup must have removed the layer before the next check creates it.
constexpr const char* kLtlLayer = "___LTLSPEC_LAYER___";

BoolEnc_ptr bool_enc_of(BroxEnc_ptr enc) {
  return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc));
}

SymbTable_ptr st_of(BroxEnc_ptr enc) {
  return BaseEnc_get_symb_table(BASE_ENC(enc));
}

// The text is passed as an argument of "%s", so a percent sign in it is printed and not read as a
// format.
void log_package(KorvuEnv_ptr env, const char* text) {
  if (opt_verbose_level_gt(node_env_options(env), 0)) Logger_log(node_env_logger(env), "%s", text);
}

// A fresh encoder over the global encoder's BDD encoding that knows every
// layer the global one knows. Without a global encoder it is made over the
// environment's BDD encoding with the model layers of its Boolean encoding.
BroxEnc_ptr fresh_encoder(KorvuEnv_ptr env) {
  BroxEnc_ptr global = Brox_get_brox_encoding(env);
  BddEnc_ptr bdd = global != nullptr ? BroxEnc_get_bdd_enc(global) : enc_env_bdd_encoder(env);
  BroxEnc_ptr enc = BroxEnc_create(bdd, false);
  BaseEnc_ptr source = global != nullptr
                           ? BASE_ENC(global)
                           : BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd)));
  // Copied first: committing may refresh the source's name cache.
  std::vector<std::string> names;
  // The cast only satisfies the array interface, which takes a non-const pointer; the array is
  // read here and not changed.
  auto* layers = const_cast<array_t*>(BaseEnc_get_committed_layer_names(source));
  for (int i = 0; i < array_n(layers); ++i) names.emplace_back(array_fetch(const char*, layers, i));
  for (const std::string& name : names) {
    // Layers that the Boolean encoding made for itself are left out, so only the layers of the
    // model are committed to the new encoder.
    if (!BoolEnc_is_bool_layer(name.c_str())) BaseEnc_commit_layer(BASE_ENC(enc), name.c_str());
  }
  return enc;
}

// The kind is a mask, so several kinds can be asked for in one call, as setup_solver does for
// state and frozen variables. The new list belongs to the caller, who destroys it.
NodeList_ptr symbols_of_kind(SymbTable_ptr st, unsigned kind) {
  NodeList_ptr list = NodeList_create();
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, kind); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    NodeList_append(list, SymbTable_iter_get_symbol(st, &it));
  }
  return list;
}

// The three formulas the engine works on. The initial states and the property speak of time 0, the
// transitions of times 0 and 1.
struct PropSystem {
  node_ptr init;
  node_ptr trans;
  node_ptr property;
};

// Initial states, transitions (invariants at both ends, legal-code masks,
// frozen variables kept) and the property, all at time 0.
PropSystem prop_system(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  SexpFsm_ptr fsm = Prop_get_scalar_sexp_fsm(prop);
  SymbTable_ptr st = st_of(enc);
  BoolEnc_ptr bool_enc = bool_enc_of(enc);
  PropSystem s;
  s.init = BroxBmc_Model_GetInit0(enc, fsm);
  // The engine gets no separate invariant, so the transition has to carry it. With an invariant x
  // < 5, a step needs x < 5 at time 0 and at time 1; with only the first, a step could end in a
  // state the model excludes.
  node_ptr step = ExprMgr_and(exprs, BroxBmc_Model_GetInvarAtTime(enc, fsm, 0),
                              BroxBmc_Model_GetInvarAtTime(enc, fsm, 1));
  node_ptr masks = ExprMgr_true(exprs);
  node_ptr frozen = ExprMgr_true(exprs);
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, STT_VAR); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    node_ptr var = SymbTable_iter_get_symbol(st, &it);
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    // The type tests stand before the question to the Boolean encoding, so that it is not asked
    // about reals, integers or arrays. A scalar can have more codes than values: three values need
    // two bits, which leaves one of the four codes without a value, and the mask rules that code
    // out.
    if (!SymbType_is_infinite_precision(type) && !SymbType_is_intarray(type) &&
        !SymbType_is_wordarray(type) && BoolEnc_is_var_scalar(bool_enc, var)) {
      masks = ExprMgr_and(exprs, masks, BoolEnc_get_var_mask(bool_enc, var));
    }
    if (!SymbTable_is_symbol_frozen_var(st, var)) continue;
    // With native word support a word stays one term. The equality is then stated for the word
    // variable itself, and its bits are passed over here.
    if (BroxEnc_get_native_word_support(enc) && BoolEnc_is_var_bit(bool_enc, var) &&
        SymbType_is_word(
            SymbTable_get_var_type(st, BoolEnc_get_scalar_var_from_bit(bool_enc, var)))) {
      continue;
    }
    // The engine sees two separate copies of each variable, one per time. Without this equality
    // the copy at time 1 of a frozen variable would be free, and the variable could change its
    // value during a run.
    frozen =
        ExprMgr_and(exprs, frozen, ExprMgr_equal(exprs, var, ExprMgr_next(exprs, var, st), st));
  }
  step = ExprMgr_and(exprs, step, masks);
  // The equalities are written over untimed variables. Moving them to time 0 puts the variable at
  // time 0 and its next value at time 1, which matches the copies declared in setup_solver.
  step = ExprMgr_and(exprs, step, BroxBmc_untimed_expr_to_time(exprs, frozen, 0));
  s.trans = ExprMgr_and(exprs, step, BroxBmc_Model_GetTransAtTime(enc, fsm, 0));
  s.property = BroxBmc_untimed_expr_to_time(exprs, Prop_get_flattened_expr(prop, st), 0);
  return s;
}

int print_search_bound(int bound, void* data) {
  StreamMgr_ptr streams = node_env_streams(static_cast<KorvuEnv_ptr>(data));
  // The data pointer is the environment given along when the callback was set. The flush below
  // makes the bound appear while the search is still running.
  StreamMgr_print_output(streams, "-- no proof or counterexample found with bound %d\n", bound);
  fflush(StreamMgr_get_output_stream(streams));
  return 0;
}

// The engine over the property's transition system; kind 1 invariant, 2
// liveness. Every state and frozen variable is declared with its next copy.
brox_ic3 setup_solver(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int kind, int* prop_idx) {
  brox_ic3 ic3 = brox_create_ic3(BroxEnc_get_environment(enc));
  try {
    const PropSystem s = prop_system(env, enc, prop);
    brox_term init = BroxEnc_expr_to_term(enc, s.init);
    brox_term trans = BroxEnc_expr_to_term(enc, s.trans);
    brox_term property = BroxEnc_expr_to_term(enc, s.property);
    // A formula that names no next value may leave time 1 without variables, yet the loop below
    // asks for the copy at time 1 of each variable it declares.
    if (BroxEnc_get_max_time(enc) < 1) BroxEnc_allocates_vars_upto_time(enc, 1);
    // Input variables are not declared to the engine. From the state and frozen variables only
    // those the encoder can represent are kept.
    NodeList_ptr vars = symbols_of_kind(st_of(enc), STT_STATE_VAR | STT_FROZEN_VAR);
    NodeList_ptr encodable = BroxEnc_get_encodable_vars(enc, vars);
    NodeList_destroy(vars);
    for (ListIter_ptr it = NodeList_get_first_iter(encodable); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr var = NodeList_get_elem_at(encodable, it);
      brox_ic3_add_state_var(ic3, BroxEnc_term_from_timed_var(enc, var, 0),
                             BroxEnc_term_from_timed_var(enc, var, 1));
    }
    NodeList_destroy(encodable);
    brox_ic3_set_init(ic3, init);
    brox_ic3_set_trans(ic3, trans);
    *prop_idx = brox_ic3_add_property(ic3, property, kind);
    brox_ic3_set_search_bound_callback(ic3, print_search_bound, env);
  } catch (...) {
    // The caller stores the engine in its Ic3Check only after this function returns, so cleanup
    // could not find it and it has to be destroyed here.
    brox_destroy_ic3(ic3);
    throw;
  }
  return ic3;
}

void set_option(brox_ic3 ic3, const char* name, const char* value) {
  brox_ic3_setopt(ic3, name, value);
}

void set_flag(brox_ic3 ic3, const char* name, bool value) {
  set_option(ic3, name, value ? "true" : "false");
}

void set_number(brox_ic3 ic3, const char* name, int value) {
  set_option(ic3, name, std::to_string(value).c_str());
}

// Shared by invariant and LTL checks. It has to run after the engine is made and before run_engine
// initialises it.
void set_abstraction_options(brox_ic3 ic3, const Ic3BroxOpts& opts) {
  set_flag(ic3, "ic3abs.abstract_bool_vars", opts.abstract_bool_vars);
  set_flag(ic3, "ic3abs.add_initial_reset", opts.add_initial_reset);
  set_flag(ic3, "ic3abs.make_simple_property", opts.make_simple_property);
}

void print_stats(KorvuEnv_ptr env, brox_ic3 ic3, int verbosity) {
  // The engine returns the text of its statistics, and free goes along as the function that
  // releases it.
  if (verbosity > 0) ic3_print_statistics(env, brox_ic3_stats(ic3), free);
}

// ---- counterexample traces ----

struct WitnessLit {
  brox_term term;   // the literal as the engine gave it
  node_ptr var;     // the model variable it assigns (a bit's scalar)
  brox_term value;  // equalities: the other side
  int bit;          // bits: the bit's index, else -1
  bool positive;
  bool equality;
};

// Null when the term is not a timed variable of the encoder. The time is dropped, because the
// place of a step in the witness already says when its literals hold.
node_ptr var_of_term(BroxEnc_ptr enc, brox_term t) {
  node_ptr var = nullptr;
  int time = -1;
  BroxEnc_timed_var_from_term(enc, t, &var, &time);
  return var;
}

// The variable and value of one literal; false for a literal over nothing
// of the model (engine-internal variables) and for uninterpreted-function
// applications, which only mark their step.
bool read_literal(BroxEnc_ptr enc, brox_term t, WitnessLit* out, bool* has_functions) {
  brox_env solver = BroxEnc_get_environment(enc);
  SymbTable_ptr st = st_of(enc);
  BoolEnc_ptr bool_enc = bool_enc_of(enc);
  *out = WitnessLit{t, nullptr, t, -1, true, false};
  brox_term atom = t;
  if (brox_term_is_not(solver, atom)) {
    out->positive = false;
    atom = brox_term_get_arg(atom, 0);
  }
  if (brox_term_is_equal(solver, atom) && brox_term_arity(atom) == 2) {
    // A negated equality only says which value the variable does not have, so there is nothing to
    // put into the trace.
    if (!out->positive) return false;
    brox_term left = brox_term_get_arg(atom, 0);
    brox_term right = brox_term_get_arg(atom, 1);
    if (brox_term_is_uf(solver, left) || brox_term_is_uf(solver, right)) {
      *has_functions = true;
      return false;
    }
    node_ptr var = var_of_term(enc, left);
    out->value = right;
    // The engine may write either side first. For 5 = x the left side is no variable, so the sides
    // are exchanged and the value becomes the left one.
    if (var == nullptr || !SymbTable_is_symbol_var(st, var)) {
      var = var_of_term(enc, right);
      out->value = left;
    }
    if (var == nullptr || !SymbTable_is_symbol_var(st, var)) return false;
    out->var = var;
    out->equality = true;
    return true;
  }
  if (brox_term_is_uf(solver, atom)) {
    *has_functions = true;
    return false;
  }
  node_ptr var = var_of_term(enc, atom);
  if (var == nullptr || !SymbTable_is_symbol_var(st, var)) return false;
  // The trace shows scalars and not their bits. The literal is charged to the scalar, and the
  // bit's index is kept so that create_trace can gather all the bits of one step before it
  // computes the value.
  if (BoolEnc_is_var_bit(bool_enc, var)) {
    out->bit = BoolEnc_get_index_from_bit(bool_enc, var);
    var = BoolEnc_get_scalar_var_from_bit(bool_enc, var);
  }
  out->var = var;
  return true;
}

// Values of the functions a step mentions, from one solver call over the
// step's literals in an environment sharing the encoder's terms.
void add_rigid_functions(KorvuEnv_ptr env, BroxEnc_ptr enc, Trace_ptr trace,
                         const std::vector<brox_term>& step) {
  brox_config cfg = brox_create_config();
  brox_set_option(cfg, "model_generation", "true");
  // A shared environment can use the encoder's terms directly, and the assertions made here do not
  // reach the encoder's own environment.
  brox_env solver = brox_create_shared_env(cfg, BroxEnc_get_environment(enc));
  for (brox_term t : step) brox_assert_formula(solver, t);
  const brox_result answer = brox_solve(solver);
  if (answer == BROX_UNKNOWN) {
    // The message is copied because the environment that holds it is destroyed before the error is
    // raised. Raising leaves the function, so both solver objects have to be released first.
    std::string message = brox_last_error_message(solver) ? brox_last_error_message(solver) : "";
    brox_destroy_env(solver);
    brox_destroy_config(cfg);
    ErrorMgr_internal_error(
        node_env_error_mgr(env), "%s:%d:%s: Solver replied UNKNOWN\nwith the message %s\n",
        "tabri/core/ic3/ic3_trace", __LINE__, "ic3_smt_trace_add_rigid_functions", message.c_str());
  }
  if (answer == BROX_SAT) {
    brox_model_iterator it = brox_create_model_iterator(solver);
    while (brox_model_iterator_has_next(it)) {
      brox_term left, right;
      brox_model_iterator_next(it, &left, &right);
      // The model also lists plain variables. Their values come from the witness, so only
      // applications of uninterpreted functions are taken.
      if (!brox_term_is_uf(solver, left)) continue;
      // A rigid function does not change over time, so both the application and its value are
      // stored without a time.
      Trace_rigidfunctions_put_value(trace, BroxEnc_term_to_untimed_expr(enc, left),
                                     BroxEnc_term_to_untimed_expr(enc, right));
    }
    brox_destroy_model_iterator(it);
  }
  brox_destroy_env(solver);
  brox_destroy_config(cfg);
}

// The witness's steps: literals, a null after each step, one more null
// after the last.
std::vector<std::vector<brox_term>> witness_steps(const brox_term* witness) {
  // The literals a, b, null, c, null, null give the two steps {a, b} and {c}. A null at the start
  // of a step ends the witness, so a step without literals cannot be told from the end. A null
  // pointer gives no steps at all.
  std::vector<std::vector<brox_term>> steps;
  if (witness == nullptr) return steps;
  const brox_term* p = witness;
  while (!BROX_ERROR_TERM(*p)) {
    std::vector<brox_term> step;
    for (; !BROX_ERROR_TERM(*p); ++p) step.push_back(*p);
    steps.push_back(std::move(step));
    ++p;
  }
  return steps;
}

Trace_ptr create_trace(KorvuEnv_ptr env, const brox_term* witness, BroxEnc_ptr enc, int loopback) {
  SymbTable_ptr st = st_of(enc);
  BoolEnc_ptr bool_enc = bool_enc_of(enc);
  const std::vector<std::vector<brox_term>> steps = witness_steps(witness);
  NodeList_ptr symbols = NodeList_create();
  bool ignored = false;
  // A first pass over the witness, because a trace must be given its symbols when it is created.
  // Each variable is entered once, and literals that read_literal refuses add nothing.
  for (const auto& step : steps) {
    for (brox_term t : step) {
      WitnessLit lit;
      if (read_literal(enc, t, &lit, &ignored) && !NodeList_belongs_to(symbols, lit.var)) {
        NodeList_append(symbols, lit.var);
      }
    }
  }
  SymbTableIter it;
  // Defines do not occur in the literals, so they are added from the symbol table to have their
  // place in the trace as well.
  for (SymbTable_gen_iter(st, &it, STT_DEFINE); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    NodeList_append(symbols, SymbTable_iter_get_symbol(st, &it));
  }
  Trace_ptr trace =
      Trace_create(st, "IC3 smt counterexample", TRACE_TYPE_CNTEXAMPLE, symbols, false);
  NodeList_destroy(symbols);
  // Only a trace with a known loopback is frozen. This happens before the steps are filled in,
  // since the loopback is then set by hand below.
  if (loopback >= 0) Trace_freeze(trace);
  TraceIter current = Trace_first_iter(trace);
  for (size_t i = 0; i < steps.size(); ++i) {
    // A vector and not a map, so that values reach the trace in the order of the literals; the
    // order of hashed pointers could differ from run to run.
    std::vector<std::pair<node_ptr, node_ptr>> values;  // in order, later ones replace
    std::unordered_map<node_ptr, BitValues_ptr> bits;
    bool has_functions = false;
    auto assign = [&](node_ptr var, node_ptr value) {
      for (auto& v : values) {
        if (v.first == var) {
          v.second = value;
          return;
        }
      }
      values.emplace_back(var, value);
    };
    for (brox_term t : steps[i]) {
      WitnessLit lit;
      if (!read_literal(enc, t, &lit, &has_functions)) continue;
      if (lit.equality) {
        node_ptr value = nullptr;
        try {
          value = brox_model_extract_var_assign(enc, lit.var, lit.value);
        } catch (...) {
          // The bit collections are plain pointers and the trace is not registered yet, so nothing
          // else would release them when an error passes through.
          for (auto& b : bits) BitValues_destroy(b.second);
          Trace_destroy(trace);
          throw;
        }
        assign(lit.var, value);
      } else if (lit.bit >= 0) {
        auto found = bits.find(lit.var);
        if (found == bits.end()) {
          found = bits.emplace(lit.var, BitValues_create(bool_enc, lit.var)).first;
          // The null value only keeps the variable's place in the order. The real value is
          // computed once all literals of the step have been read, when the bits are complete.
          assign(lit.var, nullptr);
        }
        BitValues_set(found->second, static_cast<unsigned>(lit.bit),
                      lit.positive ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
      } else {
        assign(lit.var, lit.positive ? ExprMgr_true(wff_env_expr_mgr(env))
                                     : ExprMgr_false(wff_env_expr_mgr(env)));
      }
    }
    if (has_functions) {
      try {
        add_rigid_functions(env, enc, trace, steps[i]);
      } catch (...) {
        for (auto& b : bits) BitValues_destroy(b.second);
        Trace_destroy(trace);
        throw;
      }
    }
    // The length is compared before any input of this step is stored, because storing the first
    // one appends a step and changes the length.
    if (loopback >= 0 && static_cast<int>(Trace_get_length(trace)) == loopback) {
      Trace_step_force_loopback(trace, current);
    }
    TraceIter input_step = nullptr;
    for (auto& [var, value] : values) {
      auto found = bits.find(var);
      if (found != bits.end()) value = BoolEnc_get_value_from_var_bits(bool_enc, found->second);
      TraceIter target = current;
      if (SymbTable_is_symbol_input_var(st, var)) {
        // Inputs belong to the move into the next state, so they are stored in the following trace
        // step, which is appended once per witness step. With the steps {s = 0, i = 1} and {s =
        // 1}, s = 0 goes into the first trace step, and i = 1 into the second, together with s =
        // 1.
        if (input_step == nullptr) input_step = Trace_append_step(trace);
        target = input_step;
      }
      Trace_step_put_value(trace, target, var, value);
    }
    for (auto& b : bits) BitValues_destroy(b.second);
    // After the last witness step no further step is opened; otherwise the trace would end in an
    // empty state.
    if (i + 1 == steps.size()) break;
    // When the inputs have already opened the next trace step, that one is used again. Appending
    // another would put the inputs and the state they lead to into different steps.
    current = input_step != nullptr ? input_step : Trace_append_step(trace);
  }
  return trace;
}

// Adds to the caller's list and leaves what is already there. Terms that are no model variables
// are dropped, a variable is entered once, and the engine's array is released here. A null array
// means there is nothing to add.
void add_diverging_vars(BroxEnc_ptr enc, brox_ic3 ic3, NodeList_ptr diverging) {
  brox_term* vars = brox_ic3_witness_diverging_vars(ic3);
  if (vars == nullptr) return;
  for (brox_term* p = vars; !BROX_ERROR_TERM(*p); ++p) {
    node_ptr var = var_of_term(enc, *p);
    if (var != nullptr && !NodeList_belongs_to(diverging, var)) NodeList_append(diverging, var);
  }
  free(vars);
}

// The state of one check, everything it must remove before returning.
struct Ic3Check {
  KorvuEnv_ptr env = nullptr;
  Prop_ptr prop = nullptr;     // the caller's
  // For an invariant this is the rewriter's result and goes away with the rewriter; for LTL it is
  // the live signal, which the check owns.
  Prop_ptr encoded = nullptr;  // the property given to the engine
  BroxEnc_ptr enc = nullptr;
  BroxPropRewriter_ptr rewriter = nullptr;  // invariants
  SymbLayer_ptr layer = nullptr;            // LTL
  SymbTable_ptr layer_table = nullptr;
  bool own_encoded = false;  // LTL: the signal property is the check's
  // A null repr means that there is no engine to destroy.
  brox_ic3 ic3{nullptr};
  int prop_idx = -1;
  std::string* reason = nullptr;  // the caller's: why the engine failed
};

// Releases whatever the check has built so far, after a success as well as after a failure at some
// step. What is released is set to null, so a second call does no harm; handle_result relies on
// this when it cleans up before raising an error that check then also handles.
void cleanup(Ic3Check& c) {
  if (c.layer != nullptr) {
    const char* name = SymbLayer_get_name(c.layer);
    BddEnc_ptr bdd = BroxEnc_get_bdd_enc(c.enc);
    // The layer leaves the encodings in the reverse of the order in which commit_layer entered it.
    // A failure may have come before the commit, hence the question whether it occurs. All this
    // needs the encoder, so it must come before the encoder is destroyed.
    for (BaseEnc_ptr e : {BASE_ENC(c.enc), BASE_ENC(bdd), BASE_ENC(bool_enc_of(c.enc))}) {
      if (BaseEnc_layer_occurs(e, name)) BaseEnc_remove_layer(e, name);
    }
    SymbTable_remove_layer(c.layer_table, c.layer);
    c.layer = nullptr;
  }
  if (c.own_encoded && c.encoded != nullptr) Prop_destroy(c.encoded);
  c.encoded = nullptr;
  if (c.rewriter != nullptr) {
    // This carries the status and trace of the rewritten invariant back to the caller's property.
    // After the rewriter is destroyed the result would be lost.
    Prop_Rewriter_update_original_property(PROP_REWRITER(c.rewriter));
    BroxPropRewriter_destroy(c.rewriter);
    c.rewriter = nullptr;
  }
  // The engine was created in the encoder's environment, so it has to go before the encoder does.
  if (c.ic3.repr != nullptr) brox_destroy_ic3(c.ic3);
  c.ic3.repr = nullptr;
  if (c.enc != nullptr) BroxEnc_destroy(c.enc);
  c.enc = nullptr;
}

void commit_layer(BroxEnc_ptr enc, const char* name) {
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(enc);
  // The order follows the way the encodings are built on each other: the Boolean one first, then
  // the BDD one, then the solver's. An encoding that already has the layer is passed over.
  for (BaseEnc_ptr e : {BASE_ENC(bool_enc_of(enc)), BASE_ENC(bdd), BASE_ENC(enc)}) {
    if (!BaseEnc_layer_occurs(e, name)) BaseEnc_commit_layer(e, name);
  }
}

// The single-justice tableau with the formula's atoms as written: the SMT
// encoding takes a choice inside an atom as a term, and the predicates the
// abstraction starts from are the tableau's atoms, so lifting nested min,
// max and ?: above the comparisons would give it one predicate per path.
node_ptr tableau_keeping_atoms(SymbTable_ptr st, unsigned int id, node_ptr formula) {
  return ltl2smv_core_extended(
      st, id, formula, nullptr,
      LTL2SMV_FLAG_NO_NEGATED_JUSTICE | LTL2SMV_FLAG_SINGLE_JUSTICE | LTL2SMV_FLAG_KEEP_ATOMS,
      nullptr);
}

// The property whose expression is NOT of the justice condition of the
// tableau of the negated formula (fairness constraints J turning f into
// (G F J) -> f), over the product of the tableau and the model.
Prop_ptr ltl2livesignal(Ic3Check& c) {
  KorvuEnv_ptr env = c.env;
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  SexpFsm_ptr model = Prop_get_scalar_sexp_fsm(c.prop);
  SymbTable_ptr st = SexpFsm_get_symb_table(model);
  // Recorded in the check at once, together with its table, so that cleanup can remove the layer
  // when anything below raises an error.
  c.layer = SymbTable_create_layer(st, kLtlLayer, SYMB_LAYER_POS_DEFAULT);
  c.layer_table = st;
  SymbTable_layer_add_to_class(st, kLtlLayer, ARTIFACTS_LAYERS_CLASS);

  node_ptr f = Compile_FlattenSexpExpandDefine(st, Prop_get_expr_core(c.prop), nullptr);
  // The context is taken off so that the implications below are built around the formula itself;
  // it is put back before the rewriting.
  node_ptr context = nullptr;
  if (f != nullptr && node_get_type(f) == CONTEXT) {
    context = car(f);
    f = cdr(f);
  }
  f = Compile_temporal_out_of_atoms(env, f);
  // With the constraints J1 and J2 the result is (G F J2) -> ((G F J1) -> f). A path that breaks a
  // constraint satisfies the implication, so it cannot become a counterexample, and the fairness
  // of the model is expressed in the formula alone.
  for (node_ptr j = SexpFsm_get_justice(model); j != nullptr; j = cdr(j)) {
    node_ptr gf =
        NodeMgr_find_node(nodes, G, NodeMgr_find_node(nodes, F, car(j), nullptr), nullptr);
    f = ExprMgr_implies(exprs, gf, f);
  }
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 0);
  if (verbose) {
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                           "The new LTL formula is:\n%N\n", f);
  }
  if (context != nullptr) f = NodeMgr_find_node(nodes, CONTEXT, context, f);

  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  try {
    MasterWffRewriter_ptr rw = MasterWffRewriter_create(env);
    try {
      // The rewriting may add variables to the check's layer and their behaviour to the hierarchy.
      // Both must therefore exist before this call, and the layer is committed only after the
      // tableau has been added too.
      Pair_ptr rewritten = MasterWffRewriter_rewrite_formula(
          rw, st, WFF_REWRITE_METHOD_DEADLOCK_FREE, WFF_REWRITER_REWRITE_INPUT_NEXT, c.layer, fh, f,
          LTLSPEC, true, false);
      f = static_cast<node_ptr>(Pair_get_first(rewritten));
      Pair_destroy(rewritten);
    } catch (...) {
      MasterWffRewriter_destroy(rw);
      throw;
    }
    MasterWffRewriter_destroy(rw);
    context = nullptr;
    // The rewritten formula can carry a context again. It is split off because the negation has to
    // apply to the formula, while the tableau takes the context as a separate argument.
    if (f != nullptr && node_get_type(f) == CONTEXT) {
      context = car(f);
      f = cdr(f);
    }
    // The formula is negated so that the tableau follows the paths that violate it; a fair path
    // through the product with the model is then a counterexample.
    Ltl_spec_to_hierarchy(env, ExprMgr_not(exprs, f), context, tableau_keeping_atoms, c.layer, fh);
  } catch (...) {
    FlatHierarchy_destroy(fh);
    commit_layer(c.enc, kLtlLayer);
    throw;
  }
  commit_layer(c.enc, kLtlLayer);

  SexpFsm_ptr product = SexpFsm_create(fh, FlatHierarchy_get_vars(fh));
  SexpFsm_apply_synchronous_product(product, model);
  node_ptr justice = FlatHierarchy_get_justice(fh);
  node_ptr accepting = ExprMgr_true(exprs);
  // The tableau is asked for a single justice condition, so the first element is the whole list.
  // With a condition J the signal is NOT J; without one the accepting condition stays true and the
  // signal is its negation.
  if (justice != nullptr) accepting = ExprMgr_and(exprs, accepting, car(justice));
  node_ptr signal = ExprMgr_not(exprs, accepting);
  if (verbose) {
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                           "The live signal is:\n%N\n", signal);
  }
  Prop_ptr result = Prop_create_partial(env, signal, Prop_Invar);
  Prop_set_scalar_sexp_fsm(result, product);
  SexpFsm_destroy(product);
  FlatHierarchy_destroy(fh);
  return result;
}

// A caller that asked for it learns why the engine failed, on one line: the
// messages above go to the output stream, which callers may have silenced.
void set_reason(Ic3Check& c, const char* message) {
  // A null reason means that the caller did not ask for one.
  if (c.reason == nullptr) return;
  *c.reason = message;
  // The text "a\nb\n" first becomes "a b " and then, with the blanks at the end removed, "a b".
  std::replace(c.reason->begin(), c.reason->end(), '\n', ' ');
  while (!c.reason->empty() && c.reason->back() == ' ') c.reason->pop_back();
}

// The prove code as a status, messages and a trace; the check's result.
int handle_result(Ic3Check& c, const Ic3BroxOpts& opts, int code, bool ltl, Prop_ptr target,
                  NodeList_ptr diverging) {
  // The result 0 means that the engine gave an answer, including a violation or a search that
  // settled nothing; the verdict itself is in the status. Only the codes -1, -2 and -3 give 1, and
  // they leave the status as it was. For an invariant the target is the rewritten property, whose
  // result cleanup passes on; for LTL it is the caller's property.
  KorvuEnv_ptr env = c.env;
  StreamMgr_ptr streams = node_env_streams(env);
  switch (code) {
    case 0:
      Prop_set_status(target, Prop_True);
      return 0;
    case 1:
      break;
    case -4:
      Prop_set_status(target, Prop_Unchecked);
      StreamMgr_print_output(streams, "Maximum bound reached\n");
      return 0;
    case -5:
      Prop_set_status(target, Prop_Unchecked);
      StreamMgr_print_output(streams, "Failure in abstraction refinement\n");
      return 0;
    case -3:
      StreamMgr_print_output(streams, "Invalid ic3 state (solver not initialized)\n");
      set_reason(c, "Invalid ic3 state (solver not initialized)");
      return 1;
    case -2:
      StreamMgr_print_output(streams, "Invalid property index\n");
      set_reason(c, "Invalid property index");
      return 1;
    case -1: {
      const char* message = brox_ic3_last_error_message(c.ic3);
      StreamMgr_print_output(streams, "The algorithm replied issuing a generic error\n");
      StreamMgr_print_output(streams, "The algorithm message is: \"%s\"\n",
                             message != nullptr ? message : "");
      // An engine that has no message, or an empty one, still leaves the caller with a reason,
      // namely the general sentence.
      set_reason(c, message != nullptr && *message != '\0'
                        ? message
                        : "The algorithm replied issuing a generic error");
      return 1;
    }
    default:
      // A code not listed above changes no status and does not count as a failure.
      return 0;
  }
  // The status is set before the witness is asked for, so a trace that cannot be built does not
  // take the verdict away.
  Prop_set_status(target, Prop_False);
  if (!opts.compute_cex) return 0;
  brox_term* witness = brox_ic3_witness(c.ic3);
  if (witness == nullptr) {
    const char* message = brox_ic3_last_error_message(c.ic3);
    // The solver gives no model values while transcendental terms (pi)
    // are present: the verdict is proved, only its trace cannot be built.
    if (message != nullptr &&
        (strcmp(message, "error computing counterexample trace") == 0 ||
         strcmp(message, "unimplemented: model generation with transcendental functions") == 0)) {
      StreamMgr_print_output(streams, "-- counterexample trace not available\n");
      return 0;
    }
    // Cleaning up first passes the status to the caller's property and releases the engine. The
    // message was examined above, since it comes from the engine that is destroyed here.
    cleanup(c);
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "ic3_smt: Property is unsafe.\nic3_smt: There was a failure in "
                            "computing counterexample");
  }
  Trace_ptr trace = nullptr;
  try {
    // Only an LTL counterexample has a loop to mark; for an invariant, -1 keeps create_trace from
    // freezing the trace or forcing a loopback.
    trace = create_trace(env, witness, c.enc, ltl ? brox_ic3_witness_loopback(c.ic3) : -1);
  } catch (const BroxUnshownModelValue&) {
    // The verdict stands; only its trace cannot be shown.
    free(witness);
    return 0;
  } catch (...) {
    free(witness);
    throw;
  }
  // The diverging variables are read from the engine's witness, so this has to happen before
  // cleanup destroys the engine.
  if (ltl && diverging != nullptr) add_diverging_vars(c.enc, c.ic3, diverging);
  free(witness);
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  // A property counts its trace from 1, and a number that is not positive means that it has none.
  // The first trace of the manager, index 0, is stored as 1, and Ic3_print_verification_result
  // subtracts 1 again.
  Prop_set_trace(target, TraceMgr_register_trace(traces, trace) + 1);
  return 0;
}

// Options, setup callback, initialisation, proof and statistics; the prove
// code, or 1 through ok = false when an error was raised.
int run_engine(Ic3Check& c, const Ic3BroxOpts& opts, Ic3SmtSetupCallback setup, void* setup_data,
               bool* ok) {
  int code = -1;
  *ok = ErrorMgr_protect(node_env_error_mgr(c.env), [&] {
    // A setup callback that returns 255 keeps brox_ic3_init from being called here; other return
    // values are not looked at. The callback gets a pointer to the handle, and the handle is read
    // again afterwards, so a replacement made by the callback is the one that is used.
    if (setup == nullptr || setup(&c.ic3, c.enc, c.prop_idx, setup_data) != 255) {
      brox_ic3_init(c.ic3, opts.mode);
    }
    code = brox_ic3_prove(c.ic3, c.prop_idx);
  });
  // After a raised error the engine is not asked for statistics, and the returned code says
  // nothing; the caller has to look at ok first.
  if (*ok) print_stats(c.env, c.ic3, opts.verbosity);
  return code;
}

void set_engine_verbosity(brox_ic3 ic3, const Ic3BroxOpts& opts) {
  if (opts.verbosity > 0) {
    // The option is one higher than the engine's level: 1 gives level 0 with statistics, 3 gives
    // level 2.
    brox_ic3_set_verbosity(ic3, opts.verbosity - 1);
  } else {
    brox_ic3_set_timing(ic3, 0);  // print_stats shows nothing
  }
}

bool theory_fits(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts& opts) {
  // Besides the theory test, this prepares the state machine that the encoding later takes from
  // the property, so it has to run before encode.
  SexpFsm_ptr fsm = Prop_compute_ground_sexp_fsm(env, prop);
  return Ic3_smt_check_theory_fsm_constraints(env, fsm, &opts, true);
}

// Encodes the invariant (through the rewriter, which brings in monitors for
// inputs and next values) into the check's fresh encoder and engine.
void encode_invar(Ic3Check& c) {
  // Each result is stored in the check as soon as it exists. If a later step raises an error,
  // cleanup finds exactly what was built.
  c.enc = fresh_encoder(c.env);
  c.rewriter = BroxPropRewriter_create(c.env, c.prop, 1, 0, c.enc, nullptr);
  c.encoded = Prop_Rewriter_rewrite(PROP_REWRITER(c.rewriter));
  // The property number is kept in the check because both the setup callback and the proof need
  // it.
  c.ic3 = setup_solver(c.env, c.enc, c.encoded, 1, &c.prop_idx);
}

void encode_ltl(Ic3Check& c) {
  c.enc = fresh_encoder(c.env);
  c.encoded = ltl2livesignal(c);
  // Set only once the signal property exists. From here on cleanup destroys it, unlike the result
  // of a rewriter.
  c.own_encoded = true;
  c.ic3 = setup_solver(c.env, c.enc, c.encoded, 2, &c.prop_idx);
}

void set_ltl_options(brox_ic3 ic3, const Ic3BroxOpts& opts) {
  set_number(ic3, "ic3core.max_frames", opts.max_frames);
  set_number(ic3, "live.klive_max_k", opts.klive_max_k);
  set_option(ic3, "live.mode", opts.use_l2s ? "1" : "2");
  set_flag(ic3, "live.klive_use_bmc", opts.klive_use_bmc);
  set_abstraction_options(ic3, opts);
  set_option(ic3, "ic3smt.preimage_use_vts", "false");
}

// The list stores its elements as nodes, so the cast is right only for a list that was filled with
// properties.
Prop_ptr prop_at(NodeList_ptr props, ListIter_ptr it) {
  return reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
}

void print_prop(KorvuEnv_ptr env, OStream_ptr out, Prop_ptr prop) {
  Prop_print(prop, out, static_cast<PropDb_PrintFmt>(get_prop_print_method(node_env_options(env))));
}

// Theory check, encoding and options inside an error return point, then
// the engine, the handling of its answer and the clean-up; 1 when the
// check did not take place.
template <typename Encode, typename Handle>
int check(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts& opts, Ic3SmtSetupCallback setup,
          void* setup_data, Encode encode, Handle handle, std::string* reason = nullptr) {
  // A machine outside the allowed theories is refused before anything is built, so there is
  // nothing to clean up.
  if (!theory_fits(env, prop, opts)) return 1;
  Ic3Check c;
  c.env = env;
  c.prop = prop;
  c.reason = reason;
  // An error during encoding does not reach the caller as an error: ok becomes false, the engine
  // is not run, and the function returns 1 after the clean-up.
  bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] { encode(c); });
  int res = 1;
  if (ok) {
    const int code = run_engine(c, opts, setup, setup_data, &ok);
    if (ok) {
      try {
        // The handler runs outside the error return point, so an error it raises goes on to the
        // caller, but only after the clean-up.
        res = handle(c, code);
      } catch (...) {
        cleanup(c);
        throw;
      }
    }
  }
  // For an invariant this is also the moment when the status and trace reach the caller's
  // property, so they must not be read from it earlier.
  cleanup(c);
  return ok ? res : 1;
}

int check_invar(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts& opts, Ic3SmtSetupCallback setup,
                void* setup_data, Ic3SmtResultCallback result, void* result_data,
                std::string* reason) {
  return check(
      env, prop, opts, setup, setup_data,
      [&](Ic3Check& c) {
        encode_invar(c);
        // Options can be set only after the encoding has made the engine, and they must be in
        // place before run_engine initialises it.
        set_engine_verbosity(c.ic3, opts);
        set_number(c.ic3, "ic3core.max_frames", opts.max_frames);
        set_abstraction_options(c.ic3, opts);
      },
      [&](Ic3Check& c, int code) {
        // A result callback takes the place of handle_result: this code then sets no status and
        // builds no trace, and the callback's return value becomes that of the check.
        return result != nullptr ? result(&c.ic3, c.enc, code, result_data)
                                 : handle_result(c, opts, code, false, c.encoded, nullptr);
      },
      reason);
}

int check_ltl(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts& opts, Ic3SmtSetupCallback setup,
              void* setup_data, NodeList_ptr diverging, std::string* reason) {
  return check(
      env, prop, opts, setup, setup_data,
      [&](Ic3Check& c) {
        encode_ltl(c);
        set_engine_verbosity(c.ic3, opts);
        set_ltl_options(c.ic3, opts);
      },
      [&](Ic3Check& c, int code) { return handle_result(c, opts, code, true, prop, diverging); },
      reason);
}

using PropertyCheck = int (*)(KorvuEnv_ptr, Prop_ptr, const Ic3BroxOpts*, Ic3SmtSetupCallback,
                              void*);

// The setup callback and its data are accepted only so that the function fits PropertyCheck; they
// are not used.
int check_portfolio(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts, Ic3SmtSetupCallback,
                    void*) {
  return Ic3_smt_check_property_portfolio(env, prop, opts);
}

int check_unchecked(KorvuEnv_ptr env, NodeList_ptr props, const Ic3BroxOpts* opts,
                    PropertyCheck check_one) {
  for (ListIter_ptr it = NodeList_get_first_iter(props); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    Prop_ptr prop = prop_at(props, it);
    // The status is read when the property's turn comes. A violated property does not end the
    // loop; a check that returns something other than 0 does, and the properties after it keep
    // their status.
    if (Prop_get_status(prop) != Prop_Unchecked) continue;
    if (check_one(env, prop, opts, nullptr, nullptr) != 0) return 1;
  }
  return 0;
}

// A portfolio check of the SMT flavour: the check's own encoding, the
// child's verdict and witness terms.
struct SmtPortfolio {
  Ic3Check c;
  Ic3ParBoundMap bounds = nullptr;
  // The value -1 stands for no verdict read. Only 0 and 1 are turned into a status.
  int verdict = -1;
  std::vector<brox_term> witness;  // a null after each step and after the last
  bool has_witness = false;
  std::string engine;
};

// Verdict and witness lines: 1 once read, -1 on failure.
int read_smt_result(SmtPortfolio& p, FILE* out) {
  if (fscanf(out, "%d", &p.verdict) != 1) {
    p.verdict = -1;
    return -1;
  }
  // A witness is read only after the verdict 1; with another verdict the rest of the output is
  // left alone.
  if (p.verdict != 1) return 1;
  // The rest of the verdict's line.
  for (int ch = fgetc(out); ch != EOF && ch != '\n'; ch = fgetc(out)) {
  }
  brox_env solver = BroxEnc_get_environment(p.c.enc);
  char* line = nullptr;
  size_t capacity = 0;
  // Collected in a local list and moved over only when it is complete, so a witness that was cut
  // short is not mistaken for a whole one.
  std::vector<brox_term> w;
  bool previous_end = false;
  int result = 1;
  for (;;) {
    if (!ic3_par_getline(out, &line, &capacity)) {
      // Nothing at all: no witness; cut short: a failure.
      result = w.empty() ? 1 : -1;
      w.clear();
      break;
    }
    // A line that starts with a semicolon ends a step, and two such lines in a row end the
    // witness. The lines a ; b ; ; become a, null, b, null, null, which is the form witness_steps
    // reads.
    if (line[0] == ';') {
      w.push_back(brox_term{nullptr});
      if (previous_end) {
        p.witness = std::move(w);
        p.has_witness = true;
        break;
      }
      previous_end = true;
      continue;
    }
    previous_end = false;
    // The terms are parsed in the encoder's environment, because create_trace later looks up their
    // variables through that encoder.
    brox_term t = brox_from_string(solver, line);
    if (BROX_ERROR_TERM(t)) {
      result = -1;
      break;
    }
    w.push_back(t);
  }
  // The line buffer is reused and enlarged from one line to the next, so it is released once,
  // after the loop.
  free(line);
  return result;
}

int smt_communicate(int in_fd, int out_fd, int err_fd, void* data) {
  // Called with the child's three streams while the child is running. The result 1 means that a
  // verdict was read; the caller treats anything else as a failed run. The encoder and the encoded
  // property stay in the check, where the caller needs them for status and trace.
  auto* p = static_cast<SmtPortfolio*>(data);
  FILE *in, *out, *err;
  if (!ic3_par_open_streams(in_fd, out_fd, err_fd, &in, &out, &err)) return -1;
  int result = -1;
  // The error return point keeps a raised error inside this function, so that the streams below
  // are still closed.
  bool written = ErrorMgr_protect(node_env_error_mgr(p->c.env), [&] {
    Prop_compute_ground_sexp_fsm(p->c.env, p->c.prop);
    if (Prop_get_type(p->c.prop) == Prop_Invar) {
      encode_invar(p->c);
    } else {
      encode_ltl(p->c);
    }
    brox_ic3_to_smtlib2_file(p->c.ic3, in);
    // The child does the proof, so the engine here is needed only to write the problem. Its repr
    // is set to null so that cleanup does not destroy it a second time.
    brox_destroy_ic3(p->c.ic3);
    p->c.ic3.repr = nullptr;
  });
  // The close stands first so that it happens even when writing has failed. It also sends buffered
  // text and shows the child the end of its input; a failure to close counts as a failure to
  // write.
  written = fclose(in) == 0 && written;
  if (written) {
    // Progress is read from the error stream before the verdict is read from the output. Only the
    // progress value 1 leads on to the verdict; any other value is returned as it is.
    const int progress = ic3_par_read_progress(p->c.env, err, p->bounds, true, &p->engine);
    fclose(err);
    err = nullptr;
    result = progress == 1 ? read_smt_result(*p, out) : progress;
  }
  // The pointer is null when the stream was closed after the progress was read, so it is not
  // closed twice.
  if (err != nullptr) fclose(err);
  fclose(out);
  return result;
}

}  // namespace

void Ic3_init(KorvuEnv_ptr env) {
  OptsHandler_register_generic_option(node_env_options(env), kPortfolioOption, "", true);
}

void Ic3_quit(KorvuEnv_ptr env) {
  OptsHandler_unregister_option(node_env_options(env), kPortfolioOption);
}

// The Invgen functions keep no state; they only write a log line when the environment is verbose.
void Invgen_init(KorvuEnv_ptr env) {
  log_package(env, "Initializing the Invgen package... \n");
}

void Invgen_quit(KorvuEnv_ptr env) {
  log_package(env, "Quitting the Invgen package... \n");
}

void Invgen_reset(KorvuEnv_ptr env) {
  Invgen_quit(env);
  Invgen_init(env);
}

// Neither function does anything; the environment is accepted but not used.
void ICoiMc_init(KorvuEnv_ptr) {}
void ICoiMc_quit(KorvuEnv_ptr) {}

void Ic3_broxic3_opts_init_invar(Ic3BroxOpts* opts, KorvuEnv_ptr env) {
  opts->compute_cex = opt_counter_examples(node_env_options(env));
  opts->verbosity = 0;
  opts->max_frames = 0;
  opts->klive_max_k = 0;
  // A mode other than 0 makes Ic3_smt_check_theory_fsm_constraints accept any machine, so with
  // these defaults no property is refused for its theory.
  opts->mode = 1;
  opts->is_liveness = false;
  opts->klive_use_bmc = false;
  opts->use_portfolio = false;
  opts->abstract_bool_vars = false;
  opts->add_initial_reset = false;
  opts->make_simple_property = true;
  opts->use_l2s = false;
}

void Ic3_broxic3_opts_init_ltl(Ic3BroxOpts* opts, KorvuEnv_ptr env) {
  // The invariant defaults come first, because they also write the two fields that are changed
  // below.
  Ic3_broxic3_opts_init_invar(opts, env);
  opts->is_liveness = true;
  opts->klive_use_bmc = true;
}

int Ic3_smt_check_invar_property(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                                 Ic3SmtSetupCallback setup, void* setup_data) {
  return Ic3_smt_check_invar_property_extended(env, prop, opts, setup, setup_data, nullptr,
                                               nullptr);
}

int Ic3_smt_check_invar_property_extended(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                                          Ic3SmtSetupCallback setup, void* setup_data,
                                          Ic3SmtResultCallback result, void* result_data) {
  // The options are dereferenced here without a test, so they must not be null.
  return check_invar(env, prop, *opts, setup, setup_data, result, result_data, nullptr);
}

int Ic3_smt_check_ltl_property(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                               Ic3SmtSetupCallback setup, void* setup_data) {
  return Ic3_smt_check_ltl_property_diverging_vars(env, prop, opts, setup, setup_data, nullptr);
}

int Ic3_smt_check_ltl_property_diverging_vars(KorvuEnv_ptr env, Prop_ptr prop,
                                              const Ic3BroxOpts* opts, Ic3SmtSetupCallback setup,
                                              void* setup_data, NodeList_ptr diverging) {
  return check_ltl(env, prop, *opts, setup, setup_data, diverging, nullptr);
}

int Ic3_smt_check_property_with_reason(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                                       std::string* reason) {
  // Any type other than LTL is treated as an invariant, so the caller must pass one of the two.
  // The reason is written only when the engine answers with a failure code; a refused theory or an
  // error raised during encoding returns 1 and leaves the text as it was.
  if (Prop_get_type(prop) == Prop_Ltl) {
    return check_ltl(env, prop, *opts, nullptr, nullptr, nullptr, reason);
  }
  return check_invar(env, prop, *opts, nullptr, nullptr, nullptr, nullptr, reason);
}

int Ic3_smt_check_ltl_property_with_reason(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                                           Ic3SmtSetupCallback setup, void* setup_data,
                                           NodeList_ptr diverging, std::string* reason) {
  return check_ltl(env, prop, *opts, setup, setup_data, diverging, reason);
}

int Ic3_smt_check_property_portfolio(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts) {
  // Of the options only compute_cex is used; the others are not passed to the child. Failures
  // leave through the error manager and not through the return value, which is 0 for any verdict.
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // Only invariants and LTL properties have a transition system to send.
  if (Prop_get_type(prop) != Prop_Invar && Prop_get_type(prop) != Prop_Ltl) {
    StreamMgr_print_error(node_env_streams(env),
                          "only invariant and LTL properties can be checked by the portfolio\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  const std::string path = ic3_par_program(env, "brox_ic3");
  const bool ltl = Prop_get_type(prop) == Prop_Ltl;
  SmtPortfolio p;
  p.c.env = env;
  p.c.prop = prop;
  p.bounds = ic3_par_boundmap_create();
  // Called on both ways out. The signal's result has to be copied before cleanup destroys the
  // signal; an invariant's result goes back through its rewriter inside cleanup. The encoded
  // property is still null when the run failed before the encoding was made.
  auto finish = [&] {
    ic3_par_boundmap_destroy(p.bounds);
    // The live signal's verdict is the property's.
    if (ltl && p.c.encoded != nullptr) {
      Prop_set_status(prop, Prop_get_status(p.c.encoded));
      Prop_set_trace(prop, Prop_get_trace(p.c.encoded));
    }
    cleanup(p.c);
  };
  try {
    // The argument list needs writable characters, so the words are kept in strings that live
    // until the child has finished.
    std::string w0 = path, w1 = "--smt", w2 = "-c", w3 = ltl ? "live" : "single";
    char* argv[] = {w0.data(), w1.data(), w2.data(), w3.data(), nullptr};
    const int r = brox_subprocess_popen(path.c_str(), argv, smt_communicate, &p, 7, nullptr);
    if (r != 1) {
      StreamMgr_print_error(node_env_streams(env), "error %d while executing brox_ic3\n", r);
      ErrorMgr_korvu_exit(errors, 1);
    }
    // A verdict that is neither 0 nor 1 leaves the status unchanged.
    if (p.verdict == 0) {
      Prop_set_status(p.c.encoded, Prop_True);
    } else if (p.verdict == 1) {
      Prop_set_status(p.c.encoded, Prop_False);
      if (opts->compute_cex && p.has_witness) {
        p.witness.push_back(brox_term{nullptr});
        // No loopback is read from the child's output, so a trace made here has none forced, even
        // for an LTL property.
        Trace_ptr trace = create_trace(env, p.witness.data(), p.c.enc, -1);
        Trace_set_desc(trace, ic3_par_trace_description(p.engine).c_str());
        TraceMgr_ptr traces = trace_env_trace_mgr(env);
        Prop_set_trace(p.c.encoded, TraceMgr_register_trace(traces, trace) + 1);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return 0;
}

int Ic3_smt_check_invar_properties(KorvuEnv_ptr env, NodeList_ptr props, const Ic3BroxOpts* opts) {
  return check_unchecked(env, props, opts,
                         opts->use_portfolio ? check_portfolio : Ic3_smt_check_invar_property);
}

int Ic3_smt_check_ltl_properties(KorvuEnv_ptr env, NodeList_ptr props, const Ic3BroxOpts* opts) {
  return check_unchecked(env, props, opts,
                         opts->use_portfolio ? check_portfolio : Ic3_smt_check_ltl_property);
}

int Ic3_smt_check_properties_as_invar(KorvuEnv_ptr env, NodeList_ptr props,
                                      const Ic3BroxOpts* opts) {
  // Each LTL property is rewritten, checked as an invariant, and given the verdict back.
  // Properties of other types, and formulas that do not become invariants, are reported and
  // skipped without making the result 1.
  StreamMgr_ptr streams = node_env_streams(env);
  OStream_ptr err = StreamMgr_get_error_ostream(streams);
  for (ListIter_ptr it = NodeList_get_first_iter(props); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    Prop_ptr prop = prop_at(props, it);
    if (Prop_get_status(prop) != Prop_Unchecked) continue;
    if (Prop_get_type(prop) == Prop_Invar) {
      if (Ic3_smt_check_invar_property(env, prop, opts, nullptr, nullptr) != 0) return 1;
      continue;
    }
    if (Prop_get_type(prop) != Prop_Ltl) {
      StreamMgr_print_error(streams, "The property \"");
      print_prop(env, err, prop);
      StreamMgr_print_error(streams, "\" is neither LTL nor INVARSPEC. Skipping it.\n");
      continue;
    }
    Prop_compute_ground_sexp_fsm(env, prop);
    BroxPropRewriter_ptr rw =
        BroxPropRewriter_create(env, prop, 1, 1, Brox_get_brox_encoding(env), nullptr);
    int res = 0;
    try {
      // The type of the rewritten property tells whether the rewriting worked. The check of that
      // invariant builds its own encoder and a second rewriter, so the verdict goes back in two
      // stages: first to this invariant, then to the LTL property.
      Prop_ptr invar = Prop_Rewriter_rewrite(PROP_REWRITER(rw));
      if (Prop_get_type(invar) == Prop_Invar) {
        res = Ic3_smt_check_invar_property(env, invar, opts, nullptr, nullptr);
      } else {
        StreamMgr_print_error(streams, "The property \"");
        print_prop(env, err, prop);
        StreamMgr_print_error(streams, "\" cannot be converted into INVARSPEC. Skipping it.\n");
      }
    } catch (...) {
      Prop_Rewriter_update_original_property(PROP_REWRITER(rw));
      BroxPropRewriter_destroy(rw);
      throw;
    }
    // The verdict has to be copied before the rewriter is destroyed. The result of the check is
    // tested only after both calls, so that an early return does not leave the rewriter behind.
    Prop_Rewriter_update_original_property(PROP_REWRITER(rw));
    BroxPropRewriter_destroy(rw);
    if (res != 0) return 1;
  }
  return 0;
}

bool Ic3_smt_check_theory_fsm_constraints(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                          const Ic3BroxOpts* opts, bool report) {
  // Only mode 0 is limited, to Boolean and linear real arithmetic. The two functions below do the
  // same test and give 0 when the machine fits; one of them also reports what does not.
  if (opts->mode != 0) return true;
  const int allowed = TABRI_THEORY_BOOLEAN | TABRI_THEORY_LRA;
  return report ? Tabri_compile_check_theory_fsm_constraints_report(env, fsm, allowed) == 0
                : Tabri_compile_check_theory_fsm_constraints(env, fsm, allowed) == 0;
}

void Ic3_smt_dump_model(KorvuEnv_ptr env, Prop_ptr prop, OStream_ptr out, Ic3SmtSetupCallback setup,
                        void* setup_data) {
  Prop_ptr own = nullptr;
  if (prop == nullptr) {
    // Without a property, the invariant TRUE takes its place, so that the model can still be
    // encoded and written. It belongs to this function and is destroyed on both ways out.
    own = Prop_create_partial(env, ExprMgr_true(wff_env_expr_mgr(env)), Prop_Invar);
    prop = own;
  }
  Ic3Check c;
  c.env = env;
  c.prop = prop;
  try {
    Prop_compute_ground_sexp_fsm(env, prop);
    switch (Prop_get_type(prop)) {
      case Prop_Invar:
        encode_invar(c);
        break;
      case Prop_Ltl:
        encode_ltl(c);
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
    // The callback may still change the engine before it is written. Its return value is not
    // looked at, and the engine is neither initialised nor run here.
    if (setup != nullptr) setup(&c.ic3, c.enc, c.prop_idx, setup_data);
    brox_ic3_to_smtlib2_file(c.ic3, OStream_get_stream(out));
  } catch (...) {
    cleanup(c);
    if (own != nullptr) Prop_destroy(own);
    throw;
  }
  // The rewriter inside the check still refers to the property and writes back to it during the
  // clean-up, so the function's own property may be destroyed only afterwards.
  cleanup(c);
  if (own != nullptr) Prop_destroy(own);
}

int Ic3_smt_dump_model_deprecated(KorvuEnv_ptr env, Prop_ptr prop, OStream_ptr out) {
  BroxEnc_ptr enc = fresh_encoder(env);
  try {
    Prop_compute_ground_sexp_fsm(env, prop);
    // Uses the same three formulas as a check, but takes the property as it is, without a rewriter
    // or an engine.
    const PropSystem s = prop_system(env, enc, prop);
    std::vector<node_ptr> exprs = {s.init, s.trans, s.property};
    std::vector<std::string> names = {"init", "trans", "property"};
    SymbTable_ptr st = st_of(enc);
    SymbTableIter it;
    unsigned long n = 0;
    for (SymbTable_gen_iter(st, &it, STT_FROZEN_VAR); !SymbTable_iter_is_end(st, &it);
         SymbTable_iter_next(st, &it)) {
      // Expressions and names are parallel lists, so each addition goes to both. Two frozen
      // variables follow the three formulas as param1 and param2.
      exprs.push_back(SymbTable_iter_get_symbol(st, &it));
      names.push_back("param" + std::to_string(++n));
    }
    // The pointers are taken only when the list of names is complete, since adding a name can move
    // the strings and leave earlier pointers invalid.
    std::vector<const char*> name_ptrs;
    for (const std::string& name : names) name_ptrs.push_back(name.c_str());
    BroxEnc_write_smt_formulas(enc, static_cast<int>(exprs.size()), exprs.data(), name_ptrs.data(),
                               OStream_get_stream(out));
  } catch (...) {
    BroxEnc_destroy(enc);
    throw;
  }
  BroxEnc_destroy(enc);
  return 0;
}

int Ic3_print_verification_result(KorvuEnv_ptr env, Prop_ptr prop) {
  // Prints what the property already records and checks nothing itself. It returns 1 only for a
  // type other than invariant or LTL.
  StreamMgr_ptr streams = node_env_streams(env);
  OStream_ptr out = StreamMgr_get_output_ostream(streams);
  const int method = get_prop_print_method(node_env_options(env));
  StreamMgr_print_output(streams, "-- ");
  switch (Prop_get_type(prop)) {
    case Prop_Invar:
      print_invar(out, prop, method);
      break;
    case Prop_Ltl:
      print_ltlspec(out, prop, method);
      break;
    default:
      StreamMgr_print_error(streams, "Unsupported property type in %s\n",
                            "Ic3_print_verification_result");
      return 1;
  }
  switch (Prop_get_status(prop)) {
    case Prop_False:
      StreamMgr_print_output(streams, " is false\n");
      // A false property may have no trace, because none was asked for or none could be built; the
      // text for that case is the same.
      if (Prop_get_trace(prop) > 0) {
        StreamMgr_print_output(streams, "-- as demonstrated by the following execution sequence\n");
        TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, Prop_get_trace(prop) - 1);
      } else {
        StreamMgr_print_output(streams, "-- (trace generation was suppressed)\n");
      }
      break;
    case Prop_True:
      StreamMgr_print_output(streams, " is true\n");
      break;
    // Any status other than true or false is printed as unknown, for example when the engine
    // reached its bound.
    default:
      StreamMgr_print_output(streams, "  is unknown\n");
      break;
  }
  StreamMgr_flush_streams(streams);
  return 0;
}

/*
 * Checks properties with the quorvex library in process, and holds the list loop and the trace
 * building that the portfolio route shares. The loop picks unchecked invariants and LTL
 * properties, sets the liveness flag to suit each and passes it to the library or to the portfolio
 * program. For the library, the property becomes an AIGER circuit, a solver handle is loaded with
 * it and configured by option words, and the code it returns decides the status. A witness from
 * either route is split into steps, mapped back from literals to model variables and laid out as a
 * trace, which the caller registers.
 */
#include "tabri/core/ic3/ic3Quorvex.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "quorvex/aiger/Aiger.h"
#include "quorvex/quorvex.h"
#include "tabri/core/aig/smv2aig.h"
#include "tabri/core/ic3/ic3Portfolio.h"

namespace {

// The user pointer is the environment, as registered in check_property. The flush makes the bound
// show during a long proof.
int search_bound(int bound, void* user) {
  StreamMgr_ptr streams = node_env_streams(static_cast<KorvuEnv_ptr>(user));
  StreamMgr_print_output(streams, "-- no proof or counterexample found with bound %d\n", bound);
  fflush(StreamMgr_get_output_stream(streams));
  return 0;
}

// The steps of a literal witness (literal 1 marks an empty step); the
// loop-back index first for a liveness witness.
std::vector<std::vector<unsigned>> witness_steps(const int* w, bool liveness, int* loopback) {
  std::vector<std::vector<unsigned>> steps;
  size_t pos = 0;
  *loopback = -1;
  // For the live witness 2 4 0 1 0 0 the loop-back is 2 and the steps are {4} and {}. The marker 1
  // is needed because a bare 0 at the start of a step would read as the end of the witness.
  if (liveness) *loopback = w[pos++];
  // Nothing but the closing pair of zeros bounds this scan, so the array must have it.
  while (w[pos] != 0) {
    std::vector<unsigned> step;
    for (; w[pos] != 0; ++pos) {
      if (w[pos] != 1) step.push_back(static_cast<unsigned>(w[pos]));
    }
    ++pos;
    steps.push_back(std::move(step));
  }
  return steps;
}

// The Boolean encoding splits a scalar variable into bits, while the trace lists the scalar.
// Anything that is not a bit comes back unchanged.
node_ptr scalar_of(BoolEnc_ptr be, node_ptr var) {
  return BoolEnc_is_var_bit(be, var) ? BoolEnc_get_scalar_var_from_bit(be, var) : var;
}

// Setup sees the handle before the circuit is loaded; result takes over the answer. Both get the
// handle's address, so what they leave there is what later calls and the clean-up use. With a
// result callback no status is set here and null is returned.
Trace_ptr check_property(KorvuEnv_ptr env, Prop_ptr prop, const Ic3QuorvexOpts* opts,
                         BddEnc_ptr enc, Ic3QuorvexSetupCallback setup, void* setup_data,
                         Ic3QuorvexResultCallback result, void* result_data) {
  StreamMgr_ptr streams = node_env_streams(env);
  BoolEnc_ptr be = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc));
  Prop_compute_ground_be_fsm(env, prop);
  BoolSexpFsm_ptr fsm = Prop_get_bool_sexp_fsm(prop);
  if (fsm == nullptr) fsm = fsm_env_bool_fsm(env);
  if (fsm == nullptr) {
    StreamMgr_print_error(streams, "The boolean model must be built before.\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  Smv2Aig_ptr converter = Smv2Aig_create(enc, fsm);
  quorvex_handle* h = nullptr;
  int* witness = nullptr;
  // The handle was initialised with the converter's circuit, so it goes before the converter. The
  // null tests let this run after a failure at an early stage, when there is no handle or witness
  // yet.
  auto cleanup = [&] {
    if (witness != nullptr) quorvex_free(witness);
    if (h != nullptr) quorvex_delete(h);
    Smv2Aig_destroy(converter);
    fflush(StreamMgr_get_output_stream(streams));
  };
  Trace_ptr trace = nullptr;
  try {
    Smv2Aig_set_property(converter, prop);
    quorvex::aiger* circuit = Smv2Aig_get_aiger_manager(converter);
    h = quorvex_new();
    if (setup != nullptr) setup(converter, &h, 0, setup_data);
    quorvex_init(h, circuit);
    // The library's answer to each word is not consulted: an unknown word
    // is its own error.
    for (const auto& [word, value] : Ic3_quorvex_option_words(opts)) {
      quorvex_setopt(h, word.c_str(), value.c_str());
    }
    quorvex_set_search_bound_callback(h, search_bound, env);
    const int code = quorvex_prove(h, 0);
    if (opts->verbosity > 0) ic3_print_statistics(env, quorvex_stats(h), quorvex_free);
    if (result != nullptr) {
      result(converter, &h, code, result_data);
      cleanup();
      return nullptr;
    }
    // Code 2 puts the status back to unchecked, since running out of bound settles nothing. An
    // unlisted code is reported and leaves the status alone.
    switch (code) {
      case 0:
        Prop_set_status(prop, Prop_True);
        break;
      case 1:
        Prop_set_status(prop, Prop_False);
        // Kept in the outer variable so that the clean-up frees the witness even when building the
        // trace throws.
        if (opts->compute_cex && (witness = quorvex_witness(h)) != nullptr) {
          trace = ic3_aiger_create_trace(env, witness, opts, quorvex::aiger_is_reencoded(circuit),
                                         be, converter);
          auto* traces = trace_env_trace_mgr(env);
          Prop_set_trace(prop, TraceMgr_register_trace(traces, trace) + 1);
        }
        break;
      case 2:
        Prop_set_status(prop, Prop_Unchecked);
        StreamMgr_print_output(streams, "Maximum bound reached\n");
        break;
      default:
        StreamMgr_print_output(streams, "The algorithm terminated with an error\n");
    }
  } catch (...) {
    cleanup();
    throw;
  }
  cleanup();
  return trace;
}

}  // namespace

// Fields not named here keep the record's initial values. The -1 does reach the library, as -E -1,
// when check_list uses such a record for an LTL property.
void Ic3_quorvex_opts_init_invar(Ic3QuorvexOpts* opts, KorvuEnv_ptr env) {
  *opts = Ic3QuorvexOpts{};
  opts->compute_cex = opt_counter_examples(node_env_options(env));
  opts->preprocess_level = 2;
  opts->max_solvers = 1;
  opts->unroll = 4;
  opts->live_extract_max = -1;
}

// Compared with the invariant set-up, preprocessing is one level lower and the liveness fields are
// switched on.
void Ic3_quorvex_opts_init_ltl(Ic3QuorvexOpts* opts, KorvuEnv_ptr env) {
  *opts = Ic3QuorvexOpts{};
  opts->compute_cex = opt_counter_examples(node_env_options(env));
  opts->preprocess_level = 1;
  opts->max_solvers = 1;
  opts->unroll = 4;
  opts->is_liveness = true;
  opts->klive_bmc = true;
  opts->live_extract = true;
  opts->live_extract_max = 3000;
}

// Builds word and value pairs in a fixed order. With the remaining fields zero or null, the LTL
// defaults give -u 4, -p 1, -a ic3, -e 3, -L 1, -E 3000, -m 1, -v 0, and the invariant defaults -u
// 4, -p 1, -d 2, -a ic3, -m 1, -v 0.
std::vector<std::pair<std::string, std::string>> Ic3_quorvex_option_words(
    const Ic3QuorvexOpts* opts) {
  std::vector<std::pair<std::string, std::string>> w;
  w.emplace_back("-u", std::to_string(opts->unroll));
  // A positive level turns on -p, but -d is added for exactly 2, so a level of 3 gives the same
  // words as 1.
  if (opts->preprocess_level > 0) {
    w.emplace_back("-p", "1");
    if (opts->preprocess_level == 2) w.emplace_back("-d", "2");
  }
  // The first match wins: a named algorithm overrides the liveness and abstraction choices, and -z
  // is then not written even with use_abstraction set. Liveness in turn hides use_abstraction.
  if (opts->algorithm != nullptr) {
    w.emplace_back("-a", opts->algorithm);
  } else if (opts->is_liveness) {
    w.emplace_back("-a", opts->use_l2s ? "l2s-ic3" : "ic3");
  } else if (opts->use_abstraction) {
    w.emplace_back("-a", "aic3");
    w.emplace_back("-z", "1");
  } else {
    w.emplace_back("-a", "ic3");
  }
  if (opts->mic_ctg) {
    for (const auto& [word, value] :
         {std::pair<const char*, const char*>{"-g", "1"}, {"-D", "0"}, {"-I", "1"}, {"-X", "0"}}) {
      w.emplace_back(word, value);
    }
  }
  if (opts->is_liveness) {
    if (opts->live_extract) w.emplace_back("-e", "3");
    if (opts->klive_bmc) w.emplace_back("-L", "1");
    // Written for liveness runs even when live_extract is off.
    w.emplace_back("-E", std::to_string(opts->live_extract_max));
  }
  w.emplace_back("-m", std::to_string(opts->max_solvers));
  // The library's level is one below the record's: 1 gives -v 0 and just the statistics printed
  // after the proof, 3 gives -v 2.
  w.emplace_back("-v", std::to_string(opts->verbosity > 1 ? opts->verbosity - 1 : 0));
  // A limit of zero or less writes no word, here and for klive_max, which leaves the library's own
  // setting in force.
  if (opts->max_depth > 0) w.emplace_back("-k", std::to_string(opts->max_depth));
  if (opts->klive_max > 0) w.emplace_back("-ic3-klive-max", std::to_string(opts->klive_max));
  return w;
}

// The property's type is not looked at, here or in the LTL entry, which runs the same code:
// is_liveness in the record decides the option words and how the witness is read, so the caller
// must set it to fit the property.
Trace_ptr Ic3_aiger_check_invar_property_lib(KorvuEnv_ptr env, Prop_ptr prop,
                                             const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  return check_property(env, prop, opts, enc, nullptr, nullptr, nullptr, nullptr);
}

Trace_ptr Ic3_aiger_check_ltl_property_lib(KorvuEnv_ptr env, Prop_ptr prop,
                                           const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  return check_property(env, prop, opts, enc, nullptr, nullptr, nullptr, nullptr);
}

Trace_ptr Ic3_aiger_check_invar_property_lib_extended(KorvuEnv_ptr env, Prop_ptr prop,
                                                      const Ic3QuorvexOpts* opts, BddEnc_ptr enc,
                                                      Ic3QuorvexSetupCallback setup,
                                                      void* setup_data,
                                                      Ic3QuorvexResultCallback result,
                                                      void* result_data) {
  return check_property(env, prop, opts, enc, setup, setup_data, result, result_data);
}

// Works in two passes, because the trace is created with its list of symbols: the first turns
// literals into variables and collects the symbols, the second fills in values step by step. The
// trace is returned unregistered and the witness stays the caller's.
Trace_ptr ic3_aiger_create_trace(KorvuEnv_ptr env, const int* witness, const Ic3QuorvexOpts* opts,
                                 bool reencoded, BoolEnc_ptr be, Smv2Aig_ptr converter) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be));
  int loopback = -1;
  const std::vector<std::vector<unsigned>> steps =
      witness_steps(witness, opts->is_liveness, &loopback);
  const bool fast = Smv2Aig_is_from_aiger(converter);
  // The variables of the witness (not the converter's own), each once.
  std::vector<std::vector<node_ptr>> vars(steps.size());
  NodeList_ptr symbols = NodeList_create();
  std::unordered_set<node_ptr> listed;
  for (size_t i = 0; i < steps.size(); ++i) {
    for (unsigned lit : steps[i]) {
      // Stored even when null or auxiliary, so that vars[i][k] stays aligned with steps[i][k] in
      // the second pass.
      node_ptr v = Smv2Aig_lit_to_var(converter, lit, reencoded);
      vars[i].push_back(v);
      if (v == nullptr || Smv2Aig_is_variable_aux(converter, v)) continue;
      // Several bits of one scalar lead to the same symbol; the set keeps it from being listed
      // twice.
      node_ptr s = scalar_of(be, v);
      if (SymbTable_is_symbol_var(st, s) && listed.insert(s).second) NodeList_append(symbols, s);
    }
  }
  SymbTableIter it;
  // Defines are listed as well, although this function puts values for variables alone.
  for (SymbTable_gen_iter(st, &it, STT_DEFINE); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    NodeList_append(symbols, SymbTable_iter_get_symbol(st, &it));
  }
  Trace_ptr trace = Trace_create(st, "IC3 counterexample", TRACE_TYPE_CNTEXAMPLE, symbols, false);
  NodeList_destroy(symbols);
  TraceIter current = Trace_first_iter(trace);
  bool last_had_inputs = false;
  // The set-up step of a converted circuit is no model state.
  for (size_t i = fast ? 0 : 1; i < steps.size(); ++i) {
    std::vector<std::pair<node_ptr, node_ptr>> values;
    std::unordered_map<node_ptr, BitValues_ptr> bits;
    // A list searched linearly keeps the variables in order of first appearance; a repeated one
    // keeps its place and takes the later value.
    auto assign = [&](node_ptr var, node_ptr value) {
      for (auto& v : values) {
        if (v.first == var) {
          v.second = value;
          return;
        }
      }
      values.emplace_back(var, value);
    };
    for (size_t k = 0; k < steps[i].size(); ++k) {
      node_ptr v = vars[i][k];
      if (v == nullptr || Smv2Aig_is_variable_aux(converter, v)) continue;
      // An AIGER literal is twice the variable index, plus one when negated: 6 makes variable 3
      // true, 7 makes it false.
      const bool positive = (steps[i][k] & 1U) == 0;
      if (BoolEnc_is_var_bit(be, v)) {
        node_ptr s = BoolEnc_get_scalar_var_from_bit(be, v);
        auto found = bits.find(s);
        if (found == bits.end()) {
          found = bits.emplace(s, BitValues_create(be, s)).first;
          // Reserves the scalar's place with a null value, as its real value is known once all its
          // bits in this step have been gathered.
          assign(s, nullptr);
        }
        BitValues_set(found->second, static_cast<unsigned>(BoolEnc_get_index_from_bit(be, v)),
                      positive ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
      } else if (SymbTable_is_symbol_var(st, v)) {
        assign(v, positive ? ExprMgr_true(em) : ExprMgr_false(em));
      }
    }
    const bool last = i + 1 == steps.size();
    // Inputs of a witness step are stored in the following trace step, with the state they lead
    // to. That step is appended when the first input turns up.
    TraceIter input_step = nullptr;
    for (auto& [var, value] : values) {
      auto found = bits.find(var);
      // Replaces the null placeholder by the value that the gathered bits encode.
      if (found != bits.end()) value = BoolEnc_get_value_from_var_bits(be, found->second);
      if (SymbTable_is_symbol_input_var(st, var)) {
        // The last state of a finite trace has no successor, so its inputs are dropped; in a live
        // witness they lead back into the loop and are kept.
        if (last && !opts->is_liveness) continue;
        if (input_step == nullptr) input_step = Trace_append_step(trace);
        Trace_step_put_value(trace, input_step, var, value);
      } else {
        Trace_step_put_value(trace, current, var, value);
      }
    }
    for (auto& b : bits) BitValues_destroy(b.second);
    if (last) {
      // The step opened for these inputs then serves as the closing state of the loop.
      last_had_inputs = input_step != nullptr;
      break;
    }
    // A step opened for inputs becomes the next state; without inputs it is appended now, so the
    // number of states does not depend on them.
    current = input_step != nullptr ? input_step : Trace_append_step(trace);
  }
  if (opts->is_liveness && loopback >= 0) {
    TraceIter back = Trace_first_iter(trace);
    // The index counts witness steps, and the set-up step of a converted circuit is not in the
    // trace: index 3 takes two moves from the first state there, three for a circuit that came
    // from AIGER. Index 0 with a set-up step makes no move.
    for (int k = 0; k < loopback - 1 + (fast ? 1 : 0) && !TraceIter_is_end(back); ++k) {
      back = TraceIter_get_next(back);
    }
    // The loop is shown by repeating the values of the loop-back state in a final step. Symbols
    // without a value there are left unset.
    TraceIter closing = last_had_inputs ? Trace_last_iter(trace) : Trace_append_step(trace);
    if (!TraceIter_is_end(back)) {
      TraceSymbolsIter si;
      Trace_symbols_iter(&si, trace, TRACE_ITER_SF_VARS);
      node_ptr sym;
      while (Trace_symbols_iter_fetch(&si, &sym)) {
        node_ptr value = Trace_step_get_value(trace, back, sym);
        if (value != nullptr) Trace_step_put_value(trace, closing, sym, value);
      }
    }
  }
  return trace;
}

namespace {

// One property by the library in process or by the portfolio program.
void check_one(KorvuEnv_ptr env, Prop_ptr prop, const Ic3QuorvexOpts* opts, BddEnc_ptr enc,
               bool portfolio) {
  // The returned trace can be dropped on both routes, as the property already records its status
  // and trace number.
  if (portfolio) {
    Ic3_aiger_check_property_portfolio(env, prop, opts, enc);
  } else {
    check_property(env, prop, opts, enc, nullptr, nullptr, nullptr, nullptr);
  }
}

// Returns 0 whatever the verdicts; an exception from one check ends the whole list. With as_invar,
// LTL properties are rewritten into invariants before the check.
int check_list(KorvuEnv_ptr env, NodeList_ptr props, const Ic3QuorvexOpts* opts, BddEnc_ptr enc,
               bool as_invar, bool portfolio) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  for (ListIter_ptr it = NodeList_get_first_iter(props); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    auto* prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
    // Properties settled earlier are passed over, so a repeated entry is not checked again once it
    // has a verdict.
    if (Prop_get_status(prop) != Prop_Unchecked) continue;
    const Prop_Type type = Prop_get_type(prop);
    // Only invariants and LTL properties have a circuit: any other kind is
    // skipped by name, in every loop, rather than ending the whole list.
    if (type != Prop_Invar && type != Prop_Ltl) {
      StreamMgr_nprint_error(streams, printer,
                             "The property \"%N\" is neither LTL nor INVARSPEC. Skipping it.\n",
                             Prop_get_expr(prop));
      continue;
    }
    if (!as_invar || type == Prop_Invar) {
      // The property's own kind decides between the bad and the justice
      // property: a record of the other kind would check the wrong one.
      Ic3QuorvexOpts o = *opts;
      o.is_liveness = type == Prop_Ltl;
      check_one(env, prop, &o, enc, portfolio);
      continue;
    }
    // Reached by LTL properties under as_invar. The property's model is computed before the
    // rewriter is created on it.
    Prop_compute_ground_be_fsm(env, prop);
    Prop_Rewriter_ptr rw = Prop_Rewriter_create(env, prop, 1, 1, FSM_TYPE_BOOL_SEXP, enc);
    try {
      Prop_ptr rewritten = Prop_Rewriter_rewrite(rw);
      // The rewriting may not end in an invariant, so the resulting type is tested; the message
      // names the original property.
      if (Prop_get_type(rewritten) == Prop_Invar) {
        Ic3QuorvexOpts o = *opts;
        // The rewritten property is an invariant, so a liveness flag in the caller's record must
        // not carry over.
        o.is_liveness = false;
        check_one(env, rewritten, &o, enc, portfolio);
      } else {
        StreamMgr_nprint_error(
            streams, printer,
            "The property \"%N\" cannot be converted into INVARSPEC. Skipping it.\n",
            Prop_get_expr(prop));
      }
    } catch (...) {
      // The error path runs the same two calls as the normal one, or the rewriter would be leaked.
      Prop_Rewriter_update_original_property(rw);
      Prop_Rewriter_destroy(rw);
      throw;
    }
    // The check recorded its verdict on the rewritten property, so it is carried back to the
    // original before the rewriter is destroyed.
    Prop_Rewriter_update_original_property(rw);
    Prop_Rewriter_destroy(rw);
  }
  return 0;
}

}  // namespace

// Makes the same call as the LTL entry: the loop sets is_liveness from each property's type, so a
// mixed list works through either.
int Ic3_aiger_check_invar_properties_lib(KorvuEnv_ptr env, NodeList_ptr props,
                                         const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  return check_list(env, props, opts, enc, false, false);
}

int Ic3_aiger_check_ltl_properties_lib(KorvuEnv_ptr env, NodeList_ptr props,
                                       const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  return check_list(env, props, opts, enc, false, false);
}

// Invariants in the list go straight to the check, LTL properties by way of the rewriter.
int Ic3_check_properties_as_invar_lib(KorvuEnv_ptr env, NodeList_ptr props,
                                      const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  return check_list(env, props, opts, enc, true, false);
}

// Same loop as the library entries, but each property checked starts a child process of its own.
int Ic3_aiger_check_invar_properties_portfolio(KorvuEnv_ptr env, NodeList_ptr props,
                                               const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  return check_list(env, props, opts, enc, false, true);
}

int Ic3_aiger_check_ltl_properties_portfolio(KorvuEnv_ptr env, NodeList_ptr props,
                                             const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  return check_list(env, props, opts, enc, false, true);
}

// A rewritten LTL property reaches the child as an invariant, so the program is run with "single",
// not "live".
int Ic3_check_properties_as_invar_portfolio(KorvuEnv_ptr env, NodeList_ptr props,
                                            const Ic3QuorvexOpts* opts, BddEnc_ptr enc) {
  return check_list(env, props, opts, enc, true, true);
}

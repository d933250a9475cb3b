#include "tabri/core/quendle/models/quendleModels.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/enc/brox_compat.h"

namespace {

KorvuEnv_ptr env_of(BroxEnc_ptr enc) {
  return brox_enc_env(enc);
}
ExprMgr_ptr exprs_of(BroxEnc_ptr enc) {
  return static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env_of(enc), ENV_EXPR_MANAGER));
}
FILE* error_stream(BroxEnc_ptr enc) {
  return StreamMgr_get_error_stream(node_env_streams(env_of(enc)));
}

// The solver's text of a value: numerals are declarations named by their
// text ("42", "-3/4", "200_8" for a bit-vector).
std::string value_text(brox_term value) {
  char* text = brox_decl_get_name(brox_term_get_decl(value));
  std::string res = text == nullptr ? "" : text;
  brox_free(text);
  return res;
}

node_ptr real_leaf(BroxEnc_ptr enc, const char* text) {
  KorvuEnv_ptr env = env_of(enc);
  auto* strings = static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
  return NodeMgr_find_node(node_env_node_mgr(env), NUMBER_REAL,
                           reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)),
                           nullptr);
}

node_ptr word_leaf(BroxEnc_ptr enc, int kind, WordNumber_ptr w) {
  return NodeMgr_find_node(node_env_node_mgr(env_of(enc)), kind, reinterpret_cast<node_ptr>(w),
                           nullptr);
}

node_ptr bool_value(BroxEnc_ptr enc, brox_term value) {
  ExprMgr_ptr exprs = exprs_of(enc);
  if (BROX_ERROR_TERM(value)) return ExprMgr_false(exprs);
  brox_env solver = BroxEnc_get_environment(enc);
  brox_decl d = brox_term_get_decl(value);
  const int tag = brox_decl_get_tag(solver, d);
  if (tag == BROX_TAG_TRUE) return ExprMgr_true(exprs);
  if (tag == BROX_TAG_FALSE) return ExprMgr_false(exprs);
  brox_type type = brox_decl_get_return_type(d);
  if (brox_is_integer_type(solver, type) == 1 || brox_is_rational_type(solver, type) == 1) {
    int n = 0;
    if (util_str2int(value_text(value).c_str(), &n) != 0) {
      ErrorMgr_internal_error(node_env_error_mgr(env_of(enc)),
                              "Unexpected error in model conversion");
    }
    return n != 0 ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
  }
  UTIL_REACHED_INVALID_CODE();
}

// The value of one variable at one time, or the error term with the
// solver's reason on the error stream.
brox_term model_value(BroxEnc_ptr enc, node_ptr var, int t, bool report) {
  brox_env solver = BroxEnc_get_environment(enc);
  brox_term timed = BroxEnc_term_from_timed_var(enc, var, t);
  brox_term value = BROX_ERROR_TERM(timed) ? timed : brox_get_model_value(solver, timed);
  if (BROX_ERROR_TERM(value) && report) brox_print_last_error(error_stream(enc), solver);
  return value;
}

// Variables that the solver knows only through their bits.
bool read_by_bits(BroxEnc_ptr enc, node_ptr var) {
  SymbTable_ptr st = brox_enc_st(enc);
  BoolEnc_ptr bool_enc = enc->bool_enc;
  return SymbTable_is_var_finite(st, var) && BoolEnc_is_var_scalar(bool_enc, var) &&
         !(SymbType_is_word(SymbTable_get_var_type(st, var)) &&
           BroxEnc_get_native_word_support(enc));
}

node_ptr value_from_bits(BroxEnc_ptr enc, BitValues_ptr bits, int t, bool report) {
  BitValues_reset(bits);
  NodeList_ptr list = BitValues_get_bits(bits);
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr bit = NodeList_get_elem_at(list, it);
    const int index = BoolEnc_get_index_from_bit(enc->bool_enc, bit);
    node_ptr b = bool_value(enc, model_value(enc, bit, t, report));
    BitValues_set(bits, static_cast<unsigned>(index),
                  node_get_type(b) == TRUE ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
  }
  return BoolEnc_get_value_from_var_bits(enc->bool_enc, bits);
}

}  // namespace

node_ptr brox_model_extract_var_assign(BroxEnc_ptr enc, node_ptr var, brox_term value) {
  SymbTable_ptr st = brox_enc_st(enc);
  KorvuEnv_ptr env = env_of(enc);
  ExprMgr_ptr exprs = exprs_of(enc);
  SymbType_ptr type = SymbTable_get_var_type(st, var);
  const bool none = BROX_ERROR_TERM(value);
  if (SymbType_is_boolean(type)) return bool_value(enc, value);
  if (SymbType_is_enum(type)) UTIL_REACHED_INVALID_CODE();
  if (SymbType_is_integer(type)) {
    if (none) return ExprMgr_number(exprs, 0);
    node_ptr parsed = nullptr;
    if (Parser_ReadSimpExprFromString(env, value_text(value).c_str(), &parsed) != 0 ||
        parsed == nullptr) {
      ErrorMgr_internal_error(node_env_error_mgr(env), "Unexpected error in model conversion");
    }
    auto* normalizer = static_cast<MasterNormalizer_ptr>(KorvuEnv_get_value(env, ENV_NORMALIZER));
    node_ptr n = MasterNormalizer_normalize_node(normalizer, parsed);
    if (node_get_type(n) == SIMPWFF) n = car(n);
    if (node_get_type(n) == CONTEXT) n = cdr(n);
    return n;
  }
  if (SymbType_is_real(type) || SymbType_is_continuous(type)) {
    if (none) return real_leaf(enc, "0.0");
    node_ptr decoded = BroxEnc_term_to_timed_expr(enc, value);
    if (node_get_type(decoded) == NUMBER) {
      return real_leaf(enc, (std::to_string(node_get_int(decoded)) + ".0").c_str());
    }
    return decoded;
  }
  if (SymbType_is_word(type)) {
    const int kind = SymbType_is_signed_word(type) ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD;
    if (none) {
      auto* words = WORD_NUMBER_MGR(KorvuEnv_get_value(env, ENV_WORD_NUMBER_MGR));
      return word_leaf(
          enc, kind, WordNumberMgr_integer_to_word_number(words, 0, SymbType_get_word_width(type)));
    }
    const std::string text = value_text(value);
    WordNumber_ptr w = brox_term_repr_bv(env, text.c_str());
    if (w == nullptr) {
      ErrorMgr_internal_error(node_env_error_mgr(env), "failed conversion from term: %s",
                              text.c_str());
    }
    return word_leaf(enc, kind, w);
  }
  if (SymbType_is_wordarray(type) || SymbType_is_intarray(type)) {
    if (none) return nullptr;
    // Array values are chains of writes: they wait for argument access in
    // the solver's flat interface, which the decoder reports as such.
    return BroxEnc_term_to_timed_expr(enc, value);
  }
  UTIL_REACHED_INVALID_CODE();
}

Trace_ptr Brox_create_trace_from_brox_model(BroxEnc_ptr enc, NodeList_ptr symbols, int type,
                                            const char* desc, int k) {
  Trace_ptr trace =
      Trace_create(brox_enc_st(enc), desc, static_cast<TraceType>(type), symbols, false);
  return Brox_fill_trace_from_brox_model(enc, k, trace);
}

Trace_ptr Brox_fill_trace_from_brox_model(BroxEnc_ptr enc, int k, Trace_ptr trace) {
  brox_env solver = BroxEnc_get_environment(enc);
  KorvuEnv_ptr env = env_of(enc);
  if (k < 0) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "%s:%d:%s: Negative counter-example length not allowed (%d)", __FILE__,
                            __LINE__, __func__, k);
  }
  if (BROX_ERROR_TERM(brox_get_model_value(solver, brox_make_true(solver)))) {
    const char* msg = brox_last_error_message(solver);
    if (msg != nullptr && strncmp(msg, "unimplemented", 13) == 0) {
      fprintf(StreamMgr_get_output_stream(node_env_streams(env)),
              "-- counterexample trace not available\n");
      Trace_destroy(trace);
      return nullptr;
    }
  }
  SymbTable_ptr st = brox_enc_st(enc);
  std::vector<node_ptr> vars;
  NodeList_ptr symbols = Trace_get_symbols(trace);
  for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr s = NodeList_get_elem_at(symbols, it);
    if (SymbTable_is_symbol_var(st, s)) vars.push_back(s);
  }
  if (BroxEnc_get_max_time(enc) < k) BroxEnc_allocates_vars_upto_time(enc, k);
  std::vector<TraceIter> steps = {Trace_first_iter(trace)};
  for (int i = 1; i <= k; ++i) steps.push_back(Trace_append_step(trace));

  std::unordered_map<node_ptr, BitValues_ptr> records;
  for (node_ptr v : vars) {
    if (read_by_bits(enc, v)) records[v] = BitValues_create(enc->bool_enc, v);
  }
  for (int i = 0; i <= k; ++i) {
    for (node_ptr v : vars) {
      node_ptr value;
      auto rec = records.find(v);
      if (rec == records.end()) {
        if (BoolEnc_is_var_bit(enc->bool_enc, v)) continue;
        value = brox_model_extract_var_assign(enc, v, model_value(enc, v, i, true));
      } else {
        value = value_from_bits(enc, rec->second, i, true);
      }
      const int step = SymbTable_is_symbol_input_var(st, v) ? i + 1 : i;
      if (step <= k && value != nullptr) Trace_step_put_value(trace, steps[step], v, value);
    }
  }
  for (auto& r : records) BitValues_destroy(r.second);
  // The values of uninterpreted functions need the solver's model
  // iterators, which its flat interface does not offer yet.
  return trace;
}

node_ptr Brox_get_timed_var_value(BroxEnc_ptr enc, node_ptr var, int t) {
  if (node_get_type(var) == NEXT) {
    var = car(var);
    ++t;
  }
  SymbTable_ptr st = brox_enc_st(enc);
  if (!SymbTable_is_var_finite(st, var) || !BoolEnc_is_var_scalar(enc->bool_enc, var) ||
      SymbType_is_word(SymbTable_get_var_type(st, var))) {
    brox_term value = model_value(enc, var, t, false);
    if (BROX_ERROR_TERM(value)) return nullptr;
    return brox_model_extract_var_assign(enc, var, value);
  }
  BitValues_ptr bits = BitValues_create(enc->bool_enc, var);
  node_ptr res = value_from_bits(enc, bits, t, false);
  BitValues_destroy(bits);
  return res;
}

node_ptr _Brox_get_assign(BroxEnc_ptr enc, NodeList_ptr vars) {
  SymbTable_ptr st = brox_enc_st(enc);
  ExprMgr_ptr exprs = exprs_of(enc);
  node_ptr res = ExprMgr_true(exprs);
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr entry = NodeList_get_elem_at(vars, it);
    const bool next = node_get_type(entry) == NEXT;
    node_ptr v = next ? car(entry) : entry;
    const int t = next ? 1 : 0;
    node_ptr value;
    if (SymbTable_is_var_finite(st, v) && BoolEnc_is_var_scalar(enc->bool_enc, v)) {
      BitValues_ptr bits = BitValues_create(enc->bool_enc, v);
      value = value_from_bits(enc, bits, t, false);
      BitValues_destroy(bits);
    } else {
      value = brox_model_extract_var_assign(enc, v, model_value(enc, v, t, false));
    }
    res = ExprMgr_and(exprs, ExprMgr_equal(exprs, entry, value, st), res);
  }
  return res;
}

Trace_ptr Brox_models_create_and_print_trace(BroxEnc_ptr enc, int k) {
  KorvuEnv_ptr env = env_of(enc);
  auto* traces = static_cast<TraceMgr_ptr>(KorvuEnv_get_value(env, ENV_TRACE_MGR));
  auto* layers = const_cast<array_t*>(BaseEnc_get_committed_layer_names(BASE_ENC(enc)));
  for (int i = 0; i < array_n(layers); ++i) {
    const char* name = array_fetch(const char*, layers, i);
    if (!TraceMgr_is_layer_registered(traces, name)) TraceMgr_register_layer(traces, name);
  }
  NodeList_ptr vars = SymbTable_get_layers_sf_vars(brox_enc_st(enc), layers);
  Trace_ptr trace = Brox_create_trace_from_brox_model(enc, vars, TRACE_TYPE_CNTEXAMPLE,
                                                      "BROX BMC Counterexample", k);
  NodeList_destroy(vars);
  if (trace == nullptr) return nullptr;
  fprintf(StreamMgr_get_output_stream(node_env_streams(env)),
          "-- as demonstrated by the following execution sequence\n");
  TraceMgr_register_trace(traces, trace);
  TraceMgr_execute_plugin(traces, nullptr, -1, -1);
  return trace;
}

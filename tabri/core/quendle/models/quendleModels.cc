/*
 * Turns what the solver knows of a satisfying assignment into values, traces, expressions and BDDs
 * of the model language. A variable is read at a given time either straight from its timed term
 * or, when the solver holds just its bits, by collecting those bits into one value; traces are
 * filled step by step from such reads. The all-SAT functions choose the atoms to enumerate over
 * and pass the solver a callback, which joins each model to an accumulator or hands it to the
 * caller's own function. The encoder supplies the environment, symbol table and solver that they
 * all work on.
 */
#include "tabri/core/quendle/models/quendleModels.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/enc/brox_compat.h"

namespace {

KorvuEnv_ptr models_env_of(BroxEnc_ptr enc) {
  return brox_enc_env(enc);
}
ExprMgr_ptr exprs_of(BroxEnc_ptr enc) {
  return wff_env_expr_mgr(models_env_of(enc));
}
FILE* error_stream(BroxEnc_ptr enc) {
  return StreamMgr_get_error_stream(node_env_streams(models_env_of(enc)));
}

// The solver's text of a value: numerals are declarations named by their
// text ("42", "-3/4", "200_8" for a bit-vector).
std::string value_text(brox_term value) {
  char* text = brox_decl_get_name(brox_term_get_decl(value));
  std::string res = text == nullptr ? "" : text;
  // The name is copied into the string before the solver's buffer is released; a null name reads
  // as empty text.
  brox_free(text);
  return res;
}

node_ptr real_leaf(BroxEnc_ptr enc, const char* text) {
  KorvuEnv_ptr env = models_env_of(enc);
  auto* strings = utils_env_string_mgr(env);
  // The text is interned first, so equal texts are one pointer and the node manager can find the
  // same shared leaf for them.
  return NodeMgr_find_node(node_env_node_mgr(env), NUMBER_REAL,
                           reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)),
                           nullptr);
}

node_ptr word_leaf(BroxEnc_ptr enc, int kind, WordNumber_ptr w) {
  return NodeMgr_find_node(node_env_node_mgr(models_env_of(enc)), kind,
                           reinterpret_cast<node_ptr>(w), nullptr);
}

// A decimal numeral (an optional minus, then digits) whose value is not an
// int: the model language has no constant for it.
bool integer_past_int_range(const std::string& text) {
  const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  // Empty text and a lone minus hold no digits and are not numerals; a fraction such as "-3/4" is
  // turned down by the digit test below.
  if (text.size() == digits) return false;
  for (std::size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  long long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Both tests are needed. "2147483648" fits a long long and is caught by the comparison with
  // INT_MAX, while a numeral of thirty digits leaves n at 0 and shows up just in the error code.
  return ec == std::errc::result_out_of_range || n < INT_MIN || n > INT_MAX;
}

node_ptr bool_value(BroxEnc_ptr enc, brox_term value) {
  ExprMgr_ptr exprs = exprs_of(enc);
  // A value that could not be read counts as false, so callers get a Boolean constant even without
  // a model value.
  if (BROX_ERROR_TERM(value)) return ExprMgr_false(exprs);
  brox_env solver = BroxEnc_get_environment(enc);
  brox_decl d = brox_term_get_decl(value);
  const int tag = brox_decl_get_tag(solver, d);
  if (tag == BROX_TAG_TRUE) return ExprMgr_true(exprs);
  if (tag == BROX_TAG_FALSE) return ExprMgr_false(exprs);
  brox_type type = brox_decl_get_return_type(d);
  // A Boolean may also come back as a numeral: 0 is false and any other int is true. Text that
  // does not convert to an int raises the internal error.
  if (brox_is_integer_type(solver, type) == 1 || brox_is_rational_type(solver, type) == 1) {
    int n = 0;
    if (util_str2int(value_text(value).c_str(), &n) != 0) {
      ErrorMgr_internal_error(node_env_error_mgr(models_env_of(enc)),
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
  // When the timed term itself cannot be built, its error term is passed on without asking the
  // solver, so callers have one kind of failure to test for.
  brox_term value = BROX_ERROR_TERM(timed) ? timed : brox_get_model_value(solver, timed);
  if (BROX_ERROR_TERM(value) && report) brox_print_last_error(error_stream(enc), solver);
  return value;
}

// Variables that the solver knows only through their bits.
bool read_by_bits(BroxEnc_ptr enc, node_ptr var) {
  SymbTable_ptr st = brox_enc_st(enc);
  BoolEnc_ptr bool_enc = enc->bool_enc;
  // Words are the exception among finite scalars: with native word support the solver holds them
  // as one bit-vector term, and without it they are read by bits like the rest.
  return SymbTable_is_var_finite(st, var) && BoolEnc_is_var_scalar(bool_enc, var) &&
         !(SymbType_is_word(SymbTable_get_var_type(st, var)) &&
           BroxEnc_get_native_word_support(enc));
}

node_ptr value_from_bits(BroxEnc_ptr enc, BitValues_ptr bits, int t, bool report) {
  // The same record serves one time step after another when a trace is filled, so the bits of the
  // previous step have to be cleared first.
  BitValues_reset(bits);
  NodeList_ptr list = BitValues_get_bits(bits);
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr bit = NodeList_get_elem_at(list, it);
    // The position is asked of the bit itself and not taken from its place in the list, so the
    // order of the list does not matter.
    const int index = BoolEnc_get_index_from_bit(enc->bool_enc, bit);
    node_ptr b = bool_value(enc, model_value(enc, bit, t, report));
    // An unreadable bit has become false by now and is stored as such, so the record is complete
    // when it is turned into a value.
    BitValues_set(bits, static_cast<unsigned>(index),
                  node_get_type(b) == TRUE ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
  }
  return BoolEnc_get_value_from_var_bits(enc->bool_enc, bits);
}

}  // namespace

// Converts a solver value by the declared type of the variable, not by the type of the term. An
// error term gives a default: false, 0, 0.0, a zero word of the declared width, or null for an
// array. An integer that does not fit an int is reported and thrown as BroxUnshownModelValue,
// which Brox_fill_trace_from_brox_model catches; the other readers below let it through to their
// callers.
node_ptr brox_model_extract_var_assign(BroxEnc_ptr enc, node_ptr var, brox_term value) {
  SymbTable_ptr st = brox_enc_st(enc);
  KorvuEnv_ptr env = models_env_of(enc);
  ExprMgr_ptr exprs = exprs_of(enc);
  SymbType_ptr type = SymbTable_get_var_type(st, var);
  const bool none = BROX_ERROR_TERM(value);
  if (SymbType_is_boolean(type)) return bool_value(enc, value);
  // Enumerations have to be read through their bits, as the callers below do for finite scalars,
  // so none may arrive here with a solver value.
  if (SymbType_is_enum(type)) UTIL_REACHED_INVALID_CODE();
  if (SymbType_is_integer(type)) {
    if (none) return ExprMgr_number(exprs, 0);
    const std::string text = value_text(value);
    // This test comes before the parser because a number node carries an int, which could not hold
    // the value.
    if (integer_past_int_range(text)) {
      StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                             "the model gives '%N' the value %s, outside the integer range: "
                             "no trace can show it\n",
                             var, text.c_str());
      throw BroxUnshownModelValue{};
    }
    node_ptr parsed = nullptr;
    if (Parser_ReadSimpExprFromString(env, text.c_str(), &parsed) != 0 || parsed == nullptr) {
      ErrorMgr_internal_error(node_env_error_mgr(env), "Unexpected error in model conversion");
    }
    auto* normalizer = node_env_normalizer(env);
    node_ptr n = MasterNormalizer_normalize_node(normalizer, parsed);
    // The parser's wrappers come off from the outside in: the expression sits in the car of a
    // SIMPWFF, and in the cdr of a CONTEXT.
    if (node_get_type(n) == SIMPWFF) n = car(n);
    if (node_get_type(n) == CONTEXT) n = cdr(n);
    return n;
  }
  if (SymbType_is_real(type) || SymbType_is_continuous(type)) {
    if (none) return real_leaf(enc, "0.0");
    node_ptr decoded = BroxEnc_term_to_timed_expr(enc, value);
    // A real with a whole value decodes to an integer node. It is rewritten as a real leaf, 3
    // becoming "3.0", so that the value has the type of its variable; other decoded forms are
    // returned as they are.
    if (node_get_type(decoded) == NUMBER) {
      return real_leaf(enc, (std::to_string(node_get_int(decoded)) + ".0").c_str());
    }
    return decoded;
  }
  if (SymbType_is_word(type)) {
    // The signedness comes from the declared type, since a numeral such as "200_8" does not tell
    // it.
    const int kind = SymbType_is_signed_word(type) ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD;
    if (none) {
      auto* words = utils_env_word_number_mgr(env);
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
    // Null stands for no value, and the trace filler puts nothing into the step for it.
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
  // The filler destroys the trace when it cannot complete it, so a null result leaves the caller
  // nothing to release.
  return Brox_fill_trace_from_brox_model(enc, k, trace);
}

bool Brox_model_not_available(BroxEnc_ptr enc) {
  brox_env solver = BroxEnc_get_environment(enc);
  // The constant true is used as a probe because it depends on no variable of the encoding: a
  // failure concerns the solver's ability to give model values, not a particular term.
  if (!BROX_ERROR_TERM(brox_get_model_value(solver, brox_make_true(solver)))) return false;
  const char* msg = brox_last_error_message(solver);
  // The first 13 characters are exactly the word "unimplemented", so any text after it is ignored.
  // A failure with another message does not count as unavailable.
  return msg != nullptr && strncmp(msg, "unimplemented", 13) == 0;
}

// Fills the trace with the values at times 0 to k. The trace is handed back on success; when
// models are unavailable or a value cannot be shown, it is destroyed here and null is returned, so
// the caller must not use its old pointer after a null result.
Trace_ptr Brox_fill_trace_from_brox_model(BroxEnc_ptr enc, int k, Trace_ptr trace) {
  KorvuEnv_ptr env = models_env_of(enc);
  if (k < 0) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "%s:%d:%s: Negative counter-example length not allowed (%d)", __FILE__,
                            __LINE__, __func__, k);
  }
  if (Brox_model_not_available(enc)) {
    fprintf(StreamMgr_get_output_stream(node_env_streams(env)),
            "-- counterexample trace not available\n");
    Trace_destroy(trace);
    return nullptr;
  }
  SymbTable_ptr st = brox_enc_st(enc);
  std::vector<node_ptr> vars;
  NodeList_ptr symbols = Trace_get_symbols(trace);
  for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr s = NodeList_get_elem_at(symbols, it);
    // A trace may list symbols that are not variables; no value is read from the solver for those.
    if (SymbTable_is_symbol_var(st, s)) vars.push_back(s);
  }
  // The timed variables must exist up to k before the loops below ask for their terms.
  if (BroxEnc_get_max_time(enc) < k) BroxEnc_allocates_vars_upto_time(enc, k);
  // The trace already has its first step, so k more are appended: for k = 2 the vector holds three
  // steps, and steps[i] belongs to time i.
  std::vector<TraceIter> steps = {Trace_first_iter(trace)};
  for (int i = 1; i <= k; ++i) steps.push_back(Trace_append_step(trace));

  std::unordered_map<node_ptr, BitValues_ptr> records;
  // Releases the bit records on each way out of the function, the early return after a caught
  // exception included.
  struct RecordsGuard {
    std::unordered_map<node_ptr, BitValues_ptr>& records;
    ~RecordsGuard() {
      for (auto& r : records) BitValues_destroy(r.second);
    }
  } guard{records};
  for (node_ptr v : vars) {
    // The record is created once per variable and reused at all times; its presence in the map is
    // also what selects reading by bits in the loop below.
    if (read_by_bits(enc, v)) records[v] = BitValues_create(enc->bool_enc, v);
  }
  try {
    for (int i = 0; i <= k; ++i) {
      for (node_ptr v : vars) {
        node_ptr value;
        auto rec = records.find(v);
        if (rec == records.end()) {
          // An encoding bit gets no entry of its own in the trace; its value matters through the
          // scalar variable it helps to encode.
          if (BoolEnc_is_var_bit(enc->bool_enc, v)) continue;
          value = brox_model_extract_var_assign(enc, v, model_value(enc, v, i, true));
        } else {
          value = value_from_bits(enc, rec->second, i, true);
        }
        // An input read at time i belongs to the transition into step i + 1, so it is stored
        // there. For k = 2 the inputs of times 0 and 1 go to steps 1 and 2, and that of time 2 is
        // dropped because there is no step 3.
        const int step = SymbTable_is_symbol_input_var(st, v) ? i + 1 : i;
        if (step <= k && value != nullptr) Trace_step_put_value(trace, steps[step], v, value);
      }
    }
  } catch (const BroxUnshownModelValue&) {
    // A trace with a gap would mislead, so the steps filled so far are given up with it. The
    // reason was printed before the throw.
    Trace_destroy(trace);
    return nullptr;
  }
  // The values of uninterpreted functions need the solver's model
  // iterators, which its flat interface does not offer yet.
  return trace;
}

node_ptr Brox_get_timed_var_value(BroxEnc_ptr enc, node_ptr var, int t) {
  // The value of next(v) at time t is the value of v at time t + 1, so the wrapper is exchanged
  // for a later time.
  if (node_get_type(var) == NEXT) {
    var = car(var);
    ++t;
  }
  SymbTable_ptr st = brox_enc_st(enc);
  if (!SymbTable_is_var_finite(st, var) || !BoolEnc_is_var_scalar(enc->bool_enc, var) ||
      SymbType_is_word(SymbTable_get_var_type(st, var))) {
    brox_term value = model_value(enc, var, t, false);
    // A missing value is reported as null on this path, without a message and without the type's
    // default that a filled trace would get.
    if (BROX_ERROR_TERM(value)) return nullptr;
    return brox_model_extract_var_assign(enc, var, value);
  }
  BitValues_ptr bits = BitValues_create(enc->bool_enc, var);
  node_ptr res = value_from_bits(enc, bits, t, false);
  BitValues_destroy(bits);
  return res;
}

// Builds the conjunction of "entry = value" over the list, reading a plain variable at time 0 and
// a next(...) entry at time 1. An empty list gives true. If x is 3 at time 0 and y is 5 at time 1,
// the entries x and next(y) give x = 3 and next(y) = 5.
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
    // The equality is built on the entry and not on v, so that a next wrapper is kept in the
    // result.
    res = ExprMgr_and(exprs, ExprMgr_equal(exprs, entry, value, st), res);
  }
  return res;
}

Trace_ptr Brox_models_create_and_print_trace(BroxEnc_ptr enc, int k) {
  KorvuEnv_ptr env = models_env_of(enc);
  auto* traces = trace_env_trace_mgr(env);
  auto* layers = const_cast<array_t*>(BaseEnc_get_committed_layer_names(BASE_ENC(enc)));
  for (int i = 0; i < array_n(layers); ++i) {
    const char* name = array_fetch(const char*, layers, i);
    // Layers are registered on demand, and the test keeps a second counterexample from registering
    // the same name again.
    if (!TraceMgr_is_layer_registered(traces, name)) TraceMgr_register_layer(traces, name);
  }
  NodeList_ptr vars = SymbTable_get_layers_sf_vars(brox_enc_st(enc), layers);
  Trace_ptr trace = Brox_create_trace_from_brox_model(enc, vars, TRACE_TYPE_CNTEXAMPLE,
                                                      "BROX BMC Counterexample", k);
  NodeList_destroy(vars);
  if (trace == nullptr) return nullptr;
  fprintf(StreamMgr_get_output_stream(node_env_streams(env)),
          "-- as demonstrated by the following execution sequence\n");
  // The plugin call that follows passes no trace pointer, so the trace has to be known to the
  // manager before it.
  TraceMgr_register_trace(traces, trace);
  TraceMgr_execute_plugin(traces, nullptr, -1, -1);
  return trace;
}

// ---- all-SAT ---------------------------------------------------------------

namespace {

// The Boolean timed constants of the variables the encoder declares
// directly, at times 0..max_time.
// Choice: only Boolean constants can be projected on (the solver refuses
// any other important atom), so variables of other types contribute
// nothing, as words do.
std::vector<brox_term> important_atoms(BroxEnc_ptr enc, NodeList_ptr vars, int max_time) {
  std::vector<brox_term> atoms;
  // Without variables there are no atoms, and the empty vector is returned before the encoder is
  // asked for anything.
  if (vars == nullptr || NodeList_get_length(vars) == 0) return atoms;
  SymbTable_ptr st = brox_enc_st(enc);
  NodeList_ptr encodable = BroxEnc_get_encodable_vars(enc, vars);
  for (ListIter_ptr it = NodeList_get_first_iter(encodable); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr v = NodeList_get_elem_at(encodable, it);
    if (!SymbType_is_boolean(SymbTable_get_var_type(st, v))) continue;
    // Atoms are ordered by variable and then by time: a and b with max_time 1 give a@0, a@1, b@0,
    // b@1.
    for (int t = 0; t <= max_time; ++t) {
      brox_term term = BroxEnc_term_from_timed_var(enc, v, t);
      // A timed variable without a term is left out of the projection instead of stopping the
      // enumeration.
      if (!BROX_ERROR_TERM(term)) atoms.push_back(term);
    }
  }
  NodeList_destroy(encodable);
  return atoms;
}

// A literal as (variable, time, polarity).
struct TimedLiteral {
  node_ptr var = nullptr;
  int time = -1;
  bool positive = true;
};

TimedLiteral read_literal(BroxEnc_ptr enc, brox_term lit) {
  TimedLiteral res;
  brox_env solver = BroxEnc_get_environment(enc);
  // At most one negation is taken off, and the atom beneath it is looked up: the literal "not a@2"
  // is read as a, 2, false.
  if (brox_term_is_not(solver, lit) == 1) {
    res.positive = false;
    lit = brox_term_get_arg(lit, 0);
  }
  BroxEnc_timed_var_from_term(enc, lit, &res.var, &res.time);
  if (res.var == nullptr) {
    brox_enc_internal_error(enc, "all-SAT: a model literal is no timed variable of the encoder");
  }
  return res;
}

// Accumulator for add_model_as_expr. The result has to start as false, the neutral element of the
// disjunction that grows with each model.
struct ExprModels {
  BroxEnc_ptr enc;
  node_ptr result;
};

// Turns one model into a conjunction and joins it to the result. Neighbouring literals of the same
// time are gathered untimed and given their time once for the whole group, so a time may occur in
// several groups if its literals are not adjacent. The literals a@0, b@0, a@1 are walked from the
// end and form two groups, one for time 1 and one for time 0.
int add_model_as_expr(brox_term* model, int n, void* data) {
  auto* acc = static_cast<ExprModels*>(data);
  ExprMgr_ptr exprs = exprs_of(acc->enc);
  node_ptr cube = ExprMgr_true(exprs);
  node_ptr group = nullptr;
  int group_time = -1;
  auto close_group = [&] {
    // Nothing is open before the first literal, nor at the end of a model without literals, whose
    // cube therefore stays true.
    if (group != nullptr) {
      cube = ExprMgr_and(exprs, BroxEnc_expr_to_timed_expr(acc->enc, group, group_time), cube);
    }
    group = nullptr;
  };
  for (int i = n - 1; i >= 0; --i) {
    const TimedLiteral l = read_literal(acc->enc, model[i]);
    // The old group must be closed before group_time changes, or its literals would be given the
    // time of the new one.
    if (group != nullptr && l.time != group_time) close_group();
    group_time = l.time;
    node_ptr lit = l.positive ? l.var : ExprMgr_not(exprs, l.var);
    group = ExprMgr_and_nil(exprs, lit, group);
  }
  close_group();
  acc->result = ExprMgr_or(exprs, cube, acc->result);
  // A nonzero result asks the solver for the next model.
  return 1;
}

// Accumulator for add_model_as_bdd. It holds a reference to result, which passes to whoever takes
// the finished set.
struct BddModels {
  BroxEnc_ptr enc;
  DDMgr_ptr dd;
  bdd_ptr result;
};

int add_model_as_bdd(brox_term* model, int n, void* data) {
  auto* acc = static_cast<BddModels*>(data);
  BddEnc_ptr bdd_enc = BroxEnc_get_bdd_enc(acc->enc);
  ExprMgr_ptr exprs = exprs_of(acc->enc);
  bdd_ptr cube = bdd_true(acc->dd);
  for (int i = n - 1; i >= 0; --i) {
    const TimedLiteral l = read_literal(acc->enc, model[i]);
    // A literal at time 1 is expressed over the next-state variable: "not a@1" contributes the
    // negation of next(a).
    node_ptr v = l.time == 1 ? ExprMgr_next(exprs, l.var, brox_enc_st(acc->enc)) : l.var;
    bdd_ptr b = BddEnc_expr_to_bdd(bdd_enc, v, nullptr);
    if (!l.positive) {
      // The negation is a reference of its own, so the positive BDD is released before b takes
      // over the new one.
      bdd_ptr nb = bdd_not(acc->dd, b);
      bdd_free(acc->dd, b);
      b = nb;
    }
    // Accumulating updates cube in place but leaves b to this function, which is why b is released
    // right after it.
    bdd_and_accumulate(acc->dd, &cube, b);
    bdd_free(acc->dd, b);
  }
  bdd_or_accumulate(acc->dd, &acc->result, cube);
  bdd_free(acc->dd, cube);
  return 1;
}

// Every model over the atoms as a BDD; the true BDD when the enumeration
// could not block a model (the set is then not known to be smaller).
bdd_ptr all_models_as_bdd(BroxEnc_ptr enc, std::vector<brox_term>& atoms) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(BroxEnc_get_bdd_enc(enc));
  BddModels acc{enc, dd, bdd_false(dd)};
  const int r = brox_all_sat(BroxEnc_get_environment(enc), atoms.data(), atoms.size(),
                             add_model_as_bdd, &acc);
  // The partial union is released first, because the error ends the enumeration without a result
  // to return.
  if (r == -1) {
    bdd_free(dd, acc.result);
    brox_enc_internal_error(enc, "all-SAT failed: %s",
                            brox_last_error_message(BroxEnc_get_environment(enc)));
  }
  // The models met so far may be too few here, so their union is exchanged for the true BDD, which
  // covers them all. In both outcomes the caller has to free the BDD it gets.
  if (r == -2) {
    bdd_free(dd, acc.result);
    acc.result = bdd_true(dd);
  }
  return acc.result;
}

struct CallbackModels {
  BroxEnc_ptr enc;
  int (*callback)(NodeList_ptr literals, void* data);
  void* data;
  bool timed;
};

// Gives the caller's function one model as a list of literals, in the reverse of the solver's
// order. The list is destroyed as soon as the function returns, so a callback that needs it longer
// has to copy it.
int hand_model_to_caller(brox_term* model, int n, void* data) {
  auto* c = static_cast<CallbackModels*>(data);
  NodeList_ptr literals = NodeList_create();
  for (int i = n - 1; i >= 0; --i) {
    NodeList_append(literals, c->timed ? BroxEnc_term_to_timed_expr(c->enc, model[i])
                                       : BroxEnc_term_to_untimed_expr_optimized(c->enc, model[i]));
  }
  // The callback's answer goes to the solver unchanged and decides whether the enumeration
  // continues.
  const int more = c->callback(literals, c->data);
  NodeList_destroy(literals);
  return more;
}

// The members of the set are themselves the atoms to project on, so they have to be expressions
// that the solver accepts as such. The solver's result code is returned as it is, and a negative
// one is left to the caller.
int all_sat_with_callback(BroxEnc_ptr enc, Set_t exprs, int (*callback)(NodeList_ptr, void*),
                          void* data, bool timed) {
  std::vector<brox_term> atoms;
  for (Set_Iterator_t it = Set_GetFirstIter(exprs); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    atoms.push_back(BroxEnc_expr_to_term(enc, Set_GetMember(exprs, it)));
  }
  CallbackModels c{enc, callback, data, timed};
  return brox_all_sat(BroxEnc_get_environment(enc), atoms.data(), atoms.size(),
                      hand_model_to_caller, &c);
}

}  // namespace

node_ptr Brox_get_all_models_as_expr(BroxEnc_ptr enc, NodeList_ptr vars, int max_time) {
  // A negative max_time stands for the latest time that the encoder has allocated.
  if (max_time < 0) max_time = BroxEnc_get_max_time(enc);
  std::vector<brox_term> atoms = important_atoms(enc, vars, max_time);
  // With no model at all the result stays false, the empty set.
  ExprModels acc{enc, ExprMgr_false(exprs_of(enc))};
  const int r = brox_all_sat(BroxEnc_get_environment(enc), atoms.data(), atoms.size(),
                             add_model_as_expr, &acc);
  if (r == -1) {
    brox_enc_internal_error(enc, "all-SAT failed: %s",
                            brox_last_error_message(BroxEnc_get_environment(enc)));
  }
  return acc.result;
}

bdd_ptr Brox_get_all_models_as_bdd(BroxEnc_ptr enc, NodeList_ptr vars, int max_time) {
  if (max_time < 0) max_time = BroxEnc_get_max_time(enc);
  // Times beyond those in use are allocated first, so that important_atoms finds terms up to
  // max_time.
  BroxEnc_allocates_vars_upto_time(enc, max_time);
  std::vector<brox_term> atoms = important_atoms(enc, vars, max_time);
  bdd_ptr res = all_models_as_bdd(enc, atoms);
  DDMgr_ptr dd = BddEnc_get_dd_manager(BroxEnc_get_bdd_enc(enc));
  StreamMgr_ptr streams = node_env_streams(models_env_of(enc));
  const char* stars = "***********************************************************";
  StreamMgr_print_output(streams, "\n%s\n", stars);
  // The set is also printed between two rows of stars, a side effect of each call; the reference
  // to it still goes to the caller.
  dd_printminterm(dd, res);
  StreamMgr_print_output(streams, "%s\n", stars);
  return res;
}

bdd_ptr Brox_get_all_models_as_bdd_timed_var_list(BroxEnc_ptr enc, NodeList_ptr timed_vars) {
  KorvuEnv_ptr env = models_env_of(enc);
  ExprMgr_ptr exprs = exprs_of(enc);
  SymbTable_ptr st = brox_enc_st(enc);
  std::vector<brox_term> atoms;
  for (ListIter_ptr it = NodeList_get_first_iter(timed_vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr entry = NodeList_get_elem_at(timed_vars, it);
    node_ptr var = nullptr;
    int time = 0;
    // Resolves an entry to a variable and a time: a declared symbol is taken at time 0, a timed
    // one at the time it carries, and next(v) at time 1. So next(a) asks for the atom a@1, which
    // add_model_as_bdd turns back into next(a).
    if (SymbTable_is_symbol_declared(st, entry)) {
      var = entry;
    } else if (node_get_type(entry) == ATTIME) {
      var = ExprMgr_attime_get_untimed(exprs, entry);
      time = ExprMgr_attime_get_time(exprs, entry);
    } else if (node_get_type(entry) == NEXT) {
      var = car(entry);
      time = 1;
    } else {
      ErrorMgr_rpterr(node_env_error_mgr(env), "Unknown variable type found in passed list");
    }
    // The encoder expands lists, so the variable is wrapped in a list of one; the answer may hold
    // several variables to project on.
    NodeList_ptr one = NodeList_create();
    NodeList_append(one, var);
    NodeList_ptr encodable = BroxEnc_get_encodable_vars(enc, one);
    NodeList_destroy(one);
    // Each entry has its own time, so allocation is extended entry by entry before the terms are
    // built.
    BroxEnc_allocates_vars_upto_time(enc, time);
    for (ListIter_ptr e = NodeList_get_first_iter(encodable); !ListIter_is_end(e);
         e = ListIter_get_next(e)) {
      node_ptr v = NodeList_get_elem_at(encodable, e);
      if (!SymbType_is_boolean(SymbTable_get_var_type(st, v))) continue;
      brox_term term = BroxEnc_term_from_timed_var(enc, v, time);
      if (!BROX_ERROR_TERM(term)) atoms.push_back(term);
    }
    NodeList_destroy(encodable);
  }
  return all_models_as_bdd(enc, atoms);
}

int Brox_timed_all_sat(BroxEnc_ptr enc, Set_t exprs, int (*callback)(NodeList_ptr, void*),
                       void* data) {
  // The callback sees literals that keep their time, so one variable at two times stays
  // distinguishable.
  return all_sat_with_callback(enc, exprs, callback, data, true);
}

int Brox_untimed_all_sat(BroxEnc_ptr enc, Set_t exprs, int (*callback)(NodeList_ptr, void*),
                         void* data) {
  // The literals are handed over without their times, which suits callers whose atoms all belong
  // to the same time.
  return all_sat_with_callback(enc, exprs, callback, data, false);
}

/*
 * Prints a trace to the stream named in the options, in one of several layouts: step by step,
 * compact table, table by column or row, or nothing. A plugin is one plain struct whose function
 * pointers act as virtual methods; each concrete init first runs the base init, then overrides
 * what differs. TracePlugin_action checks the range, lends the plugin its trace, options,
 * visibility cache and optional anonymizer, runs the action hook and takes them all back. The
 * layouts share helpers that filter symbols by visibility, clamp the range and evaluate defines.
 * Those helpers read the lent fields, so they work only while an action is running.
 */
#include "korvu/core/trace/plugins/TracePlugin.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerST.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/plugins/TracePlugin_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// ---------------------------------------------------------------------------
// Base

static int trace_plugin_action(TracePlugin_ptr) {
  // Reached only when a concrete init forgot to install its own action; the base has no layout to
  // fall back on.
  UTIL_REACHED_INVALID_CODE();
}

// The info and transition hooks default to doing nothing, so layouts can call them unconditionally
// and a subclass overrides only what it needs.
static void trace_plugin_print_trace_info(TracePlugin_ptr) {}
static void trace_plugin_print_transition(TracePlugin_ptr, int) {}

// Must run before a concrete init sets its own hooks, since it overwrites all of them with the
// defaults. It sets no finalize itself: each concrete init has to do that.
void trace_plugin_init(TracePlugin_ptr self, const char* desc) {
  object_init(OBJECT(self));
  OBJECT(self)->copy = nullptr;
  // The plugin owns this copy, so callers may pass a literal or a temporary string; deinit frees
  // it.
  self->desc = util_strsav(desc);
  // The four run fields stay null except while TracePlugin_action is running.
  self->trace = nullptr;
  self->opts = nullptr;
  self->visibility = nullptr;
  self->anonymizer = nullptr;
  // Each layout gives this its own meaning: for the explainer nonzero means changes only, for the
  // table it holds the style.
  self->flag = 0;
  self->action = trace_plugin_action;
  self->print_symbol = trace_plugin_print_symbol;
  self->print_list = trace_plugin_print_list;
  self->print_assignment = trace_plugin_print_assignment;
  self->print_trace_info = trace_plugin_print_trace_info;
  self->print_transition = trace_plugin_print_transition;
}

// Frees only the description and the base object. The visibility cache and the anonymizer belong
// to a single run and are released at its end.
void trace_plugin_deinit(TracePlugin_ptr self) {
  FREE(self->desc);
  object_deinit(OBJECT(self));
}

// Finalizer shared by all the layouts here: they add no fields of their own to the struct, so
// releasing the base and then the memory from ALLOC is enough.
static void trace_plugin_finalize(Object_ptr object, void*) {
  TracePlugin_ptr self = TRACE_PLUGIN(object);
  trace_plugin_deinit(self);
  FREE(self);
}

// The environment comes from the trace being printed, not from the plugin, so this needs a run in
// progress.
KorvuEnv_ptr trace_plugin_env(TracePlugin_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self->trace));
}

// Runs the layout on one trace and returns the action's result. In the options 0 stands for an
// open end of the range, so from 5 with to 0 is accepted, while from 5 with to 3 is refused. Both
// checks come before any field is set.
int TracePlugin_action(TracePlugin_ptr self, Trace_ptr trace, TraceOpt_ptr opts) {
  const int from = TraceOpt_from_here(opts);
  const int to = TraceOpt_to_here(opts);
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(trace));
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // Compares only when both ends are given. A pair such as -1 and 2 passes here, as 2 is not below
  // -1, and is caught by the sign check that follows.
  if (from != 0 && to != 0 && to < from) {
    ErrorMgr_internal_error(errmgr, "invalid range detected (%d-%d). Aborting dump", from, to);
  }
  // The range never reaches below the trace's first step.
  if (from < 0 || to < 0) {
    ErrorMgr_internal_error(errmgr, "invalid range detected (%d-%d). Aborting dump", from, to);
  }
  // A fresh cache for each run, because visibility depends on this run's options and environment.
  self->visibility = new std::unordered_map<node_ptr, int>();
  self->trace = trace;
  if (TraceOpt_obfuscate(opts)) {
    self->anonymizer = NODE_ANONYMIZER_BASE(
        NodeAnonymizerST_create(env, nullptr, 1000, Trace_get_symb_table(trace)));
  }
  self->opts = opts;
  // Stays -1 when the action raises an error before returning, which lets the caller tell a broken
  // printout from a finished one.
  int result = -1;
  // The error is held here so that the flush and the cleanup below still happen; otherwise the
  // plugin would keep pointers to a trace and options it doesn't own.
  ErrorMgr_protect(errmgr, [&] { result = self->action(self); });
  OStream_flush(TraceOpt_output_stream(opts));
  delete self->visibility;
  self->visibility = nullptr;
  if (self->anonymizer != nullptr) {
    NodeAnonymizerBase_destroy(self->anonymizer);
    self->anonymizer = nullptr;
  }
  self->trace = nullptr;
  self->opts = nullptr;
  return result;
}

// The public wrappers dispatch through the hooks, so an override installed by a subclass takes
// effect for outside callers too.
void TracePlugin_print_symbol(TracePlugin_ptr self, node_ptr symbol) {
  self->print_symbol(self, symbol);
}
void TracePlugin_print_list(TracePlugin_ptr self, node_ptr list) {
  self->print_list(self, list);
}
void TracePlugin_print_assignment(TracePlugin_ptr self, node_ptr symbol, node_ptr value) {
  self->print_assignment(self, symbol, value);
}
void TracePlugin_print_trace_info(TracePlugin_ptr self) {
  self->print_trace_info(self);
}
void TracePlugin_print_transition(TracePlugin_ptr self, int step) {
  self->print_transition(self, step);
}
const char* TracePlugin_get_desc(const TracePlugin_ptr self) {
  return self->desc;
}

void TracePlugin_destroy(TracePlugin_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Asks the options once per symbol and run, then answers from the cache, which stores 1 for
// visible and -1 for hidden. Pass the original symbol, not its anonymized form: the cache and the
// options are both consulted with the node given.
bool trace_plugin_is_visible_symbol(TracePlugin_ptr self, node_ptr symbol) {
  auto it = self->visibility->find(symbol);
  if (it != self->visibility->end()) return it->second > 0;
  bool visible = TracePkg_is_visible_symbol(trace_plugin_env(self), self->opts, symbol);
  (*self->visibility)[symbol] = visible ? 1 : -1;
  return visible;
}

// Returns the expression unchanged unless this run has an anonymizer. Mapping happens only at
// print time, so lookups and filters keep working on the real nodes.
node_ptr trace_plugin_printable(TracePlugin_ptr self, node_ptr expr) {
  if (self->anonymizer == nullptr) return expr;
  return NodeAnonymizerBase_map_expr(self->anonymizer, expr);
}

void trace_plugin_print_symbol(TracePlugin_ptr self, node_ptr symbol) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  // print_node writes straight to the underlying stream, so text still held by the OStream has to
  // go out first or it would appear after the symbol.
  OStream_flush(out);
  print_node(node_env_wff_printer(trace_plugin_env(self)), OStream_get_stream(out),
             trace_plugin_printable(self, symbol));
}

// Prints a set value as a comma-separated list by following the right branch of UNION nodes:
// UNION(a, UNION(b, c)) gives "a, b, c". A null list prints nothing, and anything else is printed
// as one symbol.
void trace_plugin_print_list(TracePlugin_ptr self, node_ptr list) {
  if (list == nullptr) return;
  if (node_get_type(list) == UNION) {
    self->print_symbol(self, car(list));
    OStream_printf(TraceOpt_output_stream(self->opts), ", ");
    // Recursing through the hook rather than the function keeps an overriding print_list in charge
    // of the tail as well.
    self->print_list(self, cdr(list));
    return;
  }
  self->print_symbol(self, list);
}

// The value goes through print_list, so a set is spread out here, whereas the tabular layouts pass
// values to print_symbol whole.
void trace_plugin_print_assignment(TracePlugin_ptr self, node_ptr symbol, node_ptr value) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  OStream_printf(out, "  ");
  self->print_symbol(self, symbol);
  OStream_printf(out, " = ");
  self->print_list(self, value);
  OStream_printf(out, "\n");
}

// Turns the options into inclusive step numbers counted from 1. A trace of length 4 has steps 1 to
// 5, so 0 and 0 give 1 to 5, and 2 and 9 give 2 to 5. Only the upper end is clamped: a start
// beyond the last step yields from greater than to, for which the callers' loops print no step.
void trace_plugin_range(TracePlugin_ptr self, unsigned* from, unsigned* to) {
  const unsigned n = Trace_get_length(self->trace) + 1;
  const int f = TraceOpt_from_here(self->opts);
  const int t = TraceOpt_to_here(self->opts);
  *from = f == 0 ? 1 : static_cast<unsigned>(f);
  *to = t == 0 || static_cast<unsigned>(t) > n ? n : static_cast<unsigned>(t);
}

// Tells whether the step has at least one assignment under the mask, stopping at the first match.
// With visible_only false, hidden symbols count too. A zero mask means nothing is wanted, and no
// iteration is started.
bool trace_plugin_step_has(TracePlugin_ptr self, TraceIter step, TraceIteratorType mask,
                           bool visible_only) {
  if (mask == 0) return false;
  TraceStepIter it;
  node_ptr sym, val;
  Trace_step_iter(&it, self->trace, step, mask);
  while (Trace_step_iter_fetch(&it, &sym, &val)) {
    if (!visible_only || trace_plugin_is_visible_symbol(self, sym)) return true;
  }
  return false;
}

// The three mask helpers widen the selection from variables to symbols when defines are shown.
// They must agree with maybe_evaluate_defines, which tests the same option.
static TraceIteratorType input_mask(TracePlugin_ptr self) {
  return TraceOpt_show_defines(self->opts) ? TRACE_ITER_I_SYMBOLS : TRACE_ITER_I_VARS;
}

static TraceIteratorType state_mask(TracePlugin_ptr self) {
  return TraceOpt_show_defines(self->opts) ? TRACE_ITER_SF_SYMBOLS : TRACE_ITER_SF_VARS;
}

// There is no variables-only counterpart for this group, so without defines the mask is 0, which
// callers take as an empty selection.
static TraceIteratorType state_input_mask(TracePlugin_ptr self) {
  return TraceOpt_show_defines(self->opts) ? TRACE_ITER_SI_DEFINES : 0;
}

// Call it before reading a step's values; otherwise defines not yet computed for that step would
// be absent.
static void maybe_evaluate_defines(TracePlugin_ptr self, TraceIter step) {
  if (TraceOpt_show_defines(self->opts)) trace_step_evaluate_defines(self->trace, step);
}

// The visible rigid functions as (application, value) pairs.
static std::vector<std::pair<node_ptr, node_ptr>> visible_rigid(TracePlugin_ptr self) {
  std::vector<std::pair<node_ptr, node_ptr>> result;
  NodeList_ptr eqs = Trace_rigidfunctions_get_values(self->trace);
  for (ListIter_ptr it = NodeList_get_first_iter(eqs); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr eq = NodeList_get_elem_at(eqs, it);
    if (trace_plugin_is_visible_symbol(self, car(eq))) result.emplace_back(car(eq), cdr(eq));
  }
  // The list is released here, while the result keeps only the node pointers taken from its
  // elements.
  NodeList_destroy(eqs);
  return result;
}

// Collects the symbols in iteration order. The tables call it once per mask, so headers and cells
// built from the same vector line up.
static std::vector<node_ptr> visible_symbols(TracePlugin_ptr self, TraceIteratorType mask) {
  std::vector<node_ptr> result;
  if (mask == 0) return result;
  TraceSymbolsIter it;
  node_ptr sym;
  Trace_symbols_iter(&it, self->trace, mask);
  while (Trace_symbols_iter_fetch(&it, &sym)) {
    if (trace_plugin_is_visible_symbol(self, sym)) result.push_back(sym);
  }
  return result;
}

// The value of a symbol at a step, or a dash.
static void print_value_or_dash(TracePlugin_ptr self, TraceIter step, node_ptr sym) {
  node_ptr v = Trace_step_get_value(self->trace, step, sym);
  if (v == nullptr) {
    OStream_printf(TraceOpt_output_stream(self->opts), "-");
  } else {
    self->print_symbol(self, v);
  }
}

// ---------------------------------------------------------------------------
// Explainer

void trace_explainer_print_trace_info(TracePlugin_ptr self) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  OStream_printf(out, "Trace Description: %s \n", Trace_get_desc(self->trace));
  OStream_printf(out, "Trace Type: %s \n",
                 TraceType_to_string(trace_plugin_env(self), Trace_get_type(self->trace)));
}

// Prints each step as transition defines, inputs, then state. With changes only, an assignment is
// skipped if the same value was the last one shown for that symbol: values 1, 1, 2 over three
// steps print at the first and third.
static int trace_explainer_action(TracePlugin_ptr self) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  Trace_ptr trace = self->trace;
  const bool changes_only = self->flag != 0;
  // Last value printed per symbol, shared by all masks and rigid functions. It starts empty, so
  // the first printed step is shown in full even when the range begins later in the trace.
  std::unordered_map<node_ptr, node_ptr> shown;
  auto print_masked = [&](TraceIter step, TraceIteratorType mask) {
    if (mask == 0) return;
    TraceStepIter it;
    node_ptr sym, val;
    Trace_step_iter(&it, trace, step, mask);
    while (Trace_step_iter_fetch(&it, &sym, &val)) {
      if (!trace_plugin_is_visible_symbol(self, sym)) continue;
      if (changes_only) {
        auto s = shown.find(sym);
        // Values are compared as node pointers, not by structure.
        if (s != shown.end() && s->second == val) continue;
        shown[sym] = val;
      }
      self->print_assignment(self, sym, val);
    }
  };
  // Chooses the defines printed ahead of the inputs: none when defines are off, the combinatorial
  // group when those with next are wanted too, otherwise just the state-input ones.
  const TraceIteratorType transition_mask = !TraceOpt_show_defines(self->opts) ? 0
                                            : TraceOpt_show_defines_with_next(self->opts)
                                                ? TRACE_ITER_COMBINATORIAL
                                                : TRACE_ITER_SI_DEFINES;

  self->print_trace_info(self);
  OStream_inc_indent_size(out);
  unsigned from, to;
  trace_plugin_range(self, &from, &to);
  const int id = Trace_get_id(trace);
  TraceIter step = Trace_ith_iter(trace, from);
  for (unsigned d = from; d <= to && step != nullptr; ++d, step = TraceIter_get_next(step)) {
    maybe_evaluate_defines(self, step);
    print_masked(step, transition_mask);
    // Hidden inputs count here, so the input heading can appear with no assignment under it, as it
    // also can when nothing changed.
    if (trace_plugin_step_has(self, step, input_mask(self), false)) {
      OStream_printf(out, "-> Input: %d.%u <-\n", id, d);
      print_masked(step, input_mask(self));
    }
    if (Trace_step_is_loopback(trace, step)) OStream_printf(out, "-- Loop starts here\n");
    // Step 1 has no transition leading into it. A range starting at 3 does call the hook for step
    // 3, as the test is on the step number and not on the first one printed.
    if (d > 1) self->print_transition(self, static_cast<int>(d));
    OStream_printf(out, "-> State: %d.%u <-\n", id, d);
    // Rigid functions do not vary over the trace, so with changes only they appear under the first
    // printed state and are then filtered out.
    for (auto& [app, val] : visible_rigid(self)) {
      if (changes_only) {
        auto s = shown.find(app);
        if (s != shown.end() && s->second == val) continue;
        shown[app] = val;
      }
      self->print_assignment(self, app, val);
    }
    print_masked(step, state_mask(self));
  }
  OStream_dec_indent_size(out);
  return 0;
}

void trace_explainer_init(TracePlugin_ptr self, bool changes_only) {
  trace_plugin_init(self, changes_only ? "BASIC TRACE EXPLAINER - shows changes only"
                                       : "BASIC TRACE EXPLAINER - shows all variables");
  OBJECT(self)->finalize = trace_plugin_finalize;
  self->flag = changes_only ? 1 : 0;
  self->action = trace_explainer_action;
  self->print_trace_info = trace_explainer_print_trace_info;
}

TracePlugin_ptr TraceExplainer_create(bool changes_only) {
  TracePlugin_ptr self = ALLOC(TracePlugin_TAG, 1);
  trace_explainer_init(self, changes_only);
  return self;
}

// ---------------------------------------------------------------------------
// Compact

static int trace_compact_action(TracePlugin_ptr self) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  std::vector<node_ptr> inputs = visible_symbols(self, input_mask(self));
  std::vector<node_ptr> states = visible_symbols(self, state_mask(self));
  std::vector<node_ptr> combs = visible_symbols(self, state_input_mask(self));
  auto rigid = visible_rigid(self);

  OStream_printf(out, "Steps\\Vars\t");
  for (node_ptr s : inputs) self->print_symbol(self, s), OStream_printf(out, "\t");
  for (auto& r : rigid) self->print_symbol(self, r.first), OStream_printf(out, "\t");
  for (node_ptr s : states) self->print_symbol(self, s), OStream_printf(out, "\t");
  for (node_ptr s : combs) self->print_symbol(self, s), OStream_printf(out, "\t");
  OStream_printf(out, "\n");

  unsigned from, to;
  trace_plugin_range(self, &from, &to);
  TraceIter step = Trace_ith_iter(self->trace, from);
  for (unsigned d = from; d <= to && step != nullptr; ++d, step = TraceIter_get_next(step)) {
    if (d > 1) self->print_transition(self, static_cast<int>(d));
    OStream_printf(out, "Step%u\t", d);
    maybe_evaluate_defines(self, step);
    for (node_ptr s : inputs) print_value_or_dash(self, step, s), OStream_printf(out, "\t");
    // Taken from the pair collected up front, so the same value is repeated on each line.
    for (auto& r : rigid) self->print_symbol(self, r.second), OStream_printf(out, "\t");
    for (node_ptr s : states) print_value_or_dash(self, step, s), OStream_printf(out, "\t");
    for (node_ptr s : combs) print_value_or_dash(self, step, s), OStream_printf(out, "\t");
    OStream_printf(out, "\n");
  }
  return 0;
}

void trace_compact_init(TracePlugin_ptr self) {
  trace_plugin_init(self, "TRACE COMPACT PLUGIN - Shows the trace in a compact tabular fashion");
  OBJECT(self)->finalize = trace_plugin_finalize;
  self->action = trace_compact_action;
}

TracePlugin_ptr TraceCompact_create() {
  TracePlugin_ptr self = ALLOC(TracePlugin_TAG, 1);
  trace_compact_init(self);
  return self;
}

// ---------------------------------------------------------------------------
// Table

static void dashes(OStream_ptr out, size_t n) {
  for (size_t i = 0; i < n; ++i) OStream_printf(out, "-\t");
}

static int trace_table_column_action(TracePlugin_ptr self) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  std::vector<node_ptr> states = visible_symbols(self, state_mask(self));
  std::vector<node_ptr> combs = visible_symbols(self, state_input_mask(self));
  std::vector<node_ptr> inputs = visible_symbols(self, input_mask(self));
  auto rigid = visible_rigid(self);
  const size_t r = rigid.size(), a = states.size(), b = combs.size(), c = inputs.size();

  OStream_printf(out, "Name\t");
  for (auto& x : rigid) self->print_symbol(self, x.first), OStream_printf(out, "\t");
  for (node_ptr s : states) self->print_symbol(self, s), OStream_printf(out, "\t");
  for (node_ptr s : combs) self->print_symbol(self, s), OStream_printf(out, "\t");
  for (node_ptr s : inputs) self->print_symbol(self, s), OStream_printf(out, "\t");
  OStream_printf(out, "\n");

  unsigned from, to;
  trace_plugin_range(self, &from, &to);
  TraceIter step = Trace_ith_iter(self->trace, from);
  for (unsigned d = from; d <= to && step != nullptr; ++d, step = TraceIter_get_next(step)) {
    maybe_evaluate_defines(self, step);
    if (d > 1) {
      self->print_transition(self, static_cast<int>(d));
      OStream_printf(out, "\n");
    }
    // Compares with the trace's own first step, not the first printed one, so a range starting at
    // 3 still opens with lines C3 and I3.
    if (step != Trace_first_iter(self->trace)) {
      OStream_printf(out, "C%u\t", d);
      dashes(out, r + a);
      for (node_ptr s : combs) print_value_or_dash(self, step, s), OStream_printf(out, "\t");
      dashes(out, c);
      OStream_printf(out, "\n");
      OStream_printf(out, "I%u\t", d);
      dashes(out, r + a + b);
      for (node_ptr s : inputs) print_value_or_dash(self, step, s), OStream_printf(out, "\t");
      OStream_printf(out, "\n");
    }
    OStream_printf(out, "S%u\t", d);
    for (auto& x : rigid) self->print_symbol(self, x.second), OStream_printf(out, "\t");
    for (node_ptr s : states) print_value_or_dash(self, step, s), OStream_printf(out, "\t");
    dashes(out, b + c);
    OStream_printf(out, "\n");
  }
  return 0;
}

// Rows of symbols. A printout that starts after the first step gets no C
// and I columns for the transition into its first step, so header and rows
// stay aligned.
static int trace_table_row_action(TracePlugin_ptr self) {
  OStream_ptr out = TraceOpt_output_stream(self->opts);
  unsigned from, to;
  trace_plugin_range(self, &from, &to);
  // The steps are gathered first because each row below crosses the whole range, and the header
  // needs the same sequence.
  std::vector<TraceIter> steps;
  TraceIter step = Trace_ith_iter(self->trace, from);
  for (unsigned d = from; d <= to && step != nullptr; ++d, step = TraceIter_get_next(step)) {
    steps.push_back(step);
  }

  OStream_printf(out, "Step\t");
  for (size_t k = 0; k < steps.size(); ++k) {
    const unsigned d = from + static_cast<unsigned>(k);
    // Defines for the whole range are evaluated while the header is written, before any row reads
    // a value.
    maybe_evaluate_defines(self, steps[k]);
    if (k == 0) {
      OStream_printf(out, "S%u\t", d);
    } else {
      self->print_transition(self, static_cast<int>(d));
      // Each step after the first adds three columns, so three steps give S1 C2 I2 S2 C3 I3 S3.
      // The row loops below rely on this pattern.
      OStream_printf(out, "C%u\tI%u\tS%u\t", d, d, d);
    }
  }
  OStream_printf(out, "\n");

  for (auto& [app, val] : visible_rigid(self)) {
    self->print_symbol(self, app);
    OStream_printf(out, "\t");
    if (!steps.empty()) {
      self->print_symbol(self, val);
      for (size_t k = 1; k < steps.size(); ++k) {
        // Closes the previous state cell and puts dashes under C and I, as these values belong to
        // states only.
        OStream_printf(out, "\t-\t-\t");
        self->print_symbol(self, val);
      }
    }
    OStream_printf(out, "\n");
  }
  for (node_ptr s : visible_symbols(self, TRACE_ITER_SF_SYMBOLS)) {
    self->print_symbol(self, s);
    OStream_printf(out, "\t");
    if (!steps.empty()) {
      print_value_or_dash(self, steps[0], s);
      for (size_t k = 1; k < steps.size(); ++k) {
        OStream_printf(out, "\t-\t-\t");
        print_value_or_dash(self, steps[k], s);
      }
    }
    OStream_printf(out, "\n");
  }
  for (node_ptr s : visible_symbols(self, TRACE_ITER_SI_DEFINES)) {
    self->print_symbol(self, s);
    OStream_printf(out, "\t");
    // Each round writes a dash for the previous state, the value under C and a dash under I; the
    // dash after the loop fills the last state. With three steps that makes 3 + 3 + 1 = 7 cells.
    for (size_t k = 1; k < steps.size(); ++k) {
      OStream_printf(out, "-\t");
      print_value_or_dash(self, steps[k], s);
      OStream_printf(out, "\t-\t");
    }
    OStream_printf(out, "-\n");
  }
  for (node_ptr s : visible_symbols(self, TRACE_ITER_I_SYMBOLS)) {
    self->print_symbol(self, s);
    OStream_printf(out, "\t");
    for (size_t k = 1; k < steps.size(); ++k) {
      OStream_printf(out, "-\t-\t");
      print_value_or_dash(self, steps[k], s);
      OStream_printf(out, "\t");
    }
    OStream_printf(out, "-\n");
  }
  return 0;
}

// Any style other than the column one is printed by rows, in line with the description chosen in
// the init.
static int trace_table_action(TracePlugin_ptr self) {
  return self->flag == TRACE_TABLE_TYPE_COLUMN ? trace_table_column_action(self)
                                               : trace_table_row_action(self);
}

void trace_table_init(TracePlugin_ptr self, int style) {
  trace_plugin_init(self, style == TRACE_TABLE_TYPE_COLUMN
                              ? "TRACE TABLE PLUGIN - symbols on column"
                              : "TRACE TABLE PLUGIN - symbols on row");
  OBJECT(self)->finalize = trace_plugin_finalize;
  self->flag = style;
  self->action = trace_table_action;
}

TracePlugin_ptr TraceTable_create(int style) {
  TracePlugin_ptr self = ALLOC(TracePlugin_TAG, 1);
  trace_table_init(self, style);
  return self;
}

// ---------------------------------------------------------------------------
// Empty

static int trace_empty_action(TracePlugin_ptr) {
  return 0;
}

void trace_empty_init(TracePlugin_ptr self) {
  trace_plugin_init(self, "Empty Trace Plugin");
  OBJECT(self)->finalize = trace_plugin_finalize;
  self->action = trace_empty_action;
}

TracePlugin_ptr TraceEmpty_create() {
  TracePlugin_ptr self = ALLOC(TracePlugin_TAG, 1);
  trace_empty_init(self);
  return self;
}

void TraceEmpty_destroy(TracePlugin_ptr self) {
  TracePlugin_destroy(self);
}

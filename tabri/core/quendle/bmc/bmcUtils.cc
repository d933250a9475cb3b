/*
 * Normalises formulas for bounded model checking, registers a solver model as a trace, tests a
 * formula for past operators and prints theory lemmas grouped by the number of time steps they
 * span. The functions do not call one another and keep no state between calls: the purity test
 * builds its memo afresh, and so does the lemma printer its records. Managers and streams are
 * reached through the environment of the symbol table or encoder passed in.
 */
#include "tabri/core/quendle/bmc/bmcUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

// A formula not yet in the memo reads back as 0, so both answers have to be non-zero to differ
// from a miss.
enum : int { NOT_PURE = 1, PURE = 2 };

// Stores the answer per node, so a subformula shared by several parents is walked once. In G (p &
// O q) the O yields false, and the AND and the G pass it up. A null formula counts as pure and is
// not stored.
bool pure_future(node_ptr e, hash_ptr memo) {
  if (e == nullptr) return true;
  const int hit = NODE_TO_INT(static_cast<node_ptr>(find_assoc(memo, e)));
  if (hit != 0) return hit == PURE;
  const int kind = node_get_type(e);
  bool res;
  switch (kind) {
    // These kinds end the walk as pure; their operands are not looked at.
    case FAILURE:
    case ARRAY:
    case TWODOTS:
    case FALSE:
    case TRUE:
    case SELF:
    case ATOM:
    case NUMBER:
    case NEXT:
    case DOT:
    case NFUNCTION:
    case COUNT:
    case FLOOR:
    case CONST_ARRAY:
    case TYPEOF:
    case CAST_TO_UNSIGNED_WORD:
      res = true;
      break;
    // Only the right side is walked, since the left one names the context.
    case CONTEXT:
      res = pure_future(cdr(e), memo);
      break;
    case NOT:
    case X:
    case G:
    case F:
    case UMINUS:
      res = pure_future(car(e), memo);
      break;
    case S:
    case T:
    case Y:
    case Z:
    case H:
    case O:
      res = false;
      break;
    case CASE:
    case COLON:
    case IFTHENELSE:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case U:
    case V:
      res = pure_future(car(e), memo) && pure_future(cdr(e), memo);
      break;
    default:
      // Compares positions in the numbering of node kinds. A new kind placed inside one of these
      // ranges is taken as pure without a walk or a warning.
      if ((kind >= EQUAL && kind <= DIVIDE) || (kind >= NUMBER_UNSIGNED_WORD && kind <= EXTEND) ||
          (kind >= WAREAD && kind <= CAST_TOINT)) {
        res = true;
        break;
      }
      fprintf(stderr, "Warning: unknown node %d in brox_bmc_isPureFuture_aux\n", kind);
      res = pure_future(car(e), memo) && pure_future(cdr(e), memo);
  }
  insert_assoc(memo, e, NODE_FROM_INT(res ? PURE : NOT_PURE));
  return res;
}

// One lemma with its sort keys; timespan is its latest time minus its earliest.
struct Lemma {
  int position;
  node_ptr lemma;
  int timespan;
  int earliest;
};

}  // namespace

// The normaliser is destroyed before its result is converted, so the normalised node must not
// depend on the normaliser's lifetime.
node_ptr brox_bmc_make_nnf(SymbTable_ptr st, node_ptr e) {
  MasterCompilePredicateNormaliser_ptr pne = MasterCompilePredicateNormaliser_create(st);
  node_ptr normalised = MasterCompilePredicateNormaliser_normalise_expr(pne, e, true);
  MasterCompilePredicateNormaliser_destroy(pne);
  return Wff2Nnf(node_env_of(st), normalised);
}

int Brox_Bmc_Utils_extract_register_trace(SexpFsm_ptr fsm, BroxEnc_ptr enc, int type,
                                          const char* desc, int k) {
  Trace_ptr trace =
      Brox_create_trace_from_brox_model(enc, SexpFsm_get_symbols_list(fsm), type, desc, k);
  if (trace == nullptr) return -1;
  auto* traces = trace_env_trace_mgr(brox_enc_env(enc));
  return TraceMgr_register_trace(traces, trace);
}

bool Brox_Bmc_Utils_is_pure_future(node_ptr e) {
  hash_ptr memo = new_assoc();
  const bool res = pure_future(e, memo);
  free_assoc(memo);
  return res;
}

void brox_bmc_print_theory_lemmas(SymbTable_ptr st, node_ptr lemmas, int max_timespan) {
  KorvuEnv_ptr env = node_env_of(st);
  FILE* out = StreamMgr_get_output_stream(node_env_streams(env));
  if (lemmas == nullptr) {
    fprintf(out, "(no theory lemma available)\n");
    return;
  }
  auto* exprs = wff_env_expr_mgr(env);
  std::vector<Lemma> records;
  int position = 0;
  for (node_ptr l = lemmas; l != nullptr; l = cdr(l), ++position) {
    Set_t deps = Formula_GetDependenciesByType(st, car(l), nullptr, 15, true);
    int earliest = INT_MAX, latest = INT_MIN;
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr dep = static_cast<node_ptr>(Set_GetMember(deps, it));
      // Untimed dependencies have no part in the span. Timed ones at 2 and 5 give earliest 2 and
      // timespan 3.
      if (node_get_type(dep) != ATTIME) continue;
      const int t = ExprMgr_attime_get_time(exprs, dep);
      earliest = std::min(earliest, t);
      latest = std::max(latest, t);
    }
    Set_ReleaseSet(deps);
    // A lemma over no timed variable spans nothing and starts at time 0.
    if (earliest > latest) earliest = latest = 0;
    records.push_back({position, car(l), latest - earliest, earliest});
  }
  // std::sort is not stable, so the input position settles ties and keeps the output order
  // reproducible.
  std::sort(records.begin(), records.end(), [](const Lemma& a, const Lemma& b) {
    if (a.timespan != b.timespan) return a.timespan < b.timespan;
    if (a.earliest != b.earliest) return a.earliest < b.earliest;
    return a.position < b.position;
  });
  auto* printer = node_env_wff_printer(env);
  // Sorting made equal timespans adjacent, so one pass finds the groups. Spans 0, 0, 1, 3 with
  // max_timespan 1 dump two lemmas, then one, and skip the last with a count.
  for (size_t run = 0; run < records.size();) {
    size_t end = run;
    while (end < records.size() && records[end].timespan == records[run].timespan) ++end;
    const int count = static_cast<int>(end - run), span = records[run].timespan;
    if (span > max_timespan) {
      fprintf(out, "-- skipping %d lemmas with timespan = %d\n", count, span);
    } else {
      fprintf(out, "-- dumping %d lemmas with timespan = %d\n", count, span);
      for (size_t i = run; i < end; ++i) {
        // Numbers restart at 1 in each group and are not positions in the input list.
        fprintf(out, "%d: ", static_cast<int>(i - run) + 1);
        print_node(printer, out, records[i].lemma);
        fprintf(out, "\n");
      }
    }
    run = end;
  }
}

Prop_ptr brox_bmc_rewrite_ltl_prop(KorvuEnv_ptr, Prop_Rewriter_ptr rewriter, int) {
  return Prop_Rewriter_rewrite(rewriter);
}

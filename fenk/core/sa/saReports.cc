#include "fenk/core/sa/saReports.h"

#include <cstdlib>

#include "fenk/core/sa/TaskFile.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

MasterPrinter_ptr wff_printer(KorvuEnv_ptr env) {
  return static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
}

// The variable of a literal and its number of negations.
node_ptr strip_negations(node_ptr lit, int* negations) {
  *negations = 0;
  while (node_get_type(lit) == NOT) {
    ++*negations;
    lit = car(lit);
  }
  return lit;
}

void count_order(KorvuEnv_ptr env, size_t order, SaOrderCounters* counters) {
  if (order > SA_MAX_ORDER) {
    StreamMgr_print_output(node_env_streams(env), "\nWarning: prime implicants with order > %d\n\n",
                           SA_MAX_ORDER);
    return;
  }
  ++(*counters)[order];
}

int history_number(const SaCompareContext* ctx, node_ptr var) {
  char* text = sprint_node(wff_printer(ctx->env), var);
  const int n = TRAVINE_get_number_from_history(ctx->task, text);
  free(text);
  return n;
}

}  // namespace

void print_cutset(KorvuEnv_ptr env, const std::vector<node_ptr>& cutset, int index,
                  SaOrderCounters* counters) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "%d) -------------------------\n", index);
  for (node_ptr lit : cutset) {
    int negations = 0;
    node_ptr var = strip_negations(lit, &negations);
    StreamMgr_nprint_output(streams, wff_printer(env), "    %N = ", var);
    StreamMgr_print_output(streams, "%s\n", negations % 2 == 1 ? "FALSE" : "TRUE");
  }
  if (cutset.empty()) StreamMgr_print_output(streams, "    [cut set with no variables]\n");
  count_order(env, cutset.size(), counters);
  StreamMgr_print_output(streams, "\n");
}

void print_pi_order(KorvuEnv_ptr env, FILE* file, const SaOrderCounters& counters) {
  FILE* out = file != nullptr ? file : StreamMgr_get_output_stream(node_env_streams(env));
  int top = 0;
  for (int n = SA_MAX_ORDER; n >= 1; --n) {
    if (counters[n] > 0) {
      top = n;
      break;
    }
  }
  fprintf(out, "***************  STATISTICS  *************\n\n");
  fprintf(out, "%9s %15s %15s\n", "Order", "Number", "Cumul");
  int cumul = 0;
  for (int n = 0; n <= top; ++n) {
    cumul += counters[n];
    fprintf(out, "%9d %15d %15d\n", n, counters[n], cumul);
  }
  fprintf(out, "\n");
}

std::string generate_file_name(const char* prefix, int kind, int index) {
  std::string name = prefix != nullptr ? prefix : "";
  switch (kind) {
    case 0:
      name += "fault_cfg";
      break;
    case 1:
      name += "fmea_trace";
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  if (index >= 0) name += "_" + std::to_string(index);
  return name + ".trc";
}

int cut_cmp(node_ptr a, node_ptr b, const SaCompareContext* ctx) {
  int na = 0;
  int nb = 0;
  node_ptr va = strip_negations(a, &na);
  node_ptr vb = strip_negations(b, &nb);
  const bool neg_a = na > 0;
  const bool neg_b = nb > 0;
  if (neg_a != neg_b) return neg_a ? 1 : -1;
  return history_number(ctx, va) - history_number(ctx, vb);
}

int cutset_cmp(const std::vector<node_ptr>& a, const std::vector<node_ptr>& b,
               const SaCompareContext* ctx) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const int c = cut_cmp(a[i], b[i], ctx);
    if (c != 0) return c;
  }
  return 0;
}

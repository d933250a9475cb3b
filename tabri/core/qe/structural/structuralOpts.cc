#include <cstring>

#include "korvu/core/opt/OptsHandler.h"
#include "tabri/core/qe/structural/structuralElim.h"

namespace {

const char kCore[] = "qe.structural.core_engine";
const char kLowLevel[] = "qe.structural.low_level_enabled";
const char kAnalyze[] = "qe.structural.analyze_conjuncts_enabled";
const char kPreassert[] = "qe.structural.preassert_conjuncts_enabled";
const char kIncremental[] = "qe.structural.incrementality_enabled";
const char kInlining[] = "qe.structural.inlining_enabled";
const char kInliningValue[] = "qe.structural.inlining_value";
const char kGenBdds[] = "qe.structural.genbdds_enabled";
const char kSampling[] = "qe.structural.varsampling_enabled";
const char kDnf[] = "qe.structural.dnf_enabled";
const char kDagostino[] = "qe.structural.dagostino_enabled";
const char kAssert[] = "qe.structural.assert_conjuncts_enabled";

// The Boolean switches, in registration order after the core engine and
// around the inlining value.
struct Switch {
  const char* name;
  bool QeStructuralOptions::*field;
  bool value;  // default
};

const Switch kSwitches[] = {
    {kLowLevel, &QeStructuralOptions::low_level, true},
    {kAnalyze, &QeStructuralOptions::analyze_conjuncts, false},
    {kPreassert, &QeStructuralOptions::preassert_conjuncts, false},
    {kIncremental, &QeStructuralOptions::incrementality, false},
    {kInlining, &QeStructuralOptions::inlining, false},
    {kGenBdds, &QeStructuralOptions::generate_bdds, false},
    {kSampling, &QeStructuralOptions::variable_sampling, false},
    {kDnf, &QeStructuralOptions::dnf, false},
    {kDagostino, &QeStructuralOptions::dagostino, false},
    {kAssert, &QeStructuralOptions::assert_conjuncts, false},
};

// The letters of Qe_Structural_read_opts and the switch each one sets.
struct Letter {
  char letter;
  bool QeStructuralOptions::*field;
};

const Letter kLetters[] = {
    {'A', &QeStructuralOptions::analyze_conjuncts},
    {'P', &QeStructuralOptions::preassert_conjuncts},
    {'I', &QeStructuralOptions::incrementality},
    {'L', &QeStructuralOptions::inlining},
    {'B', &QeStructuralOptions::generate_bdds},
    {'D', &QeStructuralOptions::dnf},
    {'G', &QeStructuralOptions::dagostino},
    {'C', &QeStructuralOptions::assert_conjuncts},
};

}  // namespace

QeStructuralOptions* Qe_Structural_get_default(QeStructuralOptions* out, OptsHandler_ptr opts) {
  out->core_engine = QE_STRUCTURAL_HYBRID;
  out->hybrid = Qe_Hybrid_get_default();
  out->brox = Qe_Brox_get_default(opts);
  out->inlining_value = 0;
  for (const Switch& s : kSwitches) out->*s.field = s.value;
  return out;
}

QeStructuralOptions* Qe_Structural_get_opts(QeStructuralOptions* out, OptsHandler_ptr opts) {
  out->core_engine = OptsHandler_get_enum_option_value(opts, kCore);
  out->hybrid = Qe_Hybrid_get_opts(opts);
  out->brox = Qe_Brox_get_opts(opts);
  out->inlining_value = OptsHandler_get_int_option_value(opts, kInliningValue);
  for (const Switch& s : kSwitches) out->*s.field = OptsHandler_get_bool_option_value(opts, s.name);
  return out;
}

void Qe_Structural_read_opts(QeStructuralOptions* opts, const char* letters) {
  auto has = [&](char c) { return letters != nullptr && strchr(letters, c) != nullptr; };
  for (const Letter& l : kLetters) opts->*l.field = has(l.letter);
  opts->variable_sampling = false;
  opts->core_engine = has('H') ? QE_STRUCTURAL_HYBRID : QE_STRUCTURAL_BROX;
  const bool lw = has('E');
  opts->brox.algorithm = lw ? QE_BROX_LW : QE_BROX_ALLSMT;
  opts->brox.toplevel_propagation = lw;
  opts->brox.boolean_simplifications = lw;
  opts->brox.remove_redundant_constraints = false;
  opts->hybrid.threshold_enabled = has('T');
  opts->hybrid.backjumping = has('J');
}

void qe_structural_init_opts(OptsHandler_ptr opts) {
  static const Opts_EnumRec cores[] = {{"hybrid", QE_STRUCTURAL_HYBRID},
                                       {"brox", QE_STRUCTURAL_BROX}};
  if (!OptsHandler_register_enum_option(opts, kCore, "hybrid", cores, 2, true)) return;
  for (const Switch& s : kSwitches) {
    if (!OptsHandler_register_bool_option(opts, s.name, s.value, true)) return;
    if (s.name == kInlining && !OptsHandler_register_int_option(opts, kInliningValue, 0, true)) {
      return;
    }
  }
}

void qe_structural_quit_opts(OptsHandler_ptr opts) {
  OptsHandler_unregister_option(opts, kCore);
  OptsHandler_unregister_option(opts, kInliningValue);
  for (const Switch& s : kSwitches) OptsHandler_unregister_option(opts, s.name);
}

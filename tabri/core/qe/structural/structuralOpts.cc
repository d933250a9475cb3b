/*
 * Fills a QeStructuralOptions from fixed defaults, from the values an options handler holds, or
 * from a string of letters. The first two ways walk one table of member pointers, so they set the
 * same Boolean switches and differ only in where each value comes from. The letters use a second
 * table plus a few direct assignments. That third way edits a struct in place and leaves fields
 * such as low_level and inlining_value alone, so the struct must already be filled.
 */
#include <cstring>

#include "korvu/core/opt/OptsHandler.h"
#include "tabri/core/qe/qeOpt.h"
#include "tabri/core/qe/structural/structuralElim.h"

namespace {

// The Boolean switches and their defaults.
struct Switch {
  const char* name;
  bool QeStructuralOptions::*field;
  bool value;  // default
};

// A Boolean field of QeStructuralOptions without a row here would stay unset in both functions
// that walk this table.
const Switch kSwitches[] = {
    {QE_OPT_STRUCTURAL_LOW_LEVEL, &QeStructuralOptions::low_level, true},
    {QE_OPT_STRUCTURAL_ANALYZE, &QeStructuralOptions::analyze_conjuncts, false},
    {QE_OPT_STRUCTURAL_PREASSERT, &QeStructuralOptions::preassert_conjuncts, false},
    {QE_OPT_STRUCTURAL_INCREMENTAL, &QeStructuralOptions::incrementality, false},
    {QE_OPT_STRUCTURAL_INLINING, &QeStructuralOptions::inlining, false},
    {QE_OPT_STRUCTURAL_GENBDDS, &QeStructuralOptions::generate_bdds, false},
    {QE_OPT_STRUCTURAL_SAMPLING, &QeStructuralOptions::variable_sampling, false},
    {QE_OPT_STRUCTURAL_DNF, &QeStructuralOptions::dnf, false},
    {QE_OPT_STRUCTURAL_DAGOSTINO, &QeStructuralOptions::dagostino, false},
    {QE_OPT_STRUCTURAL_ASSERT, &QeStructuralOptions::assert_conjuncts, false},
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
  out->core_engine = OptsHandler_get_enum_option_value(opts, QE_OPT_STRUCTURAL_CORE);
  out->hybrid = Qe_Hybrid_get_opts(opts);
  out->brox = Qe_Brox_get_opts(opts);
  out->inlining_value = OptsHandler_get_int_option_value(opts, QE_OPT_STRUCTURAL_INLINING_VALUE);
  for (const Switch& s : kSwitches) out->*s.field = OptsHandler_get_bool_option_value(opts, s.name);
  return out;
}

// A switch whose letter is absent is turned off, not left as it was, and null letters count as
// none. For example, "HA" selects the hybrid core, sets analyze_conjuncts, clears the other
// switches of the table and, without 'E', picks QE_BROX_ALLSMT.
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

// The options of quantifier elimination: the engine and the settings of
// each engine, read by Qe_get_opts and the engines' own readers.
#ifndef TABRI_CORE_QE_QE_OPT_H
#define TABRI_CORE_QE_QE_OPT_H

#include "korvu/core/opt/OptTable.h"

// The family's options, in registration order (see
// korvu/core/opt/OptTable.h for the columns). The engines read them into
// their option records, so no row has accessors.
// clang-format off
#define QE_OPTIONS(X) \
  X(ENUM, QE_OPT_ENGINE, "qe.engine", "hybrid", true, qe_engines, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(ENUM, QE_OPT_BROX_ENGINE, "qe.brox.engine", "allsmt", true, qe_brox_algorithms, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_BROX_TOPLEVEL, "qe.brox.toplevel_propagation_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_BROX_BOOLEAN_SIMPLIFICATIONS, "qe.brox.boolean_simplifications_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_BROX_REMOVE_REDUNDANT, "qe.brox.remove_redundant_constraints_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_HYBRID_PARTITIONING, "qe.hybrid.partitioning_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_HYBRID_DAGOSTINO, "qe.hybrid.dagostino_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_HYBRID_THRESHOLD, "qe.hybrid.threshold_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(INT, QE_OPT_HYBRID_THRESHOLD_VALUE, "qe.hybrid.threshold_value", 300, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_HYBRID_BACKJUMPING, "qe.hybrid.backjumping_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(ENUM, QE_OPT_STRUCTURAL_CORE, "qe.structural.core_engine", "hybrid", true, qe_structural_cores, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_LOW_LEVEL, "qe.structural.low_level_enabled", true, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_ANALYZE, "qe.structural.analyze_conjuncts_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_PREASSERT, "qe.structural.preassert_conjuncts_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_INCREMENTAL, "qe.structural.incrementality_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_INLINING, "qe.structural.inlining_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(INT, QE_OPT_STRUCTURAL_INLINING_VALUE, "qe.structural.inlining_value", 0, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_GENBDDS, "qe.structural.genbdds_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_SAMPLING, "qe.structural.varsampling_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_DNF, "qe.structural.dnf_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_DAGOSTINO, "qe.structural.dagostino_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, QE_OPT_STRUCTURAL_ASSERT, "qe.structural.assert_conjuncts_enabled", false, true, NONE, NONE, NONE, NONE, NONE, NONE, NONE)
// clang-format on

OPT_TABLE_DECLARE(QE_OPTIONS)

// The rows of the table, for walks over every option of the family.
const OptRow* Qe_opt_rows(int* count);

#endif

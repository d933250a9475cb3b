/*
 * Maps a label type number to a concrete label or combinator and hands it back through its base
 * pointer, so callers can go on with the dispatched base calls alone. A BDD label is given the
 * encoding itself, its combinator just the encoding's environment, and a hybrid label neither.
 */
#include "tabri/core/automata/automata_label_creator.h"

#include <cstdio>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/invalid_code.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/automata.h"
#include "tabri/core/automata/labels/AutomataBddLabel.h"
#include "tabri/core/automata/labels/AutomataHybridLabel.h"

namespace {

KorvuEnv_ptr env_of(BddEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(enc));
}

}  // namespace

AutomataLabel_ptr automata_create_label(int label_type, BddEnc_ptr enc) {
  switch (label_type) {
    case AUTOMATA_BDD_LABEL:
      return AUTOMATA_LABEL(AutomataBddLabel_create(enc));
    case AUTOMATA_HYBRID_LABEL:
      return AUTOMATA_LABEL(AutomataHybridLabel_create());
    default:
      automata_error_unknown_label_type(node_env_error_mgr(env_of(enc)), label_type);
  }
}

AutomataLabel_ptr automata_create_label_from_expr(int label_type, BddEnc_ptr enc, node_ptr expr) {
  // Setting goes through the dispatched call rather than the field, so that a BDD label builds its
  // BDD together with the expression.
  AutomataLabel_ptr label = automata_create_label(label_type, enc);
  AutomataLabel_set_expr(label, expr);
  return label;
}

AutomataLabelCombinator_ptr automata_create_combinator(int label_type, BddEnc_ptr enc) {
  switch (label_type) {
    case AUTOMATA_BDD_LABEL:
      return AUTOMATA_LABEL_COMBINATOR(AutomataBddLabelCombinator_create(env_of(enc)));
    case AUTOMATA_HYBRID_LABEL:
      printf("Feature not available.");
      // The message has no newline, so it is flushed by hand before the next line stops the
      // program.
      fflush(stdout);
      UTIL_REACHED_INVALID_CODE();
    default:
      automata_error_unknown_label_type(node_env_error_mgr(env_of(enc)), label_type);
  }
}

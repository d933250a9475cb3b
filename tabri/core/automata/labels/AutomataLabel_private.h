// The label record and the routines subclasses chain to. A subclass sets
// the label type, overrides finalize (its clean-up, automata_label_deinit,
// free) and every operation it supports; the others stay abstract.
#ifndef TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_LABEL_PRIVATE_H
#define TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_LABEL_PRIVATE_H

#include "korvu/core/utils/object_private.h"
#include "tabri/core/automata/labels/AutomataLabel.h"

struct AutomataLabel_TAG {
  Object_TAG parent;

  int label_type;  // 0 BDD labels, 1 hybrid labels
  node_ptr expr;   // null when not known; not owned

  void (*set_expr)(AutomataLabel_ptr self, node_ptr expr);
  node_ptr (*get_expr)(AutomataLabel_ptr self);
  int (*get_label_type)(AutomataLabel_ptr self);
  bool (*is_sat)(AutomataLabel_ptr self);
  bool (*is_model)(AutomataLabel_ptr self, node_ptr letter);
  bool (*is_true)(AutomataLabel_ptr self);
  bool (*is_equivalent)(AutomataLabel_ptr self, AutomataLabel_ptr other);
  bool (*is_contained)(AutomataLabel_ptr self, AutomataLabel_ptr other);
  AutomataLabel_ptr (*intersection)(AutomataLabel_ptr self, AutomataLabel_ptr other);
  AutomataLabel_ptr (*union_)(AutomataLabel_ptr self, AutomataLabel_ptr other);
  AutomataLabel_ptr (*complement)(AutomataLabel_ptr self);
  Set_t (*get_support)(AutomataLabel_ptr self);
  AutomataLabel_ptr (*copy)(AutomataLabel_ptr self);
  void (*print_label)(AutomataLabel_ptr self, KorvuEnv_ptr env, FILE* file);
};

void automata_label_init(AutomataLabel_ptr self);
void automata_label_deinit(AutomataLabel_ptr self);
void automata_label_set_label_type(AutomataLabel_ptr self, int type);

#endif

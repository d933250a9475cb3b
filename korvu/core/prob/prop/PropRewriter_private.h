// The property rewriter's record and what variants chain to.
#ifndef KORVU_CORE_PROB_PROP_PROPREWRITER_PRIVATE_H
#define KORVU_CORE_PROB_PROP_PROPREWRITER_PRIVATE_H

#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/utils/EnvObject_private.h"

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

struct Prop_Rewriter_TAG {
  EnvObject_TAG parent;
  Prop_ptr prop;
  int method;
  int kind;
  SymbTable_ptr st;
  bool updated;
  SymbLayer_ptr layer;
  // The determinization variables of the rewritten property's Boolean
  // machines: declared while those are built, after the monitor layer has
  // been committed, so they get a layer of their own, committed afterwards.
  SymbLayer_ptr det_layer;
  void* enc;
  int fsm_types;
  bool monitors_visible;
  bool monitors_true;
  bool negate;
  Prop_ptr rewritten;
  FlatHierarchy_ptr hierarchy;
  Prop_ptr (*rewrite)(Prop_Rewriter_ptr self);
};

void prop_rewriter_init(Prop_Rewriter_ptr self, KorvuEnv_ptr env, Prop_ptr prop, int method,
                        int kind, int fsm_types, void* encoding);
// Stops the program when the original property was not updated; removes
// the monitor layer from the encodings the rewriter committed it to.
void prop_rewriter_deinit(Prop_Rewriter_ptr self);
// Whether the property gets monitor variables: an LTL or invariant property
// that needs rewriting, or any of them when turning LTL into invariants.
bool prop_rewriter_needs_monitors(Prop_Rewriter_ptr self);
// The rewrite, logged under the name who. keep_bounded_ops hands the
// formula to the rewriter unchanged; commit_more (or null) commits the
// monitor layer to further encodings after the rewriter's own.
Prop_ptr prop_rewriter_rewrite_as(Prop_Rewriter_ptr self, const char* who, bool keep_bounded_ops,
                                  void (*commit_more)(Prop_Rewriter_ptr self, const char* layer));

#endif

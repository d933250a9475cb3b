// The protocol of the formula rewriters: walkers that rewrite a property
// whose temporal parts read inputs or next() over fresh monitor variables.
#ifndef KORVU_CORE_WFF_REWRITERS_WFF_REWRITER_BASE_H
#define KORVU_CORE_WFF_REWRITERS_WFF_REWRITER_BASE_H

#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/utils/NodeList.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct WffRewriterBase_TAG* WffRewriterBase_ptr;
#define WFF_REWRITER_BASE(x) (reinterpret_cast<WffRewriterBase_ptr>(x))

// Rewrite methods: a monitor stands for its subformula now (0) or one step
// later (1).
enum WffRewriteMethod { WFF_REWRITE_METHOD_STANDARD = 0, WFF_REWRITE_METHOD_DEADLOCK_FREE = 1 };
// Rewriting kinds: only inputs and next() (0), or also invariant shapes (1).
enum WffRewriterExpectedProperty {
  WFF_REWRITER_REWRITE_INPUT_NEXT = 0,
  WFF_REWRITER_LTL_2_INVAR = 1
};
// Codes of a rewritten formula, as bits.
enum {
  WFF_CODE_CURRENT = 1,
  WFF_CODE_INPUT = 2,
  WFF_CODE_NEXT = 4,
  WFF_CODE_TEMPORAL = 8,
};

struct WffRewriteMemo;

// One rewriting: its parameters and the monitors made so far, as Pairs
// (monitor name, replaced subformula) in rewriting order. Rewriters that
// define monitors of their own declare them in layer and constrain them in
// fh. memo, when set, keeps the rewritten form and code of each subformula
// rewritten, so that one shared by many parents is rewritten once.
struct WffRewrite {
  SymbTable_ptr st;
  WffRewriteMethod method;
  int spec_type;
  NodeList_ptr monitors;
  SymbLayer_ptr layer;
  FlatHierarchy_ptr fh;
  WffRewriteMemo* memo = nullptr;
};

// The memo of a rewriting, for whoever sets WffRewrite::memo.
WffRewriteMemo* WffRewriteMemo_create();
void WffRewriteMemo_destroy(WffRewriteMemo* memo);

struct WffRewriterBase_TAG {
  NodeWalker_TAG __parent__;
  int (*rewrite_formula)(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr);
  bool (*is_rewriting_needed)(WffRewriterBase_ptr self, SymbTable_ptr st,
                              WffRewriterExpectedProperty kind, node_ptr expr, node_ptr context);
};

void wff_rewriter_base_init(WffRewriterBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                            size_t num, bool handle_null);
void wff_rewriter_base_deinit(WffRewriterBase_ptr self);
void wff_rewriter_base_copy_aux(const WffRewriterBase_ptr self, WffRewriterBase_ptr copy);
int WffRewriterBase_rewrite_formula(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr);
bool WffRewriterBase_is_rewriting_needed(WffRewriterBase_ptr self, SymbTable_ptr st,
                                         WffRewriterExpectedProperty kind, node_ptr expr,
                                         node_ptr context);
// For subformulas: this rewriter when it handles the kind, else the master.
int wff_rewriter_base_throw_rewrite_formula(WffRewriterBase_ptr self, WffRewrite* rw,
                                            node_ptr* expr);
bool wff_rewriter_base_throw_is_rewriting_needed(WffRewriterBase_ptr self, SymbTable_ptr st,
                                                 WffRewriterExpectedProperty kind, node_ptr expr,
                                                 node_ptr context);

// A fresh monitor standing for subformula (as the rewrite method wants it),
// the pair remembered in rw.
node_ptr master_wff_rewriter_create_substitution(WffRewriterBase_ptr self, WffRewrite* rw,
                                                 node_ptr subformula);

// Rewrites the two operands of a binary operator; when one reads inputs or
// next() beside a temporal one, a monitor stands for it. The code of the
// pair.
int wff_rewriter_core_rewrite_operands(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* l,
                                       node_ptr* r);

NodeWalker_ptr WffRewriterCore_create(KorvuEnv_ptr env);
void WffRewriterCore_destroy(NodeWalker_ptr self);
void wff_rewriter_core_init(WffRewriterBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                            size_t num, bool handle_null);

#endif

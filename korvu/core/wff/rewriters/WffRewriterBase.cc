// The rewriter protocol and the dispatch of subformulas.

#include "korvu/core/wff/rewriters/WffRewriterBase.h"

#include <unordered_map>
#include <utility>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

static void wff_rewriter_base_finalize(Object_ptr object, void*) {
  wff_rewriter_base_deinit(WFF_REWRITER_BASE(object));
  MMfree(object);
}

static Object_ptr wff_rewriter_base_copy(const Object_ptr object) {
  WffRewriterBase_ptr copy = ALLOC(WffRewriterBase_TAG, 1);
  wff_rewriter_base_copy_aux(WFF_REWRITER_BASE(object), copy);
  return OBJECT(copy);
}

void wff_rewriter_base_init(WffRewriterBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                            size_t num, bool handle_null) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, handle_null);
  OBJECT(self)->finalize = wff_rewriter_base_finalize;
  OBJECT(self)->copy = wff_rewriter_base_copy;
  self->rewrite_formula = nullptr;
  self->is_rewriting_needed = nullptr;
}

void wff_rewriter_base_deinit(WffRewriterBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

void wff_rewriter_base_copy_aux(const WffRewriterBase_ptr self, WffRewriterBase_ptr copy) {
  node_walker_copy_aux(NODE_WALKER(self), NODE_WALKER(copy));
  copy->rewrite_formula = self->rewrite_formula;
  copy->is_rewriting_needed = self->is_rewriting_needed;
}

int WffRewriterBase_rewrite_formula(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr) {
  return self->rewrite_formula(self, rw, expr);
}

bool WffRewriterBase_is_rewriting_needed(WffRewriterBase_ptr self, SymbTable_ptr st,
                                         WffRewriterExpectedProperty kind, node_ptr expr,
                                         node_ptr context) {
  return self->is_rewriting_needed(self, st, kind, expr, context);
}

// The registered rewriter that handles the node; a node none handles fails
// the command.
static WffRewriterBase_ptr handler_of(WffRewriterBase_ptr self, node_ptr expr) {
  if (NodeWalker_can_handle(NODE_WALKER(self), expr)) return self;
  MasterNodeWalker_ptr master = NODE_WALKER(self)->master;
  if (master != nullptr) {
    for (ListIter_ptr it = NodeList_get_first_iter(master->walkers); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(master->walkers, it));
      if (NodeWalker_can_handle(w, expr)) return WFF_REWRITER_BASE(w);
    }
  }
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "Error: no compatible wff rewriter found for expression:\n");
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N\n", expr);
  StreamMgr_nprint_error(streams, node_env_sexp_printer(env), "%N", expr);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

struct WffRewriteMemo {
  std::unordered_map<node_ptr, std::pair<node_ptr, int>> done;
};

WffRewriteMemo* WffRewriteMemo_create() {
  return new WffRewriteMemo;
}

void WffRewriteMemo_destroy(WffRewriteMemo* memo) {
  delete memo;
}

// A subformula's rewriting depends on the subformula alone, and a monitor
// made for it serves every later occurrence, so a subformula met again
// takes the form and code it was rewritten to the first time: the expanded
// body of a chain of defines naming the previous one twice is rewritten
// once per node, where it was rewritten once per path.
int wff_rewriter_base_throw_rewrite_formula(WffRewriterBase_ptr self, WffRewrite* rw,
                                            node_ptr* expr) {
  node_ptr e = *expr;
  if (rw->memo == nullptr || e == nullptr) {
    return WffRewriterBase_rewrite_formula(handler_of(self, e), rw, expr);
  }
  auto known = rw->memo->done.find(e);
  if (known != rw->memo->done.end()) {
    *expr = known->second.first;
    return known->second.second;
  }
  const int code = WffRewriterBase_rewrite_formula(handler_of(self, e), rw, expr);
  rw->memo->done.emplace(e, std::make_pair(*expr, code));
  return code;
}

bool wff_rewriter_base_throw_is_rewriting_needed(WffRewriterBase_ptr self, SymbTable_ptr st,
                                                 WffRewriterExpectedProperty kind, node_ptr expr,
                                                 node_ptr context) {
  return WffRewriterBase_is_rewriting_needed(handler_of(self, expr), st, kind, expr, context);
}

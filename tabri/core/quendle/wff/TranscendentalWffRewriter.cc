#include "tabri/core/quendle/wff/TranscendentalWffRewriter.h"

#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/rewriters/WffRewriterBase.h"
#include "korvu/core/wff/wff.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"

namespace {

constexpr int kInputOrNext = WFF_CODE_INPUT | WFF_CODE_NEXT;

int rewrite(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr) {
  if (*expr == nullptr) return WFF_CODE_CURRENT;
  const int kind = node_get_type(*expr);
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  if (kind == PI_CONST) return WFF_CODE_CURRENT;
  if (kind <= TRANSCENDENTAL_FIRST_KIND || kind > PI_CONST) {
    fprintf(StreamMgr_get_error_stream(node_env_streams(env)),
            "Error: %s:%d:%s: unexpected operator of type %d\n", __FILE__, __LINE__, __func__,
            kind);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  node_ptr base = car(*expr);
  const int d = wff_rewriter_base_throw_rewrite_formula(self, rw, &base);
  if (kind != POW_FUN) {
    *expr = NodeMgr_find_node(nodes, kind, base, nullptr);
    return d;
  }
  node_ptr exponent = cdr(*expr);
  int e = wff_rewriter_base_throw_rewrite_formula(self, rw, &exponent);
  int b = d;
  // A temporal operand beside one that reads inputs or next(): the latter
  // is watched by a monitor so that the two can be combined.
  if ((b & kInputOrNext) != 0 && e == WFF_CODE_TEMPORAL) {
    base = master_wff_rewriter_create_substitution(self, rw, base);
    b = WFF_CODE_CURRENT;
  } else if ((e & kInputOrNext) != 0 && b == WFF_CODE_TEMPORAL) {
    exponent = master_wff_rewriter_create_substitution(self, rw, exponent);
    e = WFF_CODE_CURRENT;
  }
  *expr = NodeMgr_find_node(nodes, kind, base, exponent);
  if (b == e) return b;
  if (b == WFF_CODE_TEMPORAL || e == WFF_CODE_TEMPORAL) return WFF_CODE_TEMPORAL;
  const int code = (b | e) & kInputOrNext;
  if (code == 0) UTIL_REACHED_INVALID_CODE();
  return code;
}

bool is_rewriting_needed(WffRewriterBase_ptr, SymbTable_ptr st, WffRewriterExpectedProperty kind,
                         node_ptr expr, node_ptr context) {
  switch (kind) {
    case WFF_REWRITER_LTL_2_INVAR:
      return true;
    case WFF_REWRITER_REWRITE_INPUT_NEXT: {
      node_ptr flat = CompileSvc_flatten_sexp_expand_define(st, expr, context);
      Set_t deps = CompileSvc_get_dependencies(st, flat, nullptr, VFT_NEXT | VFT_INPUT, true);
      const bool needed = !Set_IsEmpty(deps);
      Set_ReleaseSet(deps);
      return needed;
    }
  }
  fprintf(stdout, "Unrecognized rewriting of expected input property");
  UTIL_REACHED_INVALID_CODE();
}

void finalize(Object_ptr object, void*) {
  wff_rewriter_base_deinit(WFF_REWRITER_BASE(object));
  MMfree(object);
}

Object_ptr copy(const Object_ptr object) {
  WffRewriterBase_ptr res = ALLOC(WffRewriterBase_TAG, 1);
  wff_rewriter_base_copy_aux(WFF_REWRITER_BASE(object), res);
  return OBJECT(res);
}

}  // namespace

NodeWalker_ptr TranscendentalWffRewriter_create(KorvuEnv_ptr env) {
  WffRewriterBase_ptr self = ALLOC(WffRewriterBase_TAG, 1);
  wff_rewriter_base_init(self, env, "Wff rewriter transcendental", TRANSCENDENTAL_FIRST_KIND,
                         TRANSCENDENTAL_KINDS_NUM, true);
  OBJECT(self)->finalize = finalize;
  OBJECT(self)->copy = copy;
  self->rewrite_formula = rewrite;
  self->is_rewriting_needed = is_rewriting_needed;
  return NODE_WALKER(self);
}

void TranscendentalWffRewriter_destroy(NodeWalker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TranscendentalWffRewriterPkg_init(KorvuEnv_ptr env) {
  WffPkg_register_rewriter(env, TranscendentalWffRewriter_create);
}

void TranscendentalWffRewriterPkg_quit(KorvuEnv_ptr env) {
  WffPkg_unregister_rewriter(env, TranscendentalWffRewriter_create);
}

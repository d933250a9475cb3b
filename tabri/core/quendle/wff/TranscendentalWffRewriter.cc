/*
 * Rewrites formulas headed by a transcendental function by handing the operands to the base or
 * core rewriter and putting the same function back on top of the results.
 * TranscendentalWffRewriter_create builds the walker on the core rewriter and plugs in only this
 * local walk. The package functions add that constructor to the environment's rewriter list and
 * take it out again.
 */
#include "tabri/core/quendle/wff/TranscendentalWffRewriter.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/rewriters/WffRewriterBase.h"
#include "korvu/core/wff/wff.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"

namespace {

// The functions' own walk; the rest (reading whether a rewriting is
// needed, copying, finalizing) is the core rewriter's.
int rewrite(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr) {
  // An empty expression and the constant pi have no operands, so both are left as they are.
  if (*expr == nullptr) return WFF_CODE_CURRENT;
  const int kind = node_get_type(*expr);
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  if (kind == PI_CONST) return WFF_CODE_CURRENT;
  // PI_CONST has already returned, so the kinds that go on lie strictly between
  // TRANSCENDENTAL_FIRST_KIND and PI_CONST.
  if (kind <= TRANSCENDENTAL_FIRST_KIND || kind > PI_CONST) {
    fprintf(StreamMgr_get_error_stream(node_env_streams(env)),
            "Error: %s:%d:%s: unexpected operator of type %d\n", __FILE__, __LINE__, __func__,
            kind);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  node_ptr base = car(*expr);
  if (kind != POW_FUN) {
    // The callee updates base through its pointer, so the node must be rebuilt after the call, and
    // the operand's code becomes the code of the whole function.
    const int code = wff_rewriter_base_throw_rewrite_formula(self, rw, &base);
    *expr = NodeMgr_find_node(nodes, kind, base, nullptr);
    return code;
  }
  node_ptr exponent = cdr(*expr);
  const int code = wff_rewriter_core_rewrite_operands(self, rw, &base, &exponent);
  *expr = NodeMgr_find_node(nodes, kind, base, exponent);
  return code;
}

}  // namespace

NodeWalker_ptr TranscendentalWffRewriter_create(KorvuEnv_ptr env) {
  WffRewriterBase_ptr self = ALLOC(WffRewriterBase_TAG, 1);
  wff_rewriter_core_init(self, env, "Wff rewriter transcendental", TRANSCENDENTAL_FIRST_KIND,
                         TRANSCENDENTAL_KINDS_NUM, true);
  // Only this hook is local; wff_rewriter_core_init sets up the rest.
  self->rewrite_formula = rewrite;
  return NODE_WALKER(self);
}

void TranscendentalWffRewriter_destroy(NodeWalker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TranscendentalWffRewriterPkg_init(KorvuEnv_ptr env) {
  WffPkg_register_rewriter(env, TranscendentalWffRewriter_create);
}

void TranscendentalWffRewriterPkg_quit(KorvuEnv_ptr env) {
  // Must name the same constructor as the registration.
  WffPkg_unregister_rewriter(env, TranscendentalWffRewriter_create);
}

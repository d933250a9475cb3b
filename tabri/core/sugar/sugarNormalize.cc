#include "tabri/core/sugar/sugarNormalize.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

normalized_psl_ptr normalized_psl_create() {
  normalized_psl_ptr self = ALLOC(normalized_psl, 1);
  self->ltl = nullptr;
  self->ltls = lsCreate();
  self->psl = lsCreate();
  self->new_symbols = lsCreate();
  return self;
}

void normalized_psl_set_ltl(normalized_psl_ptr self, node_ptr ltl) {
  self->ltl = ltl;
}
node_ptr normalized_psl_get_ltl(normalized_psl_ptr self) {
  return self == nullptr ? nullptr : self->ltl;
}
void normalized_psl_set_ltls(normalized_psl_ptr self, lsList ltls) {
  self->ltls = ltls;
}
void normalized_psl_add_ltls(normalized_psl_ptr self, node_ptr ltl) {
  lsNewEnd(self->ltls, ltl, nullptr);
}
lsList normalized_psl_get_ltls(normalized_psl_ptr self) {
  return self == nullptr ? nullptr : self->ltls;
}
void normalized_psl_set_psl(normalized_psl_ptr self, lsList psl) {
  self->psl = psl;
}
void normalized_psl_add_psl(normalized_psl_ptr self, PslNode_ptr psl) {
  lsNewEnd(self->psl, psl, nullptr);
}
lsList normalized_psl_get_psl(normalized_psl_ptr self) {
  return self == nullptr ? nullptr : self->psl;
}
void normalized_psl_set_new_symbols(normalized_psl_ptr self, lsList symbols) {
  self->new_symbols = symbols;
}
void normalized_psl_add_new_symbol(normalized_psl_ptr self, node_ptr symbol) {
  lsNewEnd(self->new_symbols, symbol, nullptr);
}
lsList normalized_psl_get_new_symbols(normalized_psl_ptr self) {
  return self == nullptr ? nullptr : self->new_symbols;
}

int PslNode_print(FILE* out, MasterPrinter_ptr printer, PslNode_ptr expr) {
  return print_node(printer, out, PslNode_convert_to_node_ptr(expr));
}

bool psl_node_is_suffix_expression(PslNode_ptr expr) {
  if (expr == nullptr) return false;
  const PslOp op = psl_node_get_op(expr);
  return op == PSL_PIPEMINUSGT || op == PSL_DIAMONDMINUSGT || op == PSL_PIPEEQGT;
}

PslNode_ptr psl_node_suffix_expression_get_premise(PslNode_ptr expr) {
  return psl_node_get_left(psl_node_get_left(expr));
}

PslNode_ptr psl_node_suffix_expression_get_consequence(PslNode_ptr expr) {
  return psl_node_get_right(psl_node_get_left(expr));
}

node_ptr psl_conv_new_node(NodeMgr_ptr nm, PslOpConvType type, PslOp op, node_ptr left,
                           node_ptr right) {
  KorvuEnv_ptr env = node_env_of(nm);
  const int converted = psl_conv_op(env, type, op);
  if (type == PSL2PSL) return psl_new_node(nm, converted, left, right);
  if (type == PSL2SMV) return NodeMgr_find_node(nm, converted, left, right);
  // The conversion type is chosen by the translation's own code, never by
  // input: any other value is a programming error.
  StreamMgr_print_error(node_env_streams(env), "psl_conv_new_node: undefined type %d\n",
                        static_cast<int>(type));
  UTIL_REACHED_INVALID_CODE();
}

/*
 * Walks an expression depth-first and calls a visitor before and after the children of a node. A
 * classifier says which children to follow, and the visitor's answer lets the walk go on, skip the
 * children or end. Both are function pointers of the walker: init sets a default classifier but
 * leaves visit null, so a visitor must be set before the first walk. The pending nodes lie on an
 * explicit stack, so deep nesting costs heap memory and not call stack.
 */
#include "tabri/core/time/BaseNodeWalker.h"

#include <cstdio>
#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/parser/formulaLeaves.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr int kFirstKind = 100;
constexpr size_t kKinds = 173;

// The transcendental functions: one argument, except pow; PI is a leaf.
constexpr int kSin = 5241, kExp = 5245, kPow = 5246, kAsin = 5247, kSqrt = 5250, kPi = 5251;

struct Entry {
  node_ptr node;
  int code;
  int state;  // 0 no child pushed, 1 the left one, 2 the right one
};

}  // namespace

void base_node_walker_init(BaseNodeWalker_ptr self, KorvuEnv_ptr env, const char* name) {
  node_walker_init(NODE_WALKER(self), env, name, kFirstKind, kKinds, false);
  self->get_children_code = base_node_walker_get_children_code;
  self->visit = nullptr;
}

void base_node_walker_deinit(BaseNodeWalker_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

int base_node_walker_get_children_code(node_ptr node) {
  if (node == nullptr) return BNW_NO_CHILD;
  const int kind = node_get_type(node);
  // The kind of pow lies between the two ranges, so it falls through to its own test and gets both
  // children.
  if ((kind >= kSin && kind <= kExp) || (kind >= kAsin && kind <= kSqrt)) return BNW_LEFT;
  if (kind == kPow) return BNW_BOTH;
  // The readers' common leaves and those beyond them.
  static constexpr NodeKindSet leaves =
      NodeKindSet::of(parser_is_formula_leaf) |
      NodeKindSet{CLOCK, UWCONST, SWCONST, ITYPE, TIME, PLUS_INFINITY};
  if (kind == kPi || leaves.has(kind)) return BNW_NO_CHILD;
  // The shared operators and the walker's own: model sections, predicates,
  // probabilistic properties, timed and call kinds.
  static constexpr NodeKindSet left =
      NodeKindSet::of(node_kind_is_unary_temporal) | node_kinds_unary_operator |
      NodeKindSet{TRANS, INIT,   INVAR,      PRED,       PREDS_LIST, MIRROR,
                  FLOOR, TYPEOF, TIME_UNTIL, TIME_SINCE, X_TILDE,    Y_TILDE};
  static constexpr NodeKindSet both =
      node_kinds_binary_operator |
      NodeKindSet{PSYNTH_PROB, KLTL_PROB,   DEFINE_PROPERTY,       CASE,    COLON,  IFTHENELSE,
                  NFUNCTION,   CONST_ARRAY, CAST_TO_UNSIGNED_WORD, AT_NEXT, AT_LAST};
  if (left.has(kind)) return BNW_LEFT;
  if (both.has(kind)) return BNW_BOTH;
  switch (kind) {
    case CONTEXT:
      // A CONTEXT without a context and the last cell of a CONS list have a null child; leaving it
      // out spares the visitor a call with null.
      return car(node) != nullptr ? BNW_BOTH : BNW_RIGHT;
    case CONS:
      return cdr(node) != nullptr ? BNW_BOTH : BNW_LEFT;
    default:
      // A kind added to the readers later fails the command, not the
      // program.
      return BNW_UNKNOWN;
  }
}

void BaseNodeWalker_walk(BaseNodeWalker_ptr self, node_ptr expr) {
  if (expr == nullptr) return;
  auto code_of = [self](node_ptr n) {
    const int code = self->get_children_code(n);
    if (code == BNW_UNKNOWN) {
      ErrorMgr_rpterr(node_env_error_mgr(node_env_of(self)), "unhandled node type: %d\n",
                      node_get_type(n));
    }
    return code;
  };
  std::vector<Entry> stack;
  stack.push_back({expr, code_of(expr), 0});
  // For other kinds a null child is pushed too. The default classifier treats it as a leaf, so the
  // visitor must be ready for a null node.
  auto push = [&](node_ptr child) { stack.push_back({child, code_of(child), 0}); };
  while (!stack.empty()) {
    Entry& top = stack.back();
    if (top.state == 0) {
      const int res = self->visit(self, top.node, BNW_BEFORE);
      if (res == BNW_STOP) return;
      if (top.code == BNW_NO_CHILD || res == BNW_SKIP) {
        // Skipping the children also leaves out the visit after the node, and stopping leaves out
        // those of its open ancestors.
        const int after = res == BNW_SKIP ? BNW_CONTINUE : self->visit(self, top.node, BNW_AFTER);
        stack.pop_back();
        if (after == BNW_STOP) return;
      } else if ((top.code & BNW_LEFT) != 0) {
        // Set before the push, which may move the stack's storage and leave top dangling.
        top.state = 1;
        push(car(top.node));
      } else {
        top.state = 2;
        push(cdr(top.node));
      }
    } else if (top.state == 1 && (top.code & BNW_RIGHT) != 0) {
      top.state = 2;
      push(cdr(top.node));
    } else {
      const int after = self->visit(self, top.node, BNW_AFTER);
      stack.pop_back();
      if (after == BNW_STOP) return;
    }
  }
}

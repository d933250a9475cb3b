// A scope in which new nodes take the line of a construct, or a given line.
#ifndef KORVU_CORE_NODE_NODE_LINE_SCOPE_H
#define KORVU_CORE_NODE_NODE_LINE_SCOPE_H

#include "korvu/core/node/node.h"

// While it lives, new nodes take the line of a construct (when it has one)
// instead of wherever the scanner stopped: the nodes made to check the
// construct, and the errors about them, name the line the user wrote.
class NodeLineScope {
 public:
  explicit NodeLineScope(node_ptr construct) : saved_(korvu_yylineno) {
    if (construct != nullptr && node_get_lineno(construct) > 0) {
      korvu_yylineno = node_get_lineno(construct);
    }
  }
  // The given line, whatever it is (0 for a node that has none).
  explicit NodeLineScope(int line) : saved_(korvu_yylineno) { korvu_yylineno = line; }
  ~NodeLineScope() { korvu_yylineno = saved_; }
  NodeLineScope(const NodeLineScope&) = delete;
  NodeLineScope& operator=(const NodeLineScope&) = delete;

 private:
  int saved_;
};

#endif

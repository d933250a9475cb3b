// The node kinds of the contract language kyv, 7550-7586. The reader builds
// declarations and iterators of these kinds (children as noted); everything
// else in a parse tree is made of core kinds. 7550 is never built: it only
// opens the range the contract-language walkers serve.
#ifndef TESK_CORE_PARSER_TESK_NODE_KINDS_H
#define TESK_CORE_PARSER_TESK_NODE_KINDS_H

enum TeskNodeKind {
  TESK_NODE_FIRST = 7550,
  TESK_COMPONENT = 7551,               // name, cons(interface decls, refinement section)
  TESK_PORT = 7552,                    // name, type
  TESK_PARAMETER = 7553,               // name, type or function type
  TESK_TIMER = 7554,                   // name, formula after "time elapsed since"
  TESK_DELAY = 7555,                   // name, cons(first formula, second formula)
  TESK_CONTRACT = 7556,                // name, cons(assumption, guarantee)
  TESK_SUB = 7557,                     // instance name (or ARRAY(name, n)), component type
  TESK_CONNECTION = 7558,              // target name, source formula
  TESK_REFINEDBY = 7559,               // contract name or parametric header, refiners
  TESK_CHANGE = 7560,                  // built by no production; known to the printer
  TESK_PROVIDED = 7561,                // TESK_OPERATION, nil
  TESK_REQUIRED = 7562,                // TESK_OPERATION, nil
  TESK_OPERATION = 7563,               // name, cons(parameter ports, return type)
  TESK_VOID = 7564,                    // nil, nil (no line)
  TESK_DIRECTED_PORT = 7565,           // direction number in place of a child, TESK_PORT
  TESK_CONSTRAINT = 7566,              // formula, nil
  TESK_SYSTEM = 7567,                  // component name or nil, nil
  TESK_REFINEMENT = 7568,              // refinement declarations, nil
  TESK_ASYNC_REFINEMENT = 7569,        // refinement declarations, nil
  TESK_REQUIRES_DISCRETE_TIME = 7570,  // nil, nil
  TESK_REQUIRES_HYBRID_TIME = 7571,    // nil, nil
  TESK_REQUIRES_TIMED = 7572,          // nil, nil
  TESK_CONSISTENCY = 7573,             // property name, refinedby items
  TESK_POSSIBILITY = 7574,             // property name, cons(formula, refinedby items)
  TESK_ENTAILMENT = 7575,              // property name, cons(formula, refinedby items)
  TESK_SUB_ARRAY = 7576,             // cons(instance, type), ARRAY_TYPE(TWODOTS(0, size), BOOLEAN)
  TESK_PARAM_CONNECTION = 7577,      // cons(target, source), guard / for clause / DOT(guard, for)
  TESK_PARAM_ASSIGNMENT = 7578,      // EQDEF(parameter, constant), nil or ranges
  TESK_PARAM_SUB = 7579,             // TESK_SUB or TESK_SUB_ARRAY, guard or nil
  TESK_PARAM_PORT = 7580,            // TESK_DIRECTED_PORT or TESK_PARAMETER, guard or nil
  TESK_PARAM_ASSUMPTIONS = 7581,     // formula, nil
  TESK_COUNT_ITERATOR = 7582,        // formulas, range
  TESK_BIG_OR = 7583,                // formula, range
  TESK_BIG_AND = 7584,               // formula, range
  TESK_PARAM_REFINEDBY_BODY = 7585,  // contract name or cons(name, guard), range / for / nil
  TESK_PARAM_CONTRACT = 7586,        // cons(contract name, header), cons(assumption, guarantee)
  TESK_NODE_LAST = 7586,
};

// The number of kinds the contract-language walkers serve (7550-7586).
#define TESK_NODE_KINDS_NUM (TESK_NODE_LAST - TESK_NODE_FIRST + 1)

// Port directions, stored as the left child of TESK_DIRECTED_PORT nodes and
// in the component types' direction tables.
enum TeskPortDirection {
  TESK_DIRECTION_NONE_SET = 0,
  TESK_DIRECTION_INPUT = 2,
  TESK_DIRECTION_OUTPUT = 3,
  TESK_DIRECTION_NONE = 4,
};

#endif

// The node kinds of quantifier elimination.
#ifndef TABRI_CORE_QE_QE_KINDS_H
#define TABRI_CORE_QE_QE_KINDS_H

enum QeKind {
  QE_FIRST_KIND = 3500,  // not a node kind of its own
  QE_EXISTS = 3501,      // left: cons list of the quantified variables; right: the body
  QE_KEEP = 3502,        // left: the marked sub-expression
  QE_BDD = 3503,         // left: a referenced BDD
  QE_KINDS_NUM = 4,
};

#endif

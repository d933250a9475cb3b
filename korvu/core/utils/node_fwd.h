// Opaque names for the expression nodes and their master printer, so the
// lowest layer can pass them around (and print them through hooks) without
// depending on the node package.
#ifndef KORVU_CORE_UTILS_NODE_FWD_H
#define KORVU_CORE_UTILS_NODE_FWD_H

typedef struct node_TAG* node_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;

#endif

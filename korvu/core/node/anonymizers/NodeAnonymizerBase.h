// Anonymizers: replace the identifiers of expressions by generated names and
// remember the correspondence in both directions, so that a model or a trace
// can be handed out without its names and answers mapped back. The
// subclasses decide what an identifier is. The map can be written to a text
// file and read back.
#ifndef KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_BASE_H
#define KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_BASE_H

#include <cstdint>
#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/BiMap.h"

typedef struct NodeAnonymizerBase_TAG* NodeAnonymizerBase_ptr;

#define NODE_ANONYMIZER_BASE(x) (reinterpret_cast<NodeAnonymizerBase_ptr>(x))

// Destroys any anonymizer through its finalize operation.
void NodeAnonymizerBase_destroy(NodeAnonymizerBase_ptr self);

// The anonymous name of an identifier, made on first request; returns 0.
int NodeAnonymizerBase_map(NodeAnonymizerBase_ptr self, node_ptr id, const char* prefix);
// Stores the pair as given, without looking for an earlier pair; returns 0.
int NodeAnonymizerBase_force_map(NodeAnonymizerBase_ptr self, node_ptr id, node_ptr anonymous);

// The expression with every identifier anonymized (null for null).
node_ptr NodeAnonymizerBase_map_expr(NodeAnonymizerBase_ptr self, node_ptr expr);
// The plain expression of an anonymized one; an identifier that was never
// produced maps back to null.
node_ptr NodeAnonymizerBase_map_back(NodeAnonymizerBase_ptr self, node_ptr expr);

bool NodeAnonymizerBase_is_id_original(NodeAnonymizerBase_ptr self, node_ptr id);
bool NodeAnonymizerBase_is_id_anonymous(NodeAnonymizerBase_ptr self, node_ptr id);
uint64_t NodeAnonymizerBase_get_map_size(NodeAnonymizerBase_ptr self);
bool NodeAnonymizerBase_is_map_empty(NodeAnonymizerBase_ptr self);

// The map file: a header line, then "plain:anonymous" per pair in insertion
// order. Printing returns the result of printing the last anonymous
// identifier (0 for an empty map). Reading returns 0 on success and 1 on an
// error: a malformed line leaves the map unchanged, a conflicting pair stops
// the merge below.
int NodeAnonymizerBase_print_map(NodeAnonymizerBase_ptr self, FILE* stream);
int NodeAnonymizerBase_read_map_from_stream(NodeAnonymizerBase_ptr self, FILE* stream);

// Merges the pairs of a bimap in its insertion order: 0 on success, 1 at the
// first pair that conflicts with the map (the pairs before it stay).
int NodeAnonymizer_read_map_from_bimap(NodeAnonymizerBase_ptr self, BiMap_ptr bimap);

#endif

// The node manager's record, for tests and for the package start-up.
#ifndef KORVU_CORE_NODE_NODE_MGR_PRIVATE_H
#define KORVU_CORE_NODE_NODE_MGR_PRIVATE_H

#include <cstdint>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/EnvObject_private.h"

// A chunk is this many node cells; the first only links the chunk list.
enum { NODE_CHUNK_CELLS = 1023 };

struct NodeMgr_TAG {
  EnvObject_TAG __parent__;
  uint64_t allocated;  // cells handed out since creation
  uint64_t count;      // nodes in the hash-consing table
  uint64_t memory;     // bytes of chunks obtained so far
  node_ptr* buckets;
  node_ptr chunks;
  node_ptr free_list;
  uint32_t size;        // number of buckets
  uint8_t prime_index;  // index of the next size in the prime table
};

#endif

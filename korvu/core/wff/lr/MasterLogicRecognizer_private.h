// Logic recognizer records, for recognizers of later layers.
#ifndef KORVU_CORE_WFF_LR_MASTER_LOGIC_RECOGNIZER_PRIVATE_H
#define KORVU_CORE_WFF_LR_MASTER_LOGIC_RECOGNIZER_PRIVATE_H

#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/lr/MasterLogicRecognizer.h"

// Lays out the recognizer records and declares the functions that set them up and run them. Each
// record begins with its parent's record, which must stay the first member so that a pointer to
// the whole can be cast to the parent and back. The master adds a cache of classes, and a
// recognizer adds a pointer to the function that classifies its expressions.
struct MasterLogicRecognizer_TAG {
  MasterNodeWalker_TAG __parent__;
  hash_ptr cache;  // key node to class
};

struct LogicRecognizerBase_TAG {
  NodeWalker_TAG __parent__;
  // Held per object, so a derived recognizer can install its own function;
  // logic_recognizer_core_recognize has the matching signature.
  LogicType (*recognize)(LogicRecognizerBase_ptr self, node_ptr expression, node_ptr context);
};

struct LogicRecognizerCore_TAG {
  LogicRecognizerBase_TAG __parent__;
};

void logic_recognizer_base_init(LogicRecognizerBase_ptr self, KorvuEnv_ptr env, const char* name,
                                int low, size_t num);
void logic_recognizer_core_init(LogicRecognizerCore_ptr self, KorvuEnv_ptr env, const char* name,
                                int low, size_t num);
LogicType logic_recognizer_core_recognize(LogicRecognizerBase_ptr self, node_ptr expression,
                                          node_ptr context);

LogicType master_logic_recognizer_recognize(MasterLogicRecognizer_ptr self, node_ptr expression,
                                            node_ptr context);
LogicType master_logic_recognizer_lookup_cache(MasterLogicRecognizer_ptr self, node_ptr key);
void master_logic_recognizer_insert_cache(MasterLogicRecognizer_ptr self, node_ptr key,
                                          LogicType type);
// The cache key of (expression, context).
node_ptr master_logic_recognizer_key(MasterLogicRecognizer_ptr self, node_ptr expression,
                                     node_ptr context);

#endif

// Classification of expressions by logic: propositional, with next, LTL,
// CTL, or unknown. A compound's class is the largest of its parts'.
#ifndef KORVU_CORE_WFF_LR_MASTER_LOGIC_RECOGNIZER_H
#define KORVU_CORE_WFF_LR_MASTER_LOGIC_RECOGNIZER_H

#include <cstddef>

#include "korvu/core/node/NodeWalker.h"

// Names the classes an expression can fall into and declares the calls that create a master
// recognizer, ask it about an expression in a context, and merge two classes. The enumerators rise
// from EXP_NONE to EXP_ERROR, and taking the larger of two classes depends on that order: EXP_NEXT
// (2) beside EXP_LTL (3) gives EXP_LTL, and EXP_ERROR (5) outweighs the rest.
typedef enum LogicType_TAG {
  EXP_NONE = 0,
  EXP_SIMPLE = 1,
  EXP_NEXT = 2,
  EXP_LTL = 3,
  EXP_CTL = 4,
  EXP_ERROR = 5,
} LogicType;

typedef struct MasterLogicRecognizer_TAG* MasterLogicRecognizer_ptr;
typedef struct LogicRecognizerBase_TAG* LogicRecognizerBase_ptr;
typedef struct LogicRecognizerCore_TAG* LogicRecognizerCore_ptr;

// These casts check nothing at run time, so the caller must already know the real type of the
// object.
#define MASTER_LOGIC_RECOGNIZER(x) (reinterpret_cast<MasterLogicRecognizer_ptr>(x))
#define LOGIC_RECOGNIZER_BASE(x) (reinterpret_cast<LogicRecognizerBase_ptr>(x))

MasterLogicRecognizer_ptr MasterLogicRecognizer_create(KorvuEnv_ptr env);
MasterLogicRecognizer_ptr MasterLogicRecognizer_create_with_default_recognizers(KorvuEnv_ptr env);
void MasterLogicRecognizer_destroy(MasterLogicRecognizer_ptr self);
LogicType MasterLogicRecognizer_recognize(MasterLogicRecognizer_ptr self, node_ptr expression,
                                          node_ptr context);
LogicType MasterLogicRecognizer_merge(LogicType a, LogicType b);

LogicType LogicRecognizerBase_recognize(LogicRecognizerBase_ptr self, node_ptr expression,
                                        node_ptr context);
LogicRecognizerCore_ptr LogicRecognizerCore_create(KorvuEnv_ptr env);

#endif

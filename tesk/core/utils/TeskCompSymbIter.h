// Iteration over chosen layers and kinds of the symbols of a component type.
// Callers iterate with: create; while not is_end: element, next; destroy.
#ifndef TESK_CORE_UTILS_TESK_COMP_SYMB_ITER_H
#define TESK_CORE_UTILS_TESK_COMP_SYMB_ITER_H

#include <cstdint>
#include <vector>

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "tesk/core/TeskComponent.h"

// Layer mask bits, in the order the layers are visited.
enum {
  TESK_ITER_LAYER_INTERFACE = 1,
  TESK_ITER_LAYER_INTERNAL = 2,
  TESK_ITER_LAYER_REFINEMENT = 4,
  TESK_ITER_LAYER_SUB_COMPONENTS = 8,
};

// Kind mask bits: 1 or 2 ports, 4 parameters, 8 defines, 16 the local
// variables of a refinement.
enum {
  TESK_ITER_PORTS = 3,
  TESK_ITER_PARAMETERS = 4,
  TESK_ITER_PORTS_AND_PARAMETERS = 7,
  TESK_ITER_DEFINES = 8,
  TESK_ITER_ALL = 15,
  TESK_ITER_REFINEMENT_VARS = 16,
};

typedef struct TeskCompSymbIter_TAG {
  TeskComponent_ptr component;
  SymbTable_ptr st;
  SymbLayer_ptr layer;  // null at the end
  uint32_t layer_mask;  // layers still to visit
  uint32_t kind_mask;
  uint32_t layer_kinds;  // the symbol kinds of the layer iteration
  SymbLayerIter* iter;   // owned
} TeskCompSymbIter;
typedef TeskCompSymbIter* TeskCompSymbIter_ptr;

TeskCompSymbIter_ptr TeskCompSymbIter_create(TeskComponent_ptr component, uint32_t layer_mask,
                                             uint32_t kind_mask);
bool TeskCompSymbIter_is_end(const TeskCompSymbIter_ptr self);
node_ptr TeskCompSymbIter_element(const TeskCompSymbIter_ptr self);
void TeskCompSymbIter_next(TeskCompSymbIter_ptr self);
void TeskCompSymbIter_destroy(TeskCompSymbIter_ptr self);
// The symbols the iteration visits, collected first: a caller may then
// change the symbol table, or leave through the error manager, with no
// iterator left behind.
std::vector<node_ptr> TeskCompSymbIter_symbols(TeskComponent_ptr component, uint32_t layer_mask,
                                               uint32_t kind_mask);

#endif

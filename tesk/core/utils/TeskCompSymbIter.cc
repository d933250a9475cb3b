#include "tesk/core/utils/TeskCompSymbIter.h"

#include "korvu/core/compile/symb_table/SymbCache.h"
#include "korvu/core/utils/util.h"

namespace {

struct LayerBit {
  uint32_t bit;
  const char* name;
};

// The visiting order of the layers.
constexpr LayerBit kLayers[] = {
    {TESK_ITER_LAYER_INTERFACE, TESK_COMPONENT_INTERFACE_LAYER},
    {TESK_ITER_LAYER_INTERNAL, TESK_COMPONENT_INTERNAL_LAYER},
    {TESK_ITER_LAYER_REFINEMENT, TESK_COMPONENT_REFINEMENT_LAYER},
    {TESK_ITER_LAYER_SUB_COMPONENTS, TESK_SUB_COMPONENTS_LAYER},
};

uint32_t layer_kinds_of(uint32_t kind_mask) {
  uint32_t kinds = STT_NONE;
  if ((kind_mask & 3) != 0) kinds |= STT_STATE_VAR | STT_INPUT_VAR | STT_VARIABLE_ARRAY;
  if ((kind_mask & 4) != 0) kinds |= STT_FROZEN_VAR | STT_FUNCTION | STT_VARIABLE_ARRAY;
  if ((kind_mask & 8) != 0) kinds |= STT_DEFINE;
  if ((kind_mask & 16) != 0) kinds |= STT_STATE_VAR | STT_VARIABLE_ARRAY;
  return kinds;
}

// Variable arrays are both ports and parameters: a frozen one is a
// parameter, any other a port.
bool selected(const TeskCompSymbIter_ptr self, node_ptr sym) {
  if (!SymbTable_is_symbol_variable_array(self->st, sym)) return true;
  // Refinement variables take every array of their layer.
  if ((self->kind_mask & 16) != 0) return true;
  const bool frozen = SymbTable_is_symbol_frozen_var_array(self->st, sym);
  const uint32_t ppk = self->kind_mask & 7;
  if ((ppk & 4) == 0) return !frozen;  // ports only
  if (ppk == 4) return frozen;         // parameters only
  return true;                         // ports and parameters
}

// Moves the layer iterator to the first selected symbol at or after it.
void skip_unselected(TeskCompSymbIter_ptr self) {
  while (!SymbLayer_iter_is_end(self->layer, self->iter) &&
         !selected(self, SymbLayer_iter_get_symbol(self->layer, self->iter))) {
    SymbLayer_iter_next(self->layer, self->iter);
  }
}

// Takes the next selected layer that still has a selected symbol, clearing
// the bit of each layer left behind; no layer is the end.
void advance_layer(TeskCompSymbIter_ptr self) {
  self->layer = nullptr;
  for (const LayerBit& lb : kLayers) {
    if ((self->layer_mask & lb.bit) == 0) continue;
    self->layer_mask &= ~lb.bit;
    SymbLayer_ptr layer = SymbTable_get_layer(self->st, lb.name);
    if (layer == nullptr) continue;
    self->layer = layer;
    SymbLayer_gen_iter(layer, self->iter, self->layer_kinds);
    skip_unselected(self);
    if (!SymbLayer_iter_is_end(layer, self->iter)) return;
    self->layer = nullptr;
  }
}

}  // namespace

TeskCompSymbIter_ptr TeskCompSymbIter_create(TeskComponent_ptr component, uint32_t layer_mask,
                                             uint32_t kind_mask) {
  TeskCompSymbIter_ptr self = ALLOC(TeskCompSymbIter, 1);
  self->component = component;
  self->st = TeskComponent_get_symb_table(component);
  self->layer = nullptr;
  self->layer_mask = layer_mask;
  self->kind_mask = kind_mask;
  self->layer_kinds = layer_kinds_of(kind_mask);
  self->iter = ALLOC(SymbLayerIter, 1);
  if (self->st != nullptr && self->layer_kinds != STT_NONE) advance_layer(self);
  return self;
}

bool TeskCompSymbIter_is_end(const TeskCompSymbIter_ptr self) {
  return self->layer == nullptr;
}

node_ptr TeskCompSymbIter_element(const TeskCompSymbIter_ptr self) {
  if (self->layer == nullptr) return nullptr;
  return SymbLayer_iter_get_symbol(self->layer, self->iter);
}

void TeskCompSymbIter_next(TeskCompSymbIter_ptr self) {
  if (self->layer == nullptr) return;
  SymbLayer_iter_next(self->layer, self->iter);
  skip_unselected(self);
  if (SymbLayer_iter_is_end(self->layer, self->iter)) advance_layer(self);
}

void TeskCompSymbIter_destroy(TeskCompSymbIter_ptr self) {
  FREE(self->iter);
  FREE(self);
}

std::vector<node_ptr> TeskCompSymbIter_symbols(TeskComponent_ptr component, uint32_t layer_mask,
                                               uint32_t kind_mask) {
  std::vector<node_ptr> symbols;
  TeskCompSymbIter_ptr it = TeskCompSymbIter_create(component, layer_mask, kind_mask);
  for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
    symbols.push_back(TeskCompSymbIter_element(it));
  }
  TeskCompSymbIter_destroy(it);
  return symbols;
}

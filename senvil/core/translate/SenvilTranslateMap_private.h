// The map records and the init/deinit the composed map chains to.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_MAP_PRIVATE_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_MAP_PRIVATE_H

#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/object_private.h"
#include "senvil/core/translate/SenvilTranslateMap.h"

struct SenvilTranslateMap_TAG {
  Object_TAG parent;
  hash_ptr forward[3];   // per kind: source -> destination
  hash_ptr backward[3];  // per kind: destination -> source
  void* (*get_dst)(SenvilTranslateMap_ptr self, void* object, int kind);
  void* (*get_src)(SenvilTranslateMap_ptr self, void* object, int kind);
};

struct SenvilTranslateCompMap_TAG {
  SenvilTranslateMap_TAG parent;
  int count;
  SenvilTranslateMap_ptr* maps;  // chain order, not owned
};

void senvil_translate_map_init(SenvilTranslateMap_ptr self);
void senvil_translate_map_deinit(SenvilTranslateMap_ptr self);

#endif

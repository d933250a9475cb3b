// The abstract encoding and its committed layers.

#include "korvu/core/enc/base/BaseEnc.h"

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/enc/base/BaseEnc_private.h"
#include "korvu/core/utils/util.h"

namespace {

// Must run after a change to committed_layers; the next request for the names then rebuilds the
// array. It frees the array only, and the strings it points to belong to the layers.
void drop_names(BaseEnc_ptr self) {
  if (self->layer_names != nullptr) {
    array_free(self->layer_names);
    self->layer_names = nullptr;
  }
}

// Deletes the object as a plain BaseEnc record. A subclass with a larger record must install its
// own finalizer, as bool_enc_client_init does, so that delete sees the right type.
void base_enc_finalize(Object_ptr object, void*) {
  BaseEnc_ptr self = BASE_ENC(object);
  base_enc_deinit(self);
  delete self;
}

SymbLayer_ptr layer_at(ListIter_ptr iter, NodeList_ptr list) {
  return SYMB_LAYER(NodeList_get_elem_at(list, iter));
}

// A layer leaving the symbol table leaves this encoding first, through the
// subclass's own removal, so nothing here outlives it.
void detach_removed_layer(void* client, SymbLayer_ptr layer) {
  BaseEnc_ptr self = BASE_ENC(client);
  NODE_LIST_FOREACH(self->committed_layers, iter) {
    if (layer_at(iter, self->committed_layers) == layer) {
      // The removal changes the list being walked, so the loop must be left straight afterwards.
      // Going through BaseEnc_remove_layer makes a subclass free what it built for the layer.
      BaseEnc_remove_layer(self, SymbLayer_get_name(layer));
      return;
    }
  }
}

}  // namespace

// Sets up the base part and installs the base operations. A subclass calls this first and
// overwrites finalize, commit_layer and remove_layer afterwards; in the opposite order its own
// would be lost.
void base_enc_init(BaseEnc_ptr self, SymbTable_ptr symb_table) {
  env_object_init(ENV_OBJECT(self), EnvObject_get_environment(ENV_OBJECT(symb_table)));
  self->symb_table = symb_table;
  self->committed_layers = NodeList_create();
  self->layer_names = nullptr;
  OBJECT(self)->finalize = base_enc_finalize;
  self->commit_layer = base_enc_commit_layer;
  self->remove_layer = base_enc_remove_layer;
  SymbTable_add_layer_watcher(symb_table, detach_removed_layer, self);
}

// The watcher goes first, so the symbol table can no longer call into an encoding that is being
// taken apart. Layers still committed are told that they leave, which balances
// SymbLayer_committed_to_enc.
void base_enc_deinit(BaseEnc_ptr self) {
  SymbTable_remove_layer_watcher(self->symb_table, self);
  NODE_LIST_FOREACH(self->committed_layers, iter) {
    SymbLayer_removed_from_enc(layer_at(iter, self->committed_layers));
  }
  NodeList_destroy(self->committed_layers);
  drop_names(self);
  env_object_deinit(ENV_OBJECT(self));
}

// Inserts the layer in front of the first one that it must precede, or at the end if there is
// none, so the list stays in the order set by SymbLayer_must_insert_before. It does not look for a
// layer already present; BaseEnc_commit_layers makes that test beforehand.
void base_enc_commit_layer(BaseEnc_ptr self, const char* layer_name) {
  SymbLayer_ptr layer = SymbTable_get_layer(self->symb_table, layer_name);
  SymbLayer_committed_to_enc(layer);
  NodeList_ptr list = self->committed_layers;
  ListIter_ptr iter = NodeList_get_first_iter(list);
  while (!ListIter_is_end(iter) && !SymbLayer_must_insert_before(layer, layer_at(iter, list))) {
    iter = ListIter_get_next(iter);
  }
  if (ListIter_is_end(iter)) {
    NodeList_append(list, reinterpret_cast<node_ptr>(layer));
  } else {
    NodeList_insert_before(list, iter, reinterpret_cast<node_ptr>(layer));
  }
  drop_names(self);
}

void base_enc_remove_layer(BaseEnc_ptr self, const char* layer_name) {
  SymbLayer_ptr layer = SymbTable_get_layer(self->symb_table, layer_name);
  NodeList_ptr list = self->committed_layers;
  NODE_LIST_FOREACH(list, iter) {
    if (layer_at(iter, list) == layer) {
      NodeList_remove_elem_at(list, iter);
      SymbLayer_removed_from_enc(layer);
      // The iterator stood on the element just removed, so the walk cannot go on from it.
      break;
    }
  }
  drop_names(self);
}

void BaseEnc_destroy(BaseEnc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SymbTable_ptr BaseEnc_get_symb_table(const BaseEnc_ptr self) {
  return self->symb_table;
}

TypeChecker_ptr BaseEnc_get_type_checker(const BaseEnc_ptr self) {
  return SymbTable_get_type_checker(self->symb_table);
}

// Compares names and not pointers, by a linear walk of the list.
bool BaseEnc_layer_occurs(const BaseEnc_ptr self, const char* layer_name) {
  NODE_LIST_FOREACH(self->committed_layers, iter) {
    if (strcmp(SymbLayer_get_name(layer_at(iter, self->committed_layers)), layer_name) == 0) {
      return true;
    }
  }
  return false;
}

// This is the encoding's own list and not a copy: callers must neither change nor destroy it, and
// a commit or removal alters it under them.
NodeList_ptr BaseEnc_get_committed_layers(const BaseEnc_ptr self) {
  return self->committed_layers;
}

// Builds the array on the first request and keeps it until drop_names runs, so repeated calls
// between two changes return the same array.
const array_t* BaseEnc_get_committed_layer_names(BaseEnc_ptr self) {
  if (self->layer_names == nullptr) {
    self->layer_names =
        array_alloc(const char*, static_cast<int>(NodeList_get_length(self->committed_layers)));
    NODE_LIST_FOREACH(self->committed_layers, iter) {
      array_insert_last(const char*, self->layer_names,
                        SymbLayer_get_name(layer_at(iter, self->committed_layers)));
    }
  }
  return self->layer_names;
}

void BaseEnc_commit_layer(BaseEnc_ptr self, const char* layer_name) {
  self->commit_layer(self, layer_name);
}

void BaseEnc_remove_layer(BaseEnc_ptr self, const char* layer_name) {
  self->remove_layer(self, layer_name);
}

// The test is made again for each name, so a name given twice is committed and counted once.
int BaseEnc_commit_layers(BaseEnc_ptr self, const array_t* layer_names) {
  int count = 0;
  array_t* names = const_cast<array_t*>(layer_names);
  for (int i = 0; i < array_n(names); ++i) {
    const char* name = array_fetch(const char*, names, i);
    if (!BaseEnc_layer_occurs(self, name)) {
      BaseEnc_commit_layer(self, name);
      ++count;
    }
  }
  return count;
}

int BaseEnc_commit_layers_list(BaseEnc_ptr self, NodeList_ptr layers) {
  int count = 0;
  NODE_LIST_FOREACH(layers, iter) {
    const char* name = SymbLayer_get_name(SYMB_LAYER(NodeList_get_elem_at(layers, iter)));
    if (!BaseEnc_layer_occurs(self, name)) {
      BaseEnc_commit_layer(self, name);
      ++count;
    }
  }
  return count;
}

// The names must not be the array returned by BaseEnc_get_committed_layer_names for the same
// encoding, because the first removal frees that array while this loop still reads it.
int BaseEnc_remove_layers(BaseEnc_ptr self, const array_t* layer_names) {
  int count = 0;
  array_t* names = const_cast<array_t*>(layer_names);
  for (int i = 0; i < array_n(names); ++i) {
    const char* name = array_fetch(const char*, names, i);
    if (BaseEnc_layer_occurs(self, name)) {
      BaseEnc_remove_layer(self, name);
      ++count;
    }
  }
  return count;
}

// What the analyses of the package share: the layers of fresh real state
// variables a check adds to the SMT encoder's symbol table and its
// encodings for its own duration.
#ifndef TABRI_CORE_HASDEL_HASDEL_INT_H
#define TABRI_CORE_HASDEL_HASDEL_INT_H

#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"

typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct BaseEnc_TAG* BaseEnc_ptr;

// Created in the SMT encoder's table (class "Artifacts Class"), the
// variables declared with declare, then committed to the Boolean, BDD and
// SMT encodings; remove takes it out of them in the opposite order and off
// the table.
class HasdelArtifactLayer {
 public:
  HasdelArtifactLayer(KorvuEnv_ptr env, const char* name);
  ~HasdelArtifactLayer() { remove(); }
  HasdelArtifactLayer(const HasdelArtifactLayer&) = delete;
  HasdelArtifactLayer& operator=(const HasdelArtifactLayer&) = delete;

  // A real (an integer) state variable named fresh from base.
  node_ptr declare_real(const char* base);
  node_ptr declare_integer(const char* base);
  void commit();
  void remove();
  SymbLayer_ptr layer() const { return layer_; }
  SymbTable_ptr table() const { return st_; }

 private:
  KorvuEnv_ptr env_;
  const char* name_;
  SymbTable_ptr st_;
  SymbLayer_ptr layer_;
  std::vector<BaseEnc_ptr> encs_;
  bool committed_ = false;
};

#endif

// What the model writers share: the writing context, the expression
// pipeline, the constraint writer, the constants section, the PSL comments
// and the daggifier passes.
#ifndef KORVU_CORE_COMPILE_COMPILE_WRITE_PRIVATE_H
#define KORVU_CORE_COMPILE_COMPILE_WRITE_PRIVATE_H

#include <cstdio>
#include <vector>

#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/NodeList.h"

struct ModelWriterContext {
  SymbTable_ptr st;
  FILE* out;
  bool force_flattening;
  const char* fsm_name;
  SymbLayer_ptr det_layer;
  const array_t* layer_names;
  FlatHierarchy_ptr hierarchy;
  void* enc;
  void* anonymizer;
  void* bool_fsm;
  NodeList_ptr layers;
  hash_ptr dag_info;
  hash_ptr dag_defines;
  hash_ptr define_chain_cache;
};

struct CompileWriter {
  KorvuEnv_ptr env;
  NodeMgr_ptr nmgr;
  MasterPrinter_ptr printer;
  MasterNormalizer_ptr normalizer;
  ModelWriterContext* ctx;
  // The restricted writer keeps only the hierarchy's variables and what
  // depends on them alone.
  bool restricted;
};
using W = CompileWriter;

W compile_writer_of(KorvuEnv_ptr env, ModelWriterContext* ctx);

node_ptr compile_get_rid_of_define_chain(const W& w, node_ptr e);
node_ptr compile_rewrite_expr(const W& w, node_ptr e);
void compile_print_expr(const W& w, node_ptr e);
std::vector<node_ptr> compile_split(node_ptr e);
// The disjuncts of an urgent constraint: the flatteners chain them in OR
// nodes whose last (or first) operand is absent.
std::vector<node_ptr> compile_split_disjuncts(node_ptr e);
// Writes each disjunct as an URGENT section of its own (the reader disjoins
// them again); false when there is none.
bool compile_write_urgent_split(const W& w, node_ptr e);
node_ptr compile_unwrap_context(const W& w, node_ptr e);
void compile_write_flatten_expr(const W& w, const char* keyword, node_ptr e);
bool compile_write_flatten_expr_split(const W& w, const char* keyword, node_ptr e);
void compile_write_flatten_psl(const W& w, node_ptr list);
// PSL properties cannot be rewritten by the writers: warn (naming what the
// writer does, "flattening" or "booleanization") and copy them as comments.
void compile_write_psl_as_comments(const W& w, const char* what);
bool compile_write_constants(const W& w);

// The count pass over everything the writer prints; with a determinization
// layer also over the Boolean form of the properties.
void compile_create_dag_info_from_hierarchy(const W& w);
void compile_visit_dag_defines(KorvuEnv_ptr env, FILE* out, hash_ptr defines,
                               NodeAnonymizerBase_ptr anonymizer);
void compile_print_dag_statistics(const W& w);

#endif

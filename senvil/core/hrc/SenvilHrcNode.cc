/*
 * Keeps a module's hybrid sections beside an embedded base node, and builds a hierarchy of such
 * nodes from a parse tree. Generic destroy and copy calls reach this code through two function
 * pointers stored at initialisation. The parse-tree builder belongs to the core; it calls back
 * here to create a node, to file a section and to recognise a type. One list macro drives the
 * creation, copying and freeing of the section lists, so the three stay in step.
 */
#include "senvil/core/hrc/SenvilHrcNode.h"

#include "korvu/core/compile/compileHrc.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/hrc/SenvilHrcNode_private.h"
#include "senvil/core/parser/SenvilNodeKinds.h"

namespace {

void senvil_hrc_node_finalize(Object_ptr object, void*) {
  senvil_hrc_node_deinit(SENVIL_HRC_NODE(object));
  FREE(object);
}

// Copies the base part first, then the hybrid fields. The list objects are duplicated, so adding
// to the copy leaves the original alone, while the expressions inside are shared.
Object_ptr senvil_hrc_node_copy(const Object_ptr object) {
  SenvilHrcNode_ptr self = SENVIL_HRC_NODE(object);
  SenvilHrcNode_ptr copy = ALLOC(SenvilHrcNode_TAG, 1);
  hrc_node_copy_aux(HRC_NODE(self), HRC_NODE(copy));
  copy->event_var = self->event_var;
#define SENVIL_HRC_COPY(field) copy->field = Olist_copy(self->field);
  SENVIL_HRC_LISTS(SENVIL_HRC_COPY)
#undef SENVIL_HRC_COPY
  return OBJECT(copy);
}

// The list passed in must not be the one already held: that one is destroyed before the pointer is
// stored.
void replace(Olist_ptr* field, Olist_ptr list) {
  Olist_destroy(*field);
  *field = list;
}

}  // namespace

void senvil_hrc_node_init(SenvilHrcNode_ptr self, KorvuEnv_ptr env) {
  hrc_node_init(HRC_NODE(self), env);
  self->event_var = nullptr;
#define SENVIL_HRC_INIT(field) self->field = Olist_create();
  // An absent section is an empty list, not null, so the adders and iterators need no null check.
  SENVIL_HRC_LISTS(SENVIL_HRC_INIT)
#undef SENVIL_HRC_INIT
  OBJECT(self)->finalize = senvil_hrc_node_finalize;
  // Set after hrc_node_init so that these pointers are the ones that remain. The copy pointer also
  // serves as the type mark tested by SenvilHrcNode_is_hybrid.
  OBJECT(self)->copy = senvil_hrc_node_copy;
}

// Releases in the reverse order of init: the lists first, the base part last. The record itself is
// freed by the finalizer, so a subclass can chain to this.
void senvil_hrc_node_deinit(SenvilHrcNode_ptr self) {
  self->event_var = nullptr;
#define SENVIL_HRC_FREE(field) Olist_destroy(self->field);
  SENVIL_HRC_LISTS(SENVIL_HRC_FREE)
#undef SENVIL_HRC_FREE
  hrc_node_deinit(HRC_NODE(self));
}

SenvilHrcNode_ptr SenvilHrcNode_create(KorvuEnv_ptr env) {
  SenvilHrcNode_ptr self = ALLOC(SenvilHrcNode_TAG, 1);
  senvil_hrc_node_init(self, env);
  return self;
}

void SenvilHrcNode_destroy(SenvilHrcNode_ptr self) {
  HrcNode_destroy(HRC_NODE(self));
}

void SenvilHrcNode_destroy_recur(SenvilHrcNode_ptr self) {
  HrcNode_destroy_recur(HRC_NODE(self));
}

SenvilHrcNode_ptr SenvilHrcNode_copy(SenvilHrcNode_ptr self) {
  return SENVIL_HRC_NODE(HrcNode_copy(HRC_NODE(self)));
}

// Compares the copy method, so it can be asked of a plain node before any cast. A subclass that
// installs its own copy routine would not be recognised.
bool SenvilHrcNode_is_hybrid(HrcNode_ptr node) {
  return OBJECT(node)->copy == senvil_hrc_node_copy;
}

bool SenvilHrcNode_is_main(SenvilHrcNode_ptr self) {
  return HrcNode_get_parent(HRC_NODE(self)) == nullptr;
}

// With main holding a, and a holding b, only a qualifies: main has no parent, and b's parent has
// one.
bool SenvilHrcNode_is_proc(SenvilHrcNode_ptr self) {
  HrcNode_ptr parent = HrcNode_get_parent(HRC_NODE(self));
  return parent != nullptr && HrcNode_get_parent(parent) == nullptr;
}

void SenvilHrcNode_set_event_var(SenvilHrcNode_ptr self, node_ptr event) {
  self->event_var = event;
}
void SenvilHrcNode_replace_event_var(SenvilHrcNode_ptr self, node_ptr event) {
  self->event_var = event;
}
node_ptr SenvilHrcNode_get_event_var(SenvilHrcNode_ptr self) {
  return self->event_var;
}

// Iterators walk the node's own list, so a replacer call, which destroys that list, invalidates
// those obtained earlier.
#define SENVIL_HRC_ACCESS(field, adder, iter, replacer)                           \
  void SenvilHrcNode_add_##adder(SenvilHrcNode_ptr self, node_ptr expr) {         \
    Olist_append(self->field, expr);                                              \
  }                                                                               \
  Oiter SenvilHrcNode_get_##iter##_iter(SenvilHrcNode_ptr self) {                 \
    return Olist_first(self->field);                                              \
  }                                                                               \
  void SenvilHrcNode_replace_##replacer(SenvilHrcNode_ptr self, Olist_ptr list) { \
    replace(&self->field, list);                                                  \
  }
// Yields SenvilHrcNode_add_sync_expr, SenvilHrcNode_get_sync_exprs_iter and
// SenvilHrcNode_replace_sync_exprs.
SENVIL_HRC_ACCESS(sync_exprs, sync_expr, sync_exprs, sync_exprs)
SENVIL_HRC_ACCESS(flow_exprs, flow_expr, flow_exprs, flow_exprs)
SENVIL_HRC_ACCESS(explicit_flow_exprs, explicit_flow_expr, explicit_flow_exprs, explicit_flow_exprs)
SENVIL_HRC_ACCESS(urgent_exprs, urgent_expr, urgent_exprs, urgent_exprs)
SENVIL_HRC_ACCESS(hreltl_properties, hreltl_property_expr, hreltl_properties, hreltl_properties)
#undef SENVIL_HRC_ACCESS

void SenvilHrc_init(KorvuEnv_ptr) {}
void SenvilHrc_quit(KorvuEnv_ptr) {}

// ---------------------------------------------------------------------------
// The hierarchy of a parse tree: the core's builder with the hybrid nodes
// and sections.

namespace {

HrcNode_ptr create_node(KorvuEnv_ptr env) {
  return HRC_NODE(SenvilHrcNode_create(env));
}

// Returns true when the section was stored here, and false to tell the core's builder that it is
// not a hybrid one.
bool add_section(KorvuEnv_ptr env, HrcNode_ptr hrc, node_ptr section) {
  SenvilHrcNode_ptr node = SENVIL_HRC_NODE(hrc);
  switch (node_get_type(section)) {
    case SYNC:
    // SYNC and WEAK share a list, so the whole node is kept: its type is what tells them apart.
    // FLOW, SENVIL_URGENT and EXPLICIT_FLOW have a list each and store just the expression.
    case WEAK:
      SenvilHrcNode_add_sync_expr(node, section);
      return true;
    case EVENT:
      if (node->event_var != nullptr) {
        // Set before the report so that the error carries the line of the second declaration.
        korvu_yylineno = node_get_lineno(section);
        ErrorMgr_rpterr(node_env_error_mgr(env), "Double definition of EVENT variable!");
      }
      SenvilHrcNode_set_event_var(node, section);
      return true;
    case FLOW:
      SenvilHrcNode_add_flow_expr(node, car(section));
      return true;
    case SENVIL_URGENT:
      SenvilHrcNode_add_urgent_expr(node, car(section));
      return true;
    case EXPLICIT_FLOW:
      SenvilHrcNode_add_explicit_flow_expr(node, car(section));
      return true;
    case HRELTLSPEC:
      // Kept whole because the node pairs the formula (car) with the property's name (cdr).
      SenvilHrcNode_add_hreltl_property_expr(node, section);
      return true;
    default:
      return false;
  }
}

bool is_plain_type(int kind) {
  return kind == CONTINUOUS;
}

}  // namespace

SenvilHrcNode_ptr SenvilHrc_from_parse_tree(KorvuEnv_ptr env, node_ptr modules) {
  static const CompileHrcExtension hybrid{create_node, add_section, is_plain_type};
  return SENVIL_HRC_NODE(Compile_hrc_from_parse_tree_extended(
      env, node_env_node_mgr(env), sym_intern(env, "main"), modules, &hybrid));
}

/*
 * Writes a hierarchy as zemo text by overriding three methods of the SMV dumper: snippets,
 * variable types and expressions. The core walks the hierarchy and calls the write_ hooks at the
 * places of the hybrid sections; these wrap each item in a snippet and send it back through the
 * dumper. Snippets not handled here go on to the SMV dumper. Constructs refused here end the dump
 * through the error manager, so text already written stays in the stream.
 */
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"

#include <unordered_map>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv_private.h"

namespace {

// The symbol category of array definitions: zemo reads them only under
// MDEFINE.
constexpr int kArrayDefines = 41;

struct HrcDumperZemo_TAG {
  TabriHrcDumperSmv_TAG __parent__;
};

// Goes through the method pointer, not hrc_dumper_dump_node, so that the rewriting of pi applies
// to what is printed here.
void zemo_node(HrcDumper_ptr self, node_ptr n) {
  hrc_dumper_dump_indent(self);
  self->dump_node(self, n);
}

// Exits with status 1 through the error manager; callers rely on it not returning.
[[noreturn]] void refuse(HrcDumper_ptr self, const char* what) {
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_print_error(node_env_streams(env), "Error: %s cannot be written in zemo\n", what);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

void spec(HrcDumper_ptr self, const HrcSnippetData* d) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(self));
  switch (d->prop_type) {
    case 102:
      ErrorMgr_internal_error(errmgr, "CTL properties are not supported in zemo");
    case 104:
      ErrorMgr_internal_error(errmgr, "PSL properties are not supported in zemo");
    case 106:
      ErrorMgr_internal_error(errmgr, "COMPUTE properties are not supported in zemo");
    case 103:
      hrc_dumper_text(self, "LTLSPEC ");
      break;
    case 105:
      hrc_dumper_text(self, "INVARSPEC ");
      break;
    case 109:
      hrc_dumper_text(self, "HRELTLSPEC ");
      break;
    default:
      ErrorMgr_internal_error(errmgr, "Invalid property type");
  }
  // The name is optional: with name p and formula f an HRELTL property reads HRELTLSPEC NAME p :=
  // f; and without a name HRELTLSPEC f; instead.
  if (d->first_node != nullptr) {
    hrc_dumper_text(self, "NAME ");
    zemo_node(self, d->first_node);
    hrc_dumper_text(self, " := ");
  }
  zemo_node(self, d->second_node);
  hrc_dumper_text(self, ";");
  hrc_dumper_nl(self);
  hrc_dumper_nl(self);
}

void prefixed_line(HrcDumper_ptr self, const char* keyword, node_ptr e) {
  hrc_dumper_text(self, keyword);
  zemo_node(self, e);
  hrc_dumper_nl(self);
}

// A case that returns has dealt with the snippet completely; one that breaks hands it to the SMV
// dumper. Content is written at BEGIN, so a snippet sent as separate BEGIN and END calls is not
// printed twice.
void hrc_dumper_zemo_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                  const HrcSnippetData* d) {
  const bool b = (d->flags & HDS_FLAG_BEGIN) != 0;
  switch (static_cast<int>(kind)) {
    case HDS_LIST_SYMBOLS:
      // Other categories, and an empty list of array definitions, take the SMV route, so no
      // MDEFINE is written without entries under it.
      if (d->category != kArrayDefines || d->is_empty) break;
      if (b) {
        hrc_dumper_text(self, "MDEFINE");
      }
      // Reached at both ends: it finishes the MDEFINE line at BEGIN and leaves a blank line after
      // the entries at END.
      hrc_dumper_nl(self);
      return;
    case HDS_SYMBOL:
      if (d->category != kArrayDefines) break;
      if (b) {
        zemo_node(self, d->first_node);
        hrc_dumper_text(self, " := ");
        zemo_node(self, d->second_node);
        hrc_dumper_text(self, ";");
        hrc_dumper_nl(self);
      }
      return;
    case HDS_COMPASSION:
      if (b) refuse(self, "a strong fairness (COMPASSION) constraint");
      return;
    case HDS_SPEC:
      if (b) spec(self, d);
      return;
    case HDS_SENVIL_EVENT:
      if (!b) return;
      hrc_dumper_text(self, "EVENT ");
      // A comma follows a name only while another remains: the list a, b gives EVENT a, b; on one
      // line.
      for (node_ptr l = d->first_node; l != nullptr; l = cdr(l)) {
        zemo_node(self, car(l));
        if (cdr(l) != nullptr) hrc_dumper_text(self, ", ");
      }
      hrc_dumper_text(self, ";");
      hrc_dumper_nl(self);
      hrc_dumper_nl(self);
      return;
    case HDS_SENVIL_SYNC:
      if (!b) return;
      // No keyword is added, because the stored node is the whole SYNC or WEAK section and not
      // just its expression.
      zemo_node(self, d->first_node);
      hrc_dumper_nl(self);
      hrc_dumper_nl(self);
      return;
    case HDS_SENVIL_FLOW:
      if (b) prefixed_line(self, "FLOW ", d->first_node);
      return;
    case HDS_SENVIL_URGENT:
      if (b) prefixed_line(self, "URGENT ", d->first_node);
      return;
    case HDS_SENVIL_EXPLICIT_FLOW:
      if (b) prefixed_line(self, "EXPLICIT_FLOW ", d->first_node);
      return;
    default:
      break;
  }
  tabri_hrc_dumper_smv_dump_snippet(self, kind, d);
}

void hrc_dumper_zemo_dump_var_type(HrcDumper_ptr self, node_ptr type) {
  if (node_get_type(type) == CONTINUOUS) {
    hrc_dumper_text(self, "continuous");
    return;
  }
  tabri_hrc_dumper_smv_dump_var_type(self, type);
}

// The expression printer writes pi as "PI", which zemo reads as a name: the
// constant goes out as the keyword "pi" instead. An expression is a graph
// (nested min, max and ?: repeat their operands), so each shared node is
// rewritten once: walking its tree is exponential in the nesting.
node_ptr pi_as_keyword(KorvuEnv_ptr env, node_ptr n, node_ptr pi,
                       std::unordered_map<node_ptr, node_ptr>& done) {
  if (n == nullptr) return n;
  StackDepth_check(env);
  const int kind = node_get_type(n);
  if (kind == PI_CONST) return pi;
  // Leaves must be returned before the recursion below, which treats car and cdr as child nodes.
  if (kind == ATOM || kind == SELF || node_kind_is_constant_leaf(kind)) return n;
  // With 30 nested levels that each use the level beneath twice, a plain walk makes about 2^30
  // visits; the map keeps it to one rewrite per distinct node.
  if (auto it = done.find(n); it != done.end()) return it->second;
  node_ptr left = pi_as_keyword(env, car(n), pi, done);
  node_ptr right = pi_as_keyword(env, cdr(n), pi, done);
  // A node whose children did not change is returned as it is, so an expression without pi comes
  // back as the same pointer.
  node_ptr result = left == car(n) && right == cdr(n)
                        ? n
                        : NodeMgr_find_node(node_env_node_mgr(env), kind, left, right);
  done.emplace(n, result);
  return result;
}

void hrc_dumper_zemo_dump_node(HrcDumper_ptr self, node_ptr node) {
  KorvuEnv_ptr env = node_env_of(self);
  // A fresh map for each printed expression: sharing is exploited within one expression and
  // nothing is kept between calls.
  std::unordered_map<node_ptr, node_ptr> done;
  hrc_dumper_dump_node(self, pi_as_keyword(env, node, sym_intern(env, "pi"), done));
}

void hrc_dumper_zemo_finalize(Object_ptr object, void*) {
  tabri_hrc_dumper_smv_deinit(reinterpret_cast<TabriHrcDumperSmv_ptr>(object));
  FREE(object);
}

// ---------------------------------------------------------------------------
// The hybrid sections of a module, at their places in the core's walk.

void emit(HrcDumper_ptr dumper, int kind, node_ptr first, node_ptr second = nullptr,
          int prop_type = 0) {
  // Zero-initialised, so fields not set below stay zero. Both flags are set because the item is
  // sent in one call, and the handlers above write only when BEGIN is present.
  HrcSnippetData d{};
  d.flags = HDS_FLAG_BEGIN | HDS_FLAG_END;
  d.first_node = first;
  d.second_node = second;
  d.prop_type = prop_type;
  HrcDumper_dump_snippet(dumper, static_cast<HrcSnippetKind>(kind), &d);
}

template <typename F>
void each(Oiter it, F&& f) {
  for (; !Oiter_is_end(it); it = Oiter_next(it)) f(static_cast<node_ptr>(Oiter_element(it)));
}

// The declaration holds its names newest first; they go out as written.
void write_event(HrcNode_ptr node, HrcDumper_ptr dumper) {
  // The hierarchy may contain plain nodes, which have no hybrid fields; casting one and reading
  // them would run past its record. The other hooks test for the same reason.
  if (!SenvilHrcNode_is_hybrid(node)) return;
  node_ptr event = SenvilHrcNode_get_event_var(SENVIL_HRC_NODE(node));
  if (event == nullptr) return;
  KorvuEnv_ptr env = node_env_of(dumper);
  // The declaration is shared, so a reversed list is built for printing instead of reordering it.
  // Its cells are freed only after emit, which reads them.
  node_ptr names = reverse_ns(node_env_node_mgr(env), car(event));
  emit(dumper, HDS_SENVIL_EVENT, names);
  free_list(node_env_node_mgr(env), names);
}

void write_syncs(HrcNode_ptr node, HrcDumper_ptr dumper) {
  if (!SenvilHrcNode_is_hybrid(node)) return;
  each(SenvilHrcNode_get_sync_exprs_iter(SENVIL_HRC_NODE(node)),
       [&](node_ptr e) { emit(dumper, HDS_SENVIL_SYNC, e); });
}

void write_flows(HrcNode_ptr node, HrcDumper_ptr dumper) {
  if (!SenvilHrcNode_is_hybrid(node)) return;
  SenvilHrcNode_ptr s = SENVIL_HRC_NODE(node);
  each(SenvilHrcNode_get_flow_exprs_iter(s), [&](node_ptr e) { emit(dumper, HDS_SENVIL_FLOW, e); });
  each(SenvilHrcNode_get_urgent_exprs_iter(s),
       [&](node_ptr e) { emit(dumper, HDS_SENVIL_URGENT, e); });
  each(SenvilHrcNode_get_explicit_flow_exprs_iter(s),
       [&](node_ptr e) { emit(dumper, HDS_SENVIL_EXPLICIT_FLOW, e); });
}

// HRELTLSPEC(formula, name), as the reader builds it.
void write_hreltl(HrcNode_ptr node, HrcDumper_ptr dumper) {
  if (!SenvilHrcNode_is_hybrid(node)) return;
  // The operands are swapped on purpose: spec expects the name as first node and the formula as
  // second, while the stored node has the formula in car and the name in cdr. A null name leaves
  // out the NAME part.
  each(SenvilHrcNode_get_hreltl_properties_iter(SENVIL_HRC_NODE(node)),
       [&](node_ptr e) { emit(dumper, HDS_SPEC, cdr(e), car(e), 109); });
}

}  // namespace

HrcDumper_ptr HrcDumperZemo_create(KorvuEnv_ptr env, FILE* stream) {
  auto* self = ALLOC(HrcDumperZemo_TAG, 1);
  // The SMV dumper's init must run first; the assignments after it replace the methods that zemo
  // writes differently.
  tabri_hrc_dumper_smv_init(&self->__parent__, env, stream);
  HrcDumper_ptr base = HRC_DUMPER(self);
  OBJECT(self)->finalize = hrc_dumper_zemo_finalize;
  base->dump_snippet = hrc_dumper_zemo_dump_snippet;
  base->dump_var_type = hrc_dumper_zemo_dump_var_type;
  base->dump_node = hrc_dumper_zemo_dump_node;
  return base;
}

void HrcDumperZemo_destroy(HrcDumper_ptr self) {
  HrcDumper_destroy(self);
}

void SenvilHrc_DumpModel(SenvilHrcNode_ptr root, HrcDumper_ptr dumper) {
  // The hooks are positional: events, synchronisations, flow conditions with urgency and explicit
  // flows, then HRELTL properties. The leading value gives the core the category that the snippet
  // method prints under MDEFINE.
  static const HrcDumpExtension zemo{kArrayDefines, write_event, write_syncs, write_flows,
                                     write_hreltl};
  Hrc_DumpModel_extended(HRC_NODE(root), dumper, &zemo);
}

void SenvilHrc_write_zemo(SenvilHrcNode_ptr root, FILE* stream) {
  HrcDumper_ptr dumper = HrcDumperZemo_create(node_env_of(root), stream);
  try {
    SenvilHrc_DumpModel(root, dumper);
  } catch (...) {
    // The dumper is destroyed on this path too, then the exception continues to the caller.
    HrcDumperZemo_destroy(dumper);
    throw;
  }
  HrcDumperZemo_destroy(dumper);
}

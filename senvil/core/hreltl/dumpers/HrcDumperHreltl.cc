/*
 * Writes an Hreltl object as text by taking the SMV hierarchy writer and replacing its hooks for
 * snippets, comments and variable types. HreltlHrc_DumpModel starts the walk; the walk calls the
 * hooks, which write HRELTL text, write nothing, or pass the call on to the SMV routines. The
 * HRELTL properties reach the snippet hook through an extension callback, tagged with a property
 * type that tells them from other specifications. The base init must run before the hooks are set,
 * or it would put its own back.
 */
#include "senvil/core/hreltl/dumpers/HrcDumperHreltl.h"

#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/hreltl/Hreltl_private.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/hreltl/dumpers/HrcDumperHreltl_private.h"

namespace {

// The HRELTL property type of the walk.
const int kHreltlProperty = 109;

void hreltl_finalize(Object_ptr object, void*) {
  hrc_dumper_hreltl_deinit(reinterpret_cast<HrcDumperHreltl_ptr>(object));
  FREE(object);
}

void hreltl_comment(HrcDumper_ptr self, const char* text) {
  hrc_dumper_text(self, "-- ");
  hrc_dumper_text(self, text);
}

void hreltl_var_type(HrcDumper_ptr self, node_ptr type) {
  if (type != nullptr && node_get_type(type) == HRELTL_EVENT) {
    hrc_dumper_text(self, "event");
    return;
  }
  // Hybrid obligations declare continuous variables, which the discrete
  // writers do not know.
  if (type != nullptr && node_get_type(type) == CONTINUOUS) {
    hrc_dumper_text(self, "continuous");
    return;
  }
  // A null type and the remaining kinds take the SMV form.
  tabri_hrc_dumper_smv_dump_var_type(self, type);
}

// Goes through the record's dump_node hook, so a dumper that replaces it is honoured here too.
void write_node(HrcDumper_ptr self, node_ptr n) {
  hrc_dumper_dump_indent(self);
  self->dump_node(self, n);
}

// The kinds that return at once drop the module structure and list brackets from the output; what
// breaks out of the switch is written the SMV way.
void hreltl_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* d) {
  switch (kind) {
    case HDS_HRC_TOP:
    case HDS_LIST_MODS:
    case HDS_MOD:
    case HDS_MOD_NAME:
    case HDS_LIST_MOD_FORMAL_PARAMS:
    case HDS_MOD_FORMAL_PARAM:
    case HDS_LIST_MOD_INSTANCES:
    case HDS_MOD_INSTANCE:
    case HDS_MOD_INSTANCE_VARNAME:
    case HDS_MOD_INSTANCE_MODNAME:
    case HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS:
    case HDS_MOD_INSTANCE_ACTUAL_PARAM:
    case HDS_LIST_CONSTRAINTS:
    case HDS_LIST_FAIRNESS:
    case HDS_LIST_SPECS:
    case HDS_COMPILER_INFO:
      return;
    case HDS_SPEC:
      if (d->prop_type != kHreltlProperty) break;
      // BEGIN and END are tested apart, so they may come in two calls or in one. With both set, a
      // formula f named n gives "CONSTRAINT NAME n := f;" and an empty line; without a name the
      // part up to ":=" is left out.
      if ((d->flags & HDS_FLAG_BEGIN) != 0) {
        hrc_dumper_text(self, "CONSTRAINT ");
        if (d->first_node != nullptr) {
          hrc_dumper_text(self, "NAME ");
          write_node(self, d->first_node);
          hrc_dumper_text(self, " := ");
        }
        write_node(self, d->second_node);
      }
      if ((d->flags & HDS_FLAG_END) != 0) {
        hrc_dumper_text(self, ";");
        hrc_dumper_nl(self);
        hrc_dumper_nl(self);
      }
      return;
    default:
      break;
  }
  tabri_hrc_dumper_smv_dump_snippet(self, kind, d);
}

// The HRELTL properties come after the core's property lists.
void dump_hreltl_properties(HrcNode_ptr node, HrcDumper_ptr dumper) {
  HrcSnippetData d{};
  d.prop_type = kHreltlProperty;
  d.node = node;
  for (Oiter it = Hreltl_get_hreltl_properties_iter(HRELTL(node)); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    // A property is a cons of the formula (car) and its name (cdr, null when unnamed).
    auto p = static_cast<node_ptr>(Oiter_element(it));
    d.first_node = cdr(p);
    d.second_node = car(p);
    d.is_last = Oiter_is_end(Oiter_next(it));
    d.flags = HDS_FLAG_BEGIN | HDS_FLAG_END;
    HrcDumper_dump_snippet(dumper, HDS_SPEC, &d);
  }
}

}  // namespace

void hrc_dumper_hreltl_deinit(HrcDumperHreltl_ptr self) {
  tabri_hrc_dumper_smv_deinit(&self->__parent__);
}

void hrc_dumper_hreltl_init(HrcDumperHreltl_ptr self, KorvuEnv_ptr env, FILE* stream) {
  tabri_hrc_dumper_smv_init(&self->__parent__, env, stream);
  HrcDumper_ptr base = HRC_DUMPER(self);
  // Destroying the object through a base pointer now runs this finalizer, which releases the SMV
  // part before the record.
  OBJECT(self)->finalize = hreltl_finalize;
  base->dump_snippet = hreltl_snippet;
  base->dump_comment = hreltl_comment;
  base->dump_var_type = hreltl_var_type;
  // No module header: the sections stand at the left margin.
  HrcDumper_enable_indentation(base, false);
}

HrcDumper_ptr HrcDumperHreltl_create(KorvuEnv_ptr env, FILE* stream) {
  HrcDumperHreltl_ptr self = ALLOC(HrcDumperHreltl_TAG, 1);
  hrc_dumper_hreltl_init(self, env, stream);
  return HRC_DUMPER(self);
}

void HreltlHrc_DumpModel(Hreltl_ptr hreltl, HrcDumper_ptr dumper) {
  static const HrcDumpExtension extension{12, nullptr, nullptr, nullptr, dump_hreltl_properties};
  Hrc_DumpModel_extended(HRC_NODE(hreltl), dumper, &extension);
}

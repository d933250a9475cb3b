/*
 * Writes the hierarchy of a timed model as SMV or XML by layering on the tabri dumpers.
 * TimedHrcPkg_init puts the two create functions into the environment's factory table, so later
 * requests for either format build these dumpers. Each init function runs the parent init and then
 * replaces function slots on the base object; the new functions handle the time domain, URGENT
 * constraints, clocks and noncontinuous types, and hand the rest to the functions they extend.
 * Destruction goes through the finalize slot, which runs the matching deinit and then frees the
 * memory.
 */
#include "tabri/core/time/dumpers/TimedHrcDumper.h"

#include <string>

#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/time/dumpers/TimedHrcDumper_private.h"
#include "tabri/core/time/timeUtils.h"

namespace {

constexpr size_t kTagBuffer = 150;

// The name of the environment's time domain.
const char* domain_name(HrcDumper_ptr self) {
  // The domain belongs to the environment, not to the dumper. Codes other than 1 to 3 count as
  // invalid, so a new domain needs a case here before it can be dumped.
  switch (time_domain_of(node_env_of(self))) {
    case 1:
      return "untimed";
    case 2:
      return "discrete";
    case 3:
      return "continuous";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// An opening tag, formatted into a bounded buffer as the other XML tags are.
void open_tag(HrcDumper_ptr self, const std::string& inside, int line, const char* func) {
  char tag[kTagBuffer];
  // snprintf never writes past the buffer and returns the length the whole tag would need, so the
  // check that follows can tell a cut tag from a complete one. With 150 bytes, the two angle
  // brackets and the closing null leave 147 characters for inside.
  const int chars = snprintf(tag, sizeof(tag), "<%s>", inside.c_str());
  error_check_buffer_write(chars, sizeof(tag), __FILE__, line, func);
  hrc_dumper_text(self, tag);
}

void finalize_smv(Object_ptr object, void*) {
  timed_hrc_dumper_smv_deinit(reinterpret_cast<TimedHrcDumperSmv_ptr>(object));
  MMfree(object);
}

void finalize_xml(Object_ptr object, void*) {
  timed_hrc_dumper_xml_deinit(reinterpret_cast<TimedHrcDumperXml_ptr>(object));
  MMfree(object);
}

}  // namespace

void TimedHrcPkg_init(KorvuEnv_ptr env) {
  auto* factories =
      static_cast<HrcDumperFactories_ptr>(KorvuEnv_get_value(env, ENV_HRC_DUMPER_FACTORIES));
  // Environments started without the hierarchy package have nothing to
  // replace.
  if (factories == nullptr) return;
  HrcDumperFactories_set_factory(factories, TimedHrcDumperSmv_create, HRC_DUMP_FORMAT_SMV);
  HrcDumperFactories_set_factory(factories, TimedHrcDumperXml_create, HRC_DUMP_FORMAT_XML);
}

void TimedHrcPkg_quit(KorvuEnv_ptr) {}

void timed_hrc_dumper_smv_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                       const HrcSnippetData* d) {
  if (kind != HDS_CONSTRAINT_URGENT) {
    tabri_hrc_dumper_smv_dump_snippet(self, kind, d);
    return;
  }
  // One call may carry both flags, or opening and closing may come in separate calls. With both
  // set and the expression x > 0, the output is URGENT x > 0; followed by an empty line.
  if ((d->flags & HDS_FLAG_BEGIN) != 0) {
    hrc_dumper_text(self, "URGENT ");
    self->dump_node(self, d->first_node);
  }
  if ((d->flags & HDS_FLAG_END) != 0) {
    hrc_dumper_text(self, ";");
    hrc_dumper_nl(self);
    hrc_dumper_nl(self);
  }
}

void timed_hrc_dumper_smv_dump_var_type(HrcDumper_ptr self, node_ptr type) {
  switch (node_get_type(type)) {
    case CLOCK:
      hrc_dumper_text(self, "clock");
      return;
    case NONCONTINUOUS:
      // The inner type goes back through the slot, not straight to the parent's function, so a
      // wrapped clock is still recognised: NONCONTINUOUS over CLOCK comes out as clock
      // noncontinuous.
      self->dump_var_type(self, car(type));
      hrc_dumper_text(self, " noncontinuous");
      return;
    default:
      tabri_hrc_dumper_smv_dump_var_type(self, type);
  }
}

void timed_hrc_dumper_smv_dump_annotations(HrcDumper_ptr self) {
  const char* name = domain_name(self);
  // An untimed model gets no domain line, so its output holds only the annotations the base
  // function writes.
  if (std::string(name) != "untimed") {
    hrc_dumper_dump_indent(self);
    fprintf(self->stream, "@TIME_DOMAIN %s\n", name);
  }
  hrc_dumper_smv_dump_annotations(self);
}

void timed_hrc_dumper_xml_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                       const HrcSnippetData* d) {
  const bool b = (d->flags & HDS_FLAG_BEGIN) != 0;
  const bool e = (d->flags & HDS_FLAG_END) != 0;
  switch (kind) {
    case HDS_CONSTRAINT_URGENT:
      if (b) {
        open_tag(self, "Urgent lineno=\"" + std::to_string(node_get_lineno(d->first_node)) + "\"",
                 __LINE__, __func__);
        hrc_dumper_xml_node_element(self, "expr", d->first_node);
      }
      if (e) hrc_dumper_xml_close(self, "Urgent");
      return;
    // The top element is written here in full, without the parent's function, because the domain
    // is an attribute inside the opening tag. A discrete model gets time_domain="discrete" after
    // xmlns; an untimed one gets no such attribute.
    case HDS_HRC_TOP: {
      const std::string name = domain_name(self);
      if (b) {
        std::string inside = "SmvHRC xmlns=\"" HRC_DUMPER_XML_NAMESPACE "\"";
        if (name != "untimed") inside += " time_domain=\"" + name + "\"";
        open_tag(self, inside, __LINE__, __func__);
      }
      if (e) hrc_dumper_xml_close(self, "SmvHRC");
      return;
    }
    default:
      tabri_hrc_dumper_xml_dump_snippet(self, kind, d);
  }
}

void timed_hrc_dumper_smv_init(TimedHrcDumperSmv_ptr self, KorvuEnv_ptr env, FILE* stream) {
  tabri_hrc_dumper_smv_init(reinterpret_cast<TabriHrcDumperSmv_ptr>(self), env, stream);
  HrcDumper_ptr base = HRC_DUMPER(self);
  reinterpret_cast<Object_ptr>(self)->finalize = finalize_smv;
  base->dump_snippet = timed_hrc_dumper_smv_dump_snippet;
  base->dump_var_type = timed_hrc_dumper_smv_dump_var_type;
  base->dump_annotations = timed_hrc_dumper_smv_dump_annotations;
}

void timed_hrc_dumper_smv_deinit(TimedHrcDumperSmv_ptr self) {
  tabri_hrc_dumper_smv_deinit(reinterpret_cast<TabriHrcDumperSmv_ptr>(self));
}

HrcDumper_ptr TimedHrcDumperSmv_create(KorvuEnv_ptr env, FILE* stream) {
  auto* self = ALLOC(TimedHrcDumperSmv_TAG, 1);
  timed_hrc_dumper_smv_init(self, env, stream);
  return HRC_DUMPER(self);
}

void timed_hrc_dumper_xml_init(TimedHrcDumperXml_ptr self, KorvuEnv_ptr env, FILE* stream) {
  tabri_hrc_dumper_xml_init(reinterpret_cast<TabriHrcDumperXml_ptr>(self), env, stream);
  HrcDumper_ptr base = HRC_DUMPER(self);
  reinterpret_cast<Object_ptr>(self)->finalize = finalize_xml;
  base->dump_snippet = timed_hrc_dumper_xml_dump_snippet;
  // The XML dumper shares the SMV function for types, so a change to the text written there shows
  // in both formats.
  base->dump_var_type = timed_hrc_dumper_smv_dump_var_type;
}

void timed_hrc_dumper_xml_deinit(TimedHrcDumperXml_ptr self) {
  tabri_hrc_dumper_xml_deinit(reinterpret_cast<TabriHrcDumperXml_ptr>(self));
}

HrcDumper_ptr TimedHrcDumperXml_create(KorvuEnv_ptr env, FILE* stream) {
  auto* self = ALLOC(TimedHrcDumperXml_TAG, 1);
  timed_hrc_dumper_xml_init(self, env, stream);
  return HRC_DUMPER(self);
}

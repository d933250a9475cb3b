/*
 * Writes the results of checking a component's implementation against its contracts, as text lines
 * and as XML elements, on top of a shared base dumper that is set up through function hooks.
 * Between begin and end, the calls for one contract depend on each other: print_checking leaves a
 * text line and two XML elements open, print_counterexample may write a trace inside them, and
 * print_prop_status closes them with the verdict. Text and XML are tested separately at each step,
 * so neither output depends on the other.
 */
#include "tesk/core/dumpers/CheckImplementationDumper.h"

#include <cstdio>

#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/dumpers/TeskCheckDumper_private.h"

// The base dumper is the first and only member, so a pointer to this struct also points to its
// parent; base() relies on that.
struct CheckImplementationDumper_TAG {
  TeskCheckDumper_TAG parent;
};

namespace {

TeskCheckDumper_ptr base(CheckImplementationDumper_ptr self) {
  return TESK_CHECK_DUMPER(self);
}

// Installed as the begin_action hook, which is why the name arrives as void*. The element is still
// open on return, and open_elements is raised to record it.
void open_component(TeskCheckDumper_ptr self, void* component_name) {
  tesk_check_dumper_start_element(
      self, "Component", "type",
      tesk_check_dumper_sprint(self, static_cast<node_ptr>(component_name)).c_str());
  self->open_elements += 1;
}

// The writer prints the counterexamples itself.
void silence_traces(TeskCheckDumper_ptr self) {
  tesk_check_dumper_set_default_plugin(self, ENV_TRACE_EMPTY);
}

struct StatusWords {
  const char* xml;
  const char* text;
};

// Only these three statuses have words. Any other ends in the invalid-code macro, so a property
// whose check failed must not get this far.
StatusWords status_words(Prop_Status status) {
  switch (status) {
    case Prop_Unchecked:  // no violation within the bound
      return {"BOUND_OK", "[BOUNDED OK]\n"};
    case Prop_True:
      return {"OK", "[OK]\n"};
    case Prop_False:
      return {"NOT_OK", "[NOT OK]\n"};
    default:
      printf("Unexpected property status");
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

CheckImplementationDumper_ptr CheckImplementationDumper_create(KorvuEnv_ptr env,
                                                               TeskOutputMgr_ptr out) {
  CheckImplementationDumper_ptr self = new CheckImplementationDumper_TAG();
  tesk_check_dumper_init(base(self), env, out);
  base(self)->begin_action = open_component;
  // The hooks belong to this one dumper object; begin must come after they are set, since
  // begin_action is one of them.
  base(self)->set_trace_plugins = silence_traces;
  // Also takes the writer back from the XML plugin, which begin lent it:
  // the writer dies with the document.
  base(self)->restore_trace_plugins = tesk_check_dumper_restore_tesk_plugins;
  return self;
}

void CheckImplementationDumper_destroy(CheckImplementationDumper_ptr self) {
  tesk_check_dumper_deinit(base(self));
  delete self;
}

void CheckImplementationDumper_begin(CheckImplementationDumper_ptr self, node_ptr component_name) {
  TeskCheckDumper_begin(base(self), "tesk_check_implementation", component_name);
}

void CheckImplementationDumper_end(CheckImplementationDumper_ptr self) {
  TeskCheckDumper_end(base(self));
}

void CheckImplementationDumper_print_checking(CheckImplementationDumper_ptr self,
                                              TeskContract_ptr contract,
                                              TeskComponent_ptr component) {
  TeskCheckDumper_ptr b = base(self);
  if (tesk_check_dumper_is_xml(b)) {
    tesk_check_dumper_start_element(
        b, "Contract", "name", tesk_check_dumper_sprint(b, TeskContract_get_id(contract)).c_str());
    // Both elements stay open across the check; print_prop_status must follow for the same
    // contract to end them.
    tesk_check_dumper_start_element(b, "CheckResult");
    tesk_check_dumper_flush_open_element(b);
  }
  if (!tesk_check_dumper_is_text(b)) return;
  tesk_check_dumper_print(b, "\nChecking implementation of contract %N.%N ... ",
                          TeskComponent_get_name(component), TeskContract_get_id(contract));
  tesk_check_dumper_open_line(b);
  // The line has no newline yet, so it is flushed to be visible while a possibly long check runs.
  StreamMgr_flush_streams(node_env_streams(b->env));
}

void CheckImplementationDumper_print_counterexample(CheckImplementationDumper_ptr self,
                                                    Prop_ptr property) {
  TeskCheckDumper_ptr b = base(self);
  if (!opt_counter_examples(node_env_options(b->env)) || Prop_get_status(property) != Prop_False) {
    return;
  }
  // Trace numbers in the property start at 1, while the trace calls below take an index from 0:
  // trace 3 is printed as index 2. Zero or less means no trace was recorded, which yields only the
  // warning.
  const int trace = Prop_get_trace(property);
  if (trace <= 0) {
    Tesk_warning_or_error_message(
        b->env, 1, "Warning: the implementation violates the contract, but no trace shows it.\n");
    return;
  }
  // The writer was flushed after "CheckResult" opened: the element lands
  // inside it, ahead of "Value".
  if (tesk_check_dumper_is_xml(b)) tesk_check_dumper_print_embedded_trace(b, trace - 1);
  if (!tesk_check_dumper_is_text(b)) return;
  StreamMgr_ptr streams = node_env_streams(b->env);
  // Ends the pending "Checking implementation" line before the trace text starts.
  tesk_check_dumper_close_line(b);
  StreamMgr_print_output(streams, "\nThe implementation violates the contract,\n");
  StreamMgr_print_output(streams, "as demonstrated by the following execution sequence:\n");
  tesk_check_dumper_print_trace(b, ENV_TRACE_EXPLAINER_CHANGES_ONLY, nullptr, trace - 1);
}

void CheckImplementationDumper_print_prop_status(CheckImplementationDumper_ptr self,
                                                 Prop_ptr property) {
  TeskCheckDumper_ptr b = base(self);
  const StatusWords words = status_words(Prop_get_status(property));
  // Repeated here because print_counterexample returns early when there is nothing to show.
  tesk_check_dumper_close_line(b);
  if (tesk_check_dumper_is_xml(b)) {
    tesk_check_dumper_start_element(b, "Value", "value", words.xml);
    // One end for "Value" opened just above and two for the elements of print_checking;
    // "Component" remains open for the next contract.
    for (int k = 0; k < 3; ++k) tesk_check_dumper_end_element(b);  // Value, CheckResult, Contract
  }
  if (tesk_check_dumper_is_text(b)) {
    StreamMgr_print_output(node_env_streams(b->env), "%s", words.text);
  }
}

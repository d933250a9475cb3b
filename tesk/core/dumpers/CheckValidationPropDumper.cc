/*
 * Reports the outcome of consistency, possibility and entailment checks as XML elements, text
 * lines or both. For each property, print_property opens the XML elements, print_result adds the
 * verdict and may open a section for unsat cores, the core and subformula functions fill that
 * section, and end_result closes what remains. A flag in the record carries the state of the unsat
 * core section from print_result to end_result. The meaning of the integer result depends on the
 * kind of property, and small helpers translate it into words, traces and satisfiability.
 */
#include "tesk/core/dumpers/CheckValidationPropDumper.h"

#include <string>

#include "korvu/core/compile/compile.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/dumpers/TeskCheckDumper_private.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"

struct CheckValidationPropDumper_TAG {
  // Has to stay the first member, because the object is cast to and from the base dumper's pointer
  // type.
  TeskCheckDumper_TAG parent;
  bool unsat_cores;
  bool whole_arch;
  // True from the moment print_result opens the UnsatCores element until end_result closes it.
  bool unsat_cores_open;
  // Changes only the wording of the consistency line, from "Consistency" to "Consistency of
  // component".
  bool comp_consistency;
};

namespace {

TeskCheckDumper_ptr base(CheckValidationPropDumper_ptr self) {
  return TESK_CHECK_DUMPER(self);
}

CheckValidationPropDumper_ptr self_of(TeskCheckDumper_ptr b) {
  return CHECK_VALIDATION_PROP_DUMPER(b);
}

// On the whole architecture no plugin prints during the check: the writer
// puts the trace in the document itself.
void set_trace_plugins(TeskCheckDumper_ptr b) {
  // The flag is read when the hook runs, not at creation, so the last value given by the setters
  // counts.
  if (tesk_check_dumper_is_xml(b) && self_of(b)->whole_arch) {
    tesk_check_dumper_set_default_plugin(b, ENV_TRACE_EMPTY);
  }
}

const char* kind_word(unsigned kind) {
  switch (kind) {
    case TESK_VALIDATION_CONSISTENCY:
      return "Consistency";
    case TESK_VALIDATION_POSSIBILITY:
      return "Possibility";
    case TESK_VALIDATION_ENTAILMENT:
      return "Entailment";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Zero is good news for consistency and entailment but bad news for possibility. A possibility
// result of 3 gives OK, while an entailment result of 3 gives NOT_OK. The test for -1 comes first
// because it means unknown for all three kinds.
const char* value_word(unsigned kind, int result) {
  if (result == -1) return "UNKNOWN";
  switch (kind) {
    case TESK_VALIDATION_CONSISTENCY:
      return result == 0 ? "OK" : "NOT_OK";
    case TESK_VALIDATION_POSSIBILITY:
      return result == 0 ? "NOT_OK" : "OK";
    case TESK_VALIDATION_ENTAILMENT:
      return result == 0 ? "OK" : "NOT_OK";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// The checked question has a trace: a witness of a consistent or possible
// property, a counterexample of a failed entailment.
bool has_answer_trace(unsigned kind, int result) {
  // The comparison with zero is strict for the other two kinds, so the unknown result -1 does not
  // count as having a trace.
  return kind == TESK_VALIDATION_CONSISTENCY ? result == 0 : result > 0;
}

// The checked formula is unsatisfiable: inconsistent, not possible or
// entailed.
bool is_unsatisfiable(unsigned kind, int result) {
  // Consistency is compared with 1 rather than with "not 0", which keeps -1 from being taken for
  // an inconsistency.
  return kind == TESK_VALIDATION_CONSISTENCY ? result == 1 : result == 0;
}

// The number of the trace recorded on the property's entry of the property
// store, 0 when none.
int recorded_trace(KorvuEnv_ptr env, TeskValidationProp_ptr prop) {
  // Looks the property up by its flattened global name. Without a property store, or without an
  // entry in it, the answer is 0, the same as for an entry that has no trace. Numbers here count
  // from one, so callers subtract one to get a trace index.
  TeskPropDbAccessor_ptr dba = TeskPropDbAccessor_of(env);
  if (dba == nullptr) return 0;
  TeskProp_ptr entry = TeskPropDbAccessor_get_by_name(
      dba,
      CompileFlatten_concat_contexts(env, nullptr, TeskValidationProp_get_global_id(prop, env)));
  return entry == nullptr ? 0 : Prop_get_trace(TeskProp_get_prop(entry));
}

// Writes one text line for the verdict. A consistency result says only yes, no or unknown, so its
// trace number comes from the trace argument; for possibility and entailment a positive result is
// itself the number to print.
void print_verdict_line(TeskCheckDumper_ptr b, unsigned kind, int result, node_ptr name,
                        int trace) {
  StreamMgr_ptr streams = node_env_streams(b->env);
  switch (kind) {
    case TESK_VALIDATION_CONSISTENCY:
      tesk_check_dumper_print(
          b,
          self_of(b)->comp_consistency ? "Consistency of component %N:" : "Consistency %N:", name);
      if (result == 0 && trace <= 0) {
        // Consistent, and no witness built (counterexamples switched off).
        StreamMgr_print_output(streams, " OK \n");
      } else if (result == 0) {
        StreamMgr_print_output(streams, " OK, and trace %d is a witness \n", trace);
      } else {
        StreamMgr_print_output(streams, result == 1 ? " NOT OK \n" : " UNKNOWN \n");
      }
      return;
    case TESK_VALIDATION_POSSIBILITY:
      if (result == -1) {
        tesk_check_dumper_print(b, "Unknown result found for Possibility %N \n", name);
      } else if (result == 0) {
        tesk_check_dumper_print(b, "Possibility %N: NOT OK \n", name);
      } else if (result == kValidationFailsWithoutTrace) {
        tesk_check_dumper_print(b, "Possibility %N: OK \n", name);
      } else {
        tesk_check_dumper_print(b, "Possibility %N: OK, and trace ", name);
        // The line is built from two prints: the first formats the property name, a node, and this
        // one appends the integer. With result 2 the end reads "trace 2 is a witness".
        StreamMgr_print_output(streams, "%d is a witness \n", result);
      }
      return;
    case TESK_VALIDATION_ENTAILMENT:
      if (result == -1) {
        tesk_check_dumper_print(b, "Unknown result found for Entailment %N \n", name);
      } else if (result == 0) {
        tesk_check_dumper_print(b, "Entailment %N: OK \n", name);
      } else if (result == kValidationFailsWithoutTrace) {
        tesk_check_dumper_print(b, "Entailment %N: NOT OK \n", name);
      } else {
        tesk_check_dumper_print(b, "Entailment %N: NOT OK, and trace ", name);
        StreamMgr_print_output(streams, "%d is a ctx \n", result);
      }
      return;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

CheckValidationPropDumper_ptr CheckValidationPropDumper_create(KorvuEnv_ptr env,
                                                               TeskOutputMgr_ptr out,
                                                               bool unsat_cores, bool whole_arch) {
  CheckValidationPropDumper_ptr self = new CheckValidationPropDumper_TAG();
  tesk_check_dumper_init(base(self), env, out);
  base(self)->set_trace_plugins = set_trace_plugins;
  // Takes the writer back from the XML plugin in every XML run, the whole
  // architecture included: begin lent it, and it dies with the document.
  base(self)->restore_trace_plugins = tesk_check_dumper_restore_tesk_plugins;
  self->unsat_cores = unsat_cores;
  self->whole_arch = whole_arch;
  self->unsat_cores_open = false;
  self->comp_consistency = false;
  return self;
}

void CheckValidationPropDumper_destroy(CheckValidationPropDumper_ptr self) {
  tesk_check_dumper_deinit(base(self));
  delete self;
}

void CheckValidationPropDumper_begin(CheckValidationPropDumper_ptr self) {
  TeskCheckDumper_begin(base(self), "tesk_check_validation_prop", nullptr);
}

void CheckValidationPropDumper_end(CheckValidationPropDumper_ptr self) {
  TeskCheckDumper_end(base(self));
}

bool CheckValidationPropDumper_has_begun(const CheckValidationPropDumper_ptr self) {
  return TeskCheckDumper_has_begun(base(self));
}

// Has no counterpart that clears the flag, so the wording holds for the rest of the dumper's life.
void CheckValidationPropDumper_set_comp_consistency_check(CheckValidationPropDumper_ptr self) {
  self->comp_consistency = true;
}

void CheckValidationPropDumper_set_check_whole_arch(CheckValidationPropDumper_ptr self) {
  self->whole_arch = true;
}

void CheckValidationPropDumper_unset_check_whole_arch(CheckValidationPropDumper_ptr self) {
  self->whole_arch = false;
}

// Opens ValidationProp and, inside it, CheckResult, and leaves both open. Nothing goes to the text
// here, since the name is printed together with the verdict.
void CheckValidationPropDumper_print_property(CheckValidationPropDumper_ptr self, node_ptr name,
                                              TeskValidationProp_ptr prop) {
  TeskCheckDumper_ptr b = base(self);
  if (!tesk_check_dumper_is_xml(b)) return;
  tesk_check_dumper_start_element(b, "ValidationProp", "name",
                                  tesk_check_dumper_sprint(b, name).c_str());
  tesk_check_dumper_write_attribute(b, "type",
                                    kind_word(TeskValidationProp_get_validation_type(prop)));
  tesk_check_dumper_start_element(b, "CheckResult");
  // Completes the start tag before the check runs, so that a trace written meanwhile ends up
  // inside CheckResult.
  tesk_check_dumper_flush_open_element(b);
}

void CheckValidationPropDumper_print_result(CheckValidationPropDumper_ptr self, int result,
                                            node_ptr name, TeskValidationProp_ptr prop) {
  TeskCheckDumper_ptr b = base(self);
  const unsigned kind = TeskValidationProp_get_validation_type(prop);
  const int trace = recorded_trace(b->env, prop);
  // Clears what an earlier property may have left, so that end_result does not close an UnsatCores
  // element that was not opened for this one.
  self->unsat_cores_open = false;
  if (tesk_check_dumper_is_xml(b)) {
    const char* word = value_word(kind, result);
    if (self->whole_arch && has_answer_trace(kind, result) && trace > 0) {
      // The trace goes in ahead of Value, while CheckResult is still open. The recorded number
      // counts from one and the index from zero, so trace 1 is passed as 0.
      tesk_check_dumper_print_embedded_trace(b, trace - 1);
    }
    tesk_check_dumper_start_element(b, "Value", "value", word);
    tesk_check_dumper_end_element(b);
    tesk_check_dumper_end_element(b);
    // Opened after CheckResult is closed, so the cores become its sibling within ValidationProp. A
    // satisfiable or unknown outcome has no core to show and gets no element.
    if (self->unsat_cores && is_unsatisfiable(kind, result)) {
      tesk_check_dumper_start_element(b, "UnsatCores");
      self->unsat_cores_open = true;
    }
  }
  if (!tesk_check_dumper_is_text(b)) return;
  // When the output format is XML, the trace printed so far is in the document, so the text gets
  // its own copy here before the verdict line.
  if (trace > 0 && TeskOutputMgr_get_format(b->out) == TESK_OUTPUT_FORMAT_XML &&
      opt_counter_examples(node_env_options(b->env))) {
    StreamMgr_print_output(node_env_streams(b->env), " \n");
    tesk_check_dumper_print_trace(b, TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY, nullptr, trace - 1);
  }
  print_verdict_line(b, kind, result, name, trace);
}

// Must follow each print_result. The inner UnsatCores element is closed first, then
// ValidationProp; after a result of -1 there is no UnsatCores element, and only the second close
// happens.
void CheckValidationPropDumper_end_result(CheckValidationPropDumper_ptr self) {
  TeskCheckDumper_ptr b = base(self);
  if (!tesk_check_dumper_is_xml(b)) return;
  if (self->unsat_cores && self->unsat_cores_open) tesk_check_dumper_end_element(b);
  self->unsat_cores_open = false;
  tesk_check_dumper_end_element(b);
}

bool CheckValidationPropDumper_get_unsat_cores(const CheckValidationPropDumper_ptr self) {
  return self->unsat_cores;
}

// Leaves the UC element open so that subformulas can be nested in it until end_print_unsat_core.
// It belongs between print_result and end_result, while UnsatCores is open. The cores go to the
// XML only.
void CheckValidationPropDumper_start_print_unsat_core(CheckValidationPropDumper_ptr self,
                                                      int number, node_ptr core) {
  TeskCheckDumper_ptr b = base(self);
  if (!tesk_check_dumper_is_xml(b)) return;
  tesk_check_dumper_start_element(b, "UC", "id", std::to_string(number).c_str());
  tesk_check_dumper_write_attribute(b, "formula", tesk_check_dumper_sprint(b, core).c_str());
}

void CheckValidationPropDumper_end_print_unsat_core(CheckValidationPropDumper_ptr self) {
  if (tesk_check_dumper_is_xml(base(self))) tesk_check_dumper_end_element(base(self));
}

// Unlike the core around it, a subformula is complete after one call: the element is opened, given
// its attributes and closed here.
void CheckValidationPropDumper_print_sub_formula(CheckValidationPropDumper_ptr self, node_ptr name,
                                                 node_ptr formula) {
  TeskCheckDumper_ptr b = base(self);
  if (!tesk_check_dumper_is_xml(b)) return;
  tesk_check_dumper_start_element(b, "Subformula", "Subformula_id",
                                  tesk_check_dumper_sprint(b, name).c_str());
  tesk_check_dumper_write_attribute(b, "formula", tesk_check_dumper_sprint(b, formula).c_str());
  tesk_check_dumper_end_element(b);
}

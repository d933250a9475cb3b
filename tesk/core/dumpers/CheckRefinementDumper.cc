/*
 * Turns the events of a refinement check into indented text, XML elements or both, depending on
 * what the base dumper reports as active. The two outputs share no state, but each has its own
 * balance to keep: elements opened by one event are closed by a later one, and the text
 * indentation raised by headers is lowered by footers. An obligation starts with a proof type or
 * checking event and ends with the value event, which goes through the print_value pointer so that
 * a subclass can word the verdict differently. The begin and end functions frame the whole run,
 * and the end action prints the summary.
 */
#include "tesk/core/dumpers/CheckRefinementDumper.h"

#include <libxml/xmlwriter.h>

#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/dumpers/CheckRefinementDumper_private.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/teskInt.h"

namespace {

TeskCheckDumper_ptr dumper_base(CheckRefinementDumper_ptr self) {
  return TESK_CHECK_DUMPER(self);
}

KorvuEnv_ptr env_of(CheckRefinementDumper_ptr self) {
  return dumper_base(self)->env;
}

StreamMgr_ptr streams_of(CheckRefinementDumper_ptr self) {
  return node_env_streams(env_of(self));
}

bool is_xml(CheckRefinementDumper_ptr self) {
  return tesk_check_dumper_is_xml(dumper_base(self));
}

bool is_text(CheckRefinementDumper_ptr self) {
  return tesk_check_dumper_is_text(dumper_base(self));
}

void start_element(CheckRefinementDumper_ptr self, const char* name, const char* attribute,
                   node_ptr value) {
  tesk_check_dumper_start_element(dumper_base(self), name, attribute,
                                  tesk_check_dumper_sprint(dumper_base(self), value).c_str());
}

void text(CheckRefinementDumper_ptr self, const char* fmt, node_ptr a = nullptr,
          node_ptr b = nullptr) {
  tesk_check_dumper_print(dumper_base(self), fmt, a, b);
}

// A guarded or replicated contract files its refinement under its
// parametric header, not under its name.
bool is_refined(TeskComponent_ptr component, TeskContract_ptr contract) {
  if (TeskComponent_is_contract_refined(component, contract)) return true;
  // The lookup goes by name, so the pointer comparison below makes sure that the parametric
  // contract found is this very contract before its header is used as the key.
  ParamTeskContract_ptr parametric =
      TeskComponent_get_param_contract(component, TeskContract_get_id(contract));
  return parametric != nullptr && TESK_CONTRACT(parametric) == contract &&
         TeskComponent_is_param_contract_refined(component,
                                                 ParamTeskContract_get_header_node(parametric));
}

bool any_contract_refined(TeskComponent_ptr component) {
  Olist_ptr contracts = TeskComponent_get_contract_list(component);
  for (Oiter it = Olist_first(contracts); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (TeskComponent_is_contract_refined(component, TESK_CONTRACT(Oiter_element(it)))) {
      return true;
    }
  }
  return false;
}

// The two spellings of one verdict: the XML form joins words with an underscore, the text form
// with a space, as in BOUND_OK and BOUND OK.
struct ValueWords {
  const char* xml;
  const char* text;
};

ValueWords value_words(int value) {
  switch (value) {
    case CRR_VALUE_UNKNOWN:
      return {"UNKNOWN", "UNKNOWN"};
    case CRR_VALUE_BOUND_OK:
      return {"BOUND_OK", "BOUND OK"};
    case CRR_VALUE_NOT_OK:
      return {"NOT_OK", "NOT OK"};
    case CRR_VALUE_OK:
      return {"OK", "OK"};
    case CRR_VALUE_INCONSISTENT:
      return {"INCONSISTENT", "INCONSISTENT"};
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

node_ptr contract_name_of(TeskContract_ptr contract) {
  return contract == nullptr ? nullptr : TeskContract_get_id(contract);
}

void check_refinement_dumper_print_value(CheckRefinementDumper_ptr self,
                                         TeskComponent_ptr component, TeskContract_ptr contract,
                                         TeskContract_ptr subcontract, int) {
  CrrSingleResult_ptr single = CheckRefinementResult_get_single_result(
      CheckRefinementDumper_get_result(self), TeskComponent_get_name(component),
      contract_name_of(contract), contract_name_of(subcontract));
  const int value = single == nullptr ? 0 : CrrSingleResult_get_value(single);
  const ValueWords words = value_words(value);
  const int trace = CrrSingleResult_get_trace_index(single);  // single exists here
  if (is_xml(self)) {
    tesk_check_dumper_start_element(dumper_base(self), "Value", "value", words.xml);
    tesk_check_dumper_end_element(dumper_base(self));
    // The first call closed Value; this one closes the CheckResult element left open by
    // print_proof_type or print_checking.
    tesk_check_dumper_end_element(dumper_base(self));
  }
  if (!is_text(self)) return;
  KorvuEnv_ptr env = env_of(self);
  // In the XML format the engines printed the counterexample into the
  // document; the text gets it here.
  if (opt_counter_examples(node_env_options(env)) &&
      TeskOutputMgr_get_format(dumper_base(self)->out) == TESK_OUTPUT_FORMAT_XML &&
      value == CRR_VALUE_NOT_OK && trace != -1) {
    StreamMgr_print_output(streams_of(self), " \n");
    tesk_check_dumper_print_trace(dumper_base(self), TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY, nullptr,
                                  trace);
  }
  // A trace index of -1 means that there is no trace to name. Indexes count from zero while the
  // user sees numbers from one, so index 0 is printed as "[NOT OK, and trace 1 is a ctx]".
  if (value == CRR_VALUE_NOT_OK && trace != -1) {
    StreamMgr_print_output(streams_of(self), "[%s, and trace %d is a ctx]\n", words.text,
                           trace + 1);
  } else {
    StreamMgr_print_output(streams_of(self), "[%s]\n", words.text);
  }
}

void check_refinement_dumper_text_print_on_end(TeskCheckDumper_ptr self) {
  const char* line = nullptr;
  // A summary value outside these cases leaves the line null: nothing is printed, but the
  // indentation is still reset below.
  switch (CheckRefinementResult_get_res_summary(
      CheckRefinementDumper_get_result(CHECK_REFINEMENT_DUMPER(self)))) {
    case CRR_SUMMARY_ALL_OK:
      line = "\nSummary: everything is OK.\n";
      break;
    case CRR_SUMMARY_OK_WITHIN_BOUND:
      line = "\nSummary: everything is OK, but some checks are limited by the bound.\n";
      break;
    case CRR_SUMMARY_SOME_FAILED:
      line = "\nSummary: some checks failed.\n";
      break;
    case CRR_SUMMARY_SOME_UNDECIDED:
      line = "\nSummary: no checks failed found, but some checks are unknown.\n";
      break;
    case CRR_SUMMARY_POSTPONED:
      line = "\nSummary: no checks failed found, but some checks are postponed.\n";
      break;
    default:
      break;
  }
  StreamMgr_ptr streams = node_env_streams(self->env);
  if (line != nullptr) StreamMgr_print_output(streams, "%s", line);
  // The last component's header indented what follows it; the commands
  // after this one print from the margin.
  StreamMgr_set_indent_size(streams, 0);
}

}  // namespace

// Shared by this dumper and its subclasses. The base initialisation comes first and the hooks are
// set on top of it; a subclass replaces hooks after this call, or its own would be overwritten.
// The result is untyped because a subclass may store its parametric form here.
void check_refinement_dumper_init(CheckRefinementDumper_ptr self, KorvuEnv_ptr env,
                                  TeskOutputMgr_ptr out, void* result) {
  tesk_check_dumper_init(dumper_base(self), env, out);
  dumper_base(self)->end_action = check_refinement_dumper_text_print_on_end;
  dumper_base(self)->set_trace_plugins = tesk_check_dumper_set_tesk_plugins;
  dumper_base(self)->restore_trace_plugins = tesk_check_dumper_restore_tesk_plugins;
  self->result = result;
  self->print_value = check_refinement_dumper_print_value;
}

void check_refinement_dumper_deinit(CheckRefinementDumper_ptr self) {
  // A run that a failure cut short leaves no indentation behind.
  if (TeskCheckDumper_has_begun(dumper_base(self))) StreamMgr_set_indent_size(streams_of(self), 0);
  // The pointer is only dropped, as the result belongs to the caller.
  self->result = nullptr;
  tesk_check_dumper_deinit(dumper_base(self));
}

CheckRefinementDumper_ptr CheckRefinementDumper_create(KorvuEnv_ptr env, TeskOutputMgr_ptr out,
                                                       CheckRefinementResult_ptr result) {
  CheckRefinementDumper_ptr self = new CheckRefinementDumper_TAG();
  check_refinement_dumper_init(self, env, out, result);
  return self;
}

void CheckRefinementDumper_destroy(CheckRefinementDumper_ptr self) {
  check_refinement_dumper_deinit(self);
  delete self;
}

CheckRefinementResult_ptr CheckRefinementDumper_get_result(const CheckRefinementDumper_ptr self) {
  return CHECK_REFINEMENT_RESULT(self->result);
}

void CheckRefinementDumper_begin(CheckRefinementDumper_ptr self) {
  TeskCheckDumper_begin(dumper_base(self), "tesk_check_refinement", nullptr);
}

void CheckRefinementDumper_end(CheckRefinementDumper_ptr self) {
  TeskCheckDumper_end(dumper_base(self));
}

namespace {

// Decides whether a component gets an element. The header and the component footer both ask this
// function, so the component's refinements must not change between the two events, or the opening
// and closing calls would no longer match.
bool has_component_element(TeskComponent_ptr component) {
  return TeskComponent_has_contract_refinement(component) && any_contract_refined(component);
}

}  // namespace

void CheckRefinementDumper_print_component(CheckRefinementDumper_ptr self,
                                           TeskComponent_ptr component) {
  node_ptr name = TeskComponent_get_name(component);
  if (is_xml(self) && has_component_element(component)) {
    start_element(self, "Component", "type", name);
  }
  if (!is_text(self)) return;
  // The header starts at the margin whatever indentation the previous component left; the
  // increment after it puts the contract lines at level one.
  StreamMgr_set_indent_size(streams_of(self), 0);
  text(self, "\nChecking refinement of component: %N\n", name);
  StreamMgr_inc_indent_size(streams_of(self));
}

namespace {

// Prints the contract line and raises the indentation for the obligations below it. For a contract
// a with refiners x.p and y.q the line is: Checking "CONTRACT a REFINEDBY x.p, y.q;". An unrefined
// contract is mentioned, and indented for, only when the verbosity is above 1; otherwise the
// function changes nothing.
void refinedby_text(CheckRefinementDumper_ptr self, TeskComponent_ptr component,
                    TeskContract_ptr contract, Set_t refiners) {
  const bool refined = is_refined(component, contract);
  node_ptr name = TeskContract_get_id(contract);
  StreamMgr_ptr streams = streams_of(self);
  if (refined) {
    text(self, "Checking \"CONTRACT %N REFINEDBY ", name);
    StreamMgr_inc_indent_size(streams);
    bool first = true;
    for (Set_Iterator_t it = Set_GetFirstIter(refiners); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      if (!first) StreamMgr_print_output(streams, ", ");
      text(self, "%N", static_cast<node_ptr>(Set_GetMember(refiners, it)));
      first = false;
    }
    StreamMgr_print_output(streams, ";\"\n");
    // Pushes the line out before the check starts, which may take long.
    StreamMgr_flush_streams(streams);
  } else if (opt_verbose_level_gt(node_env_options(env_of(self)), 1)) {
    text(self, "The contract \"%N\" is not refined\n", name);
    StreamMgr_inc_indent_size(streams);
  }
}

void proof_type_text(CheckRefinementDumper_ptr self, TeskContract_ptr contract, int kind) {
  const char* proof = kind == CRR_PROOF_CONTRACT ? "implementation" : "environment";
  StreamMgr_print_output(streams_of(self), "Checking the correct %s of ", proof);
  text(self, "\"%N\"... ", TeskContract_get_id(contract));
  // The line has no newline yet: the verdict is meant to follow on it, as in: Checking the correct
  // implementation of "a"... [OK]. This call pairs with the close_line call in
  // CheckRefinementDumper_print_value.
  tesk_check_dumper_open_line(dumper_base(self));
  StreamMgr_flush_streams(streams_of(self));
}

}  // namespace

// The XML element depends on the contract being refined, so a caller must match the footer to
// that: print_footer closes an element without asking whether one was opened here.
void CheckRefinementDumper_print_refinedby(CheckRefinementDumper_ptr self,
                                           TeskComponent_ptr component, TeskContract_ptr contract,
                                           Set_t refiners) {
  if (is_xml(self) && is_refined(component, contract)) {
    start_element(self, "Contract", "name", TeskContract_get_id(contract));
  }
  if (is_text(self)) refinedby_text(self, component, contract, refiners);
}

void CheckRefinementDumper_print_proof_type(CheckRefinementDumper_ptr self,
                                            TeskContract_ptr contract, int kind) {
  if (is_xml(self)) {
    const char* proof = kind == CRR_PROOF_CONTRACT ? "implementation" : "environment";
    // Stays open after this function returns; the value event adds the verdict to it and closes
    // it.
    tesk_check_dumper_start_element(dumper_base(self), "CheckResult", "proofType", proof);
    // Attributes can be added only while the start tag is still open, so this one is written
    // before any content goes into the element.
    tesk_check_dumper_write_attribute(
        dumper_base(self), "contractName",
        tesk_check_dumper_sprint(dumper_base(self), TeskContract_get_id(contract)).c_str());
    // What the engines dump into the file directly must come after this.
    xmlTextWriterFlush(tesk_check_dumper_writer(dumper_base(self)));
  }
  if (is_text(self)) proof_type_text(self, contract, kind);
}

// Repeats text without touching the XML, whose elements are already open. A null refiners set
// leaves out the contract line and prints just the proof type.
void CheckRefinementDumper_print_check_lines(CheckRefinementDumper_ptr self,
                                             TeskComponent_ptr component, TeskContract_ptr contract,
                                             Set_t refiners, TeskContract_ptr checked, int kind) {
  if (!is_text(self)) return;
  if (refiners != nullptr) {
    // The silenced print indented already: contract lines sit one level
    // under their component's header.
    StreamMgr_set_indent_size(streams_of(self), 1);
    refinedby_text(self, component, contract, refiners);
  }
  proof_type_text(self, checked, kind);
}

void CheckRefinementDumper_print_value(CheckRefinementDumper_ptr self, TeskComponent_ptr component,
                                       TeskContract_ptr contract, TeskContract_ptr subcontract,
                                       int kind) {
  // Ends the line left open by the proof type or checking event before any verdict text, or a
  // trace ahead of it, is written.
  tesk_check_dumper_close_line(dumper_base(self));
  // The pointer selects the plain or the parametric wording. Whichever function is installed must
  // also close the CheckResult element, because nothing here does it.
  self->print_value(self, component, contract, subcontract, kind);
}

void CheckRefinementDumper_print_footer(CheckRefinementDumper_ptr self) {
  // After a value event the innermost open element is the Contract, since Value and CheckResult
  // are closed by then.
  if (is_xml(self)) tesk_check_dumper_end_element(dumper_base(self));
  if (is_text(self)) StreamMgr_dec_indent_size(streams_of(self));
}

// Leaves the indentation alone, as the next component header sets it from zero itself.
void CheckRefinementDumper_print_component_footer(CheckRefinementDumper_ptr self,
                                                  TeskComponent_ptr component) {
  if (is_xml(self) && has_component_element(component)) {
    tesk_check_dumper_end_element(dumper_base(self));
  }
}

// Starts a check of a single contract without a proof type: it opens Contract and CheckResult in
// one go. The value event later closes CheckResult, and print_footer closes Contract.
void CheckRefinementDumper_print_checking(CheckRefinementDumper_ptr self, TeskContract_ptr contract,
                                          TeskComponent_ptr component) {
  if (is_xml(self)) {
    start_element(self, "Contract", "name", TeskContract_get_id(contract));
    tesk_check_dumper_start_element(dumper_base(self), "CheckResult");
    // Settles the pending start tag, so that what is written to the file from elsewhere during the
    // check lands inside the element.
    tesk_check_dumper_flush_open_element(dumper_base(self));
  }
  if (!is_text(self)) return;
  text(self, "\nChecking refinement of contract %N.%N ... ", TeskComponent_get_name(component),
       TeskContract_get_id(contract));
  tesk_check_dumper_open_line(dumper_base(self));
  StreamMgr_flush_streams(streams_of(self));
}

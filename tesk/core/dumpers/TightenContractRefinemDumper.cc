/*
 * Writes the tightened contracts of a refinement as XML elements, as text, or as both, by the
 * output manager's format. The calls go begin, print_input_contract, start_tighten_contracts,
 * print_tighten_contract per result, end_tighten_contracts, end. They share the elements left open
 * on the output manager's writer, so leaving out or reordering a call changes which element a
 * later one closes. The text goes to the environment's error stream, apart from the document.
 */
#include "tesk/core/dumpers/TightenContractRefinemDumper.h"

#include <libxml/xmlwriter.h>

#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/teskInt.h"

// Both pointers are borrowed: destroy frees the record alone. The spec has to stay alive between
// calls, because the environment is looked up through it each time.
struct TightenContractRefinemDumper_TAG {
  TeskSpec_ptr spec;
  TeskOutputMgr_ptr out;
  int counter;  // numbers the tightened parent contracts
};

namespace {

KorvuEnv_ptr env_of(TightenContractRefinemDumper_ptr self) {
  return node_env_of(self->spec);
}

bool is_xml(TightenContractRefinemDumper_ptr self) {
  return TeskOutputMgr_writes_document(self->out);
}

bool is_text(TightenContractRefinemDumper_ptr self) {
  return TeskOutputMgr_writes_text(self->out);
}

const xmlChar* xml_text(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

xmlTextWriterPtr writer_of(TightenContractRefinemDumper_ptr self) {
  return TeskOutputMgr_get_xml_writer(self->out);
}

// Call it only while a start tag is open, before any child element. libxml2 escapes the value, so
// a formula with an ampersand or a less-than sign keeps the document well formed.
void write_attribute(TightenContractRefinemDumper_ptr self, const char* attribute, node_ptr value) {
  char* text = sprint_node(node_env_wff_printer(env_of(self)), value);
  xmlTextWriterWriteAttribute(writer_of(self), xml_text(attribute), xml_text(text));
  FREE(text);
}

}  // namespace

TightenContractRefinemDumper_ptr TightenContractRefinemDumper_create(TeskSpec_ptr spec,
                                                                     TeskOutputMgr_ptr out) {
  return new TightenContractRefinemDumper_TAG{spec, out, 1};
}

void TightenContractRefinemDumper_destroy(TightenContractRefinemDumper_ptr self) {
  delete self;
}

void TightenContractRefinemDumper_begin(TightenContractRefinemDumper_ptr self) {
  if (!is_xml(self)) return;
  xmlTextWriterStartElement(writer_of(self), xml_text("TeskResult"));
  xmlTextWriterWriteAttribute(writer_of(self), xml_text("checkType"),
                              xml_text("tesk_tighten_contract_refinem"));
  xmlTextWriterWriteAttribute(writer_of(self), xml_text("timestamp"), xml_text(""));
}

void TightenContractRefinemDumper_end(TightenContractRefinemDumper_ptr self) {
  if (!is_xml(self)) return;
  // The first call closes TightenContractRef, the second TeskResult. Had print_input_contract not
  // run, the second would close the TeskOutput root instead.
  xmlTextWriterEndElement(writer_of(self));
  xmlTextWriterEndElement(writer_of(self));
}

void TightenContractRefinemDumper_print_input_contract(TightenContractRefinemDumper_ptr self,
                                                       node_ptr contract, node_ptr component,
                                                       const char* approach) {
  if (!is_xml(self)) return;
  xmlTextWriterStartElement(writer_of(self), xml_text("TightenContractRef"));
  write_attribute(self, "contract", contract);
  write_attribute(self, "component", component);
  xmlTextWriterWriteAttribute(writer_of(self), xml_text("type"), xml_text(approach));
}

void TightenContractRefinemDumper_start_tighten_contracts(TightenContractRefinemDumper_ptr self) {
  if (is_xml(self)) {
    xmlTextWriterStartElement(writer_of(self), xml_text("TightenContracts"));
  }
}

void TightenContractRefinemDumper_end_tighten_contracts(TightenContractRefinemDumper_ptr self) {
  if (is_xml(self)) xmlTextWriterEndElement(writer_of(self));
}

void TightenContractRefinemDumper_print_tighten_contract(TightenContractRefinemDumper_ptr self,
                                                         node_ptr contract, node_ptr subcomponent,
                                                         node_ptr formula, bool is_subcontract,
                                                         bool is_assumption) {
  if (is_xml(self)) {
    xmlTextWriterStartElement(writer_of(self), xml_text("TightenContract"));
    write_attribute(self, is_subcontract ? "subcontract" : "contract", contract);
    // A parent contract may come without a subcomponent; a subcontract needs one for the text
    // below, where the second %N prints it.
    if (subcomponent != nullptr) write_attribute(self, "subcomponent", subcomponent);
    write_attribute(self, is_assumption ? "tighten_assumption" : "tighten_guarantee", formula);
    xmlTextWriterEndElement(writer_of(self));
  }
  // Format 3 leaves here, so the counter advances only in runs that show text.
  if (!is_text(self)) return;
  StreamMgr_ptr streams = node_env_streams(env_of(self));
  MasterPrinter_ptr printer = node_env_wff_printer(env_of(self));
  // The directions are opposite at the two levels: a subcontract's assumption is strengthened and
  // its guarantee weakened, a parent's assumption is weakened and its guarantee strengthened. The
  // XML attribute tells the part, not the direction.
  if (is_subcontract) {
    StreamMgr_nprint_error(streams, printer,
                           is_assumption ? "\nTighten Result for Strengthening Assumption of "
                                           "Subcontract '%N' in Subcomponent '%N'\n"
                                         : "\nTighten Result for Weakening Guarantee of "
                                           "Subcontract '%N' in Subcomponent '%N'\n",
                           contract, subcomponent);
  } else {
    // Two calls build one line, the number through print_error and the node through nprint_error,
    // so this text has no newline at its end. With the counter at 1 and an assumption, the line
    // reads "-Tighten Result N '1' for Weakening Assumption of Parent Contract" and the name; the
    // next parent contract gets 2.
    StreamMgr_print_error(streams,
                          is_assumption
                              ? "\n-Tighten Result N '%d' for Weakening Assumption of "
                              : "\n-Tighten Result N '%d' for Strengthening Guarantee of ",
                          self->counter);
    StreamMgr_nprint_error(streams, printer, "Parent Contract '%N'\n", contract);
    self->counter += 1;
  }
  StreamMgr_nprint_error(streams, printer, "%N\n", formula);
}

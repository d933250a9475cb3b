/*
 * Checks one XML document against one XML Schema through libxml2 and ends the command when the
 * check fails. A local record holds each libxml2 object as it is built, and its run step stops at
 * the first problem with a fixed message, or gives null. The entry point lets that record go out
 * of scope before it prints the message and exits, so the objects are freed on the failing path
 * too.
 */
#include "tesk/core/utils/TeskXmlValidation.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

// Owns whatever was built so far, so that every way out frees it.
struct Validation {
  xmlParserCtxtPtr doc_ctxt = nullptr;
  xmlDocPtr doc = nullptr;
  xmlDocPtr schema_doc = nullptr;
  xmlSchemaParserCtxtPtr parser_ctxt = nullptr;
  xmlSchemaPtr schema = nullptr;
  xmlSchemaValidCtxtPtr valid_ctxt = nullptr;

  // Frees in the reverse order of use, so the validation context goes before the schema it was
  // made from. Members still null were not built.
  ~Validation() {
    if (valid_ctxt != nullptr) xmlSchemaFreeValidCtxt(valid_ctxt);
    if (schema != nullptr) xmlSchemaFree(schema);
    if (parser_ctxt != nullptr) xmlSchemaFreeParserCtxt(parser_ctxt);
    if (schema_doc != nullptr) xmlFreeDoc(schema_doc);
    if (doc != nullptr) xmlFreeDoc(doc);
    if (doc_ctxt != nullptr) xmlFreeParserCtxt(doc_ctxt);
  }

  // The problem found, or null for a valid document.
  const char* run(const char* xml_file, const char* schema_file) {
    doc_ctxt = xmlNewParserCtxt();
    if (doc_ctxt != nullptr) doc = xmlCtxtReadFile(doc_ctxt, xml_file, nullptr, 0);
    // A schema may name remote resources; a result check never fetches them.
    schema_doc = xmlReadFile(schema_file, nullptr, XML_PARSE_NONET);
    if (schema_doc == nullptr) return "the schema cannot be loaded or is not well-formed\n";
    parser_ctxt = xmlSchemaNewDocParserCtxt(schema_doc);
    if (parser_ctxt == nullptr) return "unable to create a parser context for the schema\n";
    schema = xmlSchemaParse(parser_ctxt);
    if (schema == nullptr) return "the schema itself is not valid\n";
    valid_ctxt = xmlSchemaNewValidCtxt(schema);
    if (valid_ctxt == nullptr) return "unable to create a validation context for the schema\n";
    // A document that could not be read is noticed only here, so a schema problem is the one
    // reported when both files are bad.
    if (doc == nullptr || xmlSchemaValidateDoc(valid_ctxt, doc) != 0) {
      return "The document is not valid\n";
    }
    return nullptr;
  }
};

}  // namespace

void CheckRefinementResult_validate_xml(KorvuEnv_ptr env, const char* xml_file,
                                        const char* schema_file) {
  const char* problem = nullptr;
  {
    // The message is a string literal, so it outlives the record destroyed at the end of this
    // block.
    Validation v;
    problem = v.run(xml_file, schema_file);
  }
  if (problem == nullptr) return;
  StreamMgr_print_error(node_env_streams(env), "%s", problem);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The document layer of fault-extension libraries: a thin use of the XML
// parser, its elements found by XPath.
//
// Ownership: a document belongs to its creator (FeLibDoc_destroy); result
// sets to the caller (FeLibElemsSet_destroy); texts returned by the two
// getters are the XML parser's strings, freed with xmlFree.
#ifndef FENK_CORE_FE_FELIB_H
#define FENK_CORE_FE_FELIB_H

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string>
#include <vector>

typedef xmlDocPtr FeLibDoc_ptr;
typedef xmlNodePtr FeLibElem_ptr;
typedef xmlXPathObjectPtr FeLibElemsSet_ptr;

// The parsed file; null when it cannot be read or is not well-formed (the
// parser's messages go to its error output).
FeLibDoc_ptr FeLibDoc_create(const char* path);
void FeLibDoc_destroy(FeLibDoc_ptr doc);

// The elements the XPath expression selects, evaluated at the context
// element when one is given; null when no XPath context can be made.
FeLibElemsSet_ptr FeLibDoc_query_elements(FeLibDoc_ptr doc, FeLibElem_ptr context,
                                          const char* xpath);
// The first of them, or null.
FeLibElem_ptr FeLibDoc_query_element(FeLibDoc_ptr doc, FeLibElem_ptr context, const char* xpath);

bool FeLibElemsSet_is_empty(FeLibElemsSet_ptr set);
int FeLibElemsSet_get_len(FeLibElemsSet_ptr set);
FeLibElem_ptr FeLibElemsSet_get_ith_element(FeLibElemsSet_ptr set, int i);
FeLibElem_ptr FeLibElemsSet_get_singleton(FeLibElemsSet_ptr set);
void FeLibElemsSet_destroy(FeLibElemsSet_ptr set);

// The first attribute of the element (a linked list).
xmlAttrPtr FeLibElem_get_attrs(FeLibElem_ptr elem);
// The element's text content (entities substituted), xmlFree'd by the caller.
char* FeLibDoc_get_elem_text(FeLibDoc_ptr doc, FeLibElem_ptr elem);
// The attribute's value, xmlFree'd by the caller; null when absent.
char* FeLibDoc_get_attr_value(FeLibDoc_ptr doc, FeLibElem_ptr elem, const char* name);

// The same two as owned strings: the text ("" when none) and the value,
// with `found` telling whether the attribute is present.
std::string fe_elem_text(FeLibDoc_ptr doc, FeLibElem_ptr elem);
std::string fe_attr(FeLibDoc_ptr doc, FeLibElem_ptr elem, const char* name, bool* found = nullptr);

// Every element the path selects, in document order.
std::vector<FeLibElem_ptr> fe_query(FeLibDoc_ptr doc, FeLibElem_ptr context, const char* xpath);
// A copy of the text with every "." replaced by "#" (generated names).
std::string dots_to_hash(std::string text);

#endif

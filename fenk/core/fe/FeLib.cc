/*
 * Wraps libxml2 parsing and XPath evaluation, and adds helpers that take over its manual memory
 * handling. fe_query, fe_elem_text and fe_attr copy what the lower calls return into standard
 * containers and free the libxml2 result before returning. The elements handed out point into the
 * document tree, so they outlive a destroyed result set but not the document.
 */
#include "fenk/core/fe/FeLib.h"

#include <libxml/parser.h>
#include <libxml/xpathInternals.h>

FeLibDoc_ptr FeLibDoc_create(const char* path) {
  // XML_PARSE_NONET keeps the parser from fetching anything over the network, such as an external
  // DTD.
  return xmlReadFile(path, nullptr, XML_PARSE_NONET);
}

void FeLibDoc_destroy(FeLibDoc_ptr doc) {
  if (doc != nullptr) xmlFreeDoc(doc);
}

FeLibElemsSet_ptr FeLibDoc_query_elements(FeLibDoc_ptr doc, FeLibElem_ptr context,
                                          const char* xpath) {
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  if (ctx == nullptr) return nullptr;
  // Relative paths such as ./latent start from this node, while a path that begins with / still
  // starts at the document root.
  if (context != nullptr) ctx->node = context;
  // A malformed expression gives null here, which the set accessors below treat as an empty set.
  FeLibElemsSet_ptr res = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), ctx);
  xmlXPathFreeContext(ctx);
  return res;
}

FeLibElem_ptr FeLibDoc_query_element(FeLibDoc_ptr doc, FeLibElem_ptr context, const char* xpath) {
  FeLibElemsSet_ptr set = FeLibDoc_query_elements(doc, context, xpath);
  FeLibElem_ptr res = FeLibElemsSet_get_singleton(set);
  FeLibElemsSet_destroy(set);
  return res;
}

bool FeLibElemsSet_is_empty(FeLibElemsSet_ptr set) {
  return set == nullptr || set->nodesetval == nullptr || set->nodesetval->nodeNr == 0 ||
         set->nodesetval->nodeTab == nullptr;
}

int FeLibElemsSet_get_len(FeLibElemsSet_ptr set) {
  return FeLibElemsSet_is_empty(set) ? 0 : set->nodesetval->nodeNr;
}

FeLibElem_ptr FeLibElemsSet_get_ith_element(FeLibElemsSet_ptr set, int i) {
  // The length is 0 for a null set, so index 0 gives null there and get_singleton needs no check
  // of its own.
  return i >= 0 && i < FeLibElemsSet_get_len(set) ? set->nodesetval->nodeTab[i] : nullptr;
}

FeLibElem_ptr FeLibElemsSet_get_singleton(FeLibElemsSet_ptr set) {
  return FeLibElemsSet_get_ith_element(set, 0);
}

void FeLibElemsSet_destroy(FeLibElemsSet_ptr set) {
  if (set != nullptr) xmlXPathFreeObject(set);
}

xmlAttrPtr FeLibElem_get_attrs(FeLibElem_ptr elem) {
  return elem->properties;
}

char* FeLibDoc_get_elem_text(FeLibDoc_ptr, FeLibElem_ptr elem) {
  return reinterpret_cast<char*>(xmlNodeGetContent(elem));
}

char* FeLibDoc_get_attr_value(FeLibDoc_ptr, FeLibElem_ptr elem, const char* name) {
  return reinterpret_cast<char*>(xmlGetProp(elem, reinterpret_cast<const xmlChar*>(name)));
}

std::string fe_elem_text(FeLibDoc_ptr doc, FeLibElem_ptr elem) {
  char* text = elem == nullptr ? nullptr : FeLibDoc_get_elem_text(doc, elem);
  std::string res = text == nullptr ? "" : text;
  if (text != nullptr) xmlFree(text);
  return res;
}

std::string fe_attr(FeLibDoc_ptr doc, FeLibElem_ptr elem, const char* name, bool* found) {
  char* value = elem == nullptr ? nullptr : FeLibDoc_get_attr_value(doc, elem, name);
  // Both a missing and an empty attribute return an empty string, and only this flag tells them
  // apart.
  if (found != nullptr) *found = value != nullptr;
  std::string res = value == nullptr ? "" : value;
  if (value != nullptr) xmlFree(value);
  return res;
}

std::vector<FeLibElem_ptr> fe_query(FeLibDoc_ptr doc, FeLibElem_ptr context, const char* xpath) {
  FeLibElemsSet_ptr set = FeLibDoc_query_elements(doc, context, xpath);
  std::vector<FeLibElem_ptr> res;
  for (int i = 0; i < FeLibElemsSet_get_len(set); ++i)
    res.push_back(FeLibElemsSet_get_ith_element(set, i));
  FeLibElemsSet_destroy(set);
  return res;
}

std::string dots_to_hash(std::string text) {
  for (char& c : text) {
    if (c == '.') c = '#';
  }
  return text;
}

// Small operations on expressions and names shared by the safety analyses.
#ifndef FENK_CORE_SA_SAUTILS_H
#define FENK_CORE_SA_SAUTILS_H

#include <libxml/parser.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

// The expression as the environment's expression printer writes it, whole.
std::string my_sprint_node(KorvuEnv_ptr env, node_ptr expr);
// The text made safe inside XML: in an attribute value (quoted with " or
// ') every special character and tab, newline and carriage return as
// references; in element content (attribute false) only &, < and >.
std::string sa_xml_escape(const std::string& text, bool attribute = true);
// The printf-style formatting of the arguments; empty when it fails.
std::string sa_vformat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
std::string sa_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes a file through a temporary one renamed into place once complete,
// so that a failed run (false, or an exception from write) leaves no
// half-written file. False when it cannot be created or written.
bool sa_write_whole(const std::string& path, const std::function<void(FILE*)>& write);
// A copy of the text with every "." replaced by "_".
std::string string_replace_dot(const std::string& text);
// The dotted identifier of a text such as "a.b.c".
node_ptr get_var_from_string(KorvuEnv_ptr env, const std::string& text);

// The value that the implicant (TRUE, an equality variable = value, or a
// conjunction of implicants) gives the variable: the first equality, left
// to right, whose left side is the variable. Null when none gives one.
node_ptr retrieve_var_value(node_ptr var, node_ptr implicant);

// Appends the identifiers of the expression to the list, left child before
// right; with positive_only a negated identifier is passed over.
void formula_get_leaves(node_ptr expr, bool positive_only, std::vector<node_ptr>* list);
// The identifiers of the support of the expression's BDD.
std::vector<node_ptr> formula_get_variables(KorvuEnv_ptr env, node_ptr expr);
// The minimal cut sets of a Boolean formula over its own support, as a
// disjunction of conjunctions of its variables: FALSE when it never holds,
// TRUE when it holds with every variable false.
node_ptr get_minimal_cutsets_dnf(KorvuEnv_ptr env, node_ptr expr);
// count(list) <= n, list being a chain of CONS nodes.
node_ptr gen_count_expr(KorvuEnv_ptr env, node_ptr list, int n);
// The printed body of the first DEFINE that prints as the name; empty when
// there is none.
std::string get_define_body_string(SymbTable_ptr st, const std::string& name);

// A streaming XML parser with the three handlers and the user data, its
// own messages silenced (the caller reports from its last error); freed
// with SA_Utils_parser_free.
xmlParserCtxtPtr SA_Utils_parser_create(void* data, startElementSAXFunc start,
                                        endElementSAXFunc end, charactersSAXFunc characters,
                                        const char* file_name);
void SA_Utils_parser_free(xmlParserCtxtPtr parser);

// Decision-diagram helpers of the analyses; results are referenced.
// The states of the expression among the reachable ones and the INVARs.
bdd_ptr EvaluateSpecFsm(BddFsm_ptr fsm, node_ptr expr);
// The conjunction of the variables' masks (their legal codes).
bdd_ptr get_mask_on_vars(BddEnc_ptr enc, const std::vector<node_ptr>& vars);
bool is_consistent_add(BddEnc_ptr enc, add_ptr a, add_ptr b);
bool is_consistent_bdd(BddEnc_ptr enc, bdd_ptr a, bdd_ptr b);
// The state, frozen or DEFINE symbol that prints as the name; an unknown
// name is reported and fails the command.
node_ptr string2node(BddEnc_ptr enc, const std::string& name);

#endif

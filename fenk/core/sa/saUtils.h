// Small operations on expressions and names shared by the safety analyses.
#ifndef FENK_CORE_SA_SAUTILS_H
#define FENK_CORE_SA_SAUTILS_H

#include <string>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The expression as the environment's expression printer writes it, whole.
std::string my_sprint_node(KorvuEnv_ptr env, node_ptr expr);
// A copy of the text with every "." replaced by "_".
std::string string_replace_dot(const std::string& text);
// The dotted identifier of a text such as "a.b.c".
node_ptr get_var_from_string(KorvuEnv_ptr env, const std::string& text);

#endif

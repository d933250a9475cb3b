// Reader of variable-ordering files: the names, in file order, of the
// variables (and single bits of word variables) the encoding should place.
#ifndef KORVU_CORE_PARSER_PARSER_ORD_H
#define KORVU_CORE_PARSER_PARSER_ORD_H

#include <cstdio>

#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/NodeList.h"

typedef struct ParserOrd_TAG* ParserOrd_ptr;

#define PARSER_ORD(x) (reinterpret_cast<ParserOrd_ptr>(x))

ParserOrd_ptr ParserOrd_create(KorvuEnv_ptr env);
void ParserOrd_destroy(ParserOrd_ptr self);
void ParserOrd_parse_from_file(ParserOrd_ptr self, FILE* f);
void ParserOrd_parse_from_string(ParserOrd_ptr self, const char* str);
NodeList_ptr ParserOrd_get_vars_list(const ParserOrd_ptr self);
void ParserOrd_reset(ParserOrd_ptr self);

#endif

// Reader of identifier-list files: the names, in file order, that order the
// clusters of a transition relation.
#ifndef KORVU_CORE_PARSER_PARSER_ID_LIST_H
#define KORVU_CORE_PARSER_PARSER_ID_LIST_H

#include <cstdio>

#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/NodeList.h"

typedef struct ParserIdList_TAG* ParserIdList_ptr;

#define PARSER_ID_LIST(x) (reinterpret_cast<ParserIdList_ptr>(x))

ParserIdList_ptr ParserIdList_create(KorvuEnv_ptr env);
void ParserIdList_destroy(ParserIdList_ptr self);
void ParserIdList_parse_from_file(ParserIdList_ptr self, FILE* f);
void ParserIdList_parse_from_string(ParserIdList_ptr self, const char* str);
NodeList_ptr ParserIdList_get_id_list(const ParserIdList_ptr self);
void ParserIdList_reset(ParserIdList_ptr self);

#endif

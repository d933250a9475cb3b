// The order-file and identifier-list readers over their shared scanner and
// grammar.

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserIdList.h"
#include "korvu/core/parser/ParserOrd.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserNamesInt.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

// Process-wide: the one parse that runs at a time, around the generated
// parser's and scanner's own state (nested reads save and restore it).
ParserNamesState* parser_names_state = nullptr;
int parser_ord_lineno = 1;
int parser_idlist_lineno = 1;

struct ParserOrd_TAG {
  // Must stay the first member: the code casts a pointer to this struct to EnvObject_ptr and
  // Object_ptr.
  EnvObject_TAG __parent__;
  NodeList_ptr vars_list;
};

struct ParserIdList_TAG {
  EnvObject_TAG __parent__;
  NodeList_ptr id_list;
};

// Works only during a parse, since it reads the kind through parser_names_state, which is null
// outside one.
int* parser_names_line() {
  return parser_names_state->kind == PARSER_NAMES_ORDER ? &parser_ord_lineno
                                                        : &parser_idlist_lineno;
}

// Order files report the file the order option names (the file usually
// read), identifier lists their own header; both end the reader's caller
// through the error manager when the parse cannot go on.
void parser_names_yyerror(const char* message) {
  KorvuEnv_ptr env = parser_names_state->env;
  StreamMgr_ptr streams = node_env_streams(env);
  const int line = *parser_names_line();
  const char* token = parser_names_yytext != nullptr ? parser_names_yytext : "";
  // An identifier list ends in this branch: the order-file report below relies on
  // ErrorMgr_korvu_exit not returning.
  if (parser_names_state->kind == PARSER_NAMES_ID_LIST) {
    StreamMgr_print_error(streams, "\nIn id list file ");
    if (line != 0) StreamMgr_print_error(streams, "line %d: ", line);
    StreamMgr_print_error(streams, "at token \"%s\": %s\n", token, message);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  const char* file = get_input_order_file(node_env_options(env));
  StreamMgr_print_error(streams, "\n");
  if (file != nullptr) {
    StreamMgr_print_error(streams, "file %s: ", file);
  } else {
    StreamMgr_print_error(streams, "file stdin: ");
  }
  // A line count of 0 means no line is known to report, so that part of the message is left out.
  if (line != 0) StreamMgr_print_error(streams, "line %d: ", line);
  StreamMgr_print_error(streams, "at token \"%s\": %s\n", token, message);
  // The message text itself selects this case, so the wording passed in for an illegal character
  // must stay exactly this.
  const bool illegal = std::string(message) == "illegal character";
  // Outside batch mode other errors return to the generated parser. When it then gives up with a
  // nonzero status, parse_names returns without adding a name.
  if (opt_batch(node_env_options(env)) || illegal) {
    if (illegal)
      StreamMgr_print_error(streams, "While parsing variable ordering: illegal character\n");
    StreamMgr_print_error(streams, "\n");
    ErrorMgr_print_io_atom_stack(node_env_error_mgr(env));
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
}

// Parses one input and adds its names to list: from the last to the first,
// each in front unless it is there already, so the list ends in file
// order and a repeated name keeps its last position.
static void parse_names(KorvuEnv_ptr env, ParserNamesKind kind, NodeList_ptr list,
                        YY_BUFFER_STATE buffer) {
  // The state lives on this stack frame and is reached through the global pointer, which is why
  // the pointer is cleared below before any way out of the function.
  ParserNamesState state{env, kind, {}};
  parser_names_state = &state;
  parser_names_yy_switch_to_buffer(buffer);
  int status = 1;
  ParserStackScope stacks;
  // An error raised inside the parse stops here first, so that the scanner buffer and the global
  // pointer are put in order on both paths. Only then does the exit below carry the failure on to
  // the caller.
  const bool completed =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { status = parser_names_yyparse(); });
  parser_names_yy_delete_buffer(buffer);
  parser_names_state = nullptr;
  if (!completed) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  if (status != 0) return;
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // With an empty list and the names a, b, a, the walk prepends the last a, then b, and meets the
  // first a as a duplicate: it warns and the list ends as b, a. The list may already hold names
  // from an earlier parse. New names then go in front of them, so a, b read into a list holding x
  // gives a, b, x, while a name already there keeps its place and draws the same warning.
  for (auto it = state.names.rbegin(); it != state.names.rend(); ++it) {
    if (NodeList_belongs_to(list, *it)) {
      if (kind == PARSER_NAMES_ORDER) {
        ErrorMgr_warning_var_appear_twice_in_order_file(errors, *it);
      } else {
        ErrorMgr_warning_id_appears_twice_in_idlist_file(errors, *it);
      }
      continue;
    }
    NodeList_prepend(list, *it);
  }
}

// A null file selects the environment's input stream. The buffer returned is deleted by
// parse_names; the file itself is not closed here.
static YY_BUFFER_STATE stream_buffer(KorvuEnv_ptr env, FILE* f) {
  if (f == nullptr) f = StreamMgr_get_input_stream(node_env_streams(env));
  return parser_names_yy_create_buffer(f, 16384);
}

// ---------------------------------------------------------------------------
// ParserOrd

static void parser_ord_finalize(Object_ptr object, void*) {
  ParserOrd_ptr self = reinterpret_cast<ParserOrd_ptr>(object);
  // The list goes first and the memory of self last, since both earlier steps still read through
  // self.
  NodeList_destroy(self->vars_list);
  env_object_deinit(reinterpret_cast<EnvObject_ptr>(self));
  FREE(self);
}

ParserOrd_ptr ParserOrd_create(KorvuEnv_ptr env) {
  ParserOrd_ptr self = ALLOC(ParserOrd_TAG, 1);
  env_object_init(reinterpret_cast<EnvObject_ptr>(self), env);
  // Set after env_object_init has prepared the base part, so that destroying the object also
  // releases the list.
  reinterpret_cast<Object_ptr>(self)->finalize = parser_ord_finalize;
  self->vars_list = NodeList_create();
  return self;
}

void ParserOrd_destroy(ParserOrd_ptr self) {
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

static KorvuEnv_ptr env_of(void* self) {
  return EnvObject_get_environment(reinterpret_cast<EnvObject_ptr>(self));
}

void ParserOrd_parse_from_file(ParserOrd_ptr self, FILE* f) {
  // Repeated calls add to the same list; ParserOrd_reset is what starts an empty one.
  parse_names(env_of(self), PARSER_NAMES_ORDER, self->vars_list, stream_buffer(env_of(self), f));
}

void ParserOrd_parse_from_string(ParserOrd_ptr self, const char* str) {
  parse_names(env_of(self), PARSER_NAMES_ORDER, self->vars_list, parser_names_yy_scan_string(str));
}

// Hands out the reader's own list, not a copy: the pointer is stale after ParserOrd_reset or
// ParserOrd_destroy, and changes made through it show in the reader.
NodeList_ptr ParserOrd_get_vars_list(const ParserOrd_ptr self) {
  return self->vars_list;
}

// Only the names are dropped. The line counter is global and keeps its value, so later errors
// count on from there.
void ParserOrd_reset(ParserOrd_ptr self) {
  NodeList_destroy(self->vars_list);
  self->vars_list = NodeList_create();
}

// ---------------------------------------------------------------------------
// ParserIdList

static void parser_id_list_finalize(Object_ptr object, void*) {
  ParserIdList_ptr self = reinterpret_cast<ParserIdList_ptr>(object);
  NodeList_destroy(self->id_list);
  env_object_deinit(reinterpret_cast<EnvObject_ptr>(self));
  FREE(self);
}

ParserIdList_ptr ParserIdList_create(KorvuEnv_ptr env) {
  ParserIdList_ptr self = ALLOC(ParserIdList_TAG, 1);
  env_object_init(reinterpret_cast<EnvObject_ptr>(self), env);
  reinterpret_cast<Object_ptr>(self)->finalize = parser_id_list_finalize;
  self->id_list = NodeList_create();
  return self;
}

void ParserIdList_destroy(ParserIdList_ptr self) {
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

void ParserIdList_parse_from_file(ParserIdList_ptr self, FILE* f) {
  // Shares the parse with order files; the kind passed selects the line counter, the error report
  // and the duplicate warning.
  parse_names(env_of(self), PARSER_NAMES_ID_LIST, self->id_list, stream_buffer(env_of(self), f));
}

void ParserIdList_parse_from_string(ParserIdList_ptr self, const char* str) {
  parse_names(env_of(self), PARSER_NAMES_ID_LIST, self->id_list, parser_names_yy_scan_string(str));
}

// The list still belongs to the reader and lasts until the next reset or destroy.
NodeList_ptr ParserIdList_get_id_list(const ParserIdList_ptr self) {
  return self->id_list;
}

void ParserIdList_reset(ParserIdList_ptr self) {
  // Fetched before the base part is torn down below, because it is needed to set that part up
  // again.
  KorvuEnv_ptr env = env_of(self);
  NodeList_destroy(self->id_list);
  env_object_deinit(reinterpret_cast<EnvObject_ptr>(self));
  env_object_init(reinterpret_cast<EnvObject_ptr>(self), env);
  // The base part was initialised afresh, so the finalizer has to be installed again, as in
  // ParserIdList_create.
  reinterpret_cast<Object_ptr>(self)->finalize = parser_id_list_finalize;
  self->id_list = NodeList_create();
}

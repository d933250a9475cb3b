// The environment: the registry through which a package finds every service
// of one model-checking context. Keys beginning with "+" address a fixed
// slot by their second character (one array access); every other key is
// interned and looked up in a hash table. The environment never owns the
// values stored in it: each package removes and destroys its own.
#ifndef KORVU_CORE_CINIT_KORVU_ENV_H
#define KORVU_CORE_CINIT_KORVU_ENV_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct st_table* hash_ptr;

#define KORVU_ENV(x) (reinterpret_cast<KorvuEnv_ptr>(x))

// The fixed-slot keys of the core services, in slot order.
#define ENV_LOGGER "+!_logger"
#define ENV_STREAM_MANAGER "+\"_stream_mgr"
#define ENV_STRING_MGR "+#_ustring_manager"
#define ENV_WORD_NUMBER_MGR "+$_word_number_mgr"
#define ENV_NODE_MGR "+%_node_manager"
#define ENV_ERROR_MANAGER "+&_error_manager"
#define ENV_EXPR_MANAGER "+'_expr_manager"
#define ENV_WFF_PRINTER "+(_wff_printer"
#define ENV_IWFF_PRINTER "+)_iwff_printer"
#define ENV_SEXP_PRINTER "+*_sexp_printer"
#define ENV_NORMALIZER "++_normalizer"
#define ENV_OPTS_HANDLER "+,_opts_handler"
#define ENV_SYMB_TABLE "+-_symb_table"
#define ENV_FLAT_HIERARCHY "+._flat_hierarchy"
#define ENV_PROP_DB "+/_prop_dba"
#define ENV_HRC_HIERARCHY "+0_hrc_hierarchy"
#define ENV_FSM_BUILDER "+1_fsm_builder"
#define ENV_DD_MGR "+2_dd_manager"
#define ENV_DD_VARS_HANDLER "+3_dd_vars_hand"
#define ENV_TRACE_MGR "+4_trace_mgr"
#define ENV_SEXP_FSM "+5_sexp_fsm"
#define ENV_BOOL_FSM "+6_bool_fsm"
#define ENV_BDD_FSM "+7_bdd_fsm"
#define ENV_BE_FSM "+8_be_fsm"
#define ENV_BOOL_ENCODER "+9_bool_enc"
#define ENV_BDD_ENCODER "+:_bdd_enc"
#define ENV_BE_ENCODER "+;_be_enc"
#define ENV_BROX_ENCODER "+<_brox_enc"
#define ENV_FLATTENER "+=_flattener"
#define ENV_DEPENDENCY "+>_dependency"
#define ENV_MASTER_LOGIC_RECOGNIZER "+?_master_logic_recognizer"
#define ENV_PROBLEM_DB "+@_problem_db"
#define ENV_BOOLEANIZE_HASH "+A_booleanize_hash"

// Present from creation, with the value 1.
#define ENV_TIME_DOMAIN_TYPE "env_time_domain_type"

KorvuEnv_ptr KorvuEnv_create();
void KorvuEnv_destroy(KorvuEnv_ptr self);

void* KorvuEnv_get_value(KorvuEnv_ptr self, const char* key);
bool KorvuEnv_has_value(KorvuEnv_ptr self, const char* key);
void KorvuEnv_set_value(KorvuEnv_ptr self, const char* key, void* value);
void* KorvuEnv_set_or_replace_value(KorvuEnv_ptr self, const char* key, void* value);
void* KorvuEnv_remove_value(KorvuEnv_ptr self, const char* key);

void KorvuEnv_set_flag(KorvuEnv_ptr self, const char* name, bool value);
bool KorvuEnv_get_flag(KorvuEnv_ptr self, const char* name);
bool KorvuEnv_has_flag(KorvuEnv_ptr self, const char* name);
bool KorvuEnv_remove_flag(KorvuEnv_ptr self, const char* name);

// Counters: a number under the key, 0 until first counted, kept in the
// value slot itself (nothing to free); a counter's key holds nothing else.
unsigned long KorvuEnv_get_count(KorvuEnv_ptr self, const char* key);
void KorvuEnv_set_count(KorvuEnv_ptr self, const char* key, unsigned long count);
// The count before the call, which then adds one.
unsigned long KorvuEnv_next_count(KorvuEnv_ptr self, const char* key);

// The pointer-keyed assoc table under the key, created (and owned by the
// environment, which frees it on destruction) on first request.
hash_ptr KorvuEnv_get_handled_hash_ptr(KorvuEnv_ptr self, const char* key);

#endif

// Interned strings: equal texts give the same record, so records (and the
// texts they hold) can be compared by address.
#ifndef KORVU_CORE_UTILS_USTRING_MGR_H
#define KORVU_CORE_UTILS_USTRING_MGR_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct UStringMgr_TAG* UStringMgr_ptr;
typedef struct string_TAG* string_ptr;

struct string_TAG {
  string_ptr link;  // next record in the bucket, or in the free list
  char* text;       // own copy
};

// Package hooks: the manager stored under "+#_ustring_manager".
void init_string(KorvuEnv_ptr env);
void quit_string(KorvuEnv_ptr env);

UStringMgr_ptr UStringMgr_create();
void UStringMgr_destroy(UStringMgr_ptr self);

string_ptr UStringMgr_find_string(UStringMgr_ptr self, const char* text);
char* UStringMgr_get_string_text(string_ptr str);

// Backslash-escapes the unescaped double quotes strictly between the first
// and the last unescaped double quote, and interns the result.
string_ptr UStringMgr_escape_string_for_atom(UStringMgr_ptr self, const char* text);

#endif

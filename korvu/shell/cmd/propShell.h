// Property indices typed by the user, checked against the property database.
#ifndef KORVU_SHELL_CMD_PROPSHELL_H
#define KORVU_SHELL_CMD_PROPSHELL_H

typedef struct PropDbAccessor_TAG* PropDbAccessor_ptr;

// 0 when a property visible to the accessor is stored at the index, else 1
// after a message.
int PropShell_check_prop_index(PropDbAccessor_ptr db, int index);
// The index written in the text when it names a property, else -1 after a
// message.
int PropShell_get_prop_index_from_string(PropDbAccessor_ptr db, const char* text);

#endif

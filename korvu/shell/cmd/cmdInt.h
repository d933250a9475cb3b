// Inside the command interpreter: the per-environment tables and the small
// lookups its files share.
#ifndef KORVU_SHELL_CMD_CMD_INT_H
#define KORVU_SHELL_CMD_CMD_INT_H

#include <map>
#include <string>
#include <vector>

#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"

// Both tables are ordered by byte-wise comparison of the names.
typedef std::map<std::string, CommandDescr_t*> CmdTable;
typedef std::map<std::string, CmdAliasDescr_t*> CmdAliasTable;
// The lines read interactively, oldest first; event n is entry n - 1.
typedef std::vector<char*> CmdHistory;

#define CMD_COMMAND_TABLE "__cmd_cmd_table__"
#define CMD_ALIAS_TABLE "__cmd_alias_table__"
#define CMD_HISTORY "__cmd_cmd_history__"
// The total that `time` printed last.
#define CMD_LAST_TIME "cmdLastTime"

CmdTable* cmd_command_table(KorvuEnv_ptr env);
CmdAliasTable* cmd_alias_table(KorvuEnv_ptr env);
CmdHistory* cmd_history(KorvuEnv_ptr env);

// Turns an interrupt received during a command into the error manager's
// unwinding to the command's recovery point; nothing when none is pending.
void cmd_poll_interrupt(KorvuEnv_ptr env);
// Ignores the interrupt from now on (until the next command is dispatched)
// and forgets one that is pending.
void cmd_ignore_interrupts(KorvuEnv_ptr env);

// The alias of the name, or null.
CmdAliasDescr_t* cmd_alias_get(KorvuEnv_ptr env, const char* name);

#endif

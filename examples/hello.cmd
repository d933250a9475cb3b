# A first tesk session: the shell's own commands.
echo Hello from tesk
set who world
alias greet echo Hello,
greet $who
_print_tool_compilation_mode
help -p quit
quit

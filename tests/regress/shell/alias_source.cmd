alias source echo
nosuchcommand
echo still reading
source lines.txt
quit

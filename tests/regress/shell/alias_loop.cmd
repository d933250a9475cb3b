alias a "a; a"
a
echo after the loop
quit

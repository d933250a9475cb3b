tesk_check_implementation -i relay.kyv -I bad.smv -c Relay -f xml -o r.xml
!cat r.xml
quit

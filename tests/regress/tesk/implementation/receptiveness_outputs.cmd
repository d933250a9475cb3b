tesk_check_receptiveness -i receptiveness_outputs.kyv -I deaf.smv -c Relay
tesk_check_receptiveness -I moore.smv -c Relay
tesk_check_receptiveness -I moore_int.smv -c Relay
quit

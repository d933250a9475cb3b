# deaf.smv refuses the input TRUE once its output is TRUE: contract k, which
# lets the input be TRUE forever, meets the refusal; quiet never does.
tesk_check_receptiveness -i quiet.kyv -I good.smv -c Relay
tesk_check_receptiveness -I deaf.smv -c Relay
tesk_check_receptiveness -I deaf.smv -c Relay -C quiet
quit

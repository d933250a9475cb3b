tesk_check_validation_prop -i val.kyv -P ent -o kept.txt
quit

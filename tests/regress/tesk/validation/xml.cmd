tesk_check_validation_prop -i val.kyv -s -f xml_no_text -o -
tesk_check_validation_prop -P poss -f xml_no_text -o -
quit

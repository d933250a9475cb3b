tesk_check_validation_prop -i val.kyv -u -P cons -f xml_no_text -o -
quit

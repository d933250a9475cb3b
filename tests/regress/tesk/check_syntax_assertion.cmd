tesk_check_syntax -p "always (a -> X b)"
quit

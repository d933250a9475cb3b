tesk_check_syntax -i ok.kyv
quit

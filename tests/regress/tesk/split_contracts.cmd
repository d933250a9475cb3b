_tesk_split_contracts -i split.kyv
reset
go_tesk -i tmp.kyv
_tesk_print_info
quit

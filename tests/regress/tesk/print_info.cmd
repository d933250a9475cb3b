go_tesk -i info.kyv
go_tesk -i nosuch.kyv
_tesk_print_info
quit

# Forty nested max and min in a connection repeat their operands: both
# miters rewrite each shared node once, where following every path never
# ended. The "_REF" copy of the connection reads only "_REF" names, and the
# written concrete miter reads back.
_tesk_generate_miter -i miter_nested.kyv -m miter_nested.map -o con_nested.kyv
!grep "r.i_REF :=" con_nested.kyv
reset
go_tesk -i con_nested.kyv
tesk_show_property
reset
_tesk_generate_miter -a mod_abs -i miter_nested.kyv -m miter_nested.map -o abs_nested.kyv
quit

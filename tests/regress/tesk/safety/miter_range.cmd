# The concrete miter of a leaf whose array ports are indexed from 2: the
# written ports keep their ranges, and the miter read back has every
# element connected (no port left unconnected).
_tesk_generate_miter -i miter_range.kyv -m miter_range.map -o range_out.kyv
!grep PORT range_out.kyv
reset
go_tesk -i range_out.kyv
tesk_show_property
quit

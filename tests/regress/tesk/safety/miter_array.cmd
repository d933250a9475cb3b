# The concrete miter of a leaf whose output is an array: the container
# declares y and y_REF whole and connects them element by element, and the
# written miter reads back.
_tesk_generate_miter -i miter_array.kyv -m miter_array.map -o miter_out.kyv
!cat miter_out.kyv
reset
go_tesk -i miter_out.kyv
tesk_show_property
quit

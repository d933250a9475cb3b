# A port of the user's named like the stutter variable gets its reference
# copy and its input on the miter's top, and the miter reads back.
_tesk_generate_miter -i miter_user_stutter.kyv -m miter.map -o miter_stutter_out.kyv
!cat miter_stutter_out.kyv
reset
go_tesk -i miter_stutter_out.kyv
tesk_show_property
quit

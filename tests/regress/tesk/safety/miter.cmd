# The concrete miter of two relays in series: one container per leaf type,
# "_REF" copies of the ports and connections, the top component comparing
# the two copies' outputs. Every written file is shown and the miter reads
# back.
_tesk_generate_miter -i miter.kyv -m miter.map -o miter_out.kyv
!cat miter_out.kyv faults_def_con.xml miter_con.txt miter_impl/tmp_modules/Relay_con.smv
reset
go_tesk -i miter_out.kyv
tesk_show_property
quit

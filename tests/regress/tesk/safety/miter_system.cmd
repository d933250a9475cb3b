# A system named by the keyword "system" cannot be written as the type of the
# miter's subcomponent, nor beside the miter's own system: it takes a free
# name, its map entry with it, and the written miters read back.
_tesk_generate_miter -i miter_system.kyv -m miter.map -o miter_system_out.kyv
!cat miter_system_out.kyv
reset
tesk_check_syntax -i miter_system_out.kyv
reset
_tesk_generate_miter -i miter_system_leaf.kyv -m miter_system_leaf.map -o miter_leaf_out.kyv
!cat miter_system_leaf_con.txt miter_impl/tmp_modules/SYSTEM_con.smv
reset
tesk_check_syntax -i miter_leaf_out.kyv
quit

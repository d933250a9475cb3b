# Concrete: the miter's output y is the Boolean agreement of the copies'
# range outputs. Modular abstraction: the double model's copies read the
# enumeration's values as they are (no ref.idle). Both miters read back
# and compose with their abstract or renamed implementations.
_tesk_generate_miter -i miter_values.kyv -m miter_values.map -o con_values.kyv
reset
_tesk_generate_miter -a mod_abs -i miter_values.kyv -m miter_values.map -o abs_values.kyv
!grep -A3 "COMPONENT Top_MITER" con_values.kyv
!grep -c "idle" miter_impl/cache_modules/stage_count.smv
!grep -c "ref[.]idle" miter_impl/cache_modules/stage_count.smv || true
reset
go_tesk -i con_values.kyv
tesk_print_system_implementation -m miter_values_con.txt -o sys_con.smv
reset
go_tesk -i abs_values.kyv
tesk_print_system_implementation -m miter_values_abs.txt -o sys_abs.smv
!grep -c "MODULE" sys_con.smv sys_abs.smv
quit

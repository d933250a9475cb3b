# The modular abstraction of a leaf with an array output (bounds 1..2)
# composes: the abstract module's main defines the array whole from its
# instance, the module from an array of the elements' predicates. By
# construction the copies agree on y[1] and differ on y[2] at every step,
# so on the composed system agree holds and differ does not.
_tesk_generate_miter -a mod_abs -i miter_abs_array.kyv -m miter_abs_array.map -o abs_array.kyv
!cat miter_impl/tmp_modules/Pair_abs.smv
reset
go_tesk -i abs_array.kyv
tesk_print_system_implementation -m miter_abs_array_abs.txt -o sys_array.smv
tesk_check_implementation -I sys_array.smv -c system
quit

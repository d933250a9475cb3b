# The miters of a leaf with array ports. Concrete: the container declares
# each array and its _REF copy whole and connects them element by element.
# Modular abstraction: a predicate per element, the arrays of the
# architecture and of the abstract module hold Boolean elements. Both
# written miters read back; the concrete one composes with the renamed
# implementation (main defines the array output from the instance), the
# faulty copy (can_fail TRUE) beside the reference copy (FALSE).
_tesk_generate_miter -i miter_array.kyv -m miter_array.map -o miter_out.kyv
!cat miter_out.kyv
reset
go_tesk -i miter_out.kyv
tesk_show_property
tesk_print_system_implementation -m miter_array_con.txt -o sys_con.smv
tesk_check_implementation -I sys_con.smv -c system
!sed -n '/^MODULE Cell_CONTAINER/,/^MODULE Cell(/p' sys_con.smv
reset
_tesk_generate_miter -a mod_abs -i miter_array.kyv -m miter_array.map -o abs_out.kyv
!cat abs_out.kyv miter_impl/cache_modules/astage_cell.smv miter_impl/tmp_modules/Cell_abs.smv var_list.ord
reset
go_tesk -i abs_out.kyv
tesk_show_property
quit

# A connection from an enumeration constant. Concrete: the "_REF" copy of
# the connection reads the same constant (there is no idle_REF). Modular
# abstraction: both copies read the constant alike, so the port's
# agreement is TRUE. Both written miters read back.
_tesk_generate_miter -i miter_enum.kyv -m miter_enum.map -o con_enum.kyv
reset
_tesk_generate_miter -a mod_abs -i miter_enum.kyv -m miter_enum.map -o abs_enum.kyv
!grep CONNECTION con_enum.kyv abs_enum.kyv
reset
go_tesk -i con_enum.kyv
reset
go_tesk -i abs_enum.kyv
tesk_check_refinement
quit

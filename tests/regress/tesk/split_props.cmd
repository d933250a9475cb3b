# The split copy renames the system's contracts; its validation properties
# follow them into their parts, so that the copy reads back and every
# property keeps its verdict: a guarantee named in a list or in an
# assertion, after the system's name or alone, a normalized guarantee and an
# assumption, beside a subcomponent's guarantee that stays as it is.
tesk_check_validation_prop -s -i split_props.kyv
reset
_tesk_split_contracts -i split_props.kyv
reset
go_tesk -i tmp.kyv
tesk_check_validation_prop -s
quit

# With the old SMV format the system's module is "main" itself, and the
# whole architecture's names have no system instance: the validation
# properties of Wrap are checked in w1 and w2 as with the current format
# (busy is possible in each, as Wrap's guarantee allows e and o always
# true), and Wrap's formulas are read on each witness in its instance,
# where e is x in w1 and !x in w2.
set tesk_old_smv_format 1
tesk_check_validation_prop -i trace_wrap.kyv -w -s -c Wrap -P busy
tesk_check_ltlspec_on_trace -c Wrap -p "G e" 1
tesk_check_ltlspec_on_trace -c Wrap -p "G e" 2
tesk_check_ltlspec_on_trace -P Wrap.busy 2
quit

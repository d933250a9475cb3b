# A choice among values at the start of the implementation, checked by
# every engine against contracts one after another, the second and third
# needing monitors for next(): the choice's fresh variables are encoded
# before the engines meet them, and every engine finds the free start.
tesk_check_implementation -i choose.kyv -I choose.smv -c Choose -a bmc
tesk_check_implementation -I choose.smv -c Choose -a bdd
tesk_check_implementation -I choose.smv -c Choose -a ic3
quit

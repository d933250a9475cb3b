# A choice among values in the implementation, checked by bounded model
# checking against contracts one after another, the second and third
# needing monitors for next(): the choice's fresh variables stay out of the
# encodings' committed layers until they are encoded.
tesk_check_implementation -i choose.kyv -I choose.smv -c Choose -a bmc
tesk_check_implementation -I choose.smv -c Choose -a bdd
quit

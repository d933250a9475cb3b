# Hybrid time: with every part kept the cores' formula is the question the
# check proved, so it is a core whatever the engine answers in its shape,
# and shrinking it gives {c1}.
set bmc_length 6
tesk_check_validation_prop -i checked_question_cores.kyv -u
quit

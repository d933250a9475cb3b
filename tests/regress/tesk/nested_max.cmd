# A syntax check of forty nested max and min answers at once: the walks of
# the reader and of the checks visit each shared node once, where they used
# to follow every path (twenty deep took 2.5 s optimised, each level
# doubling it). The fixtures are well formed by construction; the warning
# on the connections names each call once.
tesk_check_syntax -i nested_max.kyv
reset
tesk_check_syntax -i nested_max_contract.kyv
quit

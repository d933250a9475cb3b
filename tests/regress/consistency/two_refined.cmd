# Each refinement alone is consistent (k1 with a.low, k2 with b.high), but
# the second refined contract is checked together with the subcontracts of
# the first as well, and a.low and b.high assume opposite values of the
# same input i: only that second check is reported.
tesk_check_consistency -i two_refined.kyv -j
quit

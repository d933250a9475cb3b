# In hybrid time the cores of an architecture context are asked with the
# constraints over continuous values that the check takes as premises, and
# every core of a question is shown. Each model says what its cores are;
# each core checked again with exactly its members has no run in its
# context, and each without one of its members has one. The twin without
# the constraint flips "reach".
set bmc_length 20
set counter_examples 0
tesk_check_validation_prop -i cores_nonconvex_hybrid.kyv -w -u
tesk_check_validation_prop -w -s -T consistency -c Tank -r reach.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r still.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r low.GUARANTEE,high.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r high.GUARANTEE,still.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r low.GUARANTEE,still.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r low.GUARANTEE
tesk_check_validation_prop -w -s -T consistency -c Tank -r high.GUARANTEE
reset
set bmc_length 20
set counter_examples 0
tesk_check_validation_prop -i cores_nonconvex_hybrid_free.kyv -w -u
tesk_check_validation_prop -w -s -T consistency -c Tank -r reach.GUARANTEE
quit

# Element connections of arrays whose ranges start at 1, 2 and -1 answer
# as their scalar twin does, with and without -w: out and pass hold
# (traced by hand), swapped does not, and free and freeinner follow an
# unconnected element, which stays free.
set counter_examples 0
!sed 's/@0/1/g; s/@1/2/g; s/@2/3/g' offset.tpl > from1.kyv
!sed 's/@0/2/g; s/@1/3/g; s/@2/4/g' offset.tpl > from2.kyv
!sed 's/@0/-1/g; s/@1/0/g; s/@2/1/g' offset.tpl > fromm1.kyv
tesk_check_refinement -i offset_twin.kyv
reset
tesk_check_refinement -w -i offset_twin.kyv
reset
tesk_check_refinement -i from1.kyv
reset
tesk_check_refinement -w -i from1.kyv
reset
tesk_check_refinement -i from2.kyv
reset
tesk_check_refinement -w -i from2.kyv
reset
tesk_check_refinement -i fromm1.kyv
reset
tesk_check_refinement -w -i fromm1.kyv
quit

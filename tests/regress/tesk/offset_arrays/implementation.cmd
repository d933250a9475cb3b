# The monolithic check of the system implementation, which it writes and
# reads back, and the written file checked again as the system's own
# implementation, answer for arrays from 1 and from -1 as for the scalar
# twin: the outputs keep their declared ranges and the free elements stay
# free. In every.kyv the element connected to j[1] is the one j[1] reads.
set counter_examples 0
set on_failure_script_quits 1
!printf 'Pass pass_twin.smv\nCopy copy.smv\nFlip flip.smv\n' > twin_map.txt
tesk_check_composite_impl -i offset_twin.kyv -m twin_map.txt -M -s twin_sys.smv -R
tesk_check_implementation -c system -I twin_sys.smv
reset
!sed 's/@0/1/g; s/@1/2/g; s/@2/3/g' offset.tpl > from1.kyv
!sed 's/@0/1/g; s/@1/2/g; s/@2/3/g' pass.tpl > pass1.smv
!printf 'Pass pass1.smv\nCopy copy.smv\nFlip flip.smv\n' > map1.txt
tesk_check_composite_impl -i from1.kyv -m map1.txt -M -s sys1.smv -R
tesk_check_implementation -c system -I sys1.smv
!grep -c 'm : array 1 .. 3 of boolean' sys1.smv
reset
!sed 's/@0/-1/g; s/@1/0/g; s/@2/1/g' offset.tpl > fromm1.kyv
!sed 's/@0/-1/g; s/@1/0/g; s/@2/1/g' pass.tpl > passm1.smv
!printf 'Pass passm1.smv\nCopy copy.smv\nFlip flip.smv\n' > mapm1.txt
tesk_check_composite_impl -i fromm1.kyv -m mapm1.txt -M -s sysm1.smv -R
tesk_check_implementation -c system -I sysm1.smv
reset
!printf 'Pass every_pass.smv\n' > every_map.txt
tesk_check_composite_impl -i every.kyv -m every_map.txt -M -s every_sys.smv -R
quit

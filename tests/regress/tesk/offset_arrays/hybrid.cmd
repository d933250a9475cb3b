# In hybrid time: the refinement and the monolithic check of the written
# zemo system implementation answer for arrays from 1 and from -1 as for
# the scalar twin.
set counter_examples 0
set bmc_length 30
!printf 'Pass pass_twin.zemo\nCopy copy.zemo\nFlip flip.zemo\n' > twin_map.txt
tesk_check_refinement -i offset_twin.kyv
tesk_check_composite_impl -m twin_map.txt -M -s twin_sys.zemo -R
reset
!sed 's/@0/1/g; s/@1/2/g; s/@2/3/g' offset.tpl > from1.kyv
!sed 's/@0/1/g; s/@1/2/g; s/@2/3/g' pass_zemo.tpl > pass1.zemo
!printf 'Pass pass1.zemo\nCopy copy.zemo\nFlip flip.zemo\n' > map1.txt
tesk_check_refinement -i from1.kyv
tesk_check_composite_impl -m map1.txt -M -s sys1.zemo -R
reset
!sed 's/@0/-1/g; s/@1/0/g; s/@2/1/g' offset.tpl > fromm1.kyv
!sed 's/@0/-1/g; s/@1/0/g; s/@2/1/g' pass_zemo.tpl > passm1.zemo
!printf 'Pass passm1.zemo\nCopy copy.zemo\nFlip flip.zemo\n' > mapm1.txt
tesk_check_refinement -i fromm1.kyv
tesk_check_composite_impl -m mapm1.txt -M -s sysm1.zemo -R
quit

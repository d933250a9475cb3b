# Validation over the whole architecture, arrays from 1 and from -1 as the
# scalar twin: v follows a free element, so it can differ from x; r is
# tied to x and w to n; y is the negated x and z is free.
set counter_examples 0
!sed 's/@0/1/g; s/@1/2/g; s/@2/3/g' offset.tpl > from1.kyv
!sed 's/@0/-1/g; s/@1/0/g; s/@2/1/g' offset.tpl > fromm1.kyv
tesk_check_validation_prop -i offset_twin.kyv -w -s -T possibility -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "in the future (v and not x)"
tesk_check_validation_prop -w -s -T possibility -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "in the future ((r or w != n) and not x)"
tesk_check_validation_prop -w -s -T entailment -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "always ((y <-> not x) and w = n)"
tesk_check_validation_prop -w -s -T entailment -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "always (z <-> x)"
reset
tesk_check_validation_prop -i from1.kyv -w -s -T possibility -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "in the future (v and not x)"
tesk_check_validation_prop -w -s -T possibility -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "in the future ((r or w != n) and not x)"
tesk_check_validation_prop -w -s -T entailment -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "always ((y <-> not x) and w = n)"
tesk_check_validation_prop -w -s -T entailment -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "always (z <-> x)"
reset
tesk_check_validation_prop -i fromm1.kyv -w -s -T possibility -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "in the future (v and not x)"
tesk_check_validation_prop -w -s -T possibility -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "in the future ((r or w != n) and not x)"
tesk_check_validation_prop -w -s -T entailment -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "always ((y <-> not x) and w = n)"
tesk_check_validation_prop -w -s -T entailment -r a.k.GUARANTEE,b.k.GUARANTEE,c.k.GUARANTEE -p "always (z <-> x)"
quit

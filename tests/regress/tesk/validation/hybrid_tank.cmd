# A continuous port: level <= 5 is consistent alone, not with level >= 7;
# it entails level <= 6, not level <= 4; level >= 3 is possible with it,
# level >= 6 is not (bmc finds no witness within its bound).
tesk_check_validation_prop -i hybrid_tank.kyv -s
tesk_check_validation_prop -P below4
tesk_check_validation_prop -a bmc -T entailment -r low.GUARANTEE -p "always (level <= 4)" -s
tesk_check_validation_prop -a bmc -T possibility -r low.GUARANTEE -p "in the future (level >= 6)" -s
quit

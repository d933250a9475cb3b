# x > 1 is unreachable; z is reached once s has held, and time stops there
# for ever; s & !z lies on paths along which time diverges.
hasdel_is_state_zeno -s x>1 -t t
hasdel_is_state_zeno -s z -t t
hasdel_is_state_zeno -s s&!z -t t
check_ltlspec_kzeno -t t -P no_freeze
check_ltlspec_kzeno -t t -n 1
hasdel_is_state_zeno -s z
check_ltlspec_kzeno -t i -P no_freeze

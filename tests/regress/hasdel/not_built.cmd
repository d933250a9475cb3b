hasdel_is_state_zeno -s s -t t

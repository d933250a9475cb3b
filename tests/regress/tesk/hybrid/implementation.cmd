# A zemo tank filling and draining between 0 and 10 at rate 1, checked by
# k-zeno: it keeps below 10 but not below 5.
tesk_check_implementation -i tank_impl.kyv -I tank.zemo -c Tank -k 20
quit

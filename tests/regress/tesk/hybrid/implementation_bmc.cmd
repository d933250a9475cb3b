tesk_check_implementation -i tank_impl.kyv -I tank.zemo -c Tank -k 20 -a bmc
quit

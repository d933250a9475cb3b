# x is reset whenever it reaches 1; time t grows past any bound.
hasdel_check_clock_divergence -c x -b 1
hasdel_check_clock_divergence -c x -b 1/2
hasdel_check_clock_divergence -c t -b 3
hasdel_check_clock_divergence -c x -b 1 -s
hasdel_check_clock_divergence -c x -s
hasdel_check_clock_divergence -b 1

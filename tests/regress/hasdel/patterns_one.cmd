# s changes exactly once per time unit and x never exceeds 1.
hasdel_check_pattern_universality -p x<=1 -T 5 -t t
hasdel_check_pattern_universality -p !s -T 5 -t t
hasdel_check_pattern_absence -p x>1 -T 5 -t t
hasdel_check_pattern_absence -p s -T 5 -t t
hasdel_check_pattern_existence -p s -T 2 -t t
hasdel_check_pattern_existence -p s -T 1/2 -t t
hasdel_check_pattern_absence -p s -q s -T 5 -t t
hasdel_check_pattern_existence -p s -T 5 -t y

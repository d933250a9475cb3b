# s lasts one time unit, then !s one time unit, and so on.
hasdel_check_pattern_response_global -p s -q !s -T 2 -t t
hasdel_check_pattern_response_global -p s -q !s -T 1/2 -t t
hasdel_check_pattern_precedence -p s -q !s -T 2 -t t
hasdel_check_pattern_precedence -p s -q !s -T 1/2 -t t
hasdel_check_pattern_response_global -p s -T 5 -t t

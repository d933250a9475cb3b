# Arrays whose indexes reach the largest and the smallest int, in a zemo
# leaf: an element read at a variable index, a whole-array comparison, a
# nested array and an array define are flattened and framed in hybrid
# time, and the check ends as for small indexes: the guarantee over next
# states fails at the first elapse of time. The commands come from the
# standard input.

# A system implementation written over the mapping file or over one of its
# implementation files would empty that file before it is read: refused,
# and both files are left as they were. The commands come from the standard
# input, so that each failure leaves the next command to run.

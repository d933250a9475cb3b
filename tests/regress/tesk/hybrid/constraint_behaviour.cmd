# A hybrid constraint written as behaviour (commands on standard input): one
# over events is written and checks as before; one over a derivative is
# refused, and the file it was to replace, here its own input, is left whole.

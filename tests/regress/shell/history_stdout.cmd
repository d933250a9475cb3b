# "set history -" writes the history on the standard output; closing that
# history again must leave the standard output open: "two" and the prompts
# after it are still printed.

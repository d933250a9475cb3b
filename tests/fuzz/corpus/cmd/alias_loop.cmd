alias a "a; a"
a

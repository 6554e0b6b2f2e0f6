# Builds PSBUREAU.INI from the print manager's prolog: its first line and the request that the
# definitions outlive the job are left out, the bureau head comes first and the bureau tail last.
# Arguments: -DPROLOG=... -DHEAD=... -DTAIL=... -DOUTPUT=...
file(READ ${PROLOG} body)
string(REGEX REPLACE "^%![^\n]*\n" "" body "${body}")
string(REGEX REPLACE "\n/startjob where[^\n]*\n" "\n" body "${body}")
file(READ ${HEAD} head)
file(READ ${TAIL} tail)
file(WRITE ${OUTPUT}.new "${head}${body}${tail}")
file(RENAME ${OUTPUT}.new ${OUTPUT})

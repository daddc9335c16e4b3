# Renders the man page as the Windows program's manual: plain text with the
# Windows passages (groff's register windows), and CR LF line breaks, as
# Windows editors expect.
#
# Run with cmake -P, given GROFF, PAGE and OUT.

execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rwindows=1 "${PAGE}"
  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")

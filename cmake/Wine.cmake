# Wine, which runs the Windows programs: the Windows build's tests, and the
# release's installer in its tests. Finds it into FIXEDTEXT_WINE; Debian
# installs the 64-bit loader outside PATH.

include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/Tools.cmake")

fixedtext_find_tool(FIXEDTEXT_WINE NAMES wine64 wine PATHS /usr/lib/wine PACKAGE wine64
  DOC "Wine, which runs the Windows programs")

# The files of the source: those the source tarball holds, besides the
# MANIFEST that names them, and those the reproducible-build test copies.
#   - In a git checkout, the files git tracks, as they are on disk. A
#     tracked file missing from the disk, or git failing, is an error: a
#     tree taken whole would take every stray file with it.
#   - In an unpacked source tarball, which has no .git, the files its
#     MANIFEST names.
#   - In a tree with neither, such as one exported by git archive, every
#     file but the build folders: build/, each folder that holds a
#     CMakeCache.txt, and those given.
#
# fixedtext_source_files(VAR SOURCE_DIR [FOLDER...]) sets VAR to the files'
# names relative to SOURCE_DIR, sorted, the FOLDERs being further build
# folders to leave out. It runs git as FIXEDTEXT_GIT, if set. The release
# writes them out for tar with cmake/scripts/source_lists.cmake.

include("${CMAKE_CURRENT_LIST_DIR}/Tools.cmake")

function(fixedtext_source_files var source)
  if(EXISTS "${source}/.git")
    if(NOT FIXEDTEXT_GIT)
      fixedtext_find_tool(FIXEDTEXT_GIT NAMES git PACKAGE git DOC "git, which lists the files of the source tarball"
        NEEDED_BY "${source} is a git checkout, whose files git lists")
    endif()
    execute_process(COMMAND "${FIXEDTEXT_GIT}" -c core.quotePath=false ls-files
      WORKING_DIRECTORY "${source}" RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      string(STRIP "${error}" error)
      if(error STREQUAL "")
        set(error "${status}")
      endif()
      message(FATAL_ERROR "fixedtext: git cannot list the files of ${source}: ${error}")
    endif()
    set(lister "git")
  elseif(EXISTS "${source}/MANIFEST")
    file(READ "${source}/MANIFEST" listed)
    set(lister "${source}/MANIFEST")
  else()
    set(files "")
    set(excludes "")
    foreach(folder IN ITEMS "${source}/build" ${ARGN})
      file(REAL_PATH "${folder}" folder)
      list(APPEND excludes "${folder}")
    endforeach()
    file(REAL_PATH "${source}" top)
    set(folders "${top}")
    while(NOT folders STREQUAL "")
      list(POP_FRONT folders folder)
      list(FIND excludes "${folder}" excluded)
      if(excluded GREATER -1 OR EXISTS "${folder}/CMakeCache.txt")
        continue()
      endif()
      file(GLOB entries LIST_DIRECTORIES true "${folder}/*")
      foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
          list(APPEND folders "${entry}")
        else()
          file(RELATIVE_PATH entry "${top}" "${entry}")
          list(APPEND files "${entry}")
        endif()
      endforeach()
    endwhile()
    list(SORT files)
    set(${var} "${files}" PARENT_SCOPE)
    return()
  endif()

  # git quotes a name with a quote, a backslash or a control character in it.
  if(listed MATCHES "(^|\n)\"|[][;\\]")
    message(FATAL_ERROR "fixedtext: ${lister} lists a name with a quote, a bracket, "
      "a semicolon or a backslash in it, which the build cannot carry")
  endif()
  string(REGEX REPLACE "\n$" "" listed "${listed}")
  string(REPLACE "\n" ";" files "${listed}")
  set(missing "")
  foreach(file IN LISTS files)
    if(NOT EXISTS "${source}/${file}" AND NOT IS_SYMLINK "${source}/${file}")
      list(APPEND missing "${file}")
    endif()
  endforeach()
  if(NOT missing STREQUAL "")
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "fixedtext: ${lister} lists files that ${source} does not hold: ${missing}")
  endif()
  list(SORT files)
  set(${var} "${files}" PARENT_SCOPE)
endfunction()

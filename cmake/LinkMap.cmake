# What a link took in, read from the map file its linker wrote (-Map):
#   fixedtext_link_map_files(MAP BINARY_DIR VARIABLE)
# sets VARIABLE to the files of the link's output, each once, in the map's
# order: every object file, and every archive of which the link took a
# member. An archive that was searched and gave nothing is left out, as are
# the files under BINARY_DIR, the program's own objects, the linker's own
# inputs ("linker stubs"), and the objects the compiler makes for a link
# with link-time optimisation. Reads GNU ld's map and lld's, ELF or
# WebAssembly.

function(fixedtext_link_map_files map binary_dir variable)
  if(NOT EXISTS "${map}")
    message(FATAL_ERROR "fixedtext: no link map ${map}")
  endif()
  file(STRINGS "${map}" head LIMIT_COUNT 1)
  file(STRINGS "${map}" lines)
  set(names "")
  if(head MATCHES "^( +(VMA|Addr) .* )In ")
    # lld: each input section names its file in the column of "In" of the
    # first line, as it is (spaces too), an archive's member as
    # ARCHIVE(MEMBER), then :(SECTION). An output section begins before
    # that column, a symbol after it.
    string(LENGTH "${CMAKE_MATCH_1}" column)
    math(EXPR before "${column} - 1")
    foreach(line IN LISTS lines)
      string(LENGTH "${line}" length)
      if(length GREATER column)
        string(SUBSTRING "${line}" ${before} -1 line)
        if(line MATCHES "^ ([^ ].*):\\([^()]*\\)$")
          list(APPEND names "${CMAKE_MATCH_1}")
        endif()
      endif()
    endforeach()
  else()
    # GNU ld: the archive members it took, each at the start of a line, up
    # to the next heading (which has no parentheses), and a LOAD line for
    # each file it opened. A member's line goes on to the file and symbol
    # that needed it from column 30, after two spaces at least, or leaves
    # them to a line of their own where the member is longer.
    set(members OFF)
    foreach(line IN LISTS lines)
      if(line MATCHES "^Archive member included")
        set(members ON)
      elseif(line MATCHES "^[A-Z][a-z][^()]*$")
        set(members OFF)
      elseif(members AND line MATCHES "^[^ ]")
        string(SUBSTRING "${line}" 0 30 start)
        if(start MATCHES "^(.+\\))  +$")
          set(line "${CMAKE_MATCH_1}")
        endif()
        if(line MATCHES "^.+\\([^()]+\\)$")
          list(APPEND names "${line}")
        endif()
      elseif(line MATCHES "^LOAD (.+)$")
        list(APPEND names "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()

  set(files "")
  foreach(name IN LISTS names)
    if(name MATCHES "^(.+)\\([^()]+\\)$")
      set(file "${CMAKE_MATCH_1}")
      set(member ON)
    else()
      set(file "${name}")
      set(member OFF)
    endif()
    # GCC's, in its temporary folder, gone when the link ends: the code of
    # each partition (NAME.ltransN.ltrans.o, NAME.lto.o unpartitioned) and,
    # with -g, its debug information (NAME.debug.temp.o). lld names its own
    # after the program, in the build folder, which is left out below.
    if(NOT member AND file MATCHES "\\.(lto|ltrans[0-9]+\\.ltrans|debug\\.temp)\\.o$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${file}")
      if(file MATCHES "^<")
        continue()
      endif()
      set(file "${binary_dir}/${file}")
      # Not a file: an input the linker makes itself.
      if(NOT EXISTS "${file}")
        continue()
      endif()
    endif()
    cmake_path(NORMAL_PATH file)
    cmake_path(IS_PREFIX binary_dir "${file}" NORMALIZE own)
    if(own)
      continue()
    endif()
    # An archive counts only through the members the link took from it, and
    # a linker script (as glibc's libm.a is) through the files it names,
    # which have LOAD lines of their own. Both begin with text, an archive
    # with "!<arch>"; an object file with a binary magic number.
    if(NOT member AND EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
      file(READ "${file}" magic LIMIT 8 HEX)
      if(magic MATCHES "^(0[9a-d]|[2-6][0-9a-f]|7[0-9a-e])+$")
        continue()
      endif()
    endif()
    list(APPEND files "${file}")
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${variable} "${files}" PARENT_SCOPE)
endfunction()

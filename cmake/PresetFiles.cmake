# Reads presets files as CMake does: a file and those its "include" array
# names, each relative to the folder of the file that names it, and theirs
# in turn, each file once.
#
# fixedtext_preset_files(VAR FILE) sets VAR to the absolute names of FILE
# and of every file it includes.
#
# fixedtext_presets(VAR KIND FILE) sets VAR to the names of the KIND
# presets (configure, build, test, package, workflow) in FILE and every
# file it includes.
#
# A file that is not JSON, or that includes one that is missing, is an
# error that names it.

include_guard(GLOBAL)

function(fixedtext_preset_files var file)
  cmake_path(ABSOLUTE_PATH file NORMALIZE)
  set(files "")
  set(queue "${file}")
  while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST files)
      continue()
    endif()
    list(APPEND files "${file}")
    file(READ "${file}" text)
    string(JSON type ERROR_VARIABLE error TYPE "${text}")
    if(error)
      message(FATAL_ERROR "${file}: ${error}")
    endif()
    string(JSON count ERROR_VARIABLE missing LENGTH "${text}" include)
    if(missing OR count EQUAL 0)
      continue()
    endif()
    cmake_path(GET file PARENT_PATH folder)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON included GET "${text}" include ${i})
      cmake_path(ABSOLUTE_PATH included BASE_DIRECTORY "${folder}" NORMALIZE)
      if(NOT EXISTS "${included}")
        message(FATAL_ERROR "${file}: includes ${included}, which is missing")
      endif()
      list(APPEND queue "${included}")
    endforeach()
  endwhile()
  set(${var} "${files}" PARENT_SCOPE)
endfunction()

function(fixedtext_presets var kind file)
  fixedtext_preset_files(files "${file}")
  set(names "")
  foreach(file IN LISTS files)
    file(READ "${file}" text)
    string(JSON count ERROR_VARIABLE missing LENGTH "${text}" ${kind}Presets)
    if(missing OR count EQUAL 0)
      continue()
    endif()
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${text}" ${kind}Presets ${i} name)
      list(APPEND names "${name}")
    endforeach()
  endforeach()
  set(${var} "${names}" PARENT_SCOPE)
endfunction()

# Reads doc/prerequisites, whose header says its form: the purposes, each
# one's packages, and the places they are installed.
# fixedtext_prerequisites(FILE PREFIX) sets
#   PREFIX_PURPOSES          the purposes, in order
#   PREFIX_PACKAGES_PURPOSE  a purpose's packages, NAME or NAME:ARCH
#   PREFIX_PLACES            the places, host and the chroots, without @
#   PREFIX_PLACE_PLACE       the purposes a place holds
#   PREFIX_ERRORS            what is wrong with the file, a message each: a
#                            line of neither form, a place that names a
#                            purpose without a line, a purpose no place holds
# fixedtext_place_packages(PREFIX PLACE OUT): OUT is the packages of the
# purposes PLACE holds, each once, in the order of the file.

include_guard(GLOBAL)

function(fixedtext_prerequisites file prefix)
  file(STRINGS "${file}" lines REGEX "^[^#]")
  set(purposes "")
  set(places "")
  set(errors "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^@([a-z0-9-]+):(.*)$")
      set(place "${CMAKE_MATCH_1}")
      list(APPEND places "${place}")
      string(REGEX MATCHALL "[^ \t]+" place_${place} "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^([a-z0-9-]+):(.*)$")
      set(purpose "${CMAKE_MATCH_1}")
      list(APPEND purposes "${purpose}")
      string(REGEX MATCHALL "[^ \t]+" packages_${purpose} "${CMAKE_MATCH_2}")
    elseif(NOT line MATCHES "^[ \t]*$")
      list(APPEND errors "a line that is neither a purpose nor a place: ${line}")
    endif()
  endforeach()
  set(placed "")
  foreach(place IN LISTS places)
    foreach(purpose IN LISTS place_${place})
      if(NOT purpose IN_LIST purposes)
        list(APPEND errors "@${place} holds ${purpose}, which has no line")
      endif()
      list(APPEND placed "${purpose}")
    endforeach()
    set(${prefix}_PLACE_${place} "${place_${place}}" PARENT_SCOPE)
  endforeach()
  foreach(purpose IN LISTS purposes)
    if(NOT purpose IN_LIST placed)
      list(APPEND errors "no place holds the line ${purpose}:")
    endif()
    set(${prefix}_PACKAGES_${purpose} "${packages_${purpose}}" PARENT_SCOPE)
  endforeach()
  if(NOT "host" IN_LIST places)
    list(APPEND errors "no @host line")
  endif()
  set(${prefix}_PURPOSES "${purposes}" PARENT_SCOPE)
  set(${prefix}_PLACES "${places}" PARENT_SCOPE)
  set(${prefix}_ERRORS "${errors}" PARENT_SCOPE)
endfunction()

function(fixedtext_place_packages prefix place out)
  set(packages "")
  foreach(purpose IN LISTS ${prefix}_PURPOSES)
    if(purpose IN_LIST ${prefix}_PLACE_${place})
      list(APPEND packages ${${prefix}_PACKAGES_${purpose}})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  set(${out} "${packages}" PARENT_SCOPE)
endfunction()

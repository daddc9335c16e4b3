# fixedtext_json_indices(VAR JSON MEMBER|INDEX...): VAR is the indexes of
# the JSON array that the path names in JSON, 0 to its length less one;
# none where it is empty or missing, as foreach's RANGE cannot give.

include_guard(GLOBAL)

function(fixedtext_json_indices variable json)
  string(JSON count ERROR_VARIABLE error LENGTH "${json}" ${ARGN})
  set(all "")
  if(NOT error AND count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      list(APPEND all ${index})
    endforeach()
  endif()
  set(${variable} "${all}" PARENT_SCOPE)
endfunction()

# fixedtext_read_sha256sums(FILE PREFIX) reads FILE, a SHA256SUMS in
# sha256sum's format, "DIGEST  NAME" a line, a name without a folder: sets
# PREFIX_NAMES to the names, in the file's order, and PREFIX_SHA256_<NAME>
# to each one's digest. A line of any other form stops, naming it.

include_guard(GLOBAL)

function(fixedtext_read_sha256sums file prefix)
  file(STRINGS "${file}" lines)
  set(names "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  ([^/]+)$")
      message(FATAL_ERROR "${file}: not in sha256sum's format: ${line}")
    endif()
    list(APPEND names "${CMAKE_MATCH_2}")
    set(${prefix}_SHA256_${CMAKE_MATCH_2} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_NAMES "${names}" PARENT_SCOPE)
endfunction()

# fixedtext_read_sha256sums(FILE PREFIX) reads FILE, a SHA256SUMS in
# sha256sum's format, "DIGEST  NAME" a line, NAME a file's name or its path
# in FILE's folder: sets PREFIX_NAMES to the names, in the file's order, and
# PREFIX_SHA256_<NAME> to each one's digest. A line of any other form, or
# a path out of the folder, stops, naming it.

include_guard(GLOBAL)

function(fixedtext_read_sha256sums file prefix)
  file(STRINGS "${file}" lines)
  set(names "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  ([^/ ]+(/[^/ ]+)*)$")
      message(FATAL_ERROR "${file}: not in sha256sum's format: ${line}")
    endif()
    set(digest "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(name MATCHES "(^|/)\\.\\.?(/|$)")
      message(FATAL_ERROR "${file}: not a path in its folder: ${line}")
    endif()
    list(APPEND names "${name}")
    set(${prefix}_SHA256_${name} "${digest}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_NAMES "${names}" PARENT_SCOPE)
endfunction()

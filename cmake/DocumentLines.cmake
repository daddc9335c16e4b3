# The lines of a document, read whole, for the checks of the documents:
#   read_lines(FILE VAR) sets VAR_1, VAR_2 and so on to FILE's lines and
#     VAR_count to their count;
#   read_prose(FILE VAR) does the same, but each line of a fenced code block,
#     its fences too, empty.

include_guard(GLOBAL)

# The lines of FILE, in the variable named by VAR, and their count in
# VAR_count: VAR_1, VAR_2 and so on. A line goes whole into a variable of
# its own, as a CMake list would split it at a semicolon or join lines
# around an unbalanced bracket.
function(read_lines file var)
  file(READ "${file}" rest)
  set(count 0)
  while(NOT rest STREQUAL "")
    math(EXPR count "${count} + 1")
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      set(line "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    set(${var}_${count} "${line}" PARENT_SCOPE)
  endwhile()
  set(${var}_count ${count} PARENT_SCOPE)
endfunction()

# The lines of FILE as read_lines gives them, but each line of a fenced code
# block, its fences too, empty: its headings and links are not the document's.
function(read_prose file var)
  read_lines("${file}" line)
  set(in_code OFF)
  set(i 0)
  while(i LESS line_count)
    math(EXPR i "${i} + 1")
    set(text "${line_${i}}")
    if(text MATCHES "^ ? ? ?(```|~~~)")
      if(in_code)
        set(in_code OFF)
      else()
        set(in_code ON)
      endif()
      set(text "")
    elseif(in_code)
      set(text "")
    endif()
    set(${var}_${i} "${text}" PARENT_SCOPE)
  endwhile()
  set(${var}_count ${line_count} PARENT_SCOPE)
endfunction()

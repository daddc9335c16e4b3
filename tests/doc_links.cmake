# Fails unless every relative link in the README and in doc/*.md leads to a
# file or folder of the tree, and every #anchor to a heading of the document
# it names, or of its own. Links in code, fenced or inline, are not links.
# An anchor is the one GitHub gives a heading: its text in lower case, with
# punctuation but hyphens and underscores dropped and each space a hyphen,
# and -1, -2 and so on after the second and later headings of one anchor.
# Fails too unless the packages that the README names to build and to test
# are those of the build: and test: lines of doc/prerequisites, in order,
# and unless the README and the man page show the text of
# tests/expected_output.
#
# Run with cmake -P, given SOURCE_DIR.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/DocumentLines.cmake")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "doc_links.cmake needs SOURCE_DIR")
endif()
file(REAL_PATH "${SOURCE_DIR}" top)

# The anchors of FILE's headings, in ANCHORS_<FILE>, made once per file.
function(anchors_of file)
  string(MAKE_C_IDENTIFIER "ANCHORS_${file}" var)
  if(DEFINED ${var})
    return()
  endif()
  read_prose("${file}" line)
  set(anchors "")
  set(i 0)
  while(i LESS line_count)
    math(EXPR i "${i} + 1")
    set(text "${line_${i}}")
    if(NOT text MATCHES "^ ? ? ?#+[ \t]+(.*)$")
      continue()
    endif()
    set(text "${CMAKE_MATCH_1}")
    # A closing run of #, the target of a link, then the punctuation.
    string(REGEX REPLACE "[ \t]+#+[ \t]*$" "" text "${text}")
    string(REGEX REPLACE "\\]\\([^)]*\\)" "" text "${text}")
    string(STRIP "${text}" text)
    string(TOLOWER "${text}" text)
    string(REGEX REPLACE "[]!\"#$%&'()*+,./:;<=>?@[\\^`{|}~]" "" text "${text}")
    string(REPLACE " " "-" anchor "${text}")
    set(unique "${anchor}")
    set(n 0)
    while(unique IN_LIST anchors)
      math(EXPR n "${n} + 1")
      set(unique "${anchor}-${n}")
    endwhile()
    list(APPEND anchors "${unique}")
  endwhile()
  set(${var} "${anchors}" PARENT_SCOPE)
endfunction()

# Checks TARGET, a link in FILE at line LINE, and fails what is wrong with
# it.
function(check_link file line target)
  if(target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" OR target MATCHES "^//")
    return()  # not relative: a URL, mail address and the like
  endif()
  file(RELATIVE_PATH where "${top}" "${file}")
  set(where "${where}:${line}: ${target}")
  string(FIND "${target}" "#" hash)
  if(hash EQUAL -1)
    set(path "${target}")
    set(anchor "")
  else()
    string(SUBSTRING "${target}" 0 ${hash} path)
    math(EXPR hash "${hash} + 1")
    string(SUBSTRING "${target}" ${hash} -1 anchor)
  endif()
  if(path STREQUAL "")
    set(linked "${file}")
  else()
    get_filename_component(dir "${file}" DIRECTORY)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE linked)
    string(REGEX REPLACE "/$" "" linked "${linked}")
    cmake_path(IS_PREFIX top "${linked}" NORMALIZE inside)
    if(NOT inside)
      fixedtext_check_fail("${where}: leads out of the tree")
      return()
    elseif(NOT EXISTS "${linked}")
      fixedtext_check_fail("${where}: no such file or folder")
      return()
    endif()
  endif()
  if(anchor STREQUAL "")
    return()
  elseif(NOT linked MATCHES "\\.md$")
    fixedtext_check_fail("${where}: an anchor into a file that has no headings")
    return()
  endif()
  anchors_of("${linked}")
  string(MAKE_C_IDENTIFIER "ANCHORS_${linked}" var)
  set(${var} "${${var}}" PARENT_SCOPE)
  if(NOT anchor IN_LIST ${var})
    fixedtext_check_fail("${where}: no heading has the anchor #${anchor}")
  endif()
endfunction()

file(GLOB documents "${top}/README.md" "${top}/doc/*.md")
if(NOT documents)
  message(FATAL_ERROR "${top} holds no README.md and no doc/*.md")
endif()
set(links 0)
foreach(document IN LISTS documents)
  read_prose("${document}" line)
  set(i 0)
  while(i LESS line_count)
    math(EXPR i "${i} + 1")
    set(text "${line_${i}}")
    string(REGEX REPLACE "`[^`]*`" "" text "${text}")
    # A link's definition, [label]: TARGET, and then each [text](TARGET).
    if(text MATCHES "^ ? ? ?\\[[^]]+\\]:[ \t]*<?([^ \t>]+)")
      check_link("${document}" ${i} "${CMAKE_MATCH_1}")
      math(EXPR links "${links} + 1")
    endif()
    while(text MATCHES "\\]\\(<?([^ \t)>]*)[^)]*\\)")
      set(target "${CMAKE_MATCH_1}")
      string(FIND "${text}" "${CMAKE_MATCH_0}" at)
      string(LENGTH "${CMAKE_MATCH_0}" length)
      math(EXPR at "${at} + ${length}")
      string(SUBSTRING "${text}" ${at} -1 text)
      check_link("${document}" ${i} "${target}")
      math(EXPR links "${links} + 1")
    endwhile()
  endwhile()
endforeach()

# The README's "to build (`NAME`, ...) and to test (`NAME`, ...)" against the
# lines of doc/prerequisites, written the same way.
file(READ "${top}/README.md" readme)
string(REGEX REPLACE "[ \t\n]+" " " readme "${readme}")
file(STRINGS "${top}/doc/prerequisites" lines REGEX "^(build|test):")
foreach(purpose IN ITEMS build test)
  set(listed "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${purpose}:(.*)$")
      string(REGEX MATCHALL "[^ \t]+" listed "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(TRANSFORM listed PREPEND "`")
  list(TRANSFORM listed APPEND "`")
  list(JOIN listed ", " listed)
  if(NOT readme MATCHES " to ${purpose} \\(([^)]*)\\)")
    fixedtext_check_fail("README.md: names no packages \"to ${purpose} (...)\", "
      "as doc/prerequisites does: (${listed})")
  elseif(NOT CMAKE_MATCH_1 STREQUAL listed)
    fixedtext_check_fail("README.md: the packages to ${purpose} are (${CMAKE_MATCH_1}), "
      "but in doc/prerequisites (${listed})")
  endif()
endforeach()

# The text as the README's "Output" section and the man page show it, in
# the first block of code of each, is tests/expected_output's, with a line
# break after the last line, which the program does not write.
file(READ "${top}/tests/expected_output" expected)
# Fails unless the first block of FILE after the text AFTER, from the line
# START to the line END, shows the expected text.
function(check_shown file after start end)
  file(READ "${top}/${file}" text)
  set(block "")
  string(FIND "${text}" "${after}" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "\n${start}\n" at)
  endif()
  if(NOT at EQUAL -1)
    string(LENGTH "\n${start}\n" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "\n${end}\n" at)
  endif()
  if(NOT at EQUAL -1)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${text}" 0 ${at} block)
  endif()
  if(NOT block STREQUAL "${expected}\n")
    fixedtext_check_fail(
      "${file}: the block from ${start} to ${end} after \"${after}\" is \"${block}\", not tests/expected_output's text")
  endif()
endfunction()
check_shown(README.md "## Output" "```" "```")
check_shown(doc/fixedtext.1.in ".SH DESCRIPTION" ".EX" ".EE")

list(LENGTH documents count)
fixedtext_check_report("what the documents get wrong"
  "${links} links in ${count} documents, each leading to its file and heading, "
  "and the README's packages to build and to test are those of doc/prerequisites")

# The reviewed table of the licences of the Debian packages that a program
# of the release may link in (packaging/release/licences), and its check
# against each package's own copyright file:
#
#   fixedtext_licence_table(TABLE PREFIX)
#     sets PREFIX_packages to the table's packages, in its order, and for
#     each PACKAGE: PREFIX_PACKAGE, its SPDX licence expression; and either
#     PREFIX_PACKAGE_sha256, or PREFIX_PACKAGE_built, a list of NAME:FOLDER.
#   fixedtext_licence_built(VARIABLE PREFIX PACKAGE FILE)
#     the folders that the row of PACKAGE says FILE, linked in, is built
#     from; nothing where it names none, or where the row has a SHA-256.
#   fixedtext_copyright_pattern(VARIABLE PATTERN)
#     a pattern of a copyright file as a regular expression.
#   fixedtext_licence_review(VARIABLE PREFIX PACKAGE COPYRIGHT)
#     sets VARIABLE to what is wrong with the row of PACKAGE, given its
#     copyright file COPYRIGHT, or to nothing where the row holds.
#
# A row is PACKAGE REVIEWED EXPRESSION. Where the copyright file is not in
# Debian's machine-readable format, REVIEWED is its SHA-256, and a changed
# file is a row to review again. Where it is, REVIEWED says what the
# package's files that a link takes in are built from: NAME:FOLDER, comma
# separated, a file name (a pattern, as the copyright file's) and a folder
# of the source package; and each identifier of EXPRESSION must be the
# licence of the stanza that covers one of its folders.

function(fixedtext_licence_table table prefix)
  file(STRINGS "${table}" rows REGEX "^[^#]")
  set(packages "")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^([a-z0-9][a-z0-9+.-]*) +([^ ]+) +([^ ].*)$")
      message(FATAL_ERROR "fixedtext: ${table}: not PACKAGE REVIEWED EXPRESSION: ${row}")
    endif()
    set(package "${CMAKE_MATCH_1}")
    set(reviewed "${CMAKE_MATCH_2}")
    list(APPEND packages "${package}")
    set("${prefix}_${package}" "${CMAKE_MATCH_3}" PARENT_SCOPE)
    if(reviewed MATCHES "^[0-9a-f]+$")
      set("${prefix}_${package}_sha256" "${reviewed}" PARENT_SCOPE)
    elseif(reviewed MATCHES "^[^:,]+:[^:,]+(,[^:,]+:[^:,]+)*$")
      string(REPLACE "," ";" reviewed "${reviewed}")
      set("${prefix}_${package}_built" "${reviewed}" PARENT_SCOPE)
    else()
      message(FATAL_ERROR "fixedtext: ${table}: ${package}: neither a SHA-256 nor NAME:FOLDER,...: ${reviewed}")
    endif()
  endforeach()
  set("${prefix}_packages" "${packages}" PARENT_SCOPE)
endfunction()

# A pattern's * is any text, / too, and its ? any one character.
function(fixedtext_copyright_pattern variable pattern)
  string(REGEX REPLACE "([.+^$(){}|])" "\\\\\\1" pattern "${pattern}")
  string(REPLACE "*" ".*" pattern "${pattern}")
  string(REPLACE "?" "." pattern "${pattern}")
  set(${variable} "${pattern}" PARENT_SCOPE)
endfunction()

function(fixedtext_licence_built variable prefix package file)
  get_filename_component(name "${file}" NAME)
  set(folders "")
  foreach(built IN LISTS ${prefix}_${package}_built)
    string(REGEX MATCH "^([^:]+):(.+)$" built "${built}")
    set(folder "${CMAKE_MATCH_2}")
    fixedtext_copyright_pattern(pattern "${CMAKE_MATCH_1}")
    if(name MATCHES "^${pattern}$")
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  set(${variable} "${folders}" PARENT_SCOPE)
endfunction()

# Debian's names of licences whose SPDX identifiers are not the same but
# for case.
set(_fixedtext_debian_licence_APACHE-2-LLVM-EXCEPTIONS "Apache-2.0 WITH LLVM-exception")

# The identifiers of a licence expression, SPDX's or a copyright file's.
function(_fixedtext_licence_ids variable expression)
  string(REGEX MATCHALL "[^ \t(),]+" words "${expression}")
  set(ids "")
  foreach(word IN LISTS words)
    string(TOUPPER "${word}" upper)
    if(DEFINED "_fixedtext_debian_licence_${upper}")
      _fixedtext_licence_ids(word "${_fixedtext_debian_licence_${upper}}")
    elseif(upper MATCHES "^(AND|OR|WITH)$")
      continue()
    endif()
    list(APPEND ids ${word})
  endforeach()
  set(${variable} "${ids}" PARENT_SCOPE)
endfunction()

# The stanzas of a copyright file in Debian's format, last first, as
# REGEX|LICENCE, REGEX the stanza's patterns as a regular expression.
function(_fixedtext_copyright_stanzas variable copyright)
  file(READ "${copyright}" text)
  # A list splits at ;, nests at [ and ] and escapes with \: none is in a
  # field read here.
  string(REGEX REPLACE "[][;\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text};")
  set(stanzas "")
  set(files "")
  set(licence "")
  set(field "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*$")
      if(files AND licence)
        string(REGEX MATCHALL "[^ \t]+" patterns "${files}")
        set(expressions "")
        foreach(pattern IN LISTS patterns)
          fixedtext_copyright_pattern(pattern "${pattern}")
          list(APPEND expressions "${pattern}")
        endforeach()
        list(JOIN expressions "|" expressions)
        list(PREPEND stanzas "^(${expressions})$|${licence}")
      endif()
      set(files "")
      set(licence "")
      set(field "")
    elseif(line MATCHES "^([A-Za-z-]+):[ \t]*(.*)$")
      set(field "${CMAKE_MATCH_1}")
      if(field STREQUAL "Files")
        set(files "${CMAKE_MATCH_2}")
      elseif(field STREQUAL "License")
        set(licence "${CMAKE_MATCH_2}")
      endif()
    elseif(field STREQUAL "Files")
      string(APPEND files " ${line}")
    endif()
  endforeach()
  set(${variable} "${stanzas}" PARENT_SCOPE)
endfunction()

function(fixedtext_licence_review variable prefix package copyright)
  set(expression "${${prefix}_${package}}")
  set(digest "${${prefix}_${package}_sha256}")
  if(NOT EXISTS "${copyright}")
    set(${variable} "no copyright file ${copyright}" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS "${copyright}" format LIMIT_COUNT 1)
  if(NOT format MATCHES "^Format: *https?://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/?$")
    file(SHA256 "${copyright}" actual)
    if(NOT digest STREQUAL actual)
      set(${variable} "${copyright} is not the file reviewed (SHA-256 ${digest}) but ${actual}: read it again for the licence of the files linked in" PARENT_SCOPE)
    else()
      set(${variable} "" PARENT_SCOPE)
    endif()
    return()
  endif()
  if(digest)
    set(${variable} "${copyright} is in Debian's copyright format: give NAME:FOLDER for the files linked in, not a SHA-256" PARENT_SCOPE)
    return()
  endif()

  # A file a link takes in is built, not copied, from its source package,
  # whose paths the patterns of the copyright file are: none names the file
  # as installed (/usr/lib/x86_64-linux-musl/libc.a would take the stanza
  # of *, whatever it is built from). So the row gives the folder each file
  # is built from, and each folder, as a path, takes the stanza that covers
  # it, the last whose pattern matches (src/ takes * rather than
  # src/regex/reg*): the licence of the folder's files but those a later
  # stanza names more closely. An identifier must be that of one of them.
  # That the folders are right, and that the row names every licence of the
  # files linked in, stays the reviewer's to say.
  _fixedtext_copyright_stanzas(stanzas "${copyright}")
  set(folders "${${prefix}_${package}_built}")
  list(TRANSFORM folders REPLACE "^[^:]*:" "")
  list(REMOVE_DUPLICATES folders)
  list(JOIN folders " " reviewed)
  set(covering "")
  foreach(folder IN LISTS folders)
    set(found "")
    foreach(stanza IN LISTS stanzas)
      string(REGEX MATCH "^(.*[)][$])[|](.*)$" stanza "${stanza}")
      set(licence "${CMAKE_MATCH_2}")
      if(folder MATCHES "${CMAKE_MATCH_1}")
        set(found "${licence}")
        break()
      endif()
    endforeach()
    if(NOT found)
      set(${variable} "no stanza of ${copyright} covers ${folder}" PARENT_SCOPE)
      return()
    endif()
    _fixedtext_licence_ids(ids "${found}")
    list(APPEND covering ${ids})
  endforeach()
  # SPDX's identifiers are the same in any case.
  string(TOUPPER "${covering}" given)
  _fixedtext_licence_ids(ids "${expression}")
  set(wrong "")
  foreach(id IN LISTS ids)
    string(TOUPPER "${id}" upper)
    if(NOT upper IN_LIST given)
      list(APPEND wrong "${id}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES covering)
  list(JOIN wrong " " wrong)
  list(JOIN covering " " covering)
  if(wrong)
    set(wrong "${expression} names ${wrong}, which no stanza of ${copyright} covering ${reviewed} gives: they give ${covering}")
  endif()
  set(${variable} "${wrong}" PARENT_SCOPE)
endfunction()

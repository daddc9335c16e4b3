# The reviewed table of the licences of the Debian packages that a program
# of the release may link in (packaging/release/licences), and its check
# against each package's own copyright file:
#
#   fixedtext_licence_table(TABLE PREFIX)
#     sets PREFIX_rows to the table's rows, each by its PACKAGE, in its
#     order, and for each ROW: PREFIX_ROW, its SPDX licence expression;
#     PREFIX_ROW_sha256, the digests it gives, and PREFIX_ROW_built, its
#     NAME:FOLDER, each a list, either empty.
#   fixedtext_licence_row(VARIABLE PREFIX PACKAGE)
#     the row that names the package PACKAGE, or nothing where none does;
#     every reader of the table asks it. Stops where two rows name it.
#   fixedtext_licence_built(VARIABLE PREFIX PACKAGE FILE)
#     the folders that the row of PACKAGE says FILE, linked in, is built
#     from; nothing where it names none.
#   fixedtext_copyright_pattern(VARIABLE PATTERN)
#     a pattern of a copyright file as a regular expression.
#   fixedtext_licence_review(WRONG CHANGED PREFIX PACKAGE COPYRIGHT)
#     sets WRONG to what is wrong with the row of PACKAGE, given its
#     copyright file COPYRIGHT, or to nothing where the row holds; and
#     CHANGED, where the row holds but COPYRIGHT is none of the files it
#     gives the digest of, to what says so: Debian changed the file, which
#     a build takes as it is and a release only once it is reviewed.
#   fixedtext_licence_of(VARIABLE PREFIX PACKAGE COPYRIGHT)
#     the release's: sets VARIABLE to the licence of PACKAGE, and stops
#     where no row names it, where its row does not hold against COPYRIGHT
#     or where COPYRIGHT changed since its review.
#
# A row is PACKAGE REVIEWED EXPRESSION. PACKAGE names the package, or the
# packages, N standing for a version number and ARCH for a Debian
# architecture: libgcc-N-dev names the libgcc of each GCC. REVIEWED is
# comma separated, each entry a SHA-256 or NAME:FOLDER. Where the copyright
# file is not in Debian's machine-readable format, it must be one of the
# files whose SHA-256 the row gives, as reviewed: one for each version of
# the file, as its packages' versions differ. Where it is, NAME:FOLDER says
# what the package's files that a link takes in are built from: a file
# name (a pattern, as the copyright file's) and a folder of the source
# package; and each identifier of EXPRESSION must be the licence of the
# stanza that covers one of its folders, Debian's short names read as
# SPDX's, and LicenseRef-NAME as Debian's NAME.

function(fixedtext_licence_table table prefix)
  file(STRINGS "${table}" lines REGEX "^[^#]")
  set(rows "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([a-zA-Z0-9][a-zA-Z0-9+.-]*) +([^ ]+) +([^ ].*)$")
      message(FATAL_ERROR "fixedtext: ${table}: not PACKAGE REVIEWED EXPRESSION: ${line}")
    endif()
    set(row "${CMAKE_MATCH_1}")
    set(reviewed "${CMAKE_MATCH_2}")
    set(expression "${CMAKE_MATCH_3}")
    string(REGEX REPLACE "ARCH|N" "" bare "${row}")
    if(NOT bare MATCHES "^[a-z0-9+.-]*$")
      message(FATAL_ERROR "fixedtext: ${table}: ${row}: a package's name is lower case, but for N and ARCH")
    endif()
    string(REGEX REPLACE "([.+])" "\\\\\\1" regex "${row}")
    string(REPLACE "ARCH" "[a-z0-9]+" regex "${regex}")
    string(REPLACE "N" "[0-9]+([.][0-9]+)*" regex "${regex}")
    string(REPLACE "," ";" entries "${reviewed}")
    set(digests "")
    set(built "")
    foreach(entry IN LISTS entries)
      string(LENGTH "${entry}" length)
      if(entry MATCHES "^[^:]+:[^:]+$")
        list(APPEND built "${entry}")
      elseif(entry MATCHES "^[0-9a-f]+$" AND length EQUAL 64)
        list(APPEND digests "${entry}")
      else()
        message(FATAL_ERROR "fixedtext: ${table}: ${row}: neither a SHA-256 nor NAME:FOLDER: ${entry}")
      endif()
    endforeach()
    list(APPEND rows "${row}")
    set("${prefix}_${row}" "${expression}" PARENT_SCOPE)
    set("${prefix}_${row}_sha256" "${digests}" PARENT_SCOPE)
    set("${prefix}_${row}_built" "${built}" PARENT_SCOPE)
    set("${prefix}_${row}_regex" "^${regex}$" PARENT_SCOPE)
  endforeach()
  set("${prefix}_rows" "${rows}" PARENT_SCOPE)
  set("${prefix}_table" "${table}" PARENT_SCOPE)
endfunction()

function(fixedtext_licence_row variable prefix package)
  set(found "")
  foreach(row IN LISTS ${prefix}_rows)
    if(package MATCHES "${${prefix}_${row}_regex}")
      if(found)
        message(FATAL_ERROR "fixedtext: ${${prefix}_table}: the rows ${found} and ${row} both name ${package}")
      endif()
      set(found "${row}")
    endif()
  endforeach()
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# A pattern's * is any text, / too, and its ? any one character.
function(fixedtext_copyright_pattern variable pattern)
  string(REGEX REPLACE "([.+^$(){}|])" "\\\\\\1" pattern "${pattern}")
  string(REPLACE "*" ".*" pattern "${pattern}")
  string(REPLACE "?" "." pattern "${pattern}")
  set(${variable} "${pattern}" PARENT_SCOPE)
endfunction()

function(fixedtext_licence_built variable prefix package file)
  fixedtext_licence_row(row ${prefix} "${package}")
  get_filename_component(name "${file}" NAME)
  set(folders "")
  foreach(built IN LISTS ${prefix}_${row}_built)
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
# for case, beside the GPL's family, which _fixedtext_licence_ids reads.
set(_fixedtext_debian_licence_APACHE-2-LLVM-EXCEPTIONS "Apache-2.0 WITH LLVM-exception")

# The identifiers of a licence expression, SPDX's or a copyright file's:
# Debian's GPL-2+ is SPDX's GPL-2.0-or-later, its LGPL-2.1 LGPL-2.1-only;
# LicenseRef-NAME, which SPDX leaves to us, is Debian's NAME.
function(_fixedtext_licence_ids variable expression)
  string(REGEX MATCHALL "[^ \t(),]+" words "${expression}")
  set(ids "")
  foreach(word IN LISTS words)
    string(TOUPPER "${word}" upper)
    if(upper MATCHES "^LICENSEREF-(.+)$")
      string(LENGTH "LicenseRef-" length)
      string(SUBSTRING "${word}" ${length} -1 word)
    elseif(DEFINED "_fixedtext_debian_licence_${upper}")
      _fixedtext_licence_ids(word "${_fixedtext_debian_licence_${upper}}")
    elseif(upper MATCHES "^(AND|OR|WITH)$")
      continue()
    elseif(upper MATCHES "^(A?GPL|LGPL|GFDL)-([0-9]+)([.][0-9]+)?([+]?)$")
      set(minor "${CMAKE_MATCH_3}")
      if(NOT minor)
        set(minor ".0")
      endif()
      set(later "-only")
      if(CMAKE_MATCH_4)
        set(later "-or-later")
      endif()
      set(word "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}${minor}${later}")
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

function(fixedtext_licence_review wrong_variable changed_variable prefix package copyright)
  set(${wrong_variable} "" PARENT_SCOPE)
  set(${changed_variable} "" PARENT_SCOPE)
  fixedtext_licence_row(row ${prefix} "${package}")
  if(NOT row)
    set(${wrong_variable} "no row of ${${prefix}_table} names ${package}" PARENT_SCOPE)
    return()
  endif()
  set(expression "${${prefix}_${row}}")
  set(digests "${${prefix}_${row}_sha256}")
  set(folders "${${prefix}_${row}_built}")
  if(NOT EXISTS "${copyright}")
    set(${wrong_variable} "no copyright file ${copyright}" PARENT_SCOPE)
    return()
  endif()
  file(SHA256 "${copyright}" actual)
  list(JOIN digests " " reviewed)
  file(STRINGS "${copyright}" format LIMIT_COUNT 1)
  if(NOT format MATCHES "^Format: *https?://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/?$")
    if(NOT digests)
      set(${wrong_variable} "${copyright} is not in Debian's copyright format: give its SHA-256 as reviewed" PARENT_SCOPE)
    elseif(NOT actual IN_LIST digests)
      string(CONCAT changed "${copyright}, of ${package}, is none of the files reviewed (SHA-256 ${reviewed}) "
        "but ${actual}: read it again for the licence of the files linked in, and add its SHA-256 to the row ${row}")
      set(${changed_variable} "${changed}" PARENT_SCOPE)
    endif()
    return()
  endif()
  if(actual IN_LIST digests)
    set(${wrong_variable} "${copyright} is in Debian's copyright format: give NAME:FOLDER for the files linked in, not its SHA-256" PARENT_SCOPE)
    return()
  endif()
  if(NOT folders)
    string(CONCAT changed "${copyright}, of ${package}, is none of the files reviewed (SHA-256 ${reviewed}) "
      "but one in Debian's copyright format: read it, and give the row ${row} NAME:FOLDER for the files linked in")
    set(${changed_variable} "${changed}" PARENT_SCOPE)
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
      set(${wrong_variable} "no stanza of ${copyright} covers ${folder}" PARENT_SCOPE)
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
  set(${wrong_variable} "${wrong}" PARENT_SCOPE)
endfunction()

function(fixedtext_licence_of variable prefix package copyright)
  fixedtext_licence_row(row ${prefix} "${package}")
  if(NOT row)
    message(FATAL_ERROR "fixedtext: a program links in files of ${package}, which ${${prefix}_table} "
      "does not name: read ${copyright} and add its licence")
  endif()
  fixedtext_licence_review(wrong changed ${prefix} "${package}" "${copyright}")
  if(wrong OR changed)
    message(FATAL_ERROR "fixedtext: the licence of ${package}, which a program links in, is not as reviewed "
      "in ${${prefix}_table}: ${wrong}${changed}")
  endif()
  set(${variable} "${${prefix}_${row}}" PARENT_SCOPE)
endfunction()

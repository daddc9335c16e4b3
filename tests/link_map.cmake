# Fails unless cmake/LinkMap.cmake reads from a link map the files that the
# link took in, and only those, from GNU ld's map and from lld's (ELF and
# WebAssembly), in a folder whose path has a space too: an object file, an
# archive of which a member was taken, each once and by its plain path;
# not an archive that gave nothing, a linker script, the program's own
# objects, the linker's own inputs, nor the objects that the compiler makes
# for a link with link-time optimisation, GCC's or lld's. And
# unless cmake/DebianPackages.cmake names the package of a file that dpkg
# knows, and stops, naming it, at a file that no package owns.
#
# Run with cmake -P, given WORK_DIR, a folder of its own, and DPKG_QUERY
# (empty where there is none, which leaves the packages out).

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/LinkMap.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")
# The child that asks for the owners of OWNERS.
if(DEFINED OWNERS)
  include("${CMAKE_CURRENT_LIST_DIR}/../cmake/DebianPackages.cmake")
  fixedtext_dpkg_owners(owners ${OWNERS})
  message(STATUS "owners: ${owners}")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
string(ASCII 127 delete)
set(cases gnu_ld gnu_ld_lto lld_elf lld_elf_lto lld_wasm)
# Each case in a folder of its own, and again in one whose path has a
# space, as a tree checked out under "a b" has, in both the absolute paths
# and the relative ones.
foreach(folder IN ITEMS plain "a b")
  set(lib "${WORK_DIR}/${folder}/${folder}")
  set(build "${WORK_DIR}/${folder}/build")
  # Archives, an object, a linker script and an object of the build.
  file(WRITE "${lib}/libc.a" "!<arch>\n")
  file(WRITE "${lib}/libgcc.a" "!<arch>\n")
  file(WRITE "${lib}/libunused.a" "!<arch>\n")
  file(WRITE "${lib}/libm.a" "/* GNU ld script */\nGROUP ( ${lib}/libunused.a )\n")
  file(WRITE "${lib}/crt1.o" "${delete}ELF")
  file(WRITE "${build}/CMakeFiles/p.dir/main.o" "${delete}ELF")
  # GCC's objects of a link-time optimised link, as they are while it runs:
  # two partitions, one unpartitioned, and their debug information.
  set(tmp "${WORK_DIR}/${folder}/tmp")
  foreach(object IN ITEMS ccA.ltrans0.ltrans.o ccA.ltrans1.ltrans.o ccB.lto.o ccC.debug.temp.o)
    file(WRITE "${tmp}/${object}" "${delete}ELF")
  endforeach()
  # GNU ld writes a member shorter than 29 characters, padded to column 30,
  # on the line of the file and symbol that needed it.
  set(near "../${folder}/libgcc.a(div.o)")
  string(LENGTH "${near}" length)
  math(EXPR length "30 - ${length}")
  string(REPEAT " " ${length} pad)

  set(gnu_ld "Archive member included to satisfy reference by file (symbol)

${lib}/libc.a(printf.o)
                              CMakeFiles/p.dir/main.o (printf)
${near}${pad}${lib}/libc.a(printf.o) (__div)

Discarded input sections

 .note.GNU-stack
                0x0000000000000000        0x0 ${lib}/libunused.a(dead.o)

Memory Configuration

Name             Origin             Length             Attributes
*default*        0x0000000000000000 0xffffffffffffffff

Linker script and memory map

LOAD ${lib}/../${folder}/crt1.o
LOAD CMakeFiles/p.dir/main.o
LOAD ${build}/CMakeFiles/p.dir/main.o
LOAD ${lib}/libc.a
LOAD ${lib}/libm.a
LOAD ${lib}/libgcc.a
LOAD ${lib}/libunused.a
LOAD linker stubs
 .text          0x0000000000001000       0x22 ${lib}/crt1.o
")
  set(gnu_ld_lto "Archive member included to satisfy reference by file (symbol)

${lib}/libc.a(printf.o)
                              ${tmp}/ccA.ltrans0.ltrans.o (printf)
${near}${pad}${lib}/libc.a(printf.o) (__div)

Discarded input sections

 .note.GNU-stack
                0x0000000000000000        0x0 ${tmp}/ccC.debug.temp.o

Linker script and memory map

LOAD ${lib}/crt1.o
LOAD CMakeFiles/p.dir/main.o
LOAD ${tmp}/ccA.ltrans0.ltrans.o
LOAD ${tmp}/ccA.ltrans1.ltrans.o
LOAD ${tmp}/ccB.lto.o
LOAD ${tmp}/ccC.debug.temp.o
LOAD ${lib}/libc.a
LOAD ${lib}/libgcc.a
LOAD linker stubs
 .text          0x0000000000001000       0x50 ${tmp}/ccA.ltrans0.ltrans.o
")
  # lld's object of the optimised code, by its name in lld 14 and in later
  # ones, and the latter's of a ThinLTO module.
  set(lld_elf_lto "             VMA              LMA     Size Align Out     In      Symbol
          201000           201000       20     4 .text
          201000           201000        5     1         ${lib}/crt1.o:(.text)
          201010           201010        5     1         lto.tmp:(.text.main)
          201018           201018        5     1         p.lto.o:(.text.main)
          201020           201020        5     1         CMakeFiles/p.dir/p.lto.main.o:(.text.main)
          201028           201028        5     1         ${lib}/libc.a(write.o):(.text.write)
          201030           201030        5     1         ${near}:(.text.__div)
")
  set(lld_elf "             VMA              LMA     Size Align Out     In      Symbol
          201000           201000       20     4 .text
          201000           201000        5     1         ${lib}/crt1.o:(.text)
          201000           201000        0     1                 _start
          201010           201010        5     1         ${lib}/libc.a(write.o):(.text.write)
          201018           201018        5     1         ${near}:(.text.__div)
          201020           201020        5     1         CMakeFiles/p.dir/main.o:(.text.main)
          201030           201030        5     1         <internal>:(.got)
")
  set(lld_wasm "    Addr      Off     Size Out     In      Symbol
       -        8       54 TYPE
       -      181     487b CODE
       -      182        4         <internal>:(_ZTH5errno)
       -      186       1c         ${lib}/crt1.o:(_start)
       -      1a2      298         CMakeFiles/p.dir/main.o:(__original_main)
       -      43a       56         ${lib}/libc.a(strerror.o):(strerror)
       -      490       10         ${near}:(__div)
")
  set(expected "${lib}/crt1.o" "${lib}/libc.a" "${lib}/libgcc.a")

  foreach(case IN LISTS cases)
    file(WRITE "${WORK_DIR}/${folder}/${case}.map" "${${case}}")
    fixedtext_link_map_files("${WORK_DIR}/${folder}/${case}.map" "${build}" files)
    list(SORT files)
    if(NOT files STREQUAL expected)
      list(JOIN files " " files)
      list(JOIN expected " " wanted)
      fixedtext_check_fail("${case} in ${folder}: read ${files}, not ${wanted}")
    endif()
  endforeach()
endforeach()

if(DPKG_QUERY)
  # dpkg-query is a file of dpkg's own.
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DOWNERS=${DPKG_QUERY}" -P "${CMAKE_CURRENT_LIST_FILE}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(status OR NOT out MATCHES "owners: dpkg:[a-z0-9]+\n")
    fixedtext_check_fail("the owner of ${DPKG_QUERY}: ${out}${err}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DOWNERS=${DPKG_QUERY};${lib}/crt1.o" -P "${CMAKE_CURRENT_LIST_FILE}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(FIND "${err}" "${lib}/crt1.o" named)
  if(NOT status OR NOT err MATCHES "no Debian package owns" OR named EQUAL -1)
    fixedtext_check_fail("a file no package owns, ${lib}/crt1.o, did not stop the owners' search: ${out}${err}")
  endif()
else()
  message(STATUS "no dpkg-query: the packages of the files are left out")
endif()

fixedtext_check_report("the link maps or the files' packages read wrongly"
  "the link maps read, the files' packages found")

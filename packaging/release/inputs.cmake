# What the release is made from and with, for its SBOM (sbom.cmake) and
# buildinfo (buildinfo.cmake), which include this after the release's
# contents (contents.cmake in the release's build folder, which
# CMakeLists.txt writes). fixedtext_release_inputs() sets:
#   program_B    the file name of build B's program, for each B in BUILDS
#   packages_B   the packages B's program links in, as NAME:ARCH, from the
#                map its link wrote
#   imports_B    the libraries of the operating system it imports: the DLLs
#                of a Windows program
#   tools        the packages of the tools that made the release, NAME:ARCH
#   roles_T      what tool package T did, "ROLE (FILE)" for each use

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/LinkMap.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/DebianPackages.cmake")

# A value of the build's cache, as its configure step found it.
function(_fixedtext_cached dir name variable)
  file(STRINGS "${dir}/CMakeCache.txt" line REGEX "^${name}:[A-Z]+=")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

function(fixedtext_release_inputs)
  set(tools "")
  set(tool_uses "")
  foreach(build IN LISTS BUILDS)
    set(dir "${BUILD_DIR_${build}}")
    # The program's own map, by name: a test's probe in a build with tests
    # writes one beside it.
    set(maps "")
    foreach(name IN ITEMS fixedtext fixedtext.exe fixedtext.wasm)
      if(EXISTS "${dir}/${BUILD_CONFIG_DIR}${name}.map")
        list(APPEND maps "${dir}/${BUILD_CONFIG_DIR}${name}.map")
      endif()
    endforeach()
    list(LENGTH maps count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "fixedtext: the link of the ${build} build wrote no map (fixedtext.map, "
        "fixedtext.exe.map or fixedtext.wasm.map), or more than one, in ${dir}/${BUILD_CONFIG_DIR}, "
        "from which the SBOM reads what the program links in; its linker needs -Map")
    endif()
    string(REGEX REPLACE "\\.map$" "" program "${maps}")
    cmake_path(GET program FILENAME program_name)
    fixedtext_link_map_files("${maps}" "${dir}" files)
    fixedtext_dpkg_owners(packages ${files})

    set(imports "")
    if(program MATCHES "\\.exe$")
      _fixedtext_cached("${dir}" CMAKE_OBJDUMP objdump)
      execute_process(COMMAND "${objdump}" -p "${program}" OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${out}")
      list(TRANSFORM imports REPLACE "^DLL Name: " "")
      list(SORT imports CASE INSENSITIVE)
    endif()
    set(program_${build} "${program_name}" PARENT_SCOPE)
    set(packages_${build} "${packages}" PARENT_SCOPE)
    set(imports_${build} "${imports}" PARENT_SCOPE)

    _fixedtext_cached("${dir}" CMAKE_CXX_COMPILER compiler)
    _fixedtext_cached("${dir}" CMAKE_LINKER linker)
    list(APPEND tool_uses "compiler for ${build}" "${compiler}" "linker for ${build}" "${linker}")
    # groff, where the build renders the manual as text (cmake/Documents.cmake).
    _fixedtext_cached("${dir}" GROFF_EXECUTABLE groff)
    if(groff)
      list(APPEND tool_uses "manual for ${build}" "${groff}")
    endif()
  endforeach()
  list(APPEND tool_uses ${TOOLS})

  # Each tool by the package of the file it is, not of a link to it.
  while(tool_uses)
    list(POP_FRONT tool_uses role path)
    file(REAL_PATH "${path}" file)
    fixedtext_dpkg_owners(owner "${file}")
    if(NOT owner IN_LIST tools)
      list(APPEND tools "${owner}")
      set(roles_${owner} "")
    endif()
    cmake_path(GET file FILENAME name)
    list(APPEND roles_${owner} "${role} (${name})")
  endwhile()
  list(SORT tools)
  set(tools "${tools}" PARENT_SCOPE)
  foreach(owner IN LISTS tools)
    set(roles_${owner} "${roles_${owner}}" PARENT_SCOPE)
  endforeach()
endfunction()

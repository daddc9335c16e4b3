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

macro(fixedtext_release_inputs)
  set(tools "")
  set(_tool_uses "")
  foreach(_build IN LISTS BUILDS)
    set(_dir "${BUILD_DIR_${_build}}")
    # The program's own map, by name: a test's probe in a build with tests
    # writes one beside it.
    set(_maps "")
    foreach(_name IN ITEMS fixedtext fixedtext.exe fixedtext.wasm)
      if(EXISTS "${_dir}/${BUILD_CONFIG_DIR}${_name}.map")
        list(APPEND _maps "${_dir}/${BUILD_CONFIG_DIR}${_name}.map")
      endif()
    endforeach()
    list(LENGTH _maps _count)
    if(NOT _count EQUAL 1)
      message(FATAL_ERROR "fixedtext: the link of the ${_build} build wrote no map (fixedtext.map, "
        "fixedtext.exe.map or fixedtext.wasm.map), or more than one, in ${_dir}/${BUILD_CONFIG_DIR}, "
        "from which the SBOM reads what the program links in; its linker needs -Map")
    endif()
    string(REGEX REPLACE "\\.map$" "" _program "${_maps}")
    cmake_path(GET _program FILENAME program_${_build})
    fixedtext_link_map_files("${_maps}" "${_dir}" _files)
    fixedtext_dpkg_owners(packages_${_build} ${_files})

    set(imports_${_build} "")
    if(_program MATCHES "\\.exe$")
      _fixedtext_cached("${_dir}" CMAKE_OBJDUMP _objdump)
      execute_process(COMMAND "${_objdump}" -p "${_program}" OUTPUT_VARIABLE _out COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX MATCHALL "DLL Name: [^\n]+" _dlls "${_out}")
      list(TRANSFORM _dlls REPLACE "^DLL Name: " "")
      list(SORT _dlls CASE INSENSITIVE)
      set(imports_${_build} ${_dlls})
    endif()

    _fixedtext_cached("${_dir}" CMAKE_CXX_COMPILER _compiler)
    _fixedtext_cached("${_dir}" CMAKE_LINKER _linker)
    list(APPEND _tool_uses "compiler for ${_build}" "${_compiler}" "linker for ${_build}" "${_linker}")
    # groff, where the build renders the manual as text (cmake/Documents.cmake).
    _fixedtext_cached("${_dir}" GROFF_EXECUTABLE _groff)
    if(_groff)
      list(APPEND _tool_uses "manual for ${_build}" "${_groff}")
    endif()
  endforeach()
  list(APPEND _tool_uses ${TOOLS})

  # Each tool by the package of the file it is, not of a link to it.
  while(_tool_uses)
    list(POP_FRONT _tool_uses _role _path)
    file(REAL_PATH "${_path}" _file)
    fixedtext_dpkg_owners(_owner "${_file}")
    if(NOT _owner IN_LIST tools)
      list(APPEND tools "${_owner}")
      set(roles_${_owner} "")
    endif()
    cmake_path(GET _file FILENAME _name)
    list(APPEND roles_${_owner} "${_role} (${_name})")
  endwhile()
  list(SORT tools)
endmacro()

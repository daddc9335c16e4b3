# The row of cmake/Architectures.cmake that a build configured as a
# distribution configures it takes from what its compiler builds for, not
# from the processor's name: cross builds with exactly debhelper's flags,
# which say armv7l for armel and armhf alike, and a native build with an
# i386 compiler, as in an i386 chroot on an x86-64 kernel; configure says
# which row each builds for, and each is built and its packages are named
# for the row. A cross build for a processor that
# has no row stops, naming it; a native one configures, and leaves the
# packages' names to dpkg and rpm; FIXEDTEXT_ARCH that is not what the
# compiler builds for stops, the toolchain file's too.
#
# Run with cmake -P, given SOURCE_DIR, WORK_DIR, GENERATOR, CPACK,
# DPKG_BUILDFLAGS and RPM (ON when the build makes RPMs). A case whose
# compiler is not found is left out, and says so.

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")

set(debhelper -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF)
# Each build: its name, Debian's architecture, the settings as debhelper
# gives them (no CMAKE_SYSTEM_NAME natively), and the packages' names.
set(builds
  "armel|armel|-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=armv7l -DCMAKE_C_COMPILER=arm-linux-gnueabi-gcc -DCMAKE_CXX_COMPILER=arm-linux-gnueabi-g++|_armel.deb .armv5tel.rpm -linux-armv5tel.tar.gz"
  "armhf|armhf|-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=armv7l -DCMAKE_C_COMPILER=arm-linux-gnueabihf-gcc -DCMAKE_CXX_COMPILER=arm-linux-gnueabihf-g++|_armhf.deb .armv7hl.rpm -linux-armv7l.tar.gz"
  "i386|i386|-DCMAKE_C_COMPILER=i686-linux-gnu-gcc -DCMAKE_CXX_COMPILER=i686-linux-gnu-g++|_i386.deb .i686.rpm -linux-i686.tar.gz")
# Each configure that stops or names no row: its name, the settings, and
# what configure says.
set(configures
  "cross_without_row|-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=mips64el -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_TARGET=mips64el-linux-gnuabi64|the compiler builds for mips64el \\(64-bit LSB ELF machine 8\\), none of the Linux architectures"
  "native_without_row|-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_TARGET=mips64-linux-gnuabi64|\\(64-bit MSB ELF machine 8\\), which has no row in cmake/Architectures.cmake"
  "other_than_given|-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=armv7l -DCMAKE_CXX_COMPILER=arm-linux-gnueabi-g++ -DFIXEDTEXT_ARCH=armhf|FIXEDTEXT_ARCH is armhf, but the compiler builds for armel"
  "flags_for_another|-DCMAKE_TOOLCHAIN_FILE=@toolchain@ -DFIXEDTEXT_ARCH=armel -DCMAKE_CXX_COMPILER=arm-linux-gnueabi-g++ -DCMAKE_CXX_FLAGS=-march=armv7-a|FIXEDTEXT_ARCH is armel, but the compiler builds for 32-bit LSB ELF machine 40, ARM v7 soft-float")

file(REMOVE_RECURSE "${WORK_DIR}")
set(missing "")
# Whether the compilers that SETTINGS name are all found.
function(compilers_found settings result_variable)
  string(REGEX MATCHALL "_COMPILER=[^ ]+" compilers "${settings}")
  set(found ON)
  foreach(compiler IN LISTS compilers)
    string(SUBSTRING "${compiler}" 10 -1 compiler)
    string(MAKE_C_IDENTIFIER "COMPILER_${compiler}" variable)
    find_program(${variable} "${compiler}")
    if(NOT ${variable})
      list(APPEND missing "${compiler}")
      set(found OFF)
    endif()
  endforeach()
  set(missing ${missing} PARENT_SCOPE)
  set(${result_variable} ${found} PARENT_SCOPE)
endfunction()

foreach(build IN LISTS builds)
  string(REPLACE "|" ";" build "${build}")
  list(POP_FRONT build name arch settings names)
  compilers_found("${settings}" found)
  if(NOT found)
    continue()
  endif()
  separate_arguments(settings UNIX_COMMAND "${settings}")
  # debhelper's environment: dpkg-buildflags's flags for the architecture.
  set(flags "")
  foreach(variable IN ITEMS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DEB_HOST_ARCH=${arch}" "${DPKG_BUILDFLAGS}" --get ${variable}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND flags "${variable}=${value}")
  endforeach()
  set(dir "${WORK_DIR}/${name}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${flags}
            "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" -G "${GENERATOR}" ${settings} ${debhelper}
    OUTPUT_VARIABLE configured ERROR_VARIABLE error RESULT_VARIABLE status)
  string(REGEX REPLACE "[ \n]+" " " configured "${configured}")
  if(NOT status EQUAL 0)
    fixedtext_check_fail("${name}: configure failed:\n${error}")
    continue()
  elseif(NOT configured MATCHES "fixedtext: building for Linux on ${arch} ")
    fixedtext_check_fail("${name}: configure did not say it builds for ${arch}:\n${configured}")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${dir}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CPACK}" --config "${dir}/CPackConfig.cmake" -B "${dir}/packages"
    OUTPUT_QUIET ERROR_VARIABLE error COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB made RELATIVE "${dir}/packages" "${dir}/packages/*.deb" "${dir}/packages/*.rpm"
    "${dir}/packages/*.tar.gz")
  separate_arguments(names UNIX_COMMAND "${names}")
  if(NOT RPM)
    list(FILTER names EXCLUDE REGEX "rpm$")
  endif()
  list(LENGTH names expected)
  list(LENGTH made count)
  foreach(ending IN LISTS names)
    string(REPLACE "." "\\." ending "${ending}")
    list(FILTER made EXCLUDE REGEX "^fixedtext[-_][0-9.-]+${ending}$")
  endforeach()
  if(made OR NOT count EQUAL expected)
    file(GLOB made RELATIVE "${dir}/packages" "${dir}/packages/*.*")
    fixedtext_check_fail("${name}: cpack made ${made}, not one each ending ${names}")
    continue()
  endif()
  message(STATUS "${name}: built for ${arch}, its packages named so")
endforeach()

foreach(case IN LISTS configures)
  string(REPLACE "|" ";" case "${case}")
  list(POP_FRONT case name settings expected)
  compilers_found("${settings}" found)
  if(NOT found)
    continue()
  endif()
  separate_arguments(settings UNIX_COMMAND "${settings}")
  list(TRANSFORM settings REPLACE "@toolchain@" "${SOURCE_DIR}/cmake/toolchains/linux.cmake")
  set(dir "${WORK_DIR}/${name}")
  # No check need link: there are no libraries for the processors without
  # a row.
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" -G "${GENERATOR}" ${settings} ${debhelper}
            -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(NOT output MATCHES "${expected}")
    fixedtext_check_fail("${name}: configure did not say \"${expected}\":\n${output}")
  elseif(name MATCHES "^native" AND NOT status EQUAL 0)
    fixedtext_check_fail("${name}: configure failed:\n${output}")
  elseif(name MATCHES "^native")
    file(STRINGS "${dir}/CPackConfig.cmake" named REGEX "CPACK_(DEBIAN|RPM)_PACKAGE_ARCHITECTURE")
    if(named)
      fixedtext_check_fail("${name}: the packages are named for an architecture: ${named}")
    else()
      message(STATUS "${name}: configures, the packages' names left to dpkg and rpm")
    endif()
  elseif(status EQUAL 0)
    fixedtext_check_fail("${name}: configure did not stop")
  else()
    message(STATUS "${name}: configure says so")
  endif()
endforeach()

if(missing)
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing ", " missing)
  message(STATUS "not found, their cases left out: ${missing}")
endif()
fixedtext_check_report("a build's architecture taken wrongly")

# Helpers shared by the layers' CMakeLists.

# The AVX2 and AVX-512 kernels are built where the compiler targets x86-64 and
# TESMORA_VECTOR is on; the code sees TESMORA_X86_VECTORS (cpu/simd_level.h).
if(TESMORA_VECTOR AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(TESMORA_X86_VECTORS ON)
else()
  set(TESMORA_X86_VECTORS OFF)
endif()

# tesmora_vector_sources(<target> AVX2 <files...> AVX512 <files...>)
# Adds the kernel files of each instruction set to target, each compiled with
# that set's flags (never with fused multiply-add), when the vector kernels are built.
function(tesmora_vector_sources target)
  if(NOT TESMORA_X86_VECTORS)
    return()
  endif()
  cmake_parse_arguments(V "" "" "AVX2;AVX512" ${ARGN})
  target_sources(${target} PRIVATE ${V_AVX2} ${V_AVX512})
  set_source_files_properties(${V_AVX2} PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma")
  set_source_files_properties(${V_AVX512} PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512dq;-mfma")
endfunction()

# The data directory (XDG_DATA_HOME) that every test runs with, so that the
# runs of the tests record their history there and never in the home of
# whoever runs the tests.
set(TESMORA_TEST_DATA_HOME ${PROJECT_BINARY_DIR}/test-data-home)

# tesmora_test_environment()
# Gives every test that add_test made in the calling directory the scratch
# data directory; call it at the end of a CMakeLists.txt that adds tests.
function(tesmora_test_environment)
  if(NOT TESMORA_TESTS)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "XDG_DATA_HOME=set:${TESMORA_TEST_DATA_HOME}")
  endforeach()
endfunction()

# tesmora_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest executable whose tests CTest discovers when they run, in the
# scratch data directory.
function(tesmora_test name)
  if(NOT TESMORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT DEFINED TESMORA_DISCOVERY_TIMEOUT)
    set(TESMORA_DISCOVERY_TIMEOUT 5)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT ${TESMORA_DISCOVERY_TIMEOUT}
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       ENVIRONMENT_MODIFICATION "XDG_DATA_HOME=set:${TESMORA_TEST_DATA_HOME}")
endfunction()

# tesmora_bench(<name> SOURCES <files...> LIBS <targets...>)
function(tesmora_bench name)
  if(NOT TESMORA_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# GMP and MPFR serve only as test and benchmark oracles.  Debian builds
# neither for MinGW, so the Windows build goes without the tests that need
# them (TESMORA_ORACLES off).
if(WIN32)
  set(TESMORA_ORACLES OFF)
else()
  set(TESMORA_ORACLES ON)
endif()
function(tesmora_find_oracles)
  find_library(GMP_LIBRARY gmp REQUIRED)
  find_library(MPFR_LIBRARY mpfr REQUIRED)
  find_path(MPFR_INCLUDE_DIR mpfr.h REQUIRED)
  if(NOT TARGET tesmora_oracles)
    add_library(tesmora_oracles INTERFACE IMPORTED GLOBAL)
    target_link_libraries(tesmora_oracles INTERFACE ${MPFR_LIBRARY} ${GMP_LIBRARY})
    target_include_directories(tesmora_oracles INTERFACE ${MPFR_INCLUDE_DIR})
  endif()
endfunction()

# tesmora_install_compressed(<template> <destination> <component>)
# Fills the template's @VARIABLES@ (a final ".in" is dropped from its name),
# compresses the result as Debian wants it (gzip -9, no name nor time stamp)
# and installs <name>.gz into the destination directory as part of the
# component (the package, cmake/Package.cmake).
function(tesmora_install_compressed template destination component)
  get_filename_component(name ${template} NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name})
  configure_file(${template} ${file} @ONLY)
  find_program(TESMORA_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND ${TESMORA_GZIP} -9 -n -k -f ${file}
                     DEPENDS ${file}
                     VERBATIM)
  string(MAKE_C_IDENTIFIER "compressed_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${file}.gz)
  install(FILES ${file}.gz DESTINATION ${destination} COMPONENT ${component})
endfunction()

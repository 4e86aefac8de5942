# lendrobe_library(NAME DIR [DEPS ...])
# One static library per subsystem folder; sources are picked up from the folder (and its
# subfolders), so adding a file needs no build edit.
function(lendrobe_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
endfunction()

# lendrobe_test(NAME [DEPS ...]): one GoogleTest program per tests/<folder>.
function(lendrobe_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lendrobe_test_support lendrobe_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    LENDROBE_RESOURCES_DIR="${LENDROBE_RESOURCES_DIR}"
    LENDROBE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LENDROBE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

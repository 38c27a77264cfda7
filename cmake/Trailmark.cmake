# Shared compile settings and helpers for every folder.

add_compile_options(-Wall -Wextra)
if(TRAILMARK_WERROR)
  add_compile_options(-Werror)
endif()
if(TRAILMARK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# trailmark_add_test(<name> SOURCES <files...> [LIBS <libs...>])
# One GoogleTest program; each test case becomes a CTest test. Tests run in a
# temporary folder of their own, never in the source tree.
function(trailmark_add_test name)
  if(NOT TRAILMARK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TRAILMARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRAILMARK_BIN_DIR="${TRAILMARK_BIN_DIR}")
  # A program named ...KeyboardTest presses real keys, which go to whatever window has
  # the display's keyboard focus: it runs alone.
  set(serial FALSE)
  if(name MATCHES "KeyboardTest$")
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} ENVIRONMENT "TRAILMARK_BIN_DIR=${TRAILMARK_BIN_DIR}")
endfunction()

# trailmark_add_test_support(<name> SOURCES <files...> [LIBS <libs...>])
# A static library of test helpers (fixtures, data builders, fakes) that tests link by
# name, also from other folders, instead of compiling or including its sources again.
function(trailmark_add_test_support name)
  if(NOT TRAILMARK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TRAILMARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRAILMARK_BIN_DIR="${TRAILMARK_BIN_DIR}")
endfunction()

# trailmark_add_folder_tests(<prefix> LIBS <libs...>)
# One test program for each tests/*Test.cpp file of the calling folder, so that one
# class's tests build and fail on their own. Files in tests/support/ form the folder's
# test-support library <prefix>_testsupport: the folder's own tests link all of it (a
# helper may register a test environment that no test names), other folders' tests link
# it by name for the helpers they use.
function(trailmark_add_folder_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
  file(GLOB support_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  set(libs ${ARG_LIBS})
  if(support_files)
    trailmark_add_test_support(${prefix}_testsupport SOURCES ${support_files} LIBS ${ARG_LIBS})
    list(PREPEND libs "$<LINK_LIBRARY:WHOLE_ARCHIVE,${prefix}_testsupport>")
  endif()
  foreach(test_file IN LISTS test_files)
    get_filename_component(test_name ${test_file} NAME_WE)
    trailmark_add_test(${prefix}_${test_name} SOURCES ${test_file} LIBS ${libs})
  endforeach()
endfunction()

# Helpers that turn a source folder into a library, a test folder into a test
# executable and a benchmark file into a benchmark. Folders are globbed so that
# adding a file never needs an edit here.

set(QORRIN_LIBRARIES "" CACHE INTERNAL "")

# qorrin_library(name folder deps...): a static library of folder/*.cpp, or an
# interface library while the folder has no sources yet, so dependents link.
function(qorrin_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  set(QORRIN_LIBRARIES ${QORRIN_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# qorrin_test_folder(folder lib...): tests/folder/*.cpp become one executable,
# labelled with the folder, each test case discovered by CTest.
function(qorrin_test_folder folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${folder}")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} qorrin_testsupport qorrin_testmain GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
      QORRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      QORRIN_BINARY_DIR="${CMAKE_BINARY_DIR}"
      QORRIN_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${folder})
endfunction()

# listra_add_test(NAME name SOURCES a.cpp ... LIBS target ... [GUI] [ENVIRONMENT VAR=value ...]
#                 [RESOURCE_LOCK name])
# One GoogleTest executable; ctest gets one entry per test case.
# GUI tests get a QApplication (offscreen), the others a QCoreApplication.
# Tests that share a RESOURCE_LOCK never run at the same time (the sound server's one sink).
include(GoogleTest)
find_package(GTest REQUIRED)

function(listra_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE listra_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE listra_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} listra_warnings GTest::gtest)
  target_compile_definitions(${T_NAME} PRIVATE
    LISTRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LISTRA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # gtest_discover_tests flattens its PROPERTIES, so a list of variables would reach the tests
  # as the first one only; the environment is set on the discovered tests afterwards instead.
  set(environment QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ${T_ENVIRONMENT})
  set(lock)
  if(T_RESOURCE_LOCK)
    set(lock " RESOURCE_LOCK ${T_RESOURCE_LOCK}")
  endif()
  set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.cmake)
  file(WRITE ${environment_file}
    "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${environment}\"${lock})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()

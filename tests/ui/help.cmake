# The help viewer's tests (Qt Test), run against the user guide that the build compiles.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(help_tests ${CMAKE_CURRENT_LIST_DIR}/HelpFrm_test.cpp)
set_target_properties(help_tests PROPERTIES AUTOMOC ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/help)
target_link_libraries(help_tests PRIVATE tessarin_demos Qt6::Test)
target_compile_definitions(help_tests PRIVATE TESSARIN_HELP_FILE="${CMAKE_BINARY_DIR}/Tessarin.chm")
add_dependencies(help_tests tessarin_help)
add_test(NAME help_tests COMMAND help_tests)
set_tests_properties(help_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)

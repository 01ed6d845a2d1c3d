find_package(Qt6 REQUIRED COMPONENTS Test)

# Unit tests of the program's tables: settings, menu enabling, texts, the edit history and the
# master registry, on Qt's offscreen platform.
add_executable(app_core_tests core_main.cpp settings_test.cpp menu_test.cpp text_test.cpp history_test.cpp
               startup_test.cpp)
target_link_libraries(app_core_tests PRIVATE lumivane_app GTest::gtest)
gtest_discover_tests(app_core_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The real program driven by xdotool, on an X server of its own so that no other test's
# windows take the input.
add_executable(app_x11_tests core_main.cpp program_x11_test.cpp program_support.cpp)
target_compile_definitions(app_x11_tests PRIVATE LUMIVANE_PROGRAM="$<TARGET_FILE:lumivane>"
                                                 LUMIVANE_CORPUS="${LUMIVANE_CORPUS}")
target_link_libraries(app_x11_tests PRIVATE lumivane_app GTest::gtest)
add_dependencies(app_x11_tests lumivane)
add_test(NAME app_x11 COMMAND ${CMAKE_SOURCE_DIR}/tests/pm/own_x.sh $<TARGET_FILE:app_x11_tests>)
set_tests_properties(app_x11 PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)

# The main window in the test's process, as start-up builds it.
add_executable(app_window_tests core_main.cpp mainwnd_test.cpp ${CMAKE_SOURCE_DIR}/tests/dialogs/support.cpp)
target_include_directories(app_window_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/dialogs)
target_compile_definitions(app_window_tests PRIVATE LUMIVANE_APP_DIR="${CMAKE_BINARY_DIR}/app"
                                                    LUMIVANE_CORPUS="${LUMIVANE_CORPUS}")
target_link_libraries(app_window_tests PRIVATE lumivane_app Qt6::Test GTest::gtest)
gtest_discover_tests(app_window_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

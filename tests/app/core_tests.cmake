# Unit tests of the program's tables: settings, menu enabling, texts, the edit history and the
# master registry, on Qt's offscreen platform.
add_executable(app_core_tests core_main.cpp settings_test.cpp menu_test.cpp text_test.cpp history_test.cpp)
target_link_libraries(app_core_tests PRIVATE lumivane_app GTest::gtest)
gtest_discover_tests(app_core_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

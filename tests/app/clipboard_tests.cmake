# Clipboard exchange between two processes: the real program with a second one, or with a
# clipboard owner that offers a forged block, on an X server of its own.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# Another program on the clipboard: offers given bytes, or stops answering.
add_executable(clipboard_owner clipboard_owner.cpp)
target_link_libraries(clipboard_owner PRIVATE Qt6::Widgets)

add_executable(app_clipboard_x11_tests core_main.cpp clipboard_x11_test.cpp program_support.cpp)
target_compile_definitions(app_clipboard_x11_tests PRIVATE LUMIVANE_PROGRAM="$<TARGET_FILE:lumivane>"
                           LUMIVANE_CORPUS="${LUMIVANE_CORPUS}" CLIPBOARD_OWNER="$<TARGET_FILE:clipboard_owner>")
target_link_libraries(app_clipboard_x11_tests PRIVATE lumivane_app GTest::gtest)
add_dependencies(app_clipboard_x11_tests lumivane clipboard_owner)
add_test(NAME app_clipboard_x11 COMMAND ${CMAKE_SOURCE_DIR}/tests/pm/own_x.sh $<TARGET_FILE:app_clipboard_x11_tests>)
set_tests_properties(app_clipboard_x11 PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)

# Tests of the picture view, the background threads and the bitmap exchange with the window
# system, on Qt's offscreen platform.
set(VIEW_XDG_RUNTIME ${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime-view)
file(MAKE_DIRECTORY ${VIEW_XDG_RUNTIME})
file(CHMOD ${VIEW_XDG_RUNTIME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

add_executable(view_unit_tests view_main.cpp view_pmbitmap_test.cpp view_workers_test.cpp view_clipboard_test.cpp)
target_link_libraries(view_unit_tests PRIVATE lumivane_app GTest::gtest)
gtest_discover_tests(view_unit_tests DISCOVERY_TIMEOUT 30
  PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${VIEW_XDG_RUNTIME}")

# The real program on an X server, driven with xdotool and checked on window grabs.
if(TARGET lumivane)
  add_executable(view_x11_tests view_x11_test.cpp view_clipboard_x11_test.cpp view_hidpi_x11_test.cpp frame_x11_test.cpp
    ${CMAKE_SOURCE_DIR}/resources/logo.cpp)
  target_link_libraries(view_x11_tests PRIVATE morlane2_static cp runtime GTest::gtest_main)
  target_compile_definitions(view_x11_tests PRIVATE LUMIVANE_PROGRAM="$<TARGET_FILE:lumivane>")
  add_dependencies(view_x11_tests lumivane)
  # On an X server of its own: real input must not reach or come from other tests' windows.
  add_test(NAME view_x11 COMMAND ${CMAKE_SOURCE_DIR}/tests/pm/own_x.sh $<TARGET_FILE:view_x11_tests>)
  # The frame's placement, move and size once more under a window manager (openbox).
  add_test(NAME view_x11_wm COMMAND ${CMAKE_SOURCE_DIR}/tests/pm/own_x.sh --wm $<TARGET_FILE:view_x11_tests>
    --gtest_filter=FrameX11*)
  set_tests_properties(view_x11 view_x11_wm PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT "XDG_RUNTIME_DIR=${VIEW_XDG_RUNTIME}")
endif()

# The real program's pointer and key input as fast as xdotool sends it, on an X server of its
# own: real input must not reach or come from other tests' windows.
if(TARGET lumivane)
  add_executable(app_input_x11_tests input_x11_test.cpp)
  target_link_libraries(app_input_x11_tests PRIVATE morlane2_static cp runtime GTest::gtest_main)
  target_compile_definitions(app_input_x11_tests PRIVATE LUMIVANE_PROGRAM="$<TARGET_FILE:lumivane>")
  add_dependencies(app_input_x11_tests lumivane)
  add_test(NAME app_input_x11 COMMAND ${CMAKE_SOURCE_DIR}/tests/pm/own_x.sh $<TARGET_FILE:app_input_x11_tests>)
  set_tests_properties(app_input_x11 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT "XDG_RUNTIME_DIR=${VIEW_XDG_RUNTIME}")
endif()

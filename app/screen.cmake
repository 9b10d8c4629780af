# The local screen: LVGL bring-up, the UI thread and the name registries.
add_library(tavrin_screen STATIC
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_index.cpp)
target_include_directories(tavrin_screen PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrin_screen PUBLIC tavrin_clock tavrin_ui lvgl lv_drivers Threads::Threads)

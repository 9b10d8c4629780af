# The product's modules as one library, linked by tavrin-media, the tests,
# the fuzz target and the benchmarks.
add_library(tavrin_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/log_throttle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retry_pacer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ctrl_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ctrl_lvgl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ctrl_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ctrl_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_rate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unix_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_colour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_detect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_keyframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_refresh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_stats.cpp)
target_include_directories(tavrin_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrin_core PUBLIC tavrin_clock tavrin_json tavrin_screen rockit Threads::Threads)

add_executable(tavrin-media ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(tavrin-media PRIVATE tavrin_core)

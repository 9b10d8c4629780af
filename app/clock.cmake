# The monotonic clock, used by the screen's and the core's modules alike.
add_library(tavrin_clock STATIC ${CMAKE_CURRENT_LIST_DIR}/clock.cpp)
target_include_directories(tavrin_clock PUBLIC ${CMAKE_CURRENT_LIST_DIR})

# The JSON writer and scanner of the control channel, built on the jsmn
# tokenizer (header only; compiled into json.cpp alone).
find_path(JSMN_INCLUDE_DIR jsmn.h REQUIRED)
add_library(tavrin_json STATIC ${CMAKE_CURRENT_LIST_DIR}/json.cpp)
target_include_directories(tavrin_json PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_include_directories(tavrin_json PRIVATE ${JSMN_INCLUDE_DIR})

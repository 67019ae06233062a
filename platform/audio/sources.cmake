# The mixer API over a software mixer model.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/mixer_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/mixer_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/line_control.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)

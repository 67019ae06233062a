# The time zone from the C library and tzdata.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/posix_tz_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/time_zone_info.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)

# Access tokens and SIDs from the real user, and the "advapi32" entries.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/sids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tokens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/advapi_entries.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)

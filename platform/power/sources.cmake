# Power broadcasts of the desktop model: query/deny sequences, resume, battery
# and OEM events.
list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/power_broadcasts.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)

# GDI: device-independent bitmaps (DIB sections, GetObjectA).
list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/dib_section.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)

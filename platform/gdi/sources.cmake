# GDI: device-independent bitmaps (DIB sections, GetObjectA), CreateBitmap,
# icons and regions.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/dib_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/regions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/device_contexts.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)

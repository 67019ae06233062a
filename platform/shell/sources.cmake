# Shell links and Internet shortcuts: the Shell Link binary format and INI
# text (host-free), and the COM objects over them; the notification area.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/utf16.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/shell_link_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/url_file_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/com_runtime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/shell_link_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/url_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/notify_icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/icon_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/icon_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/desktop_picture.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
list(APPEND RB_PLATFORM_LIBS PNG::PNG Freetype::Freetype)
# Balloons as desktop notifications and tray icons as StatusNotifierItems over D-Bus (the desktop's sd-bus glue,
# found by platform/desktop/sources.cmake, which comes after this file).
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(RB_SDBUS QUIET IMPORTED_TARGET GLOBAL libsystemd)
endif()
if(RB_SDBUS_FOUND)
  list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/notifications/balloon_notifications.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sni/status_notifier_items.cpp)
  # Docking in an X system tray when no watcher runs (libxcb, linked by platform/desktop).
  pkg_check_modules(RB_XCB QUIET IMPORTED_TARGET GLOBAL xcb xcb-shape xcb-shm)
  if(RB_XCB_FOUND)
    list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/sni/xembed_icons.cpp)
  else()
    list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/sni/xembed_none.cpp)
  endif()
else()
  list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/notifications/balloon_notifications_none.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sni/status_notifier_none.cpp)
endif()

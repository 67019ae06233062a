# The desktop model: window classes, windows, procedures, messages, regions,
# the screen and taskbar, system metrics and the end of a session.
list(APPEND RB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/window_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/window_procs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/display.cpp)
list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include)

# The D-Bus glue of the real desktop backends (sd-bus from libsystemd); without
# libsystemd the backends report that they are missing.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(RB_SDBUS QUIET IMPORTED_TARGET GLOBAL libsystemd)
endif()
if(RB_SDBUS_FOUND)
  list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbus/dbus_on_loop.cpp)
  list(APPEND RB_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/dbus)
  list(APPEND RB_PLATFORM_LIBS PkgConfig::RB_SDBUS)
endif()

# The X11 mirror of the model (libxcb with SHAPE and MIT-SHM).
if(PKG_CONFIG_FOUND)
  pkg_check_modules(RB_XCB QUIET IMPORTED_TARGET GLOBAL xcb xcb-shape xcb-shm)
endif()
if(RB_XCB_FOUND)
  list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/x11/x11_windows.cpp)
  list(APPEND RB_PLATFORM_LIBS PkgConfig::RB_XCB)
else()
  list(APPEND RB_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/x11/x11_none.cpp)
endif()

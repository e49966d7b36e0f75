# The one place that finds Qt. VEL_QT_MAJOR (5 or 6) selects it for every library, program and
# test; targets link the versionless Qt::Core, Qt::Gui and Qt::Widgets, which both provide.
# VEL_QT_SUFFIX ("" for Qt 5, "Qt6" for Qt 6) makes the names of the installed libraries, headers
# folder and CMake package distinct, so that one prefix holds both builds.
include_guard(GLOBAL)

set(VEL_QT_MAJOR 5 CACHE STRING "Qt major version to build with: 5 or 6")
set_property(CACHE VEL_QT_MAJOR PROPERTY STRINGS 5 6)
if(VEL_QT_MAJOR STREQUAL "5")
  set(VEL_QT_MIN_VERSION 5.15)
  set(VEL_QT_SUFFIX "")
elseif(VEL_QT_MAJOR STREQUAL "6")
  set(VEL_QT_MIN_VERSION 6.2)
  set(VEL_QT_SUFFIX "Qt6")
else()
  message(FATAL_ERROR "VEL_QT_MAJOR must be 5 or 6, not '${VEL_QT_MAJOR}'")
endif()

find_package(Qt${VEL_QT_MAJOR} ${VEL_QT_MIN_VERSION} REQUIRED COMPONENTS Core Gui Widgets Network)
if(VEL_QT_MAJOR STREQUAL "5" AND NOT WIN32)
  # Qt 5 reaches the application's own X display through X11Extras (Qt 6 through its GUI
  # library); its header is visible everywhere, for Vel_QtCompat.h.
  find_package(Qt5 ${VEL_QT_MIN_VERSION} REQUIRED COMPONENTS X11Extras)
  include_directories(SYSTEM ${Qt5X11Extras_INCLUDE_DIRS})
endif()
if(NOT TARGET Qt::Widgets)
  message(FATAL_ERROR "Qt ${VEL_QT_MAJOR} gives no versionless targets (QT_NO_CREATE_VERSIONLESS_TARGETS?)")
endif()
message(STATUS "Qt: ${Qt${VEL_QT_MAJOR}_VERSION}")

set(VEL_PACKAGE_NAME VelToolkit${VEL_QT_SUFFIX})

# vel_qt_output_name(TARGET...): the file name of a shared library carries the Qt suffix, so that
# libVelToolkit.so (Qt 5) and libVelToolkitQt6.so (Qt 6) can sit side by side. Target names
# stay the same for both builds.
function(vel_qt_output_name)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target}${VEL_QT_SUFFIX})
  endforeach()
endfunction()

# Vel_QtCompat.h, the one header that holds the differences between the two Qt APIs, is visible
# to every target of the project.
include_directories(${CMAKE_CURRENT_LIST_DIR}/../qtcompat)

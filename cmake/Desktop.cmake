# The Qt desktop program `tabulora`: the grid view (src/view), the spreadsheet
# frame (src/window) and the explorer shell (src/shell) as libraries, so that
# the GUI tests link the same code as the program, and main() in src/app.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test)
include(GNUInstallDirs)

# The program's version as four numbers, as the about box reads it.
set(TABULORA_FILE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
if(PROJECT_VERSION_TWEAK)
  set(TABULORA_FILE_VERSION
      "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
endif()

tabulora_collect_sources(VIEW_SOURCES view)
add_library(tabulora_view STATIC ${VIEW_SOURCES})
set_target_properties(tabulora_view PROPERTIES AUTOMOC ON)
target_link_libraries(tabulora_view PUBLIC tabulora_core Qt6::Widgets)

# The bundled icons (resources/icons/*.png, painted by resources/paint_icons.cpp)
# are compiled in; the resource list is made from the folder's content.
file(GLOB ICON_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/icons/*.png)
set(ICONS_QRC "<RCC>\n  <qresource prefix=\"/icons\">\n")
foreach(icon ${ICON_FILES})
  get_filename_component(icon_name ${icon} NAME)
  string(APPEND ICONS_QRC "    <file alias=\"${icon_name}\">${icon}</file>\n")
endforeach()
string(APPEND ICONS_QRC "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/resources/icons.qrc CONTENT "${ICONS_QRC}")

tabulora_collect_sources(DESKTOP_SOURCES window shell)
add_library(tabulora_desktop STATIC ${DESKTOP_SOURCES} ${CMAKE_BINARY_DIR}/resources/icons.qrc)
set_target_properties(tabulora_desktop PROPERTIES AUTOMOC ON AUTORCC ON)
target_link_libraries(tabulora_desktop PUBLIC tabulora_view Qt6::Widgets Qt6::PrintSupport)
# The installed catalogues, relative to the installed program, so that an
# install under any prefix finds them.
file(RELATIVE_PATH INSTALLED_LOCALE_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/tabulora/locale)
target_compile_definitions(tabulora_desktop PRIVATE
  TABULORA_FILE_VERSION="${TABULORA_FILE_VERSION}"
  TABULORA_INSTALLED_LOCALE_DIR="${INSTALLED_LOCALE_FROM_PROGRAM}")

file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/*.cpp)
add_executable(tabulora ${APP_SOURCES})
set_target_properties(tabulora PROPERTIES AUTOMOC ON)
target_link_libraries(tabulora PRIVATE tabulora_desktop)

# Translations: translations/tabulora_<language>.ts, compiled by lrelease
# into the `locale` folder beside the program. `tabulora_update_translations`
# brings the .ts files up to date with the texts of the sources
# (docs/translations.md).
find_program(QT_LRELEASE lrelease HINTS /usr/lib/qt6/bin REQUIRED)
find_program(QT_LUPDATE lupdate HINTS /usr/lib/qt6/bin)
file(GLOB TRANSLATION_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/*.ts)
set(TRANSLATION_CATALOGUES)
foreach(ts ${TRANSLATION_SOURCES})
  get_filename_component(ts_name ${ts} NAME_WE)
  set(qm ${CMAKE_BINARY_DIR}/locale/${ts_name}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale
    COMMAND ${QT_LRELEASE} -silent ${ts} -qm ${qm}
    DEPENDS ${ts} VERBATIM)
  list(APPEND TRANSLATION_CATALOGUES ${qm})
endforeach()
add_custom_target(tabulora_translations ALL DEPENDS ${TRANSLATION_CATALOGUES})
add_dependencies(tabulora tabulora_translations)
if(QT_LUPDATE)
  add_custom_target(tabulora_update_translations
    COMMAND ${QT_LUPDATE} -silent -locations none -I ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/window
            ${PROJECT_SOURCE_DIR}/src/shell ${PROJECT_SOURCE_DIR}/src/view -ts ${TRANSLATION_SOURCES}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
endif()

# The painter of the bundled icons, built only on request.
add_executable(tabulora_paint_icons EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/resources/paint_icons.cpp)
target_link_libraries(tabulora_paint_icons PRIVATE Qt6::Gui)

# `cmake --install`: the program, its catalogues, and what makes the desktop
# list the program in its menus and offer it for .xls files.
install(TARGETS tabulora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
install(FILES ${TRANSLATION_CATALOGUES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tabulora/locale
        COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tabulora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tabulora-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tabulora.xml COMPONENT desktop)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tabulora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tabulora.png
          COMPONENT desktop)
endforeach()
# The desktop's caches of file types and programs, refreshed when installing
# into the live system (a packaging run with DESTDIR leaves that to the package).
install(CODE "
  if(NOT DEFINED ENV{DESTDIR} OR \"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(UPDATE_MIME update-mime-database)
    find_program(UPDATE_DESKTOP update-desktop-database)
    if(UPDATE_MIME)
      execute_process(COMMAND \${UPDATE_MIME} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
    endif()
    if(UPDATE_DESKTOP)
      execute_process(COMMAND \${UPDATE_DESKTOP} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    endif()
  endif()" COMPONENT desktop)

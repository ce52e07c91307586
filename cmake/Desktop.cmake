# The Qt desktop program `tabulora`: the grid view (src/view), the spreadsheet
# frame (src/window) and the explorer shell (src/shell) as libraries, so that
# the GUI tests link the same code as the program, and main() in src/app.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test)

tabulora_collect_sources(VIEW_SOURCES view)
add_library(tabulora_view STATIC ${VIEW_SOURCES})
set_target_properties(tabulora_view PROPERTIES AUTOMOC ON)
target_link_libraries(tabulora_view PUBLIC tabulora_core Qt6::Widgets)

tabulora_collect_sources(DESKTOP_SOURCES window shell)
add_library(tabulora_desktop STATIC ${DESKTOP_SOURCES})
set_target_properties(tabulora_desktop PROPERTIES AUTOMOC ON AUTORCC ON)
target_link_libraries(tabulora_desktop PUBLIC tabulora_view Qt6::Widgets Qt6::PrintSupport)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/*.cpp)
add_executable(tabulora ${APP_SOURCES})
set_target_properties(tabulora PROPERTIES AUTOMOC ON)
target_link_libraries(tabulora PRIVATE tabulora_desktop)

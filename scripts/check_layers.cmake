# Holds the project's layers to their order, before anything is compiled:
#   cmake -DSOURCE_DIR=<the project's root> -P scripts/check_layers.cmake
#
# Each folder of a layer includes the project's headers only of the layers below it:
#
#   ui, win32, web -> form -> engine -> names -> platform        cli -> engine
#
# Qt is for ui/ only (and the tests and benchmarks of ui/: tests/ui/, bench/ui/), and from form/
# down the headers of the Windows API only in files of their own, named *_win32. Folders of no
# layer (tests/, bench/, packaging/, ...) may include any of the project's headers.

cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "check_layers: SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

# What each layer may include, itself among them.
set(may_include_platform platform)
set(may_include_names names platform)
set(may_include_engine engine names platform)
set(may_include_form form engine names platform)
set(may_include_ui ui form engine names platform)
set(may_include_win32 win32 form engine names platform)
set(may_include_web web form engine names platform)
set(may_include_cli cli engine names platform)
set(layers platform names engine form ui win32 web cli)
set(below_the_windows platform names engine form)

set(include_line "^[ \t]*#[ \t]*include[ \t]*")
# <QString>, <QtCore/QString>, <qstring.h>, "QWidget", <QtWidgets>
set(qt_include "${include_line}[<\"](Qt[A-Za-z0-9]*/)?(Q[A-Za-z0-9_]+|q[a-z0-9_]+\\.h)[>\"]")
set(project_include "${include_line}\"([a-z0-9_]+)/[^\"]+\"")
set(windows_include
    "${include_line}<(windows|win[a-z0-9]+|shellapi|shlobj|shlwapi|commctrl|commdlg|objbase|ole2|wrl/[a-z_]+)\\.h>")

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(refused "")
foreach(folder IN LISTS folders)
    if(NOT EXISTS "${SOURCE_DIR}/${folder}/CMakeLists.txt")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
        "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp"
        "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.cc")
    foreach(source IN LISTS sources)
        if(NOT folder STREQUAL "ui" AND NOT source MATCHES "^(tests|bench)/ui/")
            file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "${qt_include}")
            foreach(include IN LISTS includes)
                string(STRIP "${include}" include)
                string(APPEND refused "\n  ${source}: ${include} (Qt is for ui/ only)")
            endforeach()
        endif()
        if(NOT folder IN_LIST layers)
            continue()
        endif()
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "${project_include}")
        foreach(include IN LISTS includes)
            string(REGEX MATCH "${project_include}" matched "${include}")
            set(included ${CMAKE_MATCH_1})
            if(included IN_LIST layers AND NOT included IN_LIST may_include_${folder})
                string(STRIP "${include}" include)
                list(JOIN may_include_${folder} ", " allowed)
                string(APPEND refused "\n  ${source}: ${include} (${folder}/ includes ${allowed})")
            endif()
        endforeach()
        if(folder IN_LIST below_the_windows AND NOT source MATCHES "_win32\\.[a-z]+$")
            file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "${windows_include}")
            foreach(include IN LISTS includes)
                string(STRIP "${include}" include)
                string(APPEND refused
                    "\n  ${source}: ${include} (the Windows API only in *_win32 files)")
            endforeach()
        endif()
    endforeach()
endforeach()

if(refused)
    message(FATAL_ERROR "These includes cross the project's layers:${refused}")
endif()

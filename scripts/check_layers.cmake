# Refuses a Qt include outside ui/, so that the behaviour and everything below it build for any
# front end. The build runs it before it compiles anything else:
#   cmake -DSOURCE_DIR=<the project's root> -P scripts/check_layers.cmake
# Every folder of the project (one with a CMakeLists.txt) is checked, except ui/ and the tests
# and benchmarks of ui/ (tests/ui/, bench/ui/).

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "check_layers: SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

# <QString>, <QtCore/QString>, <qstring.h>, "QWidget", <QtWidgets>
set(qt_include "^[ \t]*#[ \t]*include[ \t]*[<\"](Qt[A-Za-z0-9]*/)?(Q[A-Za-z0-9_]+|q[a-z0-9_]+\\.h)[>\"]")

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(refused "")
foreach(folder IN LISTS folders)
    if(folder STREQUAL "ui" OR NOT EXISTS "${SOURCE_DIR}/${folder}/CMakeLists.txt")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
        "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp"
        "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.cc")
    foreach(source IN LISTS sources)
        if(source MATCHES "^(tests|bench)/ui/")
            continue()
        endif()
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "${qt_include}")
        foreach(include IN LISTS includes)
            string(STRIP "${include}" include)
            string(APPEND refused "\n  ${source}: ${include}")
        endforeach()
    endforeach()
endforeach()

if(refused)
    message(FATAL_ERROR "Qt is for ui/ only; these files outside it include Qt:${refused}")
endif()

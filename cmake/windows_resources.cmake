# What every Windows program of Kelpo carries in its resources: the icon, drawn once in
# packaging/kelpo.svg and rendered at each size here, and one version block, filled in for each
# program. Included by each program's folder; the icon is made once, whichever includes it first.
include_guard(GLOBAL)

find_program(KELPO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KELPO_IMAGEMAGICK convert REQUIRED)

set(KELPO_RESOURCES_DIR ${PROJECT_BINARY_DIR}/windows-resources)
set(svg ${PROJECT_SOURCE_DIR}/packaging/kelpo.svg)
set(icon_pngs)
# The sizes of the title bar and the taskbar at 100, 125, 150 and 200 %, and Explorer's.
foreach(size 16 20 24 32 40 48 64 256)
    set(png ${KELPO_RESOURCES_DIR}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${KELPO_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
        DEPENDS ${svg}
        VERBATIM
    )
    list(APPEND icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${KELPO_RESOURCES_DIR}/kelpo.ico
    COMMAND ${KELPO_IMAGEMAGICK} ${icon_pngs} ${KELPO_RESOURCES_DIR}/kelpo.ico
    DEPENDS ${icon_pngs}
    VERBATIM
)
add_custom_target(kelpo_icon DEPENDS ${KELPO_RESOURCES_DIR}/kelpo.ico)
# The installer shows the same icon.
set(KELPO_ICON_FILE ${KELPO_RESOURCES_DIR}/kelpo.ico CACHE INTERNAL "Kelpo's icon, for Windows")

# The program's version block (cmake/version.rc.in) and icon, for its resource script to include
# as "version.rc" and "kelpo.ico": FILE_DESCRIPTION is what Explorer and the task manager call the
# program, INTERNAL_NAME and ORIGINAL_FILENAME name it.
function(kelpo_windows_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 program "" "FILE_DESCRIPTION;INTERNAL_NAME;ORIGINAL_FILENAME" "")
    # 1.01 is 1, 1, 0, 0 in numbers.
    math(EXPR KELPO_VERSION_MINOR "${PROJECT_VERSION_MINOR}")
    set(KELPO_FILE_DESCRIPTION ${program_FILE_DESCRIPTION})
    set(KELPO_INTERNAL_NAME ${program_INTERNAL_NAME})
    set(KELPO_ORIGINAL_FILENAME ${program_ORIGINAL_FILENAME})
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${folder}/version.rc @ONLY)
    get_filename_component(icon_folder ${KELPO_ICON_FILE} DIRECTORY)
    # Ahead of the program's own folders, where an earlier build may have left an icon of its own.
    target_include_directories(${target} BEFORE PRIVATE ${folder} ${icon_folder})
    add_dependencies(${target} kelpo_icon)
endfunction()

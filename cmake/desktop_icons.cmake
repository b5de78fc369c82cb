# Kelpo's icon as the Linux desktop takes it: drawn once in packaging/kelpo.svg and rendered at
# each size of the hicolor theme, named after the application's id. The window carries these in
# its resources and the install puts them in the theme. Each folder that includes this file gets
# the sizes and files; the icons are made once, by the rules of whichever includes it first.
set(KELPO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KELPO_ICONS_DIR ${PROJECT_BINARY_DIR}/icons)
set(KELPO_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/kelpo.svg)
set(KELPO_ICON_FILES)
foreach(size IN LISTS KELPO_ICON_SIZES)
    list(APPEND KELPO_ICON_FILES ${KELPO_ICONS_DIR}/${size}x${size}/${KELPO_APP_ID}.png)
endforeach()

if(NOT TARGET kelpo_desktop_icons)
    find_program(KELPO_RSVG_CONVERT rsvg-convert REQUIRED)
    foreach(size IN LISTS KELPO_ICON_SIZES)
        set(folder ${KELPO_ICONS_DIR}/${size}x${size})
        add_custom_command(OUTPUT ${folder}/${KELPO_APP_ID}.png
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${KELPO_RSVG_CONVERT} --width=${size} --height=${size}
                    --output=${folder}/${KELPO_APP_ID}.png ${KELPO_ICON_SVG}
            DEPENDS ${KELPO_ICON_SVG}
            VERBATIM
        )
    endforeach()
    add_custom_target(kelpo_desktop_icons DEPENDS ${KELPO_ICON_FILES})
endif()

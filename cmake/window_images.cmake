# The window's pictures beyond those drawn in ui/images/, made from them: the logo for dark
# backgrounds, its blues lightened to pale tints that keep their hue, so that its lettering reads
# on a dark theme's window as the drawn logo's does on a light one.
include_guard(GLOBAL)

find_program(KELPO_IMAGEMAGICK convert REQUIRED)

# Makes the logo for dark backgrounds at the given path.
function(kelpo_logo_for_dark output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${KELPO_IMAGEMAGICK} ${PROJECT_SOURCE_DIR}/ui/images/logo.png
                -channel RGB +level 70%,100% +channel -strip PNG32:${output}
        DEPENDS ${PROJECT_SOURCE_DIR}/ui/images/logo.png
        VERBATIM
    )
endfunction()

# The window's images at every scale a window shows them at, for both windows. They are drawn
# once, as PNG (ui/images/), and the pictures each window shows are made from them here, so that
# no copy can be left behind when a drawing changes. A window draws each image at the screen's
# scale as it was made for that scale, never stretched as the screen is drawn; with no drawing to
# render them from, they are made from their pictures of 100 %, larger or smaller smoothly
# (Lanczos). These are the scales Windows offers that most screens are set to, in percent; a
# window at any other scale makes its pictures from the next larger one.
set(KELPO_IMAGE_SCALES 100 125 150 200)
# As a C++ list, for KELPO_IMAGE_SCALES in the code.
string(REPLACE ";" "," KELPO_IMAGE_SCALE_LIST "${KELPO_IMAGE_SCALES}")
# The logo for dark backgrounds is made from the drawn one: its blues lightened to pale tints that
# keep their hue, so that its lettering reads on a dark theme's window as the drawn logo's does on
# a light one.
set(KELPO_WINDOW_IMAGES logo up_arrows down_arrows logo_for_dark)

# Makes IMAGE-SCALE.png in the folder for every image and scale, and sets the variable named to
# their paths.
function(kelpo_scaled_window_images folder paths)
    find_program(KELPO_IMAGEMAGICK convert REQUIRED)
    file(MAKE_DIRECTORY ${folder})
    set(drawn ${PROJECT_SOURCE_DIR}/ui/images)
    add_custom_command(OUTPUT ${folder}/logo_for_dark.png
        COMMAND ${KELPO_IMAGEMAGICK} ${drawn}/logo.png -channel RGB +level 70%,100% +channel
                -strip PNG32:${folder}/logo_for_dark.png
        DEPENDS ${drawn}/logo.png
        VERBATIM
    )
    set(made)
    foreach(image ${KELPO_WINDOW_IMAGES})
        set(picture ${drawn}/${image}.png)
        if(image STREQUAL logo_for_dark)
            set(picture ${folder}/logo_for_dark.png)
        endif()
        foreach(scale ${KELPO_IMAGE_SCALES})
            set(png ${folder}/${image}-${scale}.png)
            add_custom_command(OUTPUT ${png}
                COMMAND ${KELPO_IMAGEMAGICK} ${picture} -filter Lanczos -resize ${scale}%
                        -strip PNG32:${png}
                DEPENDS ${picture}
                VERBATIM
            )
            list(APPEND made ${png})
        endforeach()
    endforeach()
    set(${paths} ${made} PARENT_SCOPE)
endfunction()

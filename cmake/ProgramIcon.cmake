# The program's icon as pictures, drawn from the one SVG at build time: the icon theme's sizes
# (the package installs them) and, among them, the sizes a desktop shows a window's icon at,
# which the program builds in. PNG reading is part of Qt, so the window needs no SVG renderer.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(QRLOGO_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icons/qrlogo.svg)
set(QRLOGO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QRLOGO_WINDOW_ICON_SIZES 16 24 32 48 64)

set(QRLOGO_ICON_PICTURES)
foreach(size ${QRLOGO_ICON_SIZES})
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/qrlogo.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QRLOGO_ICON_SVG}
        DEPENDS ${QRLOGO_ICON_SVG} VERBATIM)
    list(APPEND QRLOGO_ICON_PICTURES ${png})
endforeach()
add_custom_target(qrlogo_icon_pictures DEPENDS ${QRLOGO_ICON_PICTURES})

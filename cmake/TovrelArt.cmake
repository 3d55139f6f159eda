# tovrel_render_art(<bundle> <manifest> <art folder> <rcc variable> <what>)
#
# Renders every row of <manifest> with tools/rasterart (its SVGs below <art
# folder>) into Res/ of the current build folder, and compiles the images as
# the resource bundle <bundle>, served under ":/Res/<path>". The font rule
# applies, so labels find the CJK families. Sets <rcc variable> to the
# generated qrc_<bundle>.cpp for the library that carries the bundle; <what>
# names the artwork in the build's messages. The rasterart target must exist.
function(tovrel_render_art bundle manifest art_dir rcc_var what)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${art_dir}/*.svg)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${bundle}.qrc)
  set(rcc ${CMAKE_CURRENT_BINARY_DIR}/qrc_${bundle}.cpp)
  set(fonts_conf ${CMAKE_BINARY_DIR}/bin/fonts/fonts.conf)
  set_source_files_properties(${qrc} PROPERTIES GENERATED TRUE SKIP_AUTORCC ON)
  add_custom_command(OUTPUT ${qrc}
    COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${fonts_conf} QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:rasterart> ${manifest} ${art_dir} ${CMAKE_CURRENT_BINARY_DIR}/Res --qrc ${qrc}
    DEPENDS rasterart vdgui_fonts ${fonts_conf} ${manifest} ${sources}
    COMMENT "Rendering ${what}")
  add_custom_command(OUTPUT ${rcc}
    COMMAND Qt5::rcc --name ${bundle} --no-compress --output ${rcc} ${qrc}
    DEPENDS ${qrc}
    COMMENT "Compiling ${what} resources")
  set(${rcc_var} ${rcc} PARENT_SCOPE)
endfunction()

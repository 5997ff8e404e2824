# The built-in fonts and bitmap definitions, generated at build time into the build folder and
# added to fw_guidef: tools/fontgen renders the fonts from DejaVu Sans (builtinfonts.cpp).
set(KX_FONT_TABLE ${KX_ROOT}/tools/fontgen/fonts.txt)
set(KX_FONT_REGULAR /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(KX_FONT_BOLD /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(KX_FONTS_CPP ${CMAKE_CURRENT_BINARY_DIR}/builtinfonts.cpp)
add_custom_command(
  OUTPUT ${KX_FONTS_CPP}
  COMMAND fontgen ${KX_FONT_TABLE} ${KX_FONT_REGULAR} ${KX_FONT_BOLD} ${KX_FONTS_CPP}
  DEPENDS fontgen ${KX_FONT_TABLE}
  COMMENT "Rendering the built-in fonts"
  VERBATIM)
if(NOT TARGET fw_guidef)
  add_library(fw_guidef STATIC)
  target_include_directories(fw_guidef PUBLIC ${KX_FIRMWARE_DIR})
  kx_warnings(fw_guidef)
  set_property(GLOBAL APPEND PROPERTY FW_LIBRARIES fw_guidef)
  set_property(TARGET fw_guidef PROPERTY FW_LAYER ${FW_LAYER})
endif()
# The window definitions name the event layer's handlers (apps, the same layer).
target_link_libraries(fw_guidef PUBLIC fw_guicore fw_graphics INTERFACE fw_apps)
target_sources(fw_guidef PRIVATE ${KX_FONTS_CPP})

# The built-in bitmap definitions, from tools/bmgen/bitmaps.txt.
set(KX_BITMAP_TABLE ${KX_ROOT}/tools/bmgen/bitmaps.txt)
set(KX_BMDEF_CPP ${CMAKE_CURRENT_BINARY_DIR}/bmdef.cpp)
add_custom_command(
  OUTPUT ${KX_BMDEF_CPP}
  COMMAND bmdefgen ${KX_BITMAP_TABLE} ${KX_BMDEF_CPP}
  DEPENDS bmdefgen ${KX_BITMAP_TABLE}
  COMMENT "Writing the built-in bitmap definitions"
  VERBATIM)
target_sources(fw_guidef PRIVATE ${KX_BMDEF_CPP})

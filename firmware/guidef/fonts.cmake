# The built-in fonts: tools/fontgen renders them from DejaVu Sans into builtinfonts.cpp in the
# build folder, which joins fw_guidef.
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
endif()
target_sources(fw_guidef PRIVATE ${KX_FONTS_CPP})

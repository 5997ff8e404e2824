# The window catalogue: gencatalogue.py turns catalogue.txt into the definition tables, the
# resource numbers (guidef/resids.h) and the English string file of the demo unit.
set(KX_CATALOGUE_DIR ${CMAKE_BINARY_DIR}/generated/catalogue)
set(KX_CATALOGUE_OUT ${KX_CATALOGUE_DIR}/guidef/catalogue.cpp ${KX_CATALOGUE_DIR}/guidef/resids.h
    ${KX_CATALOGUE_DIR}/english.txt)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${KX_CATALOGUE_OUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KX_CATALOGUE_DIR}/guidef
  COMMAND Python3::Interpreter ${KX_ROOT}/tools/catalogue/gencatalogue.py
          ${CMAKE_CURRENT_SOURCE_DIR}/catalogue.txt ${KX_ROOT}/tools/bmgen/bitmaps.txt ${KX_CATALOGUE_OUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/catalogue.txt ${KX_ROOT}/tools/catalogue/gencatalogue.py
          ${KX_ROOT}/tools/bmgen/bitmaps.txt
  COMMENT "Generating the window catalogue"
  VERBATIM)
add_custom_target(guidef_catalogue DEPENDS ${KX_CATALOGUE_OUT})
# fw_guidef itself is made by artwork.cmake, included before this file.
target_sources(fw_guidef PRIVATE ${KX_CATALOGUE_DIR}/guidef/catalogue.cpp)
target_include_directories(fw_guidef PUBLIC ${KX_CATALOGUE_DIR})

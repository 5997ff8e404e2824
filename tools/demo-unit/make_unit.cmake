# Creates the demo unit's folders and copies the files of unit/ that are not there yet or were
# changed in the repository since: the firmware's own later changes (config.ini, logs) survive a
# rebuild, while a shipped file edited in the repository (a colour scheme) reaches the unit.
foreach(drive a b)
  foreach(folder korvex korvex/maps korvex/polys korvex/topo korvex/arcs korvex/pois
                 korvex/mypoi korvex/strings korvex/sound korvex/captures)
    file(MAKE_DIRECTORY ${UNIT}/${drive}/${folder})
  endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(f ${files})
  if(NOT EXISTS ${UNIT}/${f} OR ${SOURCE}/${f} IS_NEWER_THAN ${UNIT}/${f})
    get_filename_component(dir ${UNIT}/${f} DIRECTORY)
    file(COPY ${SOURCE}/${f} DESTINATION ${dir})
  endif()
endforeach()

# The start-up chime, made by a script rather than kept as a binary.
if(NOT EXISTS ${UNIT}/a/startup.wav)
  find_program(PYTHON3 python3 REQUIRED)
  execute_process(COMMAND ${PYTHON3} ${SOURCE}/../make_startup_wav.py ${UNIT}/a/startup.wav)
endif()
# The POI alert sound of the user POI sets (a:\korvex\mypoi\default.wav), made the same way.
if(NOT EXISTS ${UNIT}/a/korvex/mypoi/default.wav)
  find_program(PYTHON3 python3 REQUIRED)
  execute_process(COMMAND ${PYTHON3} ${SOURCE}/../make_startup_wav.py ${UNIT}/a/korvex/mypoi/default.wav alert)
endif()
# The sound of the Monaco user POI set (SIGHTS.INI names it).
if(NOT EXISTS ${UNIT}/a/korvex/mypoi/sights.wav)
  find_program(PYTHON3 python3 REQUIRED)
  execute_process(COMMAND ${PYTHON3} ${SOURCE}/../make_startup_wav.py ${UNIT}/a/korvex/mypoi/sights.wav sights)
endif()
# The favourites the shop demonstration drives between (1 and 2), made by a script as well.
if(NOT EXISTS ${UNIT}/a/FavVer4.dat)
  find_program(PYTHON3 python3 REQUIRED)
  execute_process(COMMAND ${PYTHON3} ${SOURCE}/../make_favourites.py ${UNIT}/a/FavVer4.dat)
endif()

# Fills the device folders beside the program (WyvBin for the own units, RDQBin for the
# partner's): the voices the build spoke, one string file per language opening with the
# firmware's LANGUAGE_CODE, SoundFiles.ini naming every file with its place on the unit, and
# SpeechFiles.ini with the voices' display names. A language with a translated file in
# TRANSLATIONS gets that file; the others get the English texts under their own code.
# cmake -DBIN=<program folder> -DVOICES=<voice folder> -DSTRINGS=<english.txt>
#       -DTRANSLATIONS=<folder of translated .res files> -P devicebin.cmake
# section, string file, voice tag, firmware language code, display name
set(languages
  "englishUK|engUK.res|UK|1|English (UK)"
  "german|german.res|DEU|4|German"
  "italian|italian.res|ITA|5|Italian"
  "spanish|spanish.res|ESN|6|Spanish"
  "danish|danish.res|DAN|7|Danish"
  "englishUS|engUS.res|US|0|English (US)"
  "french|french.res|FRA|3|French"
  "dutch|dutch.res|NLD|2|Dutch"
  "swedish|swedish.res|SWE|8|Swedish")
file(READ ${STRINGS} texts)
foreach(folder WyvBin RDQBin)
  set(dir ${BIN}/${folder})
  file(MAKE_DIRECTORY ${dir})
  set(sound "")
  set(speech "[SpeechText]\r\n")
  foreach(entry ${languages})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 section)
    list(GET parts 1 res)
    list(GET parts 2 tag)
    list(GET parts 3 code)
    list(GET parts 4 display)
    string(APPEND sound "[${section}]\r\n")
    set(voice ${VOICES}/${tag}FEM.DAT)
    if(EXISTS ${voice})
      file(COPY_FILE ${voice} ${dir}/${tag}FEM.DAT ONLY_IF_DIFFERENT)
      string(APPEND sound "Voice=${tag}FEM.DAT,korvex\\sound\\${tag}FEM.DAT\r\n")
      string(APPEND speech "${tag}FEM.DAT=${display}\r\n")
    endif()
    if(EXISTS ${TRANSLATIONS}/${res})
      file(COPY_FILE ${TRANSLATIONS}/${res} ${dir}/${res} ONLY_IF_DIFFERENT)
    else()
      file(WRITE ${dir}/${res} "LANGUAGE_CODE:${code}\r\n${texts}")
    endif()
    string(APPEND sound "Strings=${res},korvex\\strings\\${res}\r\n")
  endforeach()
  file(WRITE ${dir}/SoundFiles.ini "${sound}")
  file(WRITE ${dir}/SpeechFiles.ini "${speech}")
endforeach()
